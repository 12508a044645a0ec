#pragma once

#include <QObject>
#include <memory>

#include "app/Startup.h"
#include "support/TestCatalogue.h"

// A test class whose every test runs in a sandbox of its own, undone afterwards: the program
// started in it stops first. A class that holds more (a data module, a tree) makes it in SetUp
// and frees it in TearDown, which runs before the sandbox goes.
class TSandboxTest : public QObject {
    Q_OBJECT
protected:
    std::unique_ptr<TProgramSandbox> Folder;
    std::unique_ptr<TPelidor> Program;
    TPelidor* P = nullptr;  // the running program's objects, or none

    // Starts the program in the sandbox (stopping one still running); none when it did not start.
    // Unless a test says otherwise, the system's language is one the program does not speak, so
    // a first start is in Portuguese whatever machine runs the test.
    static TStartOptions Options() {
        TStartOptions options;
        options.SystemLocale = QLocale(QLocale::German, QLocale::Germany);
        return options;
    }
    TPelidor* StartProgram(const TStartOptions& options = Options()) {
        StopProgram();
        Program = StartPelidor(options);
        return P = Program.get();
    }
    void StopProgram() {
        P = nullptr;
        Program.reset();
    }
    virtual void SetUp() {}
    virtual void TearDown() {}

protected slots:
    void init() {
        Folder = std::make_unique<TProgramSandbox>();
        SetUp();
    }
    void cleanup() {
        StopProgram();
        TearDown();
        Folder.reset();
    }
};
