#include "app/OpenCheck.h"

#include <QDeadlineTimer>
#include <QObject>
#include <QScopeGuard>
#include <QThread>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "catalogue/CatalogueMend.h"
#include "catalogue/CatalogueTree.h"
#include "platform/db/DbLog.h"
#include "platform/db/store/StoreFactory.h"
#include "text/UserText.h"

TOpenCheck::TOpenCheck() = default;
TOpenCheck::~TOpenCheck() { Stop(); }

void TOpenCheck::Start(const QString& path, QObject* receiver, std::function<void()> finished,
                       bool whole) {
    Stop();
    FStop = false;
    FPath = path;
    FDamage.clear();
    FTreeProblems = 0;
    FStamp = {};
    FVouched = !whole;
    FRows = FCounterSaid = -1;
    FThread.reset(QThread::create([this, path, whole] {
        // The check's rows are given back to the system once it is over, not kept by the heap.
        const auto trim = qScopeGuard([] {
#if defined(__GLIBC__)
            malloc_trim(0);
#endif
        });
        try {
            TStoreOptions options;
            options.ReadOnly = true;
            options.Stop = &FStop;
            const std::unique_ptr<TCatalogueStore> store = OpenCatalogueStore(path, options);
            {
                const std::lock_guard lock(FStoreLock);
                FStore = store.get();
            }
            const auto unpublish = qScopeGuard([this] {
                const std::lock_guard lock(FStoreLock);
                FStore = nullptr;
            });
            if (FStop) return;
            FRows = CountItems(*store, &FCounterSaid);
            if (!whole) return;
            // Read first: a change made while the check reads is then one the stamp misses.
            FStamp = CurrentStamp(*store);
            const QStringList damage = ::Damage(*store);
            FDamage = damage;
            if (damage.isEmpty() && !FStop) FTreeProblems = CheckCatalogueTree(*store).Count;
        } catch (const std::exception& e) {
            if (FStop) return;
            // A page that cannot be read at all is damage too; the engine's words go to the log.
            if (FDamage.isEmpty()) FDamage << UserText("a part of the file cannot be read");
            qCWarning(lcDb) << "the catalogue could not be checked whole:" << e.what();
        }
    }));
    if (receiver && finished)
        QObject::connect(FThread.get(), &QThread::finished, receiver, std::move(finished));
    FThread->start(QThread::LowPriority);
}

QStringList TOpenCheck::AwaitDamage(const QString& path) {
    if (FVouched && FPath == path) return {};
    if (!FThread || FPath != path) Start(path, nullptr, {});
    FThread->wait();
    return FDamage;
}

bool TOpenCheck::Done() const { return FVouched || (FThread && FThread->isFinished()); }
bool TOpenCheck::Running() const { return FThread && FThread->isRunning(); }

void TOpenCheck::Stop() {
    if (!FThread) return;
    FStop = true;
    // The engine's integrity check looks at the flag only every fifth of a second or so; an
    // interrupt ends it at once, and is sent again until the thread is gone (one sent between
    // two statements does nothing).
    do {
        const std::lock_guard lock(FStoreLock);
        if (FStore) FStore->Interrupt();
    } while (!FThread->wait(QDeadlineTimer(5)));
    FThread.reset();
}
