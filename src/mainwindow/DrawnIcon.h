#pragma once

#include <QIcon>

// One of the program's square, scalable pictures, read from its file only when it is first
// drawn: a menu's pictures cost nothing until the menu opens. Greyed, its disabled look (grey,
// lighter) is drawn when first asked for, at the size asked for, instead of at every size when
// the window is made.
QIcon DrawnIcon(const QString& file, bool greyed = false);
