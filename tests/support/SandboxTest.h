#pragma once

#include <QObject>
#include <memory>

#include "support/TestCatalogue.h"

// A test class whose every test runs in a sandbox of its own, undone afterwards. A class that
// holds more (a data module, a tree) makes it in SetUp and frees it in TearDown, which runs
// before the sandbox goes.
class TSandboxTest : public QObject {
    Q_OBJECT
protected:
    std::unique_ptr<TProgramSandbox> Folder;
    virtual void SetUp() {}
    virtual void TearDown() {}

protected slots:
    void init() {
        Folder = std::make_unique<TProgramSandbox>();
        SetUp();
    }
    void cleanup() {
        TearDown();
        Folder.reset();
    }
};
