/*
 * Helpers for key lists written as separated text, for comparing key values, and for asking or
 * telling the user through message boxes. SplitText drives NextToken until the position passes the
 * end, and SameKeyText compares the parts that result.
 */
#include "tree/DTCommon.h"

#include <QApplication>

#include "platform/controls/Dialogs.h"
#include "platform/db/DBTypes.h"
#include "platform/vtree/TreeLog.h"

void NextToken(const QString& text, QChar separator, int& pos, QString& token) {
    const int start = pos;
    int i = start;
    while (i <= text.size() && text[i - 1] != separator) ++i;
    // Positions count from 1, mid() from 0. In "a;b" the first call stops at i = 2, takes "a" and
    // sets pos to 3; the second takes "b" and sets pos to 4, which ends SplitText's loop.
    token = text.mid(start - 1, i - start);
    pos = i <= text.size() ? i + 1 : text.size() + 1;
}

QStringList SplitText(const QString& text, QChar separator) {
    QStringList tokens;
    int pos = 1;
    QString token;
    while (pos <= text.size()) {
        NextToken(text, separator, pos, token);
        tokens.append(token);
    }
    return tokens;
}

bool SameKeyText(const QString& a, const QString& b) {
    const QStringList pa = SplitText(a, QLatin1Char(';'));
    const QStringList pb = SplitText(b, QLatin1Char(';'));
    if (pa.size() != pb.size()) return false;
    // An empty part matches anything: ";2" equals "1;2". But "1;" splits into one part, so it
    // differs from "1;2".
    for (int i = 0; i < pa.size(); ++i)
        if (!pa[i].isEmpty() && !pb[i].isEmpty() && pa[i] != pb[i]) return false;
    return true;
}

bool SameKeyValue(const QVariant& a, const QVariant& b) {
    bool result = false;
    try {
        const bool aa = VarIsArray(a), ba = VarIsArray(b);
        if (aa != ba) return false;
        if (!aa) return VarSameValue(a, b);
        const QVariantList la = a.toList(), lb = b.toList();
        if (la.size() != lb.size()) return false;
        result = true;
        for (int i = 0; i < la.size(); ++i) {
            // Reset before each pair, so an exception while comparing it returns false, not the
            // previous pair's true.
            result = false;
            if (!VarSameValue(la[i], lb[i])) return false;
            result = true;
        }
    } catch (const EDatabaseError& e) {
        // a comparison that cannot be made leaves what was settled before it
        qCDebug(lcTree) << "key values not comparable:" << e.what();
    }
    return result;
}

bool ConfirmQuestion(const QString& question, const QString& caption) {
    return ShowMessageBox(QApplication::activeWindow(), question, caption, mtConfirmation,
                          mbYes | mbNo, mbYes) == mrYes;
}

void ShowInformation(const QString& text, const QString& caption) {
    ShowMessageBox(QApplication::activeWindow(), text, caption, mtInformation, mbOK, mbOK);
}
