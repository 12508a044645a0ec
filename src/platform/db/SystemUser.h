#pragma once

#include <QString>

// The name of the system user running the program, as the system's user list has it (the
// environment's USER where the list says nothing).
QString SystemUserName();
