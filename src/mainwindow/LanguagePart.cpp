/*
 * Finds the texts for a language by turning its name into the start of its block and asking FTexts
 * for a range of positions there. LoadLanguages has to run first, since the names and bases come
 * from MyRadio; without FTexts the methods do nothing or return empty lists.
 */
#include "mainwindow/LanguagePart.h"

#include "mainwindow/MainFormHost.h"
#include "mainwindow/Messages.h"

namespace {
constexpr int PortugueseBase = 3000;  // the design language's block
}

void TLanguagePart::LoadLanguages() {
    if (FTexts) MyRadio = FTexts->Languages();
}

int TLanguagePart::BaseOf(const QString& language) const {
    // The fallback for a name that is not in the list, which covers a list not loaded yet.
    int base = PortugueseBase;
    for (const auto& [name, languageBase] : MyRadio)
        if (name == language) base = languageBase;
    return base;
}

QStringList TLanguagePart::CatalogueTexts(int entry) const {
    return FTexts ? FTexts->CatalogueTexts(MyRadio.value(entry).second) : QStringList();
}

void TLanguagePart::LoadWindowTexts(const QString& language) {
    using namespace CataloguePosition;
    if (!FTexts) return;
    // The last position is included in the range, hence the -1: 5 texts from position 10 are 10 to
    // 14.
    FWindowTexts =
        FTexts->Texts(BaseOf(language), FirstWindowText, FirstWindowText + WindowTextCount - 1);
}

QStringList TLanguagePart::TreeTexts(const QString& language) const {
    using namespace CataloguePosition;
    if (!FTexts) return {};
    return FTexts->Texts(BaseOf(language), FirstTreeText, FirstTreeText + TreeTextCount - 1);
}

void TLanguagePart::ApplyAboutTexts(const QStringList& texts) const {
    if (FTexts) FTexts->ApplyAboutTexts(texts);
}

void TLanguagePart::Announce(const QString& language) const {
    if (FTexts) FTexts->LanguageChanged(language);
}
