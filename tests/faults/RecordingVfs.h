#pragma once

#include <sqlite3.h>

#include <QByteArray>
#include <QList>
#include <QString>

// A file system for SQLite that passes everything to the real one and records, in order, what
// reaches the disk for the files of one folder: every write, truncate, sync, creation and
// deletion, with marks the caller puts between them. Side files that SQLite rebuilds on opening
// (the shared-memory index) are left out. Made the default while the object lives.
class TRecordingVfs {
public:
    struct TOperation {
        enum TKind { Create, Write, Truncate, Sync, Delete, Mark } Kind;
        QString File;                  // the file's name in the folder
        qint64 Offset = 0;             // where a write goes; a truncate's new size; a mark's number
        QByteArray Bytes;              // what a write puts there; a mark's text
        bool DirectorySynced = false;  // a deletion the folder was synced for
    };

    explicit TRecordingVfs(const QString& folder);
    ~TRecordingVfs();
    TRecordingVfs(const TRecordingVfs&) = delete;
    TRecordingVfs& operator=(const TRecordingVfs&) = delete;

    void SetRecording(bool on) { FRecording = on; }
    void Mark(const QByteArray& text, qint64 number);
    const QList<TOperation>& Operations() const { return FOperations; }

private:
    struct TFile;
    static int Open(sqlite3_vfs*, const char*, sqlite3_file*, int, int*);
    static int Delete(sqlite3_vfs*, const char*, int);
    void Record(TOperation op);
    QString Watched(const char* path) const;  // the name in the folder, or empty

    sqlite3_vfs* FReal;
    sqlite3_vfs FVfs;
    sqlite3_io_methods FMethods{};
    QString FFolder;
    bool FRecording = false;
    QList<TOperation> FOperations;
};
