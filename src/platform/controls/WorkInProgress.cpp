#include "platform/controls/WorkInProgress.h"

#include <QEventLoop>
#include <QFutureWatcher>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <QtConcurrent>
#include <atomic>
#include <exception>

#include "platform/controls/WaitIndicator.h"

void RunWithProgress(QWidget* owner, const QString& text,
                     const std::function<void(const TProgressReport&)>& work) {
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
        // The box hides itself on Cancel: shown again, its button greyed, until the work has
        // stopped, so that the window stays blocked behind it.
        QObject::connect(box.get(), &QProgressDialog::canceled, [&] {
            cancelled = true;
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
