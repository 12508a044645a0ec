#pragma once

#include <QLocale>
#include <QString>

// Qt's own texts (the standard buttons, the file dialog, the text fields' menu) and the program's
// messages in one of the program's languages, by its name as the language list gives it; other
// names leave them in English.
void ApplyQtTranslation(const QString& languageName);

// The program's language for the system's (by the language list's name): one of the four, else
// Portuguese.
QString LanguageForLocale(const QLocale& locale);
