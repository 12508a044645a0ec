/*
 * Puts a layer between SQLite and the platform's VFS that forwards calls and notes those that
 * change watched files. The constructor registers a copy of the default VFS with Open and Delete
 * replaced; Open lets the real VFS open the file and gives SQLite a method table whose entries
 * reach the real file behind the wrapper. Successful changes pass through TFile::Record, which
 * adds the file's name, to TRecordingVfs::Record, which drops them while recording is off. The
 * object must outlive the connections opened through it, since their files point to its FMethods
 * and to it as Owner.
 */
#include "faults/RecordingVfs.h"

#include <QDir>
#include <QFileInfo>
#include <cstring>

// Heads the block of memory SQLite allocates for an open file, with the real VFS's own file object
// right behind it. Base must stay first, because SQLite's sqlite3_file pointer is cast to TFile.
struct TRecordingVfs::TFile {
    sqlite3_file Base;
    TRecordingVfs* Owner;
    // A pointer, as the block is raw memory in which no constructor or destructor runs; Open
    // creates the string and xClose deletes it.
    QString* Name;  // empty when the file is not watched
    sqlite3_file* Real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
    static TFile* Of(sqlite3_file* f) { return reinterpret_cast<TFile*>(f); }
    static sqlite3_file* R(sqlite3_file* f) { return Of(f)->Real(); }
    void Record(TOperation op) {
        if (Name->isEmpty()) return;
        op.File = *Name;
        Owner->Record(std::move(op));
    }
};

// The folder must exist already, since canonicalPath gives an empty string for a missing one and
// Watched compares against the result.
TRecordingVfs::TRecordingVfs(const QString& folder)
    : FReal(sqlite3_vfs_find(nullptr)), FFolder(QDir(folder).canonicalPath()) {
    FVfs = *FReal;
    FVfs.zName = "pelidor-recording";
    // SQLite allocates szOsFile bytes per file, so the size must cover the wrapper and the real
    // file object.
    FVfs.szOsFile = int(sizeof(TFile)) + FReal->szOsFile;
    FVfs.pAppData = this;
    FVfs.xOpen = &Open;
    FVfs.xDelete = &Delete;
    sqlite3_vfs_register(&FVfs, 1);
}

TRecordingVfs::~TRecordingVfs() {
    sqlite3_vfs_unregister(&FVfs);
    sqlite3_vfs_register(FReal, 1);
}

void TRecordingVfs::Record(TOperation op) {
    if (FRecording) FOperations.append(std::move(op));
}

void TRecordingVfs::Mark(const QByteArray& text, qint64 number) {
    Record({TOperation::Mark, QString(), number, text});
}

QString TRecordingVfs::Watched(const char* path) const {
    if (!path) return {};
    const QFileInfo info(QString::fromUtf8(path));
    // Compares canonical folders, so links in the path do not matter, and the file itself need not
    // exist.
    if (QDir(info.absolutePath()).canonicalPath() != FFolder) return {};
    if (info.fileName().endsWith(QLatin1String("-shm"))) return {};
    return info.fileName();
}

int TRecordingVfs::Delete(sqlite3_vfs* vfs, const char* path, int syncDir) {
    auto* self = static_cast<TRecordingVfs*>(vfs->pAppData);
    const QString name = self->Watched(path);
    const int rc = self->FReal->xDelete(self->FReal, path, syncDir);
    if (rc == SQLITE_OK && !name.isEmpty())
        self->Record({TOperation::Delete, name, 0, {}, syncDir != 0});
    return rc;
}

int TRecordingVfs::Open(sqlite3_vfs* vfs, const char* path, sqlite3_file* file, int flags,
                        int* outFlags) {
    auto* self = static_cast<TRecordingVfs*>(vfs->pAppData);
    TFile* f = TFile::Of(file);
    std::memset(f, 0, sizeof(TFile));
    const QString name = self->Watched(path);
    // Asked before the real open, which may create the file and so hide that it is new.
    const bool existed = path && QFileInfo::exists(QString::fromUtf8(path));
    // The real VFS gets its own pointer and not vfs, whose pAppData has been replaced by this
    // object.
    const int rc = self->FReal->xOpen(self->FReal, path, f->Real(), flags, outFlags);
    // Base.pMethods is still null from the memset, which tells SQLite not to call xClose after a
    // failed open.
    if (rc != SQLITE_OK) return rc;
    f->Owner = self;
    f->Name = new QString(name);
    if (!existed && !name.isEmpty()) f->Record({TOperation::Create, {}, 0, {}});

    sqlite3_io_methods& m = self->FMethods;
    m = *f->Real()->pMethods;
    m.xClose = [](sqlite3_file* x) {
        const int r = TFile::R(x)->pMethods->xClose(TFile::R(x));
        delete TFile::Of(x)->Name;
        return r;
    };
    m.xRead = [](sqlite3_file* x, void* b, int n, sqlite3_int64 o) {
        return TFile::R(x)->pMethods->xRead(TFile::R(x), b, n, o);
    };
    m.xWrite = [](sqlite3_file* x, const void* b, int n, sqlite3_int64 o) {
        // Forwarded first and recorded on success, so a failed write does not enter the replay.
        const int r = TFile::R(x)->pMethods->xWrite(TFile::R(x), b, n, o);
        if (r == SQLITE_OK)
            TFile::Of(x)->Record(
                {TOperation::Write, {}, o, QByteArray(static_cast<const char*>(b), n)});
        return r;
    };
    m.xTruncate = [](sqlite3_file* x, sqlite3_int64 s) {
        const int r = TFile::R(x)->pMethods->xTruncate(TFile::R(x), s);
        if (r == SQLITE_OK) TFile::Of(x)->Record({TOperation::Truncate, {}, s, {}});
        return r;
    };
    m.xSync = [](sqlite3_file* x, int fl) {
        const int r = TFile::R(x)->pMethods->xSync(TFile::R(x), fl);
        if (r == SQLITE_OK) TFile::Of(x)->Record({TOperation::Sync, {}, 0, {}});
        return r;
    };
    m.xFileSize = [](sqlite3_file* x, sqlite3_int64* s) {
        return TFile::R(x)->pMethods->xFileSize(TFile::R(x), s);
    };
    m.xLock = [](sqlite3_file* x, int l) { return TFile::R(x)->pMethods->xLock(TFile::R(x), l); };
    m.xUnlock = [](sqlite3_file* x, int l) {
        return TFile::R(x)->pMethods->xUnlock(TFile::R(x), l);
    };
    m.xCheckReservedLock = [](sqlite3_file* x, int* r) {
        return TFile::R(x)->pMethods->xCheckReservedLock(TFile::R(x), r);
    };
    m.xFileControl = [](sqlite3_file* x, int op, void* a) {
        return TFile::R(x)->pMethods->xFileControl(TFile::R(x), op, a);
    };
    m.xSectorSize = [](sqlite3_file* x) { return TFile::R(x)->pMethods->xSectorSize(TFile::R(x)); };
    m.xDeviceCharacteristics = [](sqlite3_file* x) {
        return TFile::R(x)->pMethods->xDeviceCharacteristics(TFile::R(x));
    };
    m.xShmMap = [](sqlite3_file* x, int pg, int sz, int ext, void volatile** p) {
        return TFile::R(x)->pMethods->xShmMap(TFile::R(x), pg, sz, ext, p);
    };
    m.xShmLock = [](sqlite3_file* x, int o, int n, int fl) {
        return TFile::R(x)->pMethods->xShmLock(TFile::R(x), o, n, fl);
    };
    m.xShmBarrier = [](sqlite3_file* x) { TFile::R(x)->pMethods->xShmBarrier(TFile::R(x)); };
    m.xShmUnmap = [](sqlite3_file* x, int d) {
        return TFile::R(x)->pMethods->xShmUnmap(TFile::R(x), d);
    };
    m.xFetch = [](sqlite3_file* x, sqlite3_int64 o, int n, void** p) {
        return TFile::R(x)->pMethods->xFetch(TFile::R(x), o, n, p);
    };
    m.xUnfetch = [](sqlite3_file* x, sqlite3_int64 o, void* p) {
        return TFile::R(x)->pMethods->xUnfetch(TFile::R(x), o, p);
    };
    file->pMethods = &m;
    return SQLITE_OK;
}
