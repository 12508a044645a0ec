#include "ResourceLocalizer.h"

#include "StringCatalogue.h"

int TResourceLocalizer::LoadText(int id, QString& text) {
    text.clear();
    for (const TCatalogueBlock& block : CatalogueBlocks) {
        const int position = id - block.Base;
        if (position < 0 || position >= 87) continue;
        text = QString::fromUtf16(block.Texts[position]).left(255);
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
