#pragma once

#include <QFont>
#include <QSize>
#include <QString>

class QWidget;

// Asks for a text in a small modal dialog laid out in units of the font's average character
// size. True when confirmed with "Ok" (value then holds the text as typed); false otherwise.
// The edit takes at most maxLength characters: what the caller can keep, so that nothing typed
// is refused after the dialog has closed.
bool PromptForText(const QString& Caption, const QString& Prompt, QString& Value,
                   int maxLength = 255);
// The average character width (of "A".."Z" and "a".."z") and the character height of a font.
QSize MeasureAverageCharSize(const QFont& font);
