#pragma once

#include <QString>

// A name as the searches compare it: letter case and accents set aside ("Portáteis" and
// "portateis" are the same), the folded column holds it.
QString FoldedForSearch(const QString& text);

// The stamp of a catalogue whose folded names are written this way (older ones kept accents).
inline constexpr int AccentlessFolding = 2;
