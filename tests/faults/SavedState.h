#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// What a cut may leave: the state of the last save the driver was told of, or that of the
// batch it was saving then; nothing else (no reported save lost, no batch in part).
struct TSaveHistory {
    QByteArray Start;         // the file when the driver opened it
    QList<QByteArray> Saved;  // the state after each reported save, in order
    QByteArray Pending;       // the batch being saved at the cut, if any
    QList<QByteArray> Acceptable() const;
    // Takes one line of a driver's log: "start D", "pending N D", "saved N".
    void Take(const QByteArray& line);
};

// Opens the file as the program does (which finishes what a cut left in its side files), then
// checks it wholly and compares its items with the acceptable states: empty when sound, else
// what is wrong.
QString CheckAfterCut(const QString& path, const QList<QByteArray>& acceptable);
