#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <random>

#include "faults/RecordingVfs.h"

// The files of a folder as a power cut at some point of a recording would leave them, in four
// ways: only what was synced; every write; what was synced and a random part of the rest; every
// write with the last one torn (only its first sectors on the disk).
class TDiskImages {
public:
    enum TWay { SyncedOnly, AllWrites, SomeUnsynced, TornLastWrite };
    static constexpr int WayCount = 4;
    static const char* WayName(TWay way);

    struct TFileState {
        bool Exists = false;
        QByteArray Bytes;
    };
    using TFolder = QHash<QString, TFileState>;

    explicit TDiskImages(TFolder initial);
    // Takes the recording's operations up to (not including) the next cut point, in order.
    void Apply(const TRecordingVfs::TOperation& op);
    TFolder Image(TWay way, std::mt19937& random) const;
    static void Write(const TFolder& folder, const QString& path);

private:
    struct TFile {
        TFileState Live, Durable;
        QList<qsizetype> Unsynced;  // operations since the file's last sync
    };
    static void Put(TFileState& file, const TRecordingVfs::TOperation& op);

    QHash<QString, TFile> FFiles;
    QList<TRecordingVfs::TOperation> FOperations;  // those taken, for the unsynced replays
    // The last write while nothing has synced or changed its file since, and what its range
    // held before it.
    qsizetype FLastWrite = -1;
    QByteArray FOverwritten;
    qsizetype FSizeBefore = 0;
};
