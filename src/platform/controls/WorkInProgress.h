#pragma once

#include <QString>
#include <functional>
#include <stdexcept>

class QWidget;

// Given by a progress report once the user has cancelled the work.
class EWorkCancelled : public std::runtime_error {
public:
    EWorkCancelled() : std::runtime_error("cancelled") {}
};

// How far work has come: done of total (total 0: still working, nothing counted yet). Throws
// EWorkCancelled once the user has cancelled; safe to call from the work's own thread.
using TProgressReport = std::function<void(int done, int total)>;

// Whether the user may give the work up half way.
enum class TCancelling { Offered, NotOffered };

// Work too long for the window's thread, run on a thread of its own: the window is drawn
// meanwhile and takes no input, and after half a second a box says how far the work has come,
// with Qt's own Cancel where it is offered. What the work throws (EWorkCancelled too) comes out
// of RunWithProgress. The work must touch no widget.
void RunWithProgress(QWidget* owner, const QString& text,
                     const std::function<void(const TProgressReport&)>& work,
                     TCancelling cancelling = TCancelling::Offered);
