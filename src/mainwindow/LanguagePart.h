#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class TLanguageTexts;

// The languages the string catalogue offers (the hidden list of languages: name, block base),
// and the texts of the one shown: the window's captions, hints and messages (positions 1 to
// 86), the tree's own and the window's own.
class TLanguagePart {
public:
    void SetTexts(TLanguageTexts* texts) { FTexts = texts; }
    void LoadLanguages();
    const QList<QPair<QString, int>>& Languages() const { return MyRadio; }
    // The block of a language by name; the design language's for one the catalogue lacks.
    int BaseOf(const QString& language) const;
    // Positions 1 to 86 of the language at this entry of the list.
    QStringList CatalogueTexts(int entry) const;
    // The window's own texts and the tree's, of a language by name.
    void LoadWindowTexts(const QString& language);
    QString WindowText(int id) const { return FWindowTexts.value(id); }
    QStringList TreeTexts(const QString& language) const;
    // The About window's share of a switch (positions 75 to 86).
    void ApplyAboutTexts(const QStringList& texts) const;
    // The language now shown: Qt's own texts follow.
    void Announce(const QString& language) const;

private:
    TLanguageTexts* FTexts = nullptr;
    QList<QPair<QString, int>> MyRadio;
    QStringList FWindowTexts;
};
