#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <functional>
#include <memory>
#include <random>

class TDataModule1;

// Saves batches of changes to a catalogue through the program's own data module, as a user at
// the window would: new items, edited names, descriptions and pictures (some of them large),
// items moved to another parent, items deleted; each batch keeps the tree sound (levels and
// dependents marks), so a batch saved in part shows in the tree check as well as in the rows.
class TSaveDriver {
public:
    struct TCounts {
        qint64 Inserts = 0, Edits = 0, Moves = 0, Deletes = 0, Large = 0, Batches = 0;
    };

    // location: a file (its unsaved work kept beside it) or a server's address.
    TSaveDriver(const QString& location, quint32 seed, int largeBytes = 600 * 1024,
                const QString& journalFolder = QString());
    ~TSaveDriver();

    // What the file holds, with the open batch.
    QByteArray Digest();
    // Posts a batch and saves it; told, just before the save, the digest the save must leave.
    void SaveBatch(const std::function<void(const QByteArray& digest)>& beforeSave);
    // Saves what is pending again, after a save that failed.
    void Save();
    bool Pending() const;
    const TCounts& Counts() const { return FCounts; }

private:
    struct TNode {
        qint64 Parent = 0;
        int Level = 1;
        int Children = 0;
    };
    void Insert();
    void EditOne();
    void Move();
    void Remove();
    void Locate(qint64 key);
    void SetLevel(int level);
    void MarkDependents(qint64 key, bool has);
    qint64 AnyKey(const std::function<bool(qint64, const TNode&)>& fits);
    QString Text(bool allowLarge);
    QByteArray Picture();

    std::unique_ptr<TDataModule1> FDm;
    QHash<qint64, TNode> FNodes;
    std::mt19937 FRandom;
    int FLargeBytes;
    qint64 FSerial = 0;
    TCounts FCounts;
};
