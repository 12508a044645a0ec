#pragma once

#include <QString>

// The folder of the running executable, without a trailing separator: where the catalogue
// and the settings file live. Tests point it at a folder of their own.
QString ExeFolder();
void SetExeFolderOverride(const QString& folder);  // empty: the real folder again
