/*
 * Appends a tree of bookmarks to a PDF, leaving the bytes already there as they are. The file's
 * end gives the trailer, which leads through the cross-reference table to the catalogue and on to
 * the list of pages. The flat list of levels is then linked into a tree, and the new objects,
 * catalogue, table and trailer are built in one buffer. Offsets in that buffer count from the old
 * end of the file, so it must be written exactly there. That single write is the last step, so a
 * refusal while reading changes nothing.
 */
#include "catalogue/PdfOutline.h"

#include <QIODevice>
#include <QRegularExpression>

#include "platform/db/DBTypes.h"
#include "text/UserText.h"

namespace {

[[noreturn]] void Refuse(const QString& why) {
    throw EDatabaseError(UserText("The bookmarks could not be added to the PDF: %1").arg(why));
}

QByteArray ReadAt(QIODevice& pdf, qint64 at, qint64 length) {
    if (!pdf.seek(at)) Refuse(pdf.errorString());
    return pdf.read(length);
}

// An object's text, from its offset to its "endobj".
QByteArray ObjectAt(QIODevice& pdf, qint64 at) {
    QByteArray text;
    // Each round reads again from the object's start with twice the room, so an "endobj" cut in
    // two by one chunk's end is whole in the next.
    for (qint64 chunk = 4096;; chunk *= 2) {
        text = ReadAt(pdf, at, chunk);
        const qsizetype end = text.indexOf("endobj");
        if (end >= 0) return text.left(end);
        if (text.size() < chunk) Refuse(QStringLiteral("an object has no end"));
    }
}

qint64 Number(const QByteArray& text, const char* pattern) {
    const auto m = QRegularExpression(QLatin1String(pattern)).match(QString::fromLatin1(text));
    if (!m.hasMatch()) Refuse(QStringLiteral("no %1").arg(QLatin1String(pattern)));
    return m.captured(1).toLongLong();
}

// A PDF text string in UTF-16, high byte first after the mark FE FF: "A" gives <FEFF0041>.
QByteArray HexText(const QString& text) {
    QByteArray utf16("\xFE\xFF", 2);
    for (const QChar c : text) {
        utf16 += char(c.unicode() >> 8);
        utf16 += char(c.unicode() & 0xFF);
    }
    return '<' + utf16.toHex().toUpper() + '>';
}

QByteArray Ref(qint64 object) { return QByteArray::number(object) + " 0 R"; }

}  // namespace

void AddPdfBookmarks(QIODevice& pdf, const std::vector<TPdfBookmark>& bookmarks) {
    if (bookmarks.empty()) return;
    const qint64 size = pdf.size();
    const QByteArray tail = ReadAt(pdf, std::max<qint64>(0, size - 1024), 1024);
    const qsizetype startxref = tail.lastIndexOf("startxref");
    const qsizetype trailerAt = tail.lastIndexOf("trailer");
    if (startxref < 0 || trailerAt < 0) Refuse(QStringLiteral("no trailer"));
    const QByteArray trailer = tail.mid(trailerAt, startxref - trailerAt);
    const qint64 previous = Number(tail.mid(startxref), "startxref\\s+(\\d+)");
    // /Size is one more than the highest object number, so the new objects are numbered from it
    // on.
    const qint64 objects = Number(trailer, "/Size\\s+(\\d+)");
    const qint64 root = Number(trailer, "/Root\\s+(\\d+)\\s+0\\s+R");
    const auto infoMatch = QRegularExpression(QStringLiteral("/Info\\s+(\\d+)\\s+0\\s+R"))
                               .match(QString::fromLatin1(trailer));

    // Qt's table: one section from object 0, each entry 20 bytes.
    const QByteArray head = ReadAt(pdf, previous, 64);
    const auto section = QRegularExpression(QStringLiteral("^xref\\s*\\n0 (\\d+)\\s*\\n"))
                             .match(QString::fromLatin1(head));
    // offsetOf finds entries by arithmetic alone, which holds only for a single section that
    // starts at object 0 and covers them all.
    if (!section.hasMatch() || section.captured(1).toLongLong() != objects)
        Refuse(QStringLiteral("an unknown cross-reference table"));
    const qint64 entries = previous + section.capturedLength(0);
    const auto offsetOf = [&](qint64 object) {
        if (object <= 0 || object >= objects) Refuse(QStringLiteral("no object %1").arg(object));
        // An entry's first ten characters are the object's offset: object 7 is read 140 bytes
        // after the start of the entries.
        return ReadAt(pdf, entries + object * 20, 10).toLongLong();
    };
    const qint64 pagesObject = Number(ObjectAt(pdf, offsetOf(root)), "/Pages\\s+(\\d+)\\s+0\\s+R");
    const QByteArray pagesText = ObjectAt(pdf, offsetOf(pagesObject));
    const qsizetype kidsAt = pagesText.indexOf("/Kids");
    const qsizetype kidsEnd = pagesText.indexOf(']', kidsAt);
    if (kidsAt < 0 || kidsEnd < 0) Refuse(QStringLiteral("no list of pages"));
    std::vector<qint64> pages;
    static const QRegularExpression kid(QStringLiteral("(\\d+)\\s+0\\s+R"));
    for (auto it = kid.globalMatch(QString::fromLatin1(pagesText.mid(kidsAt, kidsEnd - kidsAt)));
         it.hasNext();)
        pages.push_back(it.next().captured(1).toLongLong());

    // The tree of bookmarks: object `objects` is the outline, bookmark i is objects + 1 + i.
    const qint64 outline = objects;
    const int count = int(bookmarks.size());
    std::vector<int> parent(size_t(count), -1), previousSibling(size_t(count), -1),
        nextSibling(size_t(count), -1), first(size_t(count), -1), last(size_t(count), -1),
        children(size_t(count), 0);
    int topFirst = -1, topLast = -1, tops = 0;
    std::vector<int> open;  // the chain of bookmarks the next one may belong to
    for (int i = 0; i < count; ++i) {
        // Bookmarks at this level or deeper can't be the parent. With levels 1, 2, 2, 1 the third
        // drops the second and goes under the first; the fourth empties the chain and is a top.
        while (!open.empty() && bookmarks[size_t(open.back())].Level >= bookmarks[size_t(i)].Level)
            open.pop_back();
        const int p = open.empty() ? -1 : open.back();
        parent[size_t(i)] = p;
        int& lastOfParent = p < 0 ? topLast : last[size_t(p)];
        if (lastOfParent >= 0) {
            previousSibling[size_t(i)] = lastOfParent;
            nextSibling[size_t(lastOfParent)] = i;
        } else {
            (p < 0 ? topFirst : first[size_t(p)]) = i;
        }
        lastOfParent = i;
        ++(p < 0 ? tops : children[size_t(p)]);
        open.push_back(i);
    }
    const auto object = [&](int i) { return objects + 1 + i; };

    QByteArray update = "\n";
    std::vector<qint64> offsets;
    const auto add = [&](const QByteArray& body) {
        // Taken before the body is added, and in object order: the table below gives offsets[0] to
        // the outline and offsets[1] to bookmark 0.
        offsets.push_back(size + update.size());
        update += body;
    };
    add(QByteArray::number(outline) + " 0 obj\n<<\n/Type /Outlines\n/First " +
        Ref(object(topFirst)) + "\n/Last " + Ref(object(topLast)) + "\n/Count " +
        QByteArray::number(tops) + "\n>>\nendobj\n");
    for (int i = 0; i < count; ++i) {
        const TPdfBookmark& b = bookmarks[size_t(i)];
        QByteArray o = QByteArray::number(object(i)) + " 0 obj\n<<\n/Title " + HexText(b.Title) +
                       "\n/Parent " +
                       Ref(parent[size_t(i)] < 0 ? outline : object(parent[size_t(i)]));
        if (previousSibling[size_t(i)] >= 0)
            o += "\n/Prev " + Ref(object(previousSibling[size_t(i)]));
        if (nextSibling[size_t(i)] >= 0) o += "\n/Next " + Ref(object(nextSibling[size_t(i)]));
        // A negative count tells a reader to show the entry closed; its size counts direct
        // children only, as those are closed too.
        if (first[size_t(i)] >= 0)
            o += "\n/First " + Ref(object(first[size_t(i)])) + "\n/Last " +
                 Ref(object(last[size_t(i)])) + "\n/Count -" +
                 QByteArray::number(children[size_t(i)]);
        if (b.Page >= 0 && b.Page < int(pages.size()))
            o += "\n/Dest [" + Ref(pages[size_t(b.Page)]) + " /XYZ 0 " +
                 QByteArray::number(b.Top, 'f', 2) + " null]";
        add(o + "\n>>\nendobj\n");
    }
    // The catalogue keeps its old number, so /Root still names it while the newer table entry
    // leads to this text.
    const qint64 catalogueAt = size + update.size();
    update += QByteArray::number(root) + " 0 obj\n<<\n/Type /Catalog\n/Pages " + Ref(pagesObject) +
              "\n/Outlines " + Ref(outline) + "\n/PageMode /UseOutlines\n>>\nendobj\n";

    const qint64 xref = size + update.size();
    const auto entry = [](qint64 at) {
        // Twenty bytes, as the format demands: ten digits, a space, five digits, a space, the
        // letter, and two bytes that end the line.
        return QByteArray::number(at).rightJustified(10, '0') + " 00000 n \n";
    };
    update += "xref\n0 1\n0000000000 65535 f \n" + QByteArray::number(root) + " 1\n" +
              entry(catalogueAt) + QByteArray::number(outline) + ' ' +
              QByteArray::number(qint64(offsets.size())) + '\n';
    for (qint64 at : offsets) update += entry(at);
    // With /Size 10 before and 3 bookmarks, the outline is object 10, the bookmarks are 11 to 13,
    // and /Size becomes 14. /Prev leads readers to the old table for the objects not listed here.
    update += "trailer\n<<\n/Size " + QByteArray::number(outline + qint64(offsets.size())) +
              (infoMatch.hasMatch() ? "\n/Info " + infoMatch.captured(1).toLatin1() + " 0 R" : "") +
              "\n/Root " + Ref(root) + "\n/Prev " + QByteArray::number(previous) +
              "\n>>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    if (!pdf.seek(size) || pdf.write(update) != update.size()) Refuse(pdf.errorString());
}
