#pragma once

#include <QIcon>

// A command picture whose disabled look (grey, lighter) is drawn when first asked for, at the
// size asked for, instead of at every size when the window is made.
QIcon WithDisabledForm(const QIcon& icon);
