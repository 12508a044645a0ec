/*
 * Puts a thin layer between SQLite and its default VFS. Constructing the object registers a copy
 * of that VFS as the new default. Each file opened through it gets a small header in front of the
 * real file's own memory, and calls on the header are forwarded to the real file unless a flag
 * makes them fail. The flags are read at each call, so a test can switch them while a database is
 * open. Open files point into the object, so close every connection before it is destroyed.
 */
#pragma once

// A file system for SQLite that fails on command: writes with an I/O error, or the write lock
// with "busy", as a full disk, a failing drive or another writer would. Made the default while an
// object lives, so the data layer under test opens its files through it unchanged.

#include <sqlite3.h>

#include <cstring>

class TFaultVfs {
public:
    bool FailWrites = false;     // every write to a file answers with an I/O error
    bool FailWriteLock = false;  // taking the write lock answers "busy"

    TFaultVfs() {
        FReal = sqlite3_vfs_find(nullptr);
        // Entries not replaced below stay the real VFS's own functions.
        FVfs = *FReal;
        FVfs.zName = "pelidor-fault";
        // SQLite allocates this many bytes per file: the header first, then the room the real VFS
        // asks for.
        FVfs.szOsFile = int(sizeof(TFile)) + FReal->szOsFile;
        FVfs.pAppData = this;
        FVfs.xOpen = &Open;
        sqlite3_vfs_register(&FVfs, 1);
    }
    ~TFaultVfs() {
        sqlite3_vfs_unregister(&FVfs);
        // Registering a VFS again with 1 only makes it the default once more.
        sqlite3_vfs_register(FReal, 1);
    }
    // SQLite and the open files hold addresses inside this object, so a copy could not stand in
    // for it.
    TFaultVfs(const TFaultVfs&) = delete;
    TFaultVfs& operator=(const TFaultVfs&) = delete;

private:
    struct TFile {
        // Must stay first: SQLite's file pointer is cast straight to TFile.
        sqlite3_file Base;
        TFaultVfs* Owner;
        sqlite3_file* Real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
    };
    static TFile* Of(sqlite3_file* f) { return reinterpret_cast<TFile*>(f); }

    static int Open(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags,
                    int* outFlags) {
        auto* self = static_cast<TFaultVfs*>(vfs->pAppData);
        TFile* f = Of(file);
        // A null pMethods tells SQLite that the open failed and there is nothing to close.
        std::memset(f, 0, sizeof(TFile));
        // The real VFS gets itself as argument, not the copy, whose pAppData now points here.
        const int rc = self->FReal->xOpen(self->FReal, name, f->Real(), flags, outFlags);
        if (rc != SQLITE_OK) return rc;
        f->Owner = self;
        // One table serves all files; each function finds its own file's real methods through
        // Real().
        self->FMethods = *f->Real()->pMethods;
        self->FMethods.xClose = [](sqlite3_file* x) {
            const int r = Of(x)->Real()->pMethods->xClose(Of(x)->Real());
            return r;
        };
        self->FMethods.xRead = [](sqlite3_file* x, void* b, int n, sqlite3_int64 o) {
            return Of(x)->Real()->pMethods->xRead(Of(x)->Real(), b, n, o);
        };
        self->FMethods.xWrite = [](sqlite3_file* x, const void* b, int n, sqlite3_int64 o) {
            if (Of(x)->Owner->FailWrites) return SQLITE_IOERR_WRITE;
            return Of(x)->Real()->pMethods->xWrite(Of(x)->Real(), b, n, o);
        };
        self->FMethods.xTruncate = [](sqlite3_file* x, sqlite3_int64 s) {
            return Of(x)->Real()->pMethods->xTruncate(Of(x)->Real(), s);
        };
        // Syncs fail with writes, so a commit cannot pass at this step either.
        self->FMethods.xSync = [](sqlite3_file* x, int fl) {
            if (Of(x)->Owner->FailWrites) return SQLITE_IOERR_FSYNC;
            return Of(x)->Real()->pMethods->xSync(Of(x)->Real(), fl);
        };
        self->FMethods.xFileSize = [](sqlite3_file* x, sqlite3_int64* s) {
            return Of(x)->Real()->pMethods->xFileSize(Of(x)->Real(), s);
        };
        self->FMethods.xLock = [](sqlite3_file* x, int l) {
            return Of(x)->Real()->pMethods->xLock(Of(x)->Real(), l);
        };
        self->FMethods.xUnlock = [](sqlite3_file* x, int l) {
            return Of(x)->Real()->pMethods->xUnlock(Of(x)->Real(), l);
        };
        self->FMethods.xCheckReservedLock = [](sqlite3_file* x, int* r) {
            return Of(x)->Real()->pMethods->xCheckReservedLock(Of(x)->Real(), r);
        };
        self->FMethods.xFileControl = [](sqlite3_file* x, int op, void* a) {
            return Of(x)->Real()->pMethods->xFileControl(Of(x)->Real(), op, a);
        };
        self->FMethods.xSectorSize = [](sqlite3_file* x) {
            return Of(x)->Real()->pMethods->xSectorSize(Of(x)->Real());
        };
        self->FMethods.xDeviceCharacteristics = [](sqlite3_file* x) {
            return Of(x)->Real()->pMethods->xDeviceCharacteristics(Of(x)->Real());
        };
        self->FMethods.xShmMap = [](sqlite3_file* x, int i, int s, int e, void volatile** p) {
            return Of(x)->Real()->pMethods->xShmMap(Of(x)->Real(), i, s, e, p);
        };
        // Only exclusive locking of slot 0 is refused: flags LOCK|EXCLUSIVE (2|8) give busy, while
        // UNLOCK|EXCLUSIVE (1|8) passes, so a lock already held can be released. Readers use other
        // slots and go on.
        self->FMethods.xShmLock = [](sqlite3_file* x, int offset, int n, int fl) {
            // Offset 0 is the WAL's writer lock.
            if (Of(x)->Owner->FailWriteLock && offset == 0 && (fl & SQLITE_SHM_LOCK) &&
                (fl & SQLITE_SHM_EXCLUSIVE))
                return SQLITE_BUSY;
            return Of(x)->Real()->pMethods->xShmLock(Of(x)->Real(), offset, n, fl);
        };
        self->FMethods.xShmBarrier = [](sqlite3_file* x) {
            Of(x)->Real()->pMethods->xShmBarrier(Of(x)->Real());
        };
        self->FMethods.xShmUnmap = [](sqlite3_file* x, int d) {
            return Of(x)->Real()->pMethods->xShmUnmap(Of(x)->Real(), d);
        };
        self->FMethods.xFetch = nullptr;  // no memory-mapped reads: every read passes here
        self->FMethods.xUnfetch = nullptr;
        // Version 2 ends with the shared-memory methods, so SQLite does not look for the two null
        // ones above.
        self->FMethods.iVersion = 2;
        f->Base.pMethods = &self->FMethods;
        return SQLITE_OK;
    }

    sqlite3_vfs* FReal = nullptr;
    sqlite3_vfs FVfs{};
    sqlite3_io_methods FMethods{};
};
