#pragma once

#include <QStringList>

// The message table's design texts, indexes 0 to 16.
QStringList DefaultMessages();
