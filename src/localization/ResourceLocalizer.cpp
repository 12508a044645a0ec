/*
 * Finds a catalogue text from its numeric id by trying each language block in turn; the other
 * three methods go through LoadText and rely on its length to tell whether there is a text.
 */
#include "localization/ResourceLocalizer.h"

#include <iterator>

#include "localization/StringCatalogue.h"

int TResourceLocalizer::LoadText(int id, QString& text) {
    text.clear();
    for (size_t b = 0; b < std::size(CatalogueBlocks); ++b) {
        // With id 3105, base 1000 gives 2105, outside the three ranges, while base 3000 gives 105,
        // entry 5 of the tree texts in the same row b.
        const int position = id - CatalogueBlocks[b].Base;
        if (position >= 0 && position < CatalogueBlockSize)
            text = QString::fromUtf16(CatalogueBlocks[b].Texts[position]).left(255);
        else if (position >= TreeTextsFirst && position < TreeTextsFirst + TreeTextsCount)
            text = QString::fromUtf16(TreeTextBlocks[b][position - TreeTextsFirst]).left(255);
        else if (position >= WindowTextsFirst && position < WindowTextsFirst + WindowTextsCount)
            text = QString::fromUtf16(WindowTextBlocks[b][position - WindowTextsFirst]);
        else
            continue;
        // An empty entry also gives 0, so callers cannot tell it from an absent id.
        return int(text.size());
    }
    return 0;
}

void TResourceLocalizer::GetLanguages(TLanguageList& Strings) {
    Strings.clear();
    QString text;
    for (int id = 1000; LoadText(id, text) > 0; id += 1000) Strings.append({text, id});
}

QString TResourceLocalizer::GetString(int Offset, int Position) {
    QString text;
    LoadText(Offset + Position, text);
    return text;
}

void TResourceLocalizer::GetStrings(QStringList& Strings, int Offset, const QList<int>& Positions) {
    Strings.clear();
    QString text;
    for (int position : Positions)
        if (LoadText(Offset + position, text) > 0) Strings.append(text);
}
