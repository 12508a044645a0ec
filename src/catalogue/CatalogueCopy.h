#pragma once

#include <QString>
#include <functional>

// A catalogue copied whole to a new place: a file to a server's database (push), a server's
// catalogue into a new file (pull), or any location to any other. The copy is one transaction
// at its destination, read from one consistent picture of its source: on any error nothing is
// left half done. Raises EDatabaseError naming addresses without their passwords.

using TCopyProgress = std::function<void(qint64 done, qint64 total)>;

// The source must be a sound catalogue; the destination a file that does not exist yet, or a
// server's database that holds no items (replace: whose items the copy takes the place of).
// Returns how many items were copied.
qint64 CopyCatalogue(const QString& from, const QString& to, const TCopyProgress& progress = {},
                     bool replace = false);
