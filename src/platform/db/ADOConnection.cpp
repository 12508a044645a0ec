#include "platform/db/ADOConnection.h"

#include "platform/db/ADODataSet.h"
#include "platform/db/DBTypes.h"
#include "platform/db/DbLog.h"
#include "platform/db/store/StoreFactory.h"
#include "text/UserText.h"

// ---- TQuery

TQuery::TQuery(TADOConnection& connection, const QString& sql)
    : FQuery(connection.Store().Query(sql)) {}

void TQuery::BindAll(const QVariantList& values, int first) {
    for (int i = 0; i < values.size(); ++i) Bind(first + i, values[i]);
}

void TQuery::Exec() {
    while (Step()) {
    }
}

// ---- TADOConnection

TADOConnection::TADOConnection() = default;

TADOConnection::~TADOConnection() {
    try {
        Close();
    } catch (const std::exception& e) {
        qCWarning(lcDb) << "closing the connection failed:" << e.what();
    }
}

QString TADOConnection::ConnectionStringValue(const QString& connectionString, const QString& key) {
    qsizetype pos = 0;
    const QString& s = connectionString;
    while (pos < s.size()) {
        const qsizetype eq = s.indexOf(QLatin1Char('='), pos);
        if (eq < 0) break;
        const QString name = s.mid(pos, eq - pos).trimmed();
        qsizetype i = eq + 1;
        QString value;
        if (i < s.size() && s[i] == QLatin1Char('"')) {
            // quoted: doubled quotes stand for one
            ++i;
            while (i < s.size()) {
                if (s[i] == QLatin1Char('"')) {
                    if (i + 1 < s.size() && s[i + 1] == QLatin1Char('"')) {
                        value += QLatin1Char('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                value += s[i++];
            }
            const qsizetype semi = s.indexOf(QLatin1Char(';'), i);
            pos = semi < 0 ? s.size() : semi + 1;
        } else {
            const qsizetype semi = s.indexOf(QLatin1Char(';'), i);
            value = s.mid(i, (semi < 0 ? s.size() : semi) - i);
            pos = semi < 0 ? s.size() : semi + 1;
        }
        if (name.compare(key, Qt::CaseInsensitive) == 0) return value;
    }
    return QString();
}

void TADOConnection::Open() {
    if (Connected()) return;
    if (BeforeConnect) BeforeConnect(this);
    const QString location = ConnectionStringValue(ConnectionString, QStringLiteral("Data Source"));
    if (location.isEmpty())
        throw EDatabaseError(UserText("The connection names no catalogue file (Data Source)."));
    TStoreOptions options;
    options.ChangeChannel = ChangeChannel;
    options.NameColumn = NameColumn;
    options.NetworkFileSystemProbe = NetworkFileSystemProbe;
    FStore = OpenCatalogueStore(location, options);
    FStore->KeepLog(&FBatchLog);
    FLocation = FStore->Location();
    Touch();
    try {
        if (AfterConnect) AfterConnect(this);
        FStore->Settle();
    } catch (...) {
        Close();
        throw;
    }
}

bool TADOConnection::ChangedElsewhere() {
    if (!Connected()) return false;
    const bool changed = FStore->ChangedElsewhere();
    if (changed) Touch();  // what the data sets read ahead is stale
    return changed;
}

void TADOConnection::Close() {
    if (!Connected()) return;
    const QList<TCustomADODataSet*> dataSets = FDataSets;
    for (TCustomADODataSet* ds : dataSets) ds->Close();
    ClearBatchLog();
    FStore.reset();  // a batch still pending is thrown away with the store
    Touch();
}

TCatalogueStore& TADOConnection::Store() const {
    if (!FStore) throw EDatabaseError(UserText("The catalogue is not open."));
    return *FStore;
}

QStringList TADOConnection::TableColumns(const QString& tableName) {
    QStringList columns;
    for (const TColumnInfo& c : TableInfo(tableName)) columns.append(c.Name);
    return columns;
}

void TADOConnection::RegisterDataSet(TCustomADODataSet* dataSet) {
    if (!FDataSets.contains(dataSet)) FDataSets.append(dataSet);
}

void TADOConnection::UnregisterDataSet(TCustomADODataSet* dataSet) { FDataSets.removeAll(dataSet); }

qint64 TADOConnection::ExecuteInBatch(TBatchOperation operation) {
    try {
        Store().Run(operation);
    } catch (...) {
        Touch();
        throw;
    }
    FBatchLog.append(operation);
    FPendingRows.insert({operation.TableName, operation.RowId});
    Touch();
    return operation.RowId;
}

void TADOConnection::CommitBatch() {
    try {
        Store().Commit();
    } catch (...) {
        Touch();
        throw;
    }
    ClearBatchLog();
    Touch();
}

void TADOConnection::ClearBatchLog() {
    FBatchLog.clear();
    FPendingRows.clear();
}

void TADOConnection::DiscardBatch() {
    ClearBatchLog();
    if (FStore) FStore->Discard();
    Touch();
}
