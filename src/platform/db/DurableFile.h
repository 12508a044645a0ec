#pragma once

#include <QString>

// A copy is written under a name of its own and takes its final name only once it is on the
// disk: PutInPlace syncs the written file, renames it (never over another file) and syncs the
// folder. Anything that fails removes the half-written file and throws EDatabaseError naming
// what failed, so no half-written copy is ever left under the name a user trusts.
// Replace: a file under the final name is replaced in one step (a day's backup written again).
enum class TPlacing { New, Replace };
void PutInPlace(const QString& written, const QString& final, TPlacing placing = TPlacing::New);

// The name a copy is written under before PutInPlace.
QString WritingName(const QString& final);
