#pragma once

#include <QString>

// A catalogue on a throw-away server, saved to again and again while the server fails under the
// save: stopped at once and started again, the session's backend terminated, or the reply to the
// commit dropped on the way back. After each: no error but the program's own escaped the save;
// a save that failed left its batch pending, and saving it again once the server answers leaves
// exactly the items the batch meant, once; the tree stays sound. Prints the figures; returns the
// number of failures.
struct TOutageOptions {
    int Rounds = 30;  // each fault in turn
    quint32 Seed = 1;
};
int RunServerOutages(const TOutageOptions& options);
