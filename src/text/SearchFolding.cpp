#include "text/SearchFolding.h"

QString FoldedForSearch(const QString& text) {
    // Letters apart from their accents (the marks a decomposition gives), then caseless.
    const QString parts = text.normalized(QString::NormalizationForm_D);
    QString letters;
    letters.reserve(parts.size());
    for (const QChar c : parts)
        if (c.category() != QChar::Mark_NonSpacing) letters += c;
    return letters.normalized(QString::NormalizationForm_C).toCaseFolded();
}
