#pragma once

#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

#include "catalogue/CheckStamp.h"

class QObject;
class QThread;
class TCatalogueStore;

// A catalogue file just opened, checked whole beside the running window (at a million items the
// engine's integrity check reads for seconds): first the database itself, every page and index,
// then the shape of its tree. The file's first write waits for the first part; closing the
// program interrupts it.
class TOpenCheck {
public:
    TOpenCheck();
    ~TOpenCheck();

    // Starts checking the file at path; finished runs in the receiver's thread once it is done.
    // Not whole: the file is taken as sound (its last sound check saw it as it is now), and only
    // its item counter is held against its items, which a change of the counter alone, by
    // another program, leaves unseen by the stamp.
    void Start(const QString& path, QObject* receiver, std::function<void()> finished,
               bool whole = true);
    // Waits for the check of path (started now if it was not the one checked): what is wrong
    // with the database, empty when it is sound.
    QStringList AwaitDamage(const QString& path);
    void Stop();

    QString Path() const { return FPath; }
    bool Done() const;
    bool Running() const;
    QStringList Damage() const { return FDamage; }
    qint64 TreeProblems() const { return FTreeProblems; }
    TCheckStamp Stamp() const { return FStamp; }  // the file's as the check began
    // The item counter said another number of items than the table held.
    bool CounterWrong() const { return FCounterSaid >= 0 && FRows >= 0 && FCounterSaid != FRows; }

private:
    std::unique_ptr<QThread> FThread;
    QString FPath;
    std::atomic<bool> FStop{false};
    std::mutex FStoreLock;  // FStore is the thread's open store, or null
    TCatalogueStore* FStore = nullptr;
    QStringList FDamage;
    qint64 FTreeProblems = 0;
    TCheckStamp FStamp;
    bool FVouched = false;
    qint64 FRows = -1, FCounterSaid = -1;
};
