/*
 * Replays recorded file operations in memory and builds what a disk could hold if the power failed
 * at that point. Apply keeps two states of a file, Live with the operations so far and Durable as
 * of its last sync, plus the indexes of the operations still unsynced. Image starts from one of
 * the two and, depending on the way, adds a random part of the unsynced operations or cuts back
 * the last write. It changes neither state, so several images can be taken between two calls of
 * Apply.
 */
#include "faults/DiskImages.h"

#include <QDir>
#include <QFile>

namespace {
constexpr int SectorSize = 512;
using TOp = TRecordingVfs::TOperation;
}  // namespace

const char* TDiskImages::WayName(TWay way) {
    switch (way) {
        case SyncedOnly:
            return "only synced data";
        case AllWrites:
            return "all writes";
        case SomeUnsynced:
            return "part of the unsynced writes";
        case TornLastWrite:
            return "torn last write";
    }
    return "";
}

// The starting files count as synced, so Live and Durable begin equal.
TDiskImages::TDiskImages(TFolder initial) {
    for (auto it = initial.begin(); it != initial.end(); ++it)
        FFiles.insert(it.key(), TFile{it.value(), it.value(), {}});
}

void TDiskImages::Put(TFileState& file, const TOp& op) {
    switch (op.Kind) {
        case TOp::Create:
            file = {true, {}};
            break;
        case TOp::Write: {
            file.Exists = true;
            const qsizetype end = qsizetype(op.Offset) + op.Bytes.size();
            // A write past the end fills the gap with zeros: if a 4096-byte write at 0 was dropped
            // and one at 4096 is kept, an empty file becomes 8192 bytes with a zero first half.
            if (file.Bytes.size() < end) file.Bytes.resize(end, '\0');
            std::memcpy(file.Bytes.data() + op.Offset, op.Bytes.constData(),
                        size_t(op.Bytes.size()));
            break;
        }
        case TOp::Truncate:
            file.Bytes.resize(qsizetype(op.Offset), '\0');
            break;
        default:
            break;
    }
}

void TDiskImages::Apply(const TOp& op) {
    const qsizetype index = FOperations.size();
    FOperations.append(op);
    // Marks belong to no file; going on would add an entry with an empty name to FFiles.
    if (op.Kind == TOp::Mark) return;
    TFile& f = FFiles[op.File];
    // Only a write nothing has synced, truncated or replaced since can be torn by the cut.
    if (FLastWrite >= 0 && FOperations[FLastWrite].File == op.File) FLastWrite = -1;
    switch (op.Kind) {
        case TOp::Sync:
            f.Durable = f.Live;
            f.Unsynced.clear();
            return;
        case TOp::Delete:
            f.Live = {};
            f.Unsynced.clear();
            // Without a sync of the folder the name may still be there after the cut.
            if (op.DirectorySynced) f.Durable = {};
            return;
        case TOp::Write:
            FLastWrite = index;
            // Taken before Put changes Live, so that Image can undo the write. The old size is
            // needed too, as FOverwritten is shorter than a write that runs past the end.
            FSizeBefore = f.Live.Bytes.size();
            FOverwritten = f.Live.Bytes.mid(qsizetype(op.Offset), op.Bytes.size());
            break;
        default:
            break;
    }
    Put(f.Live, op);
    f.Unsynced.append(index);
}

TDiskImages::TFolder TDiskImages::Image(TWay way, std::mt19937& random) const {
    TFolder image;
    for (auto it = FFiles.begin(); it != FFiles.end(); ++it) {
        const TFile& f = it.value();
        TFileState state = way == SyncedOnly || way == SomeUnsynced ? f.Durable : f.Live;
        if (way == SomeUnsynced)
            for (qsizetype i : f.Unsynced)
                if (random() % 2) Put(state, FOperations[i]);
        if (way == TornLastWrite && FLastWrite >= 0 && FOperations[FLastWrite].File == it.key() &&
            state.Exists) {
            // Back to what the range held, then only some of the write's first sectors.
            const TOp& last = FOperations[FLastWrite];
            std::memcpy(state.Bytes.data() + last.Offset, FOverwritten.constData(),
                        size_t(FOverwritten.size()));
            state.Bytes.resize(FSizeBefore);
            // A 1024-byte write has 2 sectors, so 0 or 1 of them is kept, not the whole write. The
            // max avoids a division by zero for an empty write.
            const qsizetype sectors = (last.Bytes.size() + SectorSize - 1) / SectorSize;
            const qsizetype kept = qsizetype(random() % quint32(std::max<qsizetype>(sectors, 1)));
            Put(state, {TOp::Write, it.key(), last.Offset,
                        last.Bytes.left(std::min(kept * SectorSize, last.Bytes.size()))});
        }
        if (state.Exists) image.insert(it.key(), state);
    }
    return image;
}

void TDiskImages::Write(const TFolder& folder, const QString& path) {
    QDir().mkpath(path);
    for (auto it = folder.begin(); it != folder.end(); ++it) {
        QFile file(path + QLatin1Char('/') + it.key());
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(it.value().Bytes) != it.value().Bytes.size())
            throw std::runtime_error("cannot write " + file.fileName().toStdString());
    }
}
