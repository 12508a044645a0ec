#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// Reads the compiled string catalogue by id: block base (1000 times the language's number)
// plus position. Absent ids read as absent; nothing lies at 5000.
class TResourceLocalizer {
public:
    using TLanguageList = QList<QPair<QString, int>>;  // a language's name and its block base

    // Every language, in block order: stops at the first base that holds no text.
    static void GetLanguages(TLanguageList& Strings);
    // The text at Offset + Position, or empty when there is none.
    static QString GetString(int Offset, int Position);
    // The texts of the positions, in their order; an absent one adds nothing.
    static void GetStrings(QStringList& Strings, int Offset, const QList<int>& Positions);
    // The text of an id (its first 255 characters) and its length; 0 when absent.
    static int LoadText(int id, QString& text);
};
