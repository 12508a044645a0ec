#pragma once

#include <QObject>
#include <functional>

// What a part shows of the current item, read again once the window is idle (the item's own
// text never waits for it) and never in the middle of another request to the catalogue: only
// when the current item is another one, unless forced.
class TIdleItemReload {
public:
    struct THooks {
        std::function<qint64()> CurrentItem;      // 0: none
        std::function<void()> Read;               // the part reads and shows
        std::function<void(const char*)> Failed;  // the part shows nothing, with why
    };
    TIdleItemReload(QObject* owner, THooks hooks) : FOwner(owner), FHooks(std::move(hooks)) {}

    void Reload(bool force = false);
    // The item last read (-1: none yet); a part that shows another sets it.
    qint64 ShownItem() const { return FShownItem; }
    void SetShownItem(qint64 item) { FShownItem = item; }

private:
    void ReloadWhenIdle(int delayMs);

    QObject* FOwner;
    THooks FHooks;
    qint64 FShownItem = -1;
    bool FDue = false;
};
