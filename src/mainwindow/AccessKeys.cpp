/*
 * Gives the captions of a group their access keys in a single pass, so earlier captions choose
 * first. The letters used so far gather, case-folded, in `taken`, which is a copy the caller may
 * start with letters that are already in use.
 */
#include "mainwindow/AccessKeys.h"

namespace {
bool Usable(QChar c, const QString& taken) {
    return c.isLetterOrNumber() && !taken.contains(c.toCaseFolded());
}
}  // namespace

QStringList WithAccessKeys(const QStringList& captions, QString taken) {
    QStringList shown;
    for (const QString& caption : captions) {
        const qsizetype own = caption.indexOf(u'&');
        // "&&" is a literal ampersand and not a key, so such a caption goes on to the search
        // below.
        if (own >= 0 && own + 1 < caption.size() && caption[own + 1] != u'&') {
            taken += caption[own + 1].toCaseFolded();
            shown << caption;
            continue;
        }
        qsizetype at = -1;
        for (qsizetype i = 0; i < caption.size() && at < 0; ++i)
            if ((i == 0 || !caption[i - 1].isLetterOrNumber()) && Usable(caption[i], taken)) at = i;
        // No word offers a free first letter, so a free letter or digit anywhere in the caption
        // will do; with none left, the caption is shown without a key.
        for (qsizetype i = 0; i < caption.size() && at < 0; ++i)
            if (Usable(caption[i], taken)) at = i;
        QString text = caption;
        text.replace(u'&', QStringLiteral("&&"));
        if (at >= 0) {
            taken += caption[at].toCaseFolded();
            // Doubling moved the letter one place right for each "&" before it: in "A && B" with A
            // taken, `at` is 5 and the "&" goes in at 7.
            text.insert(at + caption.left(at).count(u'&'), u'&');
        }
        shown << text;
    }
    return shown;
}
