#pragma once

#include <QString>
#include <QStringList>

// Fills the "%s" places of a resource text in order (the form the string catalogue and the tree
// component's texts are written in).
QString FormatResource(const QString& format, const QStringList& args);
