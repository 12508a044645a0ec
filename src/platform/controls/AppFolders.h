#pragma once

#include <QString>

inline constexpr const char* CatalogueFileName = "informatica.mdb";

// Where the program keeps its files. A portable copy (its own folder can be written, or holds a
// catalogue or settings already) keeps the catalogue and the settings beside the executable; an
// installed one keeps the settings in the user's configuration folder and looks for its
// catalogue in the user's data folder (both by the XDG rules).
bool PortableCopy();
QString SettingsFolder();
QString CatalogueFolder();
