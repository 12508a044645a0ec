#pragma once

#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <memory>

#include "catalogue/CatalogueSchema.h"
#include "platform/controls/AppFolders.h"

// A temporary folder with an accented name, holding a catalogue made from rows given by the test.
class TTestFolder {
public:
    TTestFolder();
    QString Path() const { return FDir->path() + QStringLiteral("/Catálogo ação"); }
    QString File(const QString& name) const { return Path() + QLatin1Char('/') + name; }
    QString CataloguePath() const { return File(QString::fromLatin1(CatalogueFileName)); }
    // Writes informatica.mdb (or another file) from the rows; keys as given, or assigned in order.
    QString WriteCatalogue(const QList<TItemRow>& rows, const QString& name = QString()) const;

private:
    std::unique_ptr<QTemporaryDir> FDir;
};

// A folder of the program's own for one test, the program pointed at it and every box scripted;
// all of it undone (the program stopped first) when the sandbox goes.
class TProgramSandbox : public TTestFolder {
public:
    TProgramSandbox();
    ~TProgramSandbox();
};

// Run with PELIDOR_TEST_ENGINE=server, a test's catalogue file is copied into a new database of a
// throw-away PostgreSQL server (one for the whole test run) and the data module opens that
// instead; otherwise nothing changes. Either way the module opens the same items.
class TDataModule1;
bool OnServerEngine();
void UseTestEngine(TDataModule1& dm);
// Why the engine the test asks for cannot be used here (empty when it can).
QString TestEngineProblem();

QByteArray ReadFileBytes(const QString& path);
void WriteFileBytes(const QString& path, const QByteArray& bytes);

// A short item row: key, parent, name, level, has-dependents.
TItemRow Item(qint64 pk, int node, const QString& name, int level = 1, bool hasDependent = false);

// The tree used across tests: A and D at the top, B and C under A, E under B.
QList<TItemRow> SmallTree();
// SmallTree, then items 6 to `last` below its item `parent`, each with a description of that
// many characters: a catalogue of many pages.
QList<TItemRow> SmallTreeAndMany(int last, qint64 parent, int description);

// The real Access files the import is tried on: the folder named by PELIDOR_JET_FIXTURES at
// run time, else the one the build was configured with. Empty when the file is not there.
QString JetFixture(const QString& name);
#define PELIDOR_NO_JET_FIXTURES \
    "the Access test files are not here: set PELIDOR_JET_FIXTURES to their folder"

// A test that cannot run here: skipped, saying why, on a developer's machine; a failure under
// CI=true, where everything a test needs is installed.
#define PELIDOR_SKIP_OR_FAIL(reason)                               \
    do {                                                           \
        if (qEnvironmentVariable("CI") == QLatin1String("true")) { \
            QFAIL(reason);                                         \
        } else {                                                   \
            QSKIP(reason);                                         \
        }                                                          \
    } while (false)
