#pragma once

#include <QString>
#include <QStringList>

// Access keys (Alt+letter) for captions that hold none: the caption as shown, with "&" before a
// letter none of the earlier captions of the same group took, preferring the first letters of
// words. A caption that already holds "&" keeps its own.
QStringList WithAccessKeys(const QStringList& captions, QString taken = QString());

// A menu entry's or a label's caption as stored (without the access key it is shown with), and
// setting it; the keys are given afterwards by the window for all its captions at once.
class QObject;
QString CaptionOf(const QObject* captioned);
void SetCaption(QObject* captioned, const QString& caption);
