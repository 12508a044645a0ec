/*
 * Turns cursor moves, searches and edits on one table into SQL run through the connection's store
 * and into posts to its pending batch. The cursor is a key value, and the row cached beside it,
 * like the rows read ahead, counts only while its stamp equals the connection's DataVersion.
 * InternalOpen has to run first, since it prepares the column list, key name, folded columns and
 * filter that later statements are built from. Posts and deletions go to the batch, not straight
 * to the table; after a change to the batch as a whole, ShowBatchChange puts the cursor back on a
 * row that still exists.
 */
#include "platform/db/ADODataSet.h"

#include <QDir>
#include <limits>

#include "platform/db/ADOConnection.h"
#include "platform/db/DBTypes.h"
#include "platform/db/DbLog.h"
#include "platform/db/FilterText.h"
#include "text/SearchFolding.h"
#include "text/UserText.h"

namespace {
// Sorts after every text that has the same beginning: the upper end of a prefix range.
const QString& PrefixRangeEnd() {
    // U+10FFFF is the highest code point there is, so the range from "ab" up to "ab" plus this
    // character takes in "ab" and "abc" but not "ac".
    static const QString end = QString::fromUcs4(U"\U0010FFFF", 1);
    return end;
}

bool IsText(const TField* f) {
    return f->DataType() == ftWideString || f->DataType() == ftWideMemo;
}
}  // namespace

TCustomADODataSet::TCustomADODataSet() = default;

TCustomADODataSet::~TCustomADODataSet() {
    // Closing can raise, for it works on the connection's batch, and an exception leaving a
    // destructor would end the program; so it is logged instead.
    try {
        Close();
    } catch (const std::exception& e) {
        qCWarning(lcDb) << "closing the table failed:" << e.what();
    }
    // Done again here because a close that raised may not have reached its own unregistering, and
    // the connection would keep a pointer to a destroyed data set.
    if (FConnection) FConnection->UnregisterDataSet(this);
}

void TCustomADODataSet::SetConnection(TADOConnection* connection) {
    if (Active())
        throw EDatabaseError(UserText("Cannot change the connection of an open data set."));
    FConnection = connection;
}

void TCustomADODataSet::SetLockType(TADOLockType lockType) {
    if (Active())
        throw EDatabaseError(UserText("Cannot change the lock type of an open data set."));
    FLockType = lockType;
}

// Accepts an empty text, "rowid" or the name of an auto-increment field, each with an optional "
// ASC": "ID ASC" is cut to "ID" and looked up. "ID DESC" is not cut, finds no field of that name
// and is refused. The text is only remembered; the statements order by FKey whatever it says.
void TCustomADODataSet::SetSort(const QString& sort) {
    QString field = sort.trimmed();
    if (field.endsWith(QLatin1String(" ASC"), Qt::CaseInsensitive)) field.chop(4);
    field = field.trimmed();
    const TField* f = field.isEmpty() ? nullptr : FindField(field);
    const bool byKey = field.isEmpty() ||
                       field.compare(QLatin1String("rowid"), Qt::CaseInsensitive) == 0 ||
                       (f && f->DataType() == ftAutoInc);
    if (!byKey)
        throw EDatabaseError(
            UserText("Sort order '%1' is not supported: records are ordered by their key field.")
                .arg(sort));
    FSort = sort;
}

// Leaves this data set closed but ready to open on the same table. The source's filter is not
// taken over. FIsClone later keeps InternalOpen from setting the table's rules again and
// InternalClose from letting go of a batch the source still works with.
void TCustomADODataSet::Clone(TCustomADODataSet* source, TADOLockType lockType) {
    if (Active()) throw EDatabaseError(UserText("Cannot clone into an open data set."));
    if (!source || !source->Active())
        throw EDatabaseError(UserText("Cannot clone a closed data set."));
    FConnection = source->FConnection;
    CopySourceFrom(source);
    // Fields already defined here are kept, so a clone may show fewer fields than its source;
    // otherwise the source's are repeated in the same order.
    if (FieldCount() == 0)
        for (int i = 0; i < source->FieldCount(); ++i) {
            const TField* f = source->Fields(i);
            AddField(f->FieldName(), f->DataType(), f->Size());
        }
    FLockType = lockType;
    FSort = source->FSort;
    FFoldedSources = source->FFoldedSources;
    FTreeShape = source->FTreeShape;
    FRowCounterTable = source->FRowCounterTable;
    FIsClone = true;
}

void TCustomADODataSet::CheckConnection() const {
    if (!FConnection) throw EDatabaseError(UserText("The data set has no connection."));
}

// On a server, the saved rows with this session's pending changes over them.
QString TCustomADODataSet::Table() const { return FConnection->Store().Source(SourceTableName()); }

// Empty when the field has no folded copy, and also before the first open, when the list is not
// built yet; callers then fall back to the store's caseless comparison.
QString TCustomADODataSet::FoldedColumn(const TField* field) const {
    const qsizetype i = field->Index();
    return i < FFoldedColumns.size() ? FFoldedColumns[i] : QString();
}

QString TCustomADODataSet::Folded(const QString& text) { return FoldedForSearch(text); }

// The name is stored in capitals because InternalOpen looks it up that way. The setting takes
// effect at the next open, when FFoldedColumns is built from it.
void TCustomADODataSet::SetFoldedColumn(const QString& fieldName, const QString& column) {
    FFoldedSources.insert(fieldName.toUpper(), column);
}

// Needs the connection open to ask for the table's columns, so it opens it. Folded columns must be
// registered before this runs, or they would become fields.
void TCustomADODataSet::CreateDefaultFields() {
    CheckConnection();
    FConnection->Open();
    for (const TColumnInfo& column : FConnection->TableInfo(SourceTableName())) {
        const QString& name = column.Name;
        const QString& type = column.Type;
        bool folded = false;
        for (const QString& foldedColumn : FFoldedSources)
            folded |= foldedColumn.compare(name, Qt::CaseInsensitive) == 0;
        if (folded) continue;  // kept by the writes, never a field of its own
        // Text of whatever declared length becomes a memo. The type names are matched in capitals
        // and in this order: "BIGINT" contains "INT" and gives an integer, or an auto-increment
        // field when it is the primary key, while a column without a declared type is taken as a
        // blob.
        TFieldType t = ftWideMemo;
        if (type.contains(QLatin1String("INT")))
            t = column.PrimaryKey ? ftAutoInc : ftInteger;
        else if (type.contains(QLatin1String("BOOL")))
            t = ftBoolean;
        else if (type.contains(QLatin1String("BLOB")) || type.isEmpty())
            t = ftBlob;
        AddDefaultField(name, t);
    }
}

void TCustomADODataSet::InternalOpen() {
    CheckConnection();
    if (SourceTableName().isEmpty()) throw EDatabaseError(UserText("The data set names no table."));
    FConnection->Open();
    const QString file = QDir::toNativeSeparators(FConnection->CatalogueLocation());
    if (!FConnection->TableExists(SourceTableName()))
        throw EDatabaseError(
            UserText("The catalogue '%1' holds no table '%2': it is not a catalogue of this "
                     "program, or it is damaged.")
                .arg(file, SourceTableName()));
    FColumns = FConnection->TableColumns(SourceTableName());
    // The built filter holds values converted by the fields of the last opening, and the kept
    // locate statement names its columns; both may differ now.
    FBuiltFilter.reset();
    FKeyLocate = {};
    QStringList scalar;
    FFoldedColumns.clear();
    for (int i = 0; i < FieldCount(); ++i) {
        const TField* f = Fields(i);
        if (!FColumns.contains(f->FieldName(), Qt::CaseInsensitive))
            throw EDatabaseError(
                UserText("The table '%2' of the catalogue '%1' has no field '%3': it is not a "
                         "catalogue of this program, or it is damaged.")
                    .arg(file, SourceTableName(), f->FieldName()));
        // A large field is selected as NULL so that it still takes up its column: ReadScalars
        // finds field i at a fixed offset. With fields ID, Name and a large Picture the list is
        // ID, Name, NULL, and the picture is fetched by InternalReadValue when asked for.
        scalar.append(f->IsLarge() ? QStringLiteral("NULL") : Quoted(f->FieldName()));
        const QString folded = FFoldedSources.value(f->FieldName().toUpper());
        // One entry is added for each field, empty where there is no usable copy, since
        // FoldedColumn indexes the list by the field's position. A registered copy that the table
        // lacks is passed over without an error, and searches do without it.
        FFoldedColumns.append(IsText(f) && !folded.isEmpty() &&
                                      FColumns.contains(folded, Qt::CaseInsensitive)
                                  ? folded
                                  : QString());
    }
    TCatalogueStore& store = FConnection->Store();
    FScalarColumns = scalar.join(QLatin1Char(','));
    FKey = store.RowKey(SourceTableName());
    FHasRowCounter = !FRowCounterTable.isEmpty() && FConnection->TableExists(FRowCounterTable);
    FFilterCondition = TCondition();
    // The filter is turned into SQL only here, after the check that the table has the fields it
    // may name.
    if (Filtered() && !Filter().trimmed().isEmpty()) FFilterCondition = BuildFilter(Filter());
    FRow.assign(size_t(FieldCount()), QVariant());
    FRowLoaded.assign(size_t(FieldCount()), false);
    FScalarFields.assign(size_t(FieldCount()), false);
    // The pattern of which values a row query really delivers; it is copied to FRowLoaded after
    // each such read.
    for (int i = 0; i < FieldCount(); ++i) FScalarFields[size_t(i)] = !Fields(i)->IsLarge();
    // The connection's count starts at 1 and goes up, so 0 never equals it and stands for nothing
    // read yet. FAheadVersion uses 0 in the same way.
    FRowVersion = 0;
    FReadAhead = store.ReadAhead();
    FPageSize = FReadAhead.FirstPage;
    FConnection->RegisterDataSet(this);
    if (!FIsClone) {
        // What the batch must know to save the table's rows.
        TTableRules rules;
        for (const QString& folded : FFoldedColumns)
            if (!folded.isEmpty()) rules.Derived << folded;
        rules.Tree = FTreeShape;
        rules.NameColumn = FConnection->NameColumn;
        FConnection->SetTableRules(SourceTableName(), rules);
        for (const QString& extension : FExtensionTables) {
            TTableRules extended;
            extended.OwnerTable = SourceTableName();
            FConnection->SetTableRules(extension, extended);
        }
    }
}

void TCustomADODataSet::InternalClose() {
    // The batch belongs to the connection, so this lets go of the pending edits of its other
    // tables as well. A clone or a read-only data set must not do it, or closing a helper view
    // would drop the user's unsaved work.
    if (FConnection && FConnection->Connected() && !FIsClone && CanModify())
        FConnection->SetBatchAside();
    if (FConnection) FConnection->UnregisterDataSet(this);
    ClearCurrent();
    FRowVersion = 0;
}

TCustomADODataSet::TCondition TCustomADODataSet::BuildFilter(const QString& text) const {
    // A filter is checked, then applied, and a tree sets the same few again and again.
    if (FBuiltFilter.has_value() && FBuiltFilter->first == text) return FBuiltFilter->second;
    TCondition result = ParseFilter(text);
    FBuiltFilter.emplace(text, result);
    return result;
}

// Joins the conditions with AND and leaves the values out of the SQL: a filter asking for Parent 5
// and Kind 2 becomes (Parent=? AND Kind=?) with the parameters 5 and 2, names quoted. Each value
// is converted by its field first, so it is compared in the field's own kind and a wrong one is
// reported with the whole filter text.
TCustomADODataSet::TCondition TCustomADODataSet::ParseFilter(const QString& text) const {
    TCondition result;
    QStringList parts;
    for (const TFilterCondition& c : ParseFilterText(text)) {
        const TField* f = FindField(c.FieldName);
        if (!f)
            throw EDatabaseError(UserText("Filter '%1' cannot be used: there is no field '%2'.")
                                     .arg(text, c.FieldName));
        QVariant value;
        try {
            value = f->Convert(c.Value);
        } catch (const EDatabaseError& e) {
            throw EDatabaseError(UserText("Filter '%1' cannot be used: %2").arg(text, e.Message()));
        }
        parts.append(Quoted(f->FieldName()) + QStringLiteral("=?"));
        result.Params.append(value);
    }
    result.Sql = QLatin1Char('(') + parts.join(QLatin1String(" AND ")) + QLatin1Char(')');
    return result;
}

void TCustomADODataSet::InternalCheckFilter(const QString& text) { BuildFilter(text); }

void TCustomADODataSet::InternalApplyFilter() {
    FFilterCondition =
        (Filtered() && !Filter().trimmed().isEmpty()) ? BuildFilter(Filter()) : TCondition();
    // Rows read ahead were chosen by the old filter. Clearing the stamp drops them and also
    // defeats the shortcut in InternalFirst; the cursor itself is not moved here.
    FAheadVersion = 0;
}

// The filter comes first, then the extra conditions, and the parameters follow in the same order
// as their question marks. With a filter (Parent=?) for 5 and a condition on keys above 12, the
// parameters are 5, 12. They are appended to what the list already holds, so a list used twice
// must be cleared in between.
QString TCustomADODataSet::WhereClause(const QList<TCondition>& extra, QVariantList* params) const {
    QStringList parts;
    if (!FFilterCondition.Sql.isEmpty()) {
        parts.append(FFilterCondition.Sql);
        *params += FFilterCondition.Params;
    }
    for (const TCondition& c : extra) {
        parts.append(c.Sql);
        *params += c.Params;
    }
    return parts.isEmpty() ? QString()
                           : QStringLiteral(" WHERE ") + parts.join(QLatin1String(" AND "));
}

// Moves the key alone. The values of the new record are read by LoadRow when first needed, as
// FRowKey no longer matches.
void TCustomADODataSet::SetCurrent(qint64 key) {
    FCurKey = key;
    FHasRecord = true;
    FAtFirst = false;
}

void TCustomADODataSet::ClearCurrent() {
    FAtFirst = false;
    FHasRecord = false;
    FCurKey = 0;
    FAhead.clear();
    FAheadVersion = 0;
}

QVariant TCustomADODataSet::ReadScalar(const TQuery& q, const TField* f, int c) const {
    // Straight into the field's own kind: this runs for every field of every row a walk reads.
    if (q.ColumnIsNull(c)) return QVariant();
    switch (f->DataType()) {
        case ftBoolean:
            return QVariant(q.ColumnInt(c) != 0);
        case ftAutoInc:
        case ftSmallint:
        case ftInteger:
            return QVariant(qlonglong(q.ColumnInt(c)));
        case ftWideString:
            return QVariant(q.ColumnText(c));
        default:
            return FromStorage(f, q.Column(c));
    }
}

// The argument first is the column of field 0: 1 where the statement selects the key before the
// fields, 0 in LoadRow. Large fields stay null here, and it is FRowLoaded that tells such a gap
// from a real null.
std::vector<QVariant> TCustomADODataSet::ReadScalars(const TQuery& q, int first) const {
    std::vector<QVariant> row(static_cast<size_t>(FieldCount()));
    for (int i = 0; i < FieldCount(); ++i) {
        const TField* f = Fields(i);
        if (!f->IsLarge()) row[size_t(i)] = ReadScalar(q, f, first + i);
    }
    return row;
}

namespace {

// A group's row as the query stands on it; texts of whole numbers are made without a variant.
class TQueryGroupRow final : public TGroupRow {
public:
    using TRead = std::function<QVariant(const TField*, int)>;
    // Keeps references to the query and the field list, so it must not outlive either. The index i
    // serves both as field position and as column, hence the statement has to select the fields in
    // exactly the order of the list.
    TQueryGroupRow(const TQuery& q, const QList<TField*>& fields, TRead read)
        : FQuery(q), FFields(fields), FRead(std::move(read)) {}
    bool IsNull(int i) const override { return FQuery.ColumnIsNull(i); }
    QVariant Value(int i) const override { return FRead(FFields[i], i); }
    QString Text(int i) const override {
        if (FQuery.ColumnIsNull(i)) return QString();
        switch (FFields[i]->DataType()) {
            case ftAutoInc:
            case ftSmallint:
            case ftInteger:
                return QString::number(FQuery.ColumnInt(i));
            case ftWideString:
                return FQuery.ColumnText(i);
            default:
                return VarToStr(Value(i));
        }
    }

private:
    const TQuery& FQuery;
    const QList<TField*>& FFields;
    TRead FRead;
};

}  // namespace

// Runs a statement of its own, so the cursor and its cached row stay where they are. Only
// filterText limits the rows, not the data set's current filter; a blank text reads the whole
// table. The columns are named directly, so large fields come with their contents. The same row
// object is passed at each call and shows whatever row the query stands on, so the callback must
// copy what it wants to keep.
bool TCustomADODataSet::ReadGroup(const QString& filterText, const QList<TField*>& fields,
                                  const std::function<void(const TGroupRow&)>& each) {
    CheckActive();
    CheckConnection();
    const bool all = filterText.trimmed().isEmpty();
    const TCondition condition = all ? TCondition() : BuildFilter(filterText);
    QStringList columns;
    for (const TField* f : fields) columns.append(Quoted(f->FieldName()));
    const QString where = all ? QString() : QStringLiteral(" WHERE ") + condition.Sql;
    TQuery q(*FConnection, QStringLiteral("SELECT %1 FROM %2%3 ORDER BY %4")
                               .arg(columns.join(QLatin1Char(',')), Table(), where, FKey));
    q.BindAll(condition.Params);
    const TQueryGroupRow row(q, fields,
                             [&](const TField* f, int c) { return ReadScalar(q, f, c); });
    while (q.Step()) each(row);
    return true;
}

// The row becomes the cached one, stamped with the present version, so reading its fields costs no
// further query. Callers must therefore pass only rows read under that version.
void TCustomADODataSet::SetCurrentRow(TAheadRow&& row) {
    SetCurrent(row.Key);
    FRow = std::move(row.Row);
    FRowKey = row.Key;
    FRowVersion = FConnection->DataVersion();
    FRowExists = true;
    FRowLoaded = FScalarFields;
}

bool TCustomADODataSet::PositionOnKeys(const QString& sqlTail, const QVariantList& params,
                                       int limit) {
    // sqlTail: everything after "SELECT <key>, <fields> FROM <table>". The rows come with their
    // keys, so walking a group costs one query per page, not one per record.
    return PositionOn(
        QStringLiteral("SELECT %1,%2 FROM %3%4").arg(FKey, FScalarColumns, Table(), sqlTail),
        params, limit);
}

// The first row becomes current and the rest wait in FAhead. For a limit of 64 and 40 rows found,
// 39 wait, and 39 + 1 < 64 marks the end; with exactly 64 found the end stays open and the walk
// has to ask once more. A limit of 1 proves nothing about what follows.
bool TCustomADODataSet::PositionOn(const QString& sql, const QVariantList& params, int limit) {
    std::deque<TAheadRow> rows;
    {
        // The inner block gives the statement back to the store before the cursor is changed.
        TQuery q(*FConnection, sql);
        q.BindAll(params);
        while (q.Step()) rows.push_back({q.ColumnInt(0), ReadScalars(q, 1)});
    }
    // Nothing has been touched yet, so an empty result leaves the cursor and the rows read ahead
    // as they were; what that means is up to the caller.
    if (rows.empty()) return false;
    SetCurrentRow(std::move(rows.front()));
    rows.pop_front();
    FAhead = std::move(rows);
    FAheadVersion = FConnection->DataVersion();
    // A page that came back short holds the last rows: the walk knows its end without asking.
    FAheadAtEnd = limit > 1 && int(FAhead.size()) + 1 < limit;
    return true;
}

bool TCustomADODataSet::InternalFirst() {
    // First again with nothing moved or changed since is where the cursor is (the tree filters
    // to a branch, which positions it, and then walks it from its first record).
    if (FAtFirst && FAheadVersion == FConnection->DataVersion()) return true;
    QVariantList params;
    const QString where = WhereClause({}, &params);
    // The first record alone: opening reads nothing more. A walk that goes on reads ahead in
    // pages that grow, so a long walk costs few queries.
    FPageSize = FReadAhead.FirstPage;
    // Where each request costs a round trip, a filtered set (a branch, which the tree reads
    // whole) comes in one request of the largest page with its first record.
    const bool whole = FReadAhead.BranchInOneRequest;
    // A branch longer than the largest page is no loss: the page comes back full, so InternalNext
    // goes on asking after its last key.
    const int limit = whole && !FFilterCondition.Sql.isEmpty() ? FReadAhead.LargestPage : 1;
    if (PositionOnKeys(QStringLiteral("%1 ORDER BY %2 LIMIT %3").arg(where, FKey).arg(limit),
                       params, limit)) {
        // Has to follow the positioning, since SetCurrent clears the flag.
        FAtFirst = true;
        return true;
    }
    ClearCurrent();
    return false;
}

// Takes the next row from those read ahead, or stops at a known end, or asks for a new page. The
// page is sought by key, not by position, so the walk goes on correctly after a change to the
// data, even when the current record has gone meanwhile.
bool TCustomADODataSet::InternalNext() {
    if (!FHasRecord) return false;
    const qint64 here = FCurKey;
    if (FAheadVersion == FConnection->DataVersion() && !FAhead.empty()) {
        TAheadRow row = std::move(FAhead.front());
        FAhead.pop_front();
        SetCurrentRow(std::move(row));
    } else if (FAheadVersion == FConnection->DataVersion() && FAheadAtEnd) {
        return false;  // the last page read was the end
    } else {
        // The size is doubled before it is used: with a first page of 16 and a largest of 100, the
        // walk asks for 32, 64, 100 and then 100 each time.
        FPageSize = std::min(FPageSize * 2, FReadAhead.LargestPage);
        QVariantList params;
        const QString where = WhereClause({{FKey + QStringLiteral(">?"), {FCurKey}}}, &params);
        if (!PositionOnKeys(
                QStringLiteral("%1 ORDER BY %2 LIMIT %3").arg(where, FKey).arg(FPageSize), params,
                FPageSize)) {
            FCurKey = here;  // at the end the cursor stays on the last record
            return false;
        }
    }
    // A damaged table can give back a key already passed: the walk would go round for ever.
    if (FCurKey <= here) {
        // The cursor is given up before raising, so that a caller who carries on does not walk
        // from the wrong key again.
        ClearCurrent();
        throw EDatabaseError(UserText("The catalogue '%1' is damaged (%2).")
                                 .arg(QDir::toNativeSeparators(FConnection->CatalogueLocation()),
                                      UserText("its items are not in the order of their keys")));
    }
    return true;
}

// The same statement as any locate on the key builds (a key is never text), kept.
bool TCustomADODataSet::LocateKey(const QVariant& key) {
    // The kept text holds only placeholders, so it also serves when a filter's value changes, say
    // from parent 5 to parent 7. It is built anew when the table's source or the shape of the
    // filter differs.
    const QString table = Table();
    if (FKeyLocate.Sql.isEmpty() || FKeyLocate.Table != table ||
        FKeyLocate.Filter != FFilterCondition.Sql) {
        QVariantList none;
        FKeyLocate = {table, FFilterCondition.Sql,
                      QStringLiteral("SELECT %1,%2 FROM %3%4 ORDER BY %1 LIMIT 1")
                          .arg(FKey, FScalarColumns, table,
                               WhereClause({{FKey + QStringLiteral("=?"), {}}}, &none))};
    }
    const bool hadRecord = FHasRecord;
    const qint64 here = FCurKey;
    // The filter's values go before the key, the order in which WhereClause wrote their
    // placeholders.
    if (PositionOn(FKeyLocate.Sql, FFilterCondition.Params + QVariantList{key}, 1)) {
        FAheadVersion = 0;
        return true;
    }
    FHasRecord = hadRecord;
    FCurKey = here;
    return false;
}

// Finds the first record that meets the filter and all the given values, and leaves the cursor
// where it was when there is none. Without a prefix search, the first is the one with the lowest
// key.
bool TCustomADODataSet::InternalLocate(const QList<TField*>& fields, const QVariantList& values,
                                       TLocateOptions options) {
    // The common search by key takes the kept statement. It applies only when the quoted field
    // name is how the store writes its key; otherwise the general way below gives the answer.
    if (fields.size() == 1 && !VarIsNull(values[0]) && !IsText(fields[0]) &&
        Quoted(fields[0]->FieldName()).compare(FKey, Qt::CaseInsensitive) == 0)
        return LocateKey(values[0]);
    QList<TCondition> conditions;
    QString order = FKey;
    bool ordered = false;
    const bool caseless = options & loCaseInsensitive;
    for (int i = 0; i < fields.size(); ++i) {
        const TField* f = fields[i];
        QString column = Quoted(f->FieldName());
        const QVariant& v = values[i];
        // A partial key has a meaning only for text; on a number or a boolean the option is
        // ignored and the value must be equal.
        if ((options & loPartialKey) && IsText(f)) {
            QString prefix = VarToStr(v);
            const QString folded = FoldedColumn(f);
            if (caseless && !folded.isEmpty()) {
                // Column and prefix must be folded by the same rule, or the range would miss rows.
                column = Quoted(folded);
                prefix = Folded(prefix);
            } else if (caseless) {
                // Without a folded copy, the beginning of the text is cut to the prefix's length
                // and compared regardless of case. The length is bound first, then the prefix, as
                // their placeholders stand.
                conditions.append({FConnection->Store().CaselessEquals(
                                       QStringLiteral("substr(%1,1,?)").arg(column)),
                                   {qlonglong(prefix.size()), prefix}});
                continue;
            }
            // a prefix range: indexed, and no character of the text has a meaning of its own
            conditions.append({QStringLiteral("%1>=? AND %1<?").arg(column),
                               {prefix, prefix + PrefixRangeEnd()}});
            // The first prefix range sets the order, so the match is the first by text and not by
            // key: for "a", a row "ab" with key 9 is found before "ac" with key 3. The key settles
            // equal texts.
            if (!ordered) {
                order = column + u',' + FKey;
                ordered = true;
            }
        } else if (VarIsNull(v)) {
            // In SQL an equality with null is never true, so null needs its own test.
            conditions.append({column + QStringLiteral(" IS NULL"), {}});
        } else if (caseless && IsText(f)) {
            const QString folded = FoldedColumn(f);
            if (!folded.isEmpty())
                conditions.append({Quoted(folded) + QStringLiteral("=?"), {Folded(VarToStr(v))}});
            else
                conditions.append({FConnection->Store().CaselessEquals(column), {v}});
        } else {
            conditions.append({column + QStringLiteral("=?"), {v}});
        }
    }
    QVariantList params;
    const QString where = WhereClause(conditions, &params);
    const bool hadRecord = FHasRecord;
    const qint64 here = FCurKey;
    if (PositionOnKeys(QStringLiteral("%1 ORDER BY %2 LIMIT 1").arg(where, order), params)) {
        FAheadVersion = 0;
        return true;
    }
    FHasRecord = hadRecord;
    FCurKey = here;
    return false;
}

// Brings a value as the engine returns it to the kind its field promises. A blob that the engine
// hands over as text becomes its UTF-8 bytes, so readers of blob fields get a byte array.
QVariant TCustomADODataSet::FromStorage(const TField* field, const QVariant& value) const {
    if (VarIsNull(value)) return QVariant();
    switch (field->DataType()) {
        case ftBoolean:
            return QVariant(value.toLongLong() != 0);
        case ftWideString:
        case ftWideMemo:
            return QVariant(value.toString());
        case ftBlob:
            return value.typeId() == QMetaType::QByteArray ? value
                                                           : QVariant(value.toString().toUtf8());
        default:
            return value;
    }
}

// Reads values from another record without moving the cursor. The data set's filter applies too,
// text is compared exactly, and of several matches the lowest key wins. One result field gives a
// plain value, several give a list in their order, and no match gives a null value.
QVariant TCustomADODataSet::InternalLookup(const QList<TField*>& keyFields,
                                           const QVariantList& values,
                                           const QList<TField*>& resultFields) {
    QList<TCondition> conditions;
    for (int i = 0; i < keyFields.size(); ++i) {
        const QString column = Quoted(keyFields[i]->FieldName());
        if (VarIsNull(values[i]))
            conditions.append({column + QStringLiteral(" IS NULL"), {}});
        else
            conditions.append({column + QStringLiteral("=?"), {values[i]}});
    }
    QStringList columns;
    for (const TField* f : resultFields) columns.append(Quoted(f->FieldName()));
    QVariantList params;
    const QString where = WhereClause(conditions, &params);
    TQuery q(*FConnection, QStringLiteral("SELECT %1 FROM %2%3 ORDER BY %4 LIMIT 1")
                               .arg(columns.join(QLatin1Char(',')), Table(), where, FKey));
    q.BindAll(params);
    if (!q.Step()) return QVariant();
    if (resultFields.size() == 1) return FromStorage(resultFields.first(), q.Column(0));
    QVariantList result;
    for (int i = 0; i < resultFields.size(); ++i)
        result.append(FromStorage(resultFields[i], q.Column(i)));
    return result;
}

void TCustomADODataSet::LoadRow() const {
    // Both tests are needed: the version catches changed data under the same key, the key catches
    // a moved cursor.
    if (FRowVersion == FConnection->DataVersion() && FRowKey == FCurKey) return;
    FRowKey = FCurKey;
    FRowVersion = FConnection->DataVersion();
    FRowLoaded.assign(size_t(FieldCount()), false);
    TQuery q(*FConnection,
             QStringLiteral("SELECT %1 FROM %2 WHERE %3=?").arg(FScalarColumns, Table(), FKey));
    q.Bind(1, FCurKey);
    // The record may have gone since the cursor was set; its fields then read as null instead of
    // raising.
    FRowExists = q.Step();
    FRow = FRowExists ? ReadScalars(q, 0) : std::vector<QVariant>(size_t(FieldCount()));
    FRowLoaded = FScalarFields;
}

bool TCustomADODataSet::CanModify() const {
    return FLockType != ltReadOnly && !(FConnection && FConnection->RefusesChanges());
}

QVariant TCustomADODataSet::InternalReadValue(const TField* field) const {
    // Comes first because it may start a new row and mark the large values as unread again.
    LoadRow();
    if (!FRowExists) return QVariant();
    const size_t i = size_t(field->Index());
    // A large value is fetched at its first reading and kept until the cursor moves or the data
    // version changes, so walking past pictures does not load them.
    if (!FRowLoaded[i]) {
        TQuery q(*FConnection, QStringLiteral("SELECT %1 FROM %2 WHERE %3=?")
                                   .arg(Quoted(field->FieldName()), Table(), FKey));
        q.Bind(1, FCurKey);
        FRow[i] = q.Step() ? FromStorage(field, q.Column(0)) : QVariant();
        FRowLoaded[i] = true;
    }
    return FRow[i];
}

// Tells whether the key exists and passes the current filter; the cursor is not moved.
bool TCustomADODataSet::RowMatches(qint64 key) {
    QVariantList params;
    const QString where = WhereClause({{FKey + QStringLiteral("=?"), {key}}}, &params);
    TQuery q(*FConnection, QStringLiteral("SELECT 1 FROM %1%2").arg(Table(), where));
    q.BindAll(params);
    return q.Step();
}

bool TCustomADODataSet::InternalGotoBookmark(const TBookmark& bookmark) {
    bool ok = false;
    const qint64 key = bookmark.toLongLong(&ok);
    // A bookmark that is not a number, or whose record was deleted or filtered out, is refused
    // with the cursor left in place.
    if (!ok || !RowMatches(key)) return false;
    SetCurrent(key);
    FAheadVersion = 0;
    return true;
}

int TCustomADODataSet::InternalRecordCount() {
    const bool whole = FFilterCondition.Sql.isEmpty();
    QString sql;
    QVariantList params;
    // The counter knows only the whole table, so a filtered set has to be counted row by row.
    if (whole && FHasRowCounter)
        sql = FConnection->Store().RowCountSql(SourceTableName(), FRowCounterTable);
    else
        sql = QStringLiteral("SELECT count(*) FROM %1%2").arg(Table(), WhereClause({}, &params));
    TQuery q(*FConnection, sql);
    q.BindAll(params);
    return q.Step() ? int(q.ColumnInt(0)) : 0;
}

// Tries the next higher key, then the next lower one, and otherwise leaves no current record. With
// keys 3, 5 and 9, leaving 5 leads to 9 and leaving 9 leads to 5. The key given need not exist any
// more.
bool TCustomADODataSet::MoveToNeighbour(qint64 key) {
    QVariantList params;
    QString where = WhereClause({{FKey + QStringLiteral(">?"), {key}}}, &params);
    if (PositionOnKeys(QStringLiteral("%1 ORDER BY %2 LIMIT 1").arg(where, FKey), params)) {
        FAheadVersion = 0;
        return true;
    }
    // WhereClause appends, so the values of the first attempt must go before the second.
    params.clear();
    where = WhereClause({{FKey + QStringLiteral("<?"), {key}}}, &params);
    if (PositionOnKeys(QStringLiteral("%1 ORDER BY %2 DESC LIMIT 1").arg(where, FKey), params)) {
        FAheadVersion = 0;
        return true;
    }
    ClearCurrent();
    return false;
}

// Builds three parallel lists, columns, values written and values read, which must stay equally
// long: position i in each speaks of the same column. The read values are handed to the batch with
// a change, while a new row has none to give.
void TCustomADODataSet::InternalPost(bool inserting, const QList<TField*>& fields,
                                     const QVariantList& values, const QVariantList& oldValues) {
    CheckConnection();
    QStringList columns;
    QVariantList written, read;
    for (int i = 0; i < fields.size(); ++i) {
        columns.append(fields[i]->FieldName());
        written.append(values[i]);
        // For a position the list lacks, value() returns an empty variant, so a short list of old
        // values keeps the lists in step.
        read.append(oldValues.value(i));
        // The folded copy goes with its field, written and never compared.
        const QString folded = FoldedColumn(fields[i]);
        // A text field with a folded copy adds two entries, itself and the copy. A null text gives
        // a null copy, not an empty one.
        if (!folded.isEmpty()) {
            columns.append(folded);
            written.append(VarIsNull(values[i]) ? QVariant()
                                                : QVariant(Folded(VarToStr(values[i]))));
            read.append(QVariant());
        }
    }
    if (inserting) {
        // The key field says how high a key may go (a long integer's, for a catalogue's items);
        // the engine names its key as it writes it in statements.
        qint64 highest = std::numeric_limits<qint64>::max();
        // The key may be written either as the quoted or as the plain field name. When it is an
        // integer field, new keys stop at 2147483647, even if the engine could store higher ones.
        for (int i = 0; i < FieldCount(); ++i) {
            const TField* f = Fields(i);
            if ((Quoted(f->FieldName()) == FKey ||
                 f->FieldName().compare(FKey, Qt::CaseInsensitive) == 0) &&
                (f->DataType() == ftAutoInc || f->DataType() == ftInteger))
                highest = std::numeric_limits<qint32>::max();
        }
        // The key is given at the post, not at the save, so the new record can be current at once.
        SetCurrent(FConnection->PostCreated(SourceTableName(), columns, written, highest));
    } else {
        FConnection->PostChanged(SourceTableName(), FCurKey, columns, read, written);
    }
    FAheadVersion = 0;
}

void TCustomADODataSet::InternalDelete() {
    CheckConnection();
    const qint64 key = FCurKey;
    // Its parent goes with it, whose mark the save sets from what it holds then.
    QStringList columns;
    QVariantList values;
    if (const TField* parent = FTreeShape.Valid() ? FindField(FTreeShape.Parent) : nullptr) {
        columns << parent->FieldName();
        // The parent has to be read before the deletion is posted, while the row can still be
        // found.
        values << InternalReadValue(parent);
    }
    FConnection->PostDeleted(SourceTableName(), key, columns, values);
    // The neighbour is sought after the post, when reads no longer show the deleted row.
    MoveToNeighbour(key);
}

// Begin and End must be paired, so that the posts between them can be undone as one action;
// without a connection both do nothing.
void TCustomADODataSet::BeginUserAction() {
    if (FConnection) FConnection->BeginAction();
}

void TCustomADODataSet::EndUserAction() {
    if (FConnection) FConnection->EndAction();
}

// The batch changed behind the cursor (a save left items out, a discard, undo or redo): the
// data set shows it, staying on its record while it is there.
void TCustomADODataSet::ShowBatchChange() {
    // Views compare this count to see that they must read again, so it rises even when the cursor
    // can stay.
    ++FBatchDiscardCount;
    if (FHasRecord) {
        if (!RowMatches(FCurKey)) MoveToNeighbour(FCurKey);
    } else {
        // An empty set may have gained records, for example when the deletion of its last one is
        // undone.
        InternalFirst();
    }
    FAheadVersion = 0;
    AfterExternalChange(FHasRecord);
}

void TCustomADODataSet::Reread() {
    CheckConnection();
    // Must come before the record is shown again, otherwise the cached row would still pass as
    // current.
    FConnection->Touch();  // what was read of the record is stale
    ShowBatchChange();
}

void TCustomADODataSet::UpdateBatch(TAffectRecords) {
    CheckActive();
    // An edit still open is posted first, or it would be missing from the save. The argument is
    // not used: the connection's whole batch is written.
    if (State() == dsEdit || State() == dsInsert) Post();
    try {
        FConnection->CommitBatch();
    } catch (const ESaveCollisions&) {
        ShowBatchChange();  // what was saved shows as saved; the rest stays pending
        throw;
    }
    DataEvent(deDataSetChange);
}

void TCustomADODataSet::CancelBatch(TAffectRecords) {
    CheckActive();
    Cancel();
    // Asked before the discard, which empties the batch.
    const bool pending = FConnection->BatchPending();
    FConnection->DiscardBatch();
    ShowBatchChange();
    // Takes back the step that ShowBatchChange has just counted.
    if (!pending) --FBatchDiscardCount;  // nothing was thrown away: the views need not re-read
}

void TCustomADODataSet::RestoreBatch(const QList<TItemEdit>& items) {
    CheckActive();
    Cancel();
    FConnection->Restore(items);
    ShowBatchChange();
}

void TCustomADODataSet::UndoBatch() {
    CheckActive();
    // An edit in progress is dropped first, since the step undone may change or remove the very
    // row being edited.
    Cancel();
    FConnection->Undo();
    ShowBatchChange();
}

void TCustomADODataSet::RedoBatch() {
    CheckActive();
    Cancel();
    FConnection->Redo();
    ShowBatchChange();
}

// Placing at the top wins over keepMine when both are set. Only the pending items are altered
// here; the choice reaches the catalogue with the next UpdateBatch.
void TCustomADODataSet::ResolveCollision(const TItemRef& item, bool keepMine, bool placeAtTop) {
    CheckActive();
    if (placeAtTop)
        FConnection->PlaceAtTop(item);
    else if (keepMine)
        FConnection->KeepMine(item);
    else
        FConnection->TakeTheirs(item);
    ShowBatchChange();
}

bool TCustomADODataSet::ReloadIfChangedElsewhere() {
    // The state is checked before asking, because ChangedElsewhere reports a change only once:
    // asked during an edit, the news would be used up and the reload lost.
    if (!Active() || State() != dsBrowse || !FConnection) return false;
    if (!FConnection->ChangedElsewhere()) return false;
    ShowBatchChange();
    return true;
}

std::unique_ptr<TCustomADODataSet> TADOTable::CreateSameKind() const {
    return std::make_unique<TADOTable>();
}

void TADOTable::SetTableName(const QString& tableName) {
    if (Active()) throw EDatabaseError(UserText("Cannot change the table of an open data set."));
    FTableName = tableName;
}

// A source of another kind leaves the table name as it is. The name is set directly, as Clone has
// already made sure that this data set is closed.
void TADOTable::CopySourceFrom(TCustomADODataSet* source) {
    if (auto* table = dynamic_cast<TADOTable*>(source)) FTableName = table->TableName();
}
