/*
 * Supplies tests with catalogues built from rows, either as files in a temporary folder or, on the
 * server engine, copied from there into a new database. A test writes its file first, and
 * UseTestEngine then redirects the data module before it opens the catalogue. The sandbox adds the
 * program-wide overrides for as long as it lives.
 */
#include "support/TestCatalogue.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "app/DM.h"
#include "app/Startup.h"
#include "catalogue/CatalogueCopy.h"
#include "platform/controls/Dialogs.h"
#include "platform/controls/ExeFolder.h"
#include "support/ThrowAwayServer.h"

bool OnServerEngine() {
    return qEnvironmentVariable("PELIDOR_TEST_ENGINE") == QLatin1String("server");
}

namespace {
// Started by the first call and kept until the process ends, so callers check OnServerEngine()
// first to avoid launching a server for nothing.
TThrowAwayServer& Server() {
    static TThrowAwayServer server;
    return server;
}
}  // namespace

QString TestEngineProblem() {
    return OnServerEngine() && !Server().Running() ? Server().Why() : QString();
}

// CatalogueLocation must already name the written file: it is the source of the copy and is
// replaced only afterwards. Each call gets a new database, so tests do not share rows.
void UseTestEngine(TDataModule1& dm) {
    if (!OnServerEngine()) return;
    const QString address = Server().NewDatabase();
    CopyCatalogue(dm.CatalogueLocation, address);
    dm.CatalogueLocation = address;
}

// QTemporaryDir makes only the outer folder; the accented one inside it has to be created here.
TTestFolder::TTestFolder() : FDir(std::make_unique<QTemporaryDir>()) { QDir().mkpath(Path()); }

QString TTestFolder::WriteCatalogue(const QList<TItemRow>& rows, const QString& name) const {
    const QString path = name.isEmpty() ? CataloguePath() : File(name);
    TCatalogueWriter writer(path);
    for (const TItemRow& row : rows) writer.Add(row);
    writer.Commit();
    return path;
}

TItemRow Item(qint64 pk, int node, const QString& name, int level, bool hasDependent) {
    TItemRow row;
    row.PK = pk;
    row.NODE = node;
    row.NOME = name;
    row.Level = level;
    row.HasDependent = hasDependent;
    return row;
}

// The flags are set by hand and must match the parents: only A (1) and B (2) have children.
QList<TItemRow> SmallTree() {
    return {Item(1, 0, QStringLiteral("A"), 1, true), Item(2, 1, QStringLiteral("B"), 2, true),
            Item(3, 1, QStringLiteral("C"), 2), Item(4, 0, QStringLiteral("D"), 1),
            Item(5, 2, QStringLiteral("E"), 3)};
}

QList<TItemRow> SmallTreeAndMany(int last, qint64 parent, int description) {
    QList<TItemRow> rows = SmallTree();
    // The parent may have been childless, as D (4) is, so its flag is set to match the rows added
    // below.
    for (TItemRow& r : rows)
        if (r.PK == parent) r.HasDependent = true;
    for (int i = 6; i <= last; ++i) {
        rows << Item(i, int(parent), QStringLiteral("Item %1").arg(i), 2);
        rows.last().DESCRICAO = QString(description, u'x');
    }
    return rows;
}

TProgramSandbox::TProgramSandbox() {
    SetExeFolderOverride(Path());
    DialogScript::Start();
}

// The base class deletes the folder after this body, so the program stops pointing at it first.
TProgramSandbox::~TProgramSandbox() {
    DialogScript::Stop();
    SetExeFolderOverride(QString());
}

// A file that cannot be opened gives the same empty result as an empty one.
QByteArray ReadFileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WriteFileBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    // qFatal ends the whole run, so no test goes on with a file that was not written.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(path));
    f.write(bytes);
}

QString JetFixture(const QString& name) {
    QString dir = qEnvironmentVariable("PELIDOR_JET_FIXTURES");
    if (dir.isEmpty()) dir = QStringLiteral(PELIDOR_JET_FIXTURES);
    const QString path = dir + QLatin1Char('/') + name;
    return QFileInfo(path).isFile() ? path : QString();
}
