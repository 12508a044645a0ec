#include "platform/controls/WorkInProgress.h"

#include <QEventLoop>
#include <QFutureWatcher>
#include <QKeyEvent>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <QtConcurrent>
#include <atomic>
#include <exception>

#include "platform/controls/WaitIndicator.h"

namespace {

// Keeps up a box that offers no Cancel: Escape or its window's close button would hide it, and
// free the window behind it while the work goes on.
class TKeptUp : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Close) {
            event->ignore();
            return true;
        }
        return event->type() == QEvent::KeyPress &&
               static_cast<QKeyEvent*>(event)->matches(QKeySequence::Cancel);
    }
};

}  // namespace

void RunWithProgress(QWidget* owner, const QString& text,
                     const std::function<void(const TProgressReport&)>& work,
                     TCancelling cancelling) {
    std::atomic<int> done{0}, total{0};
    std::atomic<bool> cancelled{false};
    std::exception_ptr failure;
    const TProgressReport report = [&](int d, int t) {
        done = d;
        total = t;
        if (cancelled) throw EWorkCancelled();
    };
    const TWaitIndicator::TBusy busy;  // the window's timers wait too
    QFutureWatcher<void> watcher;
    QEventLoop loop;
    QObject::connect(&watcher, &QFutureWatcher<void>::finished, &loop, &QEventLoop::quit);
    watcher.setFuture(QtConcurrent::run([&] {
        try {
            work(report);
        } catch (...) {
            failure = std::current_exception();
        }
    }));
    // For its first half second, input waits (kept for later); then a box shows how far the
    // work has come, and takes the input meanwhile: the window is blocked behind it.
    QTimer moment;
    moment.setSingleShot(true);
    QObject::connect(&moment, &QTimer::timeout, &loop, &QEventLoop::quit);
    moment.start(TWaitIndicator::QuietMs);
    if (!watcher.isFinished()) loop.exec(QEventLoop::ExcludeUserInputEvents);
    std::unique_ptr<QProgressDialog> box;
    QTimer shown;
    if (!watcher.isFinished()) {
        box.reset(TWaitIndicator::NewBox(owner, text));
        auto* bar = new QProgressBar;
        bar->setTextVisible(false);
        box->setBar(bar);
        if (cancelling == TCancelling::NotOffered) {
            box->setCancelButton(nullptr);
            box->installEventFilter(new TKeptUp(box.get()));
        }
        // The box hides itself on Cancel (or Escape): shown again, its button greyed, until the
        // work has stopped, so that the window stays blocked behind it.
        QObject::connect(box.get(), &QProgressDialog::canceled, [&] {
            if (cancelling == TCancelling::Offered) cancelled = true;
            if (auto* button = box->findChild<QPushButton*>()) button->setEnabled(false);
            box->show();
        });
        QObject::connect(&shown, &QTimer::timeout, [&, bar] {
            box->setMaximum(total);
            box->setValue(total ? done.load() : 0);
            bar->setTextVisible(total > 0);  // no percentage while nothing is counted
        });
        shown.start(100);
    }
    if (!watcher.isFinished()) loop.exec();
    watcher.waitForFinished();
    shown.stop();
    box.reset();
    if (failure) std::rethrow_exception(failure);
}
