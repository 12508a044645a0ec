#pragma once

#include <QString>

// Qt's own texts (the standard buttons, the file dialog, the text fields' menu) in one of the
// program's languages, by its name as the language list gives it; other names leave Qt's
// English.
void ApplyQtTranslation(const QString& languageName);
