/*
 * Pulls one JSON object through a callback in chunks and hands out its members as raw text in
 * document order. ReadJsonMembers checks the object's outline, while TScanner finds where each
 * string or value ends without judging its content. Only member names are parsed here, to compare
 * them with Split; the callbacks receive unparsed values and can pass them to JsonValueOf.
 * Callbacks run while reading goes on, so some members may have been delivered before a later
 * error is thrown.
 */
#include "catalogue/JsonMembers.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <cstring>

namespace {

// The bytes of the object, a chunk at a time, and the texts of its values taken from them.
class TScanner {
public:
    explicit TScanner(const TJsonMembers& reading) : FReading(reading) {}

    int Peek() {
        if (FAt == FBuffer.size() && !Fill()) return -1;
        // Without the cast, a byte of 0x80 or more could come out negative and be taken for the
        // end.
        return uchar(FBuffer[FAt]);
    }
    char Take() {
        const int c = Peek();
        if (c < 0) throw EJsonShape("the text ends before the object does");
        ++FAt;
        return char(c);
    }
    void SkipSpace() {
        for (int c = Peek(); c == ' ' || c == '\t' || c == '\n' || c == '\r'; c = Peek()) ++FAt;
    }
    void Expect(char wanted) {
        SkipSpace();
        if (Take() != wanted) throw EJsonShape(std::string("a '") + wanted + "' was expected");
    }
    // A string from its opening quote to its closing one, escapes kept as they are.
    void String(QByteArray& out) {
        out += Take();
        for (;;) {
            if (FAt == FBuffer.size() && !Fill()) throw EJsonShape("a string is never closed");
            const char* from = FBuffer.constData() + FAt;
            const char* end = FBuffer.constData() + FBuffer.size();
            const char* p = from;
            while (p < end && *p != '"' && *p != '\\') ++p;
            out.append(from, p - from);
            FAt += p - from;
            // The chunk ran out inside the string: what was found is already in out, and the next
            // turn fetches more.
            if (p == end) continue;
            const char c = Take();
            out += c;
            if (c == '"') return;
            out += Take();  // the character escaped
        }
    }
    // Any value: a string, an object or array with all it holds, or a number or word.
    void Value(QByteArray& out) {
        SkipSpace();
        const int first = Peek();
        if (first == '"') return String(out);
        if (first == '{' || first == '[') {
            // Both kinds of bracket share one count: {"a":[1]} goes 1, 2, 1, 0. A mismatched pair
            // such as [1} therefore passes here and fails only when the value is parsed.
            int depth = 0;
            do {
                // Strings are taken whole, so brackets inside them do not change the depth.
                if (Peek() == '"') {
                    String(out);
                    continue;
                }
                const char c = Take();
                out += c;
                if (c == '{' || c == '[') ++depth;
                if (c == '}' || c == ']') --depth;
            } while (depth > 0);
            return;
        }
        for (int c = Peek(); c >= 0 && !std::strchr(",}] \t\r\n", c); c = Peek()) out += Take();
        // The test works only because callers pass an empty out. It also catches a trailing comma
        // in the split array: in [1,] the value after the comma is empty.
        if (out.isEmpty()) throw EJsonShape("a value was expected");
    }

private:
    // Replaces the buffer, so it may be called only once all of it is used up. After the end a
    // further Peek calls Read again, which must go on giving 0.
    bool Fill() {
        constexpr qint64 Chunk = 1 << 16;
        FBuffer.resize(Chunk);
        const qint64 n = FReading.Read(FBuffer.data(), Chunk);
        FBuffer.resize(n > 0 ? n : 0);
        FAt = 0;
        return !FBuffer.isEmpty();
    }

    const TJsonMembers& FReading;
    QByteArray FBuffer;
    qsizetype FAt = 0;
};

}  // namespace

void ReadJsonMembers(const TJsonMembers& reading) {
    TScanner s(reading);
    s.Expect('{');
    s.SkipSpace();
    if (s.Peek() == '}') {
        s.Take();
    } else {
        for (;;) {
            s.SkipSpace();
            if (s.Peek() != '"') throw EJsonShape("a member's name was expected");
            QByteArray name;
            s.String(name);
            const QString key = JsonValueOf(name).toString();
            s.Expect(':');
            s.SkipSpace();
            // A member of that name whose value is not an array goes to Member like the others. An
            // empty array causes no callback at all.
            if (key == reading.Split && s.Peek() == '[') {
                s.Take();
                s.SkipSpace();
                if (s.Peek() == ']') {
                    s.Take();
                } else {
                    for (;;) {
                        QByteArray element;
                        s.Value(element);
                        reading.Element(element);
                        s.SkipSpace();
                        const char c = s.Take();
                        if (c == ']') break;
                        if (c != ',') throw EJsonShape("a ',' or ']' was expected");
                    }
                }
            } else {
                QByteArray value;
                s.Value(value);
                reading.Member(key, value);
            }
            s.SkipSpace();
            const char c = s.Take();
            if (c == '}') break;
            if (c != ',') throw EJsonShape("a ',' or '}' was expected");
        }
    }
    s.SkipSpace();
    if (s.Peek() >= 0) throw EJsonShape("the object is followed by more text");
}

QJsonValue JsonValueOf(const QByteArray& text) {
    QJsonParseError error;
    // The brackets let a bare number, word or string be parsed as an array's element. The count
    // then refuses text holding several values: "1, 2" would give two.
    const QJsonDocument document = QJsonDocument::fromJson('[' + text + ']', &error);
    if (error.error != QJsonParseError::NoError || document.array().size() != 1)
        throw EJsonShape(error.errorString().toStdString());
    return document.array().at(0);
}
