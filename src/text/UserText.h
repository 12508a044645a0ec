#pragma once

#include <QCoreApplication>

// A text the user reads (an error, a warning), written in English here and given in the chosen
// language by the translator the program installs for its string catalogue.
inline QString UserText(const char* english) {
    return QCoreApplication::translate("Pelidor", english);
}
