#pragma once

#include <QAccessible>

// What assistive technology takes a widget of a class of ours for, where Qt would take it for
// an empty pane: the class (by its meta-object name) read out with that role. Once per class.
void SetAccessibleRole(const char* className, QAccessible::Role role);
