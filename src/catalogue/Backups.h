#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

// Backup copies of a catalogue, in a "backups" folder beside it, one a day: NAME-YYYY-MM-DD.mdb;
// a server's catalogue is pulled into one, in a "backups" folder of the current folder, named
// after its database.
// Each is written with SQLite's online backup from a connection of its own, so a copy of a
// catalogue in use holds its last saved state, never a half-written one.
namespace Backups {

inline constexpr int Kept = 7;

QString Folder(const QString& catalogue);
// The copies of this catalogue there, oldest first.
QStringList Existing(const QString& catalogue);
bool DueOn(const QString& catalogue, const QDate& day);
// Writes the day's copy (replacing one of the same day), keeps the newest Kept, and gives the
// copy's path. When the catalogue holds what the newest copy holds, no copy is added (an
// unchanged catalogue never pushes out an older copy): that copy's path is given, and
// unchanged set. Throws EDatabaseError naming the file when it cannot be written, and when the
// catalogue fails SQLite's check of its pages: that copy is kept apart, in "backups/damaged", and
// no sound copy goes.
QString Make(const QString& catalogue, const QDate& day = QDate::currentDate(),
             bool* unchanged = nullptr);

}  // namespace Backups
