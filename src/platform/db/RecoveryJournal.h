#pragma once

#include <QDateTime>
#include <QFile>
#include <QList>
#include <QString>

#include "platform/db/PendingBatch.h"

// The user's unsaved work, kept on disk until it is saved or discarded: every posted edit is
// appended and synced before the post returns, so a kill, a crash, a power cut or a lost server
// loses nothing. One journal a catalogue; a line a record (JSON), the last one of an item wins.
class TRecoveryJournal {
public:
    TRecoveryJournal(const QString& path, const QString& catalogue);
    ~TRecoveryJournal();
    TRecoveryJournal(const TRecoveryJournal&) = delete;
    TRecoveryJournal& operator=(const TRecoveryJournal&) = delete;

    const QString& Path() const { return FPath; }
    // The item as it is pending now (none: no longer pending). Raises EDatabaseError when the
    // journal cannot be written.
    void Record(const TItemRef& item, const std::optional<TItemEdit>& edit);
    // The whole batch again, in place of what the journal held (after a save left some behind).
    void Rewrite(const QList<TItemEdit>& items);
    // Nothing is pending: the journal goes.
    void Remove();

    // What a journal left behind holds: the catalogue it is of, when its first edit was made, and
    // the pending items, in order. Empty when there is none, or nothing pending in it.
    struct TContents {
        QString Catalogue;
        QDateTime Started;
        QList<TItemEdit> Items;
    };
    static TContents Read(const QString& path);

private:
    void Open();
    void Append(const QByteArray& line);

    QString FPath;
    QString FCatalogue;
    QFile FFile;
};
