/*
 * Turns a filter text such as (A=1) AND (B='x') into a flat list of name and value pairs, or
 * raises EDatabaseError. The parser descends recursively over one shared position, FPos: an
 * expression is terms joined by AND, and a term is a parenthesised expression or a single
 * condition. Conditions go into one list in reading order, since with AND as the sole operator the
 * nesting carries no meaning.
 */
#include "platform/db/FilterText.h"

#include "text/UserText.h"

namespace {

class TFilterParser {
public:
    explicit TFilterParser(const QString& text) : FText(text) {}

    QList<TFilterCondition> Parse() {
        ParseExpression();
        SkipBlanks();
        // Anything left after a full expression is refused, OR included: for A=1 OR B=2 parsing
        // stops at the OR, and the message quotes up to ten characters from there.
        if (FPos < FText.size()) Fail(UserText("unexpected '%1'").arg(FText.mid(FPos, 10)));
        if (FResult.isEmpty()) Fail(UserText("no condition"));
        return FResult;
    }

private:
    [[noreturn]] void Fail(const QString& what) const {
        // Both texts go in with one arg call, so a %2 inside the filter itself is not replaced.
        throw EDatabaseError(UserText("Filter '%1' cannot be used: %2.").arg(FText, what));
    }

    void SkipBlanks() {
        while (FPos < FText.size() && FText[FPos].isSpace()) ++FPos;
    }

    bool TakeKeyword(QLatin1String word) {
        SkipBlanks();
        if (FText.mid(FPos, word.size()).compare(word, Qt::CaseInsensitive) != 0) return false;
        const qsizetype after = FPos + word.size();
        // The keyword must end where the word ends: ANDY is not taken as AND, and FPos then stays
        // at its start.
        if (after < FText.size() &&
            (FText[after].isLetterOrNumber() || FText[after] == QLatin1Char('_')))
            return false;
        FPos = after;
        return true;
    }

    void ParseExpression() {
        ParseTerm();
        while (TakeKeyword(QLatin1String("AND"))) ParseTerm();
    }

    void ParseTerm() {
        SkipBlanks();
        if (FPos >= FText.size()) Fail(UserText("a condition is missing at the end"));
        if (FText[FPos] == QLatin1Char('(')) {
            ++FPos;
            ParseExpression();
            SkipBlanks();
            if (FPos >= FText.size() || FText[FPos] != QLatin1Char(')'))
                Fail(UserText("a ')' is missing"));
            ++FPos;
            return;
        }
        TFilterCondition c;
        c.FieldName = ParseName();
        SkipBlanks();
        if (FPos >= FText.size() || FText[FPos] != QLatin1Char('='))
            Fail(UserText("'=' expected after '%1'").arg(c.FieldName));
        ++FPos;
        c.Value = ParseValue();
        FResult.append(c);
    }

    QString ParseName() {
        SkipBlanks();
        if (FPos < FText.size() && FText[FPos] == QLatin1Char('[')) {
            // A bracketed name may hold blanks and signs; it runs to the first ']', which cannot
            // be escaped.
            const qsizetype end = FText.indexOf(QLatin1Char(']'), FPos);
            if (end < 0) Fail(UserText("a ']' is missing"));
            const QString name = FText.mid(FPos + 1, end - FPos - 1);
            FPos = end + 1;
            return name;
        }
        const qsizetype start = FPos;
        while (FPos < FText.size() &&
               (FText[FPos].isLetterOrNumber() || FText[FPos] == QLatin1Char('_')))
            ++FPos;
        if (FPos == start) Fail(UserText("a field name is missing"));
        return FText.mid(start, FPos - start);
    }

    QString ParseValue() {
        SkipBlanks();
        if (FPos < FText.size() && FText[FPos] == QLatin1Char('\'')) {
            QString value;
            ++FPos;
            while (true) {
                if (FPos >= FText.size()) Fail(UserText("a closing quote is missing"));
                if (FText[FPos] == QLatin1Char('\'')) {
                    // A doubled quote stands for one quote inside the value, so 'O''Hara' gives
                    // O'Hara.
                    if (FPos + 1 < FText.size() && FText[FPos + 1] == QLatin1Char('\'')) {
                        value += QLatin1Char('\'');
                        FPos += 2;
                        continue;
                    }
                    ++FPos;
                    return value;
                }
                value += FText[FPos++];
            }
        }
        // A bare value ends at a blank or ')', so (A=12) gives 12. Nothing after the '=' gives an
        // empty text, not an error.
        const qsizetype start = FPos;
        while (FPos < FText.size() && FText[FPos] != QLatin1Char(')') && !FText[FPos].isSpace())
            ++FPos;
        return FText.mid(start, FPos - start);
    }

    // A reference, not a copy: the caller's string has to outlive the parser.
    const QString& FText;
    qsizetype FPos = 0;
    QList<TFilterCondition> FResult;
};

}  // namespace

QList<TFilterCondition> ParseFilterText(const QString& text) { return TFilterParser(text).Parse(); }
