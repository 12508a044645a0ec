#pragma once

#include <QString>

// An installed copy started for the first time finds no catalogue where it keeps one: rather
// than a box that only closes, the user is offered to make an empty catalogue or the sample one
// there, or to open another. Gives the catalogue to open, or empty when the user closed the box
// (or the catalogue could not be made, which is said).
QString OfferFirstCatalogue(const QString& path);
