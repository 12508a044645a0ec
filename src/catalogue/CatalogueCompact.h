#pragma once

#include <QString>
#include <functional>

struct TCompactReport {
    int Converted = 0;  // pictures kept as bitmaps now kept as PNG
    qint64 BytesBefore = 0;
    qint64 BytesAfter = 0;
    QString Backup;  // the file as it was
};

// Makes a catalogue file small again: a copy of it is written beside it first
// (NAME.before-compact), pictures kept as bitmaps are kept as PNG instead (every pixel the same;
// one whose PNG would be no smaller stays), and the room deleted data left is given back. Throws
// EDatabaseError, the file unchanged, when it is a server's catalogue, is open for writing
// elsewhere, is damaged or cannot be written. progress(done, total) is told as the pictures are
// converted.
TCompactReport CompactCatalogue(const QString& location,
                                const std::function<void(int, int)>& progress = {});
