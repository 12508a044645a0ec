#pragma once

#include <QString>

// Qt's own texts (the standard buttons, the file dialog, the text fields' menu) and the program's
// messages in one of the program's languages, by its name as the language list gives it; other
// names leave them in English.
void ApplyQtTranslation(const QString& languageName);
