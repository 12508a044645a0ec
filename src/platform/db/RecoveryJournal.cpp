/*
 * Keeps the pending edits in a file of JSON lines: a header naming the catalogue, then a line for
 * each recorded state of an item. Record opens the file when needed and appends a line, while
 * Rewrite starts a new file with the given items. A state is never changed in place; Read replays
 * the lines and lets the latest one of each item count. ItemLine and Read, like ToJson and
 * FromJson, are two halves of one format and have to be changed together.
 */
#include "platform/db/RecoveryJournal.h"

#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cerrno>

#include "platform/db/DBTypes.h"
#include "platform/db/DbLog.h"
#include "text/UserText.h"

namespace {

// A text as JSON writes it, quoted and escaped.
QByteArray JsonText(const QString& text) {
    // QJsonDocument takes an array or an object at the top, not a bare text, so the text is
    // wrapped in an array and the two brackets are cut off again.
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

// A value as the journal writes it: its kind and its text. Written by hand rather than through
// a JSON document: a photo's bytes would be copied as text four times over.
QByteArray ToJson(const QVariant& v) {
    // The one-letter name tells the kind: b for a boolean, x for bytes in Base64, i for an
    // integer, s for text. Integers are written in quotes, so 64-bit values do not depend on how
    // JSON numbers are read. Any other kind is written as its text and comes back as a string.
    if (VarIsNull(v)) return QByteArrayLiteral("null");
    switch (v.typeId()) {
        case QMetaType::Bool:
            return v.toBool() ? QByteArrayLiteral("{\"b\":true}")
                              : QByteArrayLiteral("{\"b\":false}");
        case QMetaType::QByteArray:
            return "{\"x\":\"" + v.toByteArray().toBase64() + "\"}";
        default:
            if (VarIsIntegral(v)) return "{\"i\":\"" + QByteArray::number(v.toLongLong()) + "\"}";
            return "{\"s\":" + JsonText(v.toString()) + '}';
    }
}

QVariant FromJson(const QJsonValue& j) {
    // A JSON null, or an element absent from a short array, is no object and gives a null value.
    if (!j.isObject()) return QVariant();
    const QJsonObject o = j.toObject();
    if (o.contains(QLatin1String("b"))) return QVariant(o.value(QLatin1String("b")).toBool());
    if (o.contains(QLatin1String("x")))
        return QVariant(QByteArray::fromBase64(o.value(QLatin1String("x")).toString().toLatin1()));
    if (o.contains(QLatin1String("i")))
        return QVariant(o.value(QLatin1String("i")).toString().toLongLong());
    return QVariant(o.value(QLatin1String("s")).toString());
}

const char* KindName(TPendingKind kind) {
    switch (kind) {
        case TPendingKind::Created:
            return "created";
        case TPendingKind::Changed:
            return "changed";
        case TPendingKind::Deleted:
            return "deleted";
    }
    return "changed";
}

// Without an edit the kind is "none" and there are no fields: such a line cancels the item's
// earlier ones when the journal is read. For a changed field the line holds the column, the value
// read and the new value, in that order.
QByteArray ItemLine(const TItemRef& item, const std::optional<TItemEdit>& edit) {
    QByteArray line = "{\"table\":" + JsonText(item.first) + ",\"key\":\"" +
                      QByteArray::number(item.second) + "\",\"kind\":\"" +
                      (edit ? KindName(edit->Kind) : "none") + '"';
    if (edit) {
        line += ",\"fields\":[";
        for (qsizetype i = 0; i < edit->Fields.size(); ++i) {
            const TFieldEdit& f = edit->Fields[i];
            if (i) line += ',';
            line += '[' + JsonText(f.Column) + ',' + ToJson(f.Read) + ',' + ToJson(f.Value) + ']';
        }
        line += ']';
    }
    return line + "}\n";
}

}  // namespace

TRecoveryJournal::TRecoveryJournal(const QString& path, const QString& catalogue)
    : FPath(path), FCatalogue(catalogue), FFile(path) {}

TRecoveryJournal::~TRecoveryJournal() { FFile.close(); }

void TRecoveryJournal::Open() {
    if (FFile.isOpen()) return;
    // Asked before opening, since opening creates the file. Only an empty journal gets the header,
    // so one left from an earlier run is continued under its own.
    const bool fresh = !QFileInfo::exists(FPath) || QFileInfo(FPath).size() == 0;
    QDir().mkpath(QFileInfo(FPath).absolutePath());
    if (!FFile.open(QIODevice::Append | QIODevice::WriteOnly))
        throw EDatabaseError(UserText("Your unsaved changes cannot be kept in '%1' in case the "
                                      "program stops: %2")
                                 .arg(QDir::toNativeSeparators(FPath), FFile.errorString()));
    if (fresh)
        Append(QJsonDocument(QJsonObject{{QStringLiteral("catalogue"), FCatalogue},
                                         {QStringLiteral("started"),
                                          QDateTime::currentDateTime().toString(Qt::ISODate)}})
                   .toJson(QJsonDocument::Compact) +
               '\n');
}

void TRecoveryJournal::Append(const QByteArray& line) {
    // On the disk before the post returns: a kill or a power cut right after keeps it.
    errno = 0;
    const qint64 before = FFile.size();
    // The order matters: flush hands Qt's buffer to the system, and only then can fdatasync bring
    // it to the disk.
    if (FFile.write(line) == line.size() && FFile.flush() && ::fdatasync(FFile.handle()) == 0)
        return;
    // Saved at once, because resize and close may overwrite errno.
    const int error = errno;
    // What got in of a record that did not is taken out again: it would only take room.
    FFile.resize(before);
    FFile.close();  // opened afresh, and written whole, at the next try
    const QString why = error == ENOSPC ? UserText("the disk is full")
                        : error != 0    ? qt_error_string(error)
                                        : FFile.errorString();
    throw EDatabaseError(UserText("Your unsaved changes cannot be kept in '%1' in case the "
                                  "program stops: %2")
                             .arg(QDir::toNativeSeparators(FPath), why));
}

void TRecoveryJournal::Record(const TItemRef& item, const std::optional<TItemEdit>& edit) {
    Open();
    Append(ItemLine(item, edit));
}

void TRecoveryJournal::Rewrite(const QList<TItemEdit>& items) {
    // Closes and removes the file, so that Open below starts an empty one with a new header.
    Remove();
    if (items.isEmpty()) return;
    Open();
    QByteArray all;
    for (const TItemEdit& e : items) all += ItemLine({e.Table, e.Key}, e);
    // All items go in one append and so cost one sync, not one each.
    Append(all);
}

void TRecoveryJournal::Remove() {
    // A failed removal is logged and not raised, so the caller carries on with the file still
    // there.
    FFile.close();
    if (QFileInfo::exists(FPath) && !QFile::remove(FPath))
        qCWarning(lcDb) << "the journal of unsaved changes could not be removed:" << FPath;
}

TRecoveryJournal::TContents TRecoveryJournal::Read(const QString& path) {
    TContents contents;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return contents;
    // last holds the newest state of each item and order the place of its first line: the lines
    // A=5, B=1, A=7 give A with 7, then B.
    QHash<TItemRef, std::optional<TItemEdit>> last;
    QList<TItemRef> order;
    bool header = true;
    // A line cut short by a crash is the last one: it is left out.
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.trimmed().isEmpty()) continue;
        const QJsonObject o = QJsonDocument::fromJson(line).object();
        // A line that does not parse gives an empty object and is skipped, without stopping the
        // rest.
        if (o.isEmpty()) continue;
        if (header) {
            // The first line that parses is taken as the header, whatever it holds, and never as
            // an item.
            header = false;
            contents.Catalogue = o.value(QLatin1String("catalogue")).toString();
            contents.Started =
                QDateTime::fromString(o.value(QLatin1String("started")).toString(), Qt::ISODate);
            continue;
        }
        const TItemRef item{o.value(QLatin1String("table")).toString(),
                            o.value(QLatin1String("key")).toString().toLongLong()};
        // A key that is absent or not a number reads as 0, so such lines are dropped here too.
        if (item.first.isEmpty() || item.second == 0) continue;
        const QString kind = o.value(QLatin1String("kind")).toString();
        std::optional<TItemEdit> edit;
        if (kind != QLatin1String("none")) {
            TItemEdit e{item.first,
                        item.second,
                        kind == QLatin1String("created")   ? TPendingKind::Created
                        : kind == QLatin1String("deleted") ? TPendingKind::Deleted
                                                           : TPendingKind::Changed,
                        {},
                        0};
            for (const QJsonValue& f : o.value(QLatin1String("fields")).toArray()) {
                const QJsonArray a = f.toArray();
                e.Fields.append({a.at(0).toString(), FromJson(a.at(1)), FromJson(a.at(2))});
            }
            edit = e;
        }
        if (!last.contains(item)) order << item;
        last.insert(item, edit);
    }
    for (const TItemRef& item : order)
        if (const std::optional<TItemEdit>& e = last.value(item)) contents.Items << *e;
    return contents;
}
