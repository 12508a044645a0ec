#pragma once

#include <QApplication>

// The program's application: an error that a handler let through (a catalogue that stopped
// answering in the middle of a timer's work, say) is shown in the standard error box once the
// event in hand is over, and the program goes on. Left to the event loop, it would end the
// program and the work pending with it.
class TGuardedApplication : public QApplication {
public:
    TGuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}
    bool notify(QObject* receiver, QEvent* event) override;
};
