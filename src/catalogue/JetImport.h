#pragma once

#include <QString>
#include <QStringList>
#include <functional>

#include "platform/jet/JetReader.h"

// Carrying a catalogue kept in the older Access format over into a catalogue of this program.
struct TImportReport {
    int Items = 0;
    QStringList Notes;  // one line for each item that did not come over whole
};

// Writes the rows of the old table "Processing" into a new catalogue at dest, in one go: the
// file appears complete or not at all. Raises EJetError when the rows cannot make a catalogue.
TImportReport ImportProcessing(const TJetTable& processing, const QString& dest,
                               const std::function<void(int done, int total)>& progress = {});

// The bitmap inside a picture as Access stored it: raw BMP bytes as they are, the picture
// control's wrapping taken off. Empty, with the reason, for anything else.
QByteArray UnwrapPicture(const QByteArray& stored, QString* problem);

// Where the original goes when it is replaced: name.jet, or name.jet.1, .2, ... never over a file.
QString BackupName(const QString& path);
