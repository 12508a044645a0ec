/*
 * Keeps the state, cursor flags and edit buffer of a data set, and leaves storage to the Internal*
 * hooks. Opening positions on the first record and enters dsBrowse; Edit or Append then starts an
 * empty buffer that SetFieldValue fills and GetFieldValue reads ahead of storage. Post hands the
 * written fields to InternalPost, and Cancel drops them. Moves first settle a pending edit through
 * CheckBrowseMode. Changes reach the bound data sources through DataEvent, which also tells them
 * whether controls are disabled.
 */
#include "platform/db/DataSet.h"

#include <QStringList>

#include "platform/db/DataSource.h"
#include "platform/db/DbLog.h"
#include "text/UserText.h"

TDataSet::TDataSet() = default;

TDataSet::~TDataSet() {
    // Subclasses close themselves; here only the data sources are told that we are gone.
    const QList<TDataSource*> sources = FDataSources;
    // The loop walks a copy, so a source that takes itself off FDataSources while being told does
    // not disturb it.
    for (TDataSource* source : sources) source->SetDataSet(nullptr);
}

// FIndex is the field's place in FFields and also its slot in the edit buffers, so the two must
// stay in step. A count above zero makes the field list permanent: Open then creates no default
// fields and Close removes none.
TField* TDataSet::AddField(const QString& fieldName, TFieldType dataType, int size) {
    if (Active())
        throw EDatabaseError(UserText("Cannot add field '%1' to an open data set.").arg(fieldName));
    if (FindField(fieldName))
        throw EDatabaseError(UserText("Duplicate field name '%1'.").arg(fieldName));
    auto field = std::make_unique<TField>(this, fieldName, dataType, size);
    field->FIndex = int(FFields.size());
    FFields.push_back(std::move(field));
    FDeclaredFieldCount = int(FFields.size());
    return FFields.back().get();
}

// Leaves FDeclaredFieldCount alone, which is how ClearDefaultFields later knows that these fields
// may go.
TField* TDataSet::AddDefaultField(const QString& fieldName, TFieldType dataType, int size) {
    auto field = std::make_unique<TField>(this, fieldName, dataType, size);
    field->FIndex = int(FFields.size());
    FFields.push_back(std::move(field));
    return FFields.back().get();
}

void TDataSet::ClearDefaultFields() {
    if (FDeclaredFieldCount == 0) FFields.clear();
}

TField* TDataSet::FindField(const QString& fieldName) const {
    for (const auto& f : FFields)
        if (f->FieldName().compare(fieldName, Qt::CaseInsensitive) == 0) return f.get();
    return nullptr;
}

TField* TDataSet::FieldByName(const QString& fieldName) const {
    TField* f = FindField(fieldName);
    if (!f) throw EDatabaseError(UserText("Field '%1' not found.").arg(fieldName));
    return f;
}

// Names are not trimmed: "ID;Name" gives two fields, but "ID; Name" looks for " Name" with its
// space. An unknown name raises, so the result has one field for each name, in the order asked.
QList<TField*> TDataSet::FieldsByNames(const QString& fieldNames) const {
    QList<TField*> fields;
    for (const QString& name : fieldNames.split(QLatin1Char(';'))) fields.append(FieldByName(name));
    return fields;
}

QVariant TDataSet::FieldValues(const QString& fieldNames) const {
    const QList<TField*> fields = FieldsByNames(fieldNames);
    if (fields.size() == 1) return fields.first()->Value();
    QVariantList values;
    for (TField* f : fields) values.append(f->Value());
    return values;
}

void TDataSet::SetFieldValues(const QString& fieldNames, const QVariant& value) {
    const QList<TField*> fields = FieldsByNames(fieldNames);
    if (fields.size() == 1) {
        fields.first()->SetValue(value);
        return;
    }
    const QVariantList values = value.toList();
    // The count is checked before the first write, so a mismatch leaves the record's buffer
    // untouched.
    if (values.size() != fields.size())
        throw EDatabaseError(UserText("%1 values given for the %2 fields '%3'.")
                                 .arg(values.size())
                                 .arg(fields.size())
                                 .arg(fieldNames));
    for (int i = 0; i < fields.size(); ++i) fields[i]->SetValue(values[i]);
}

void TDataSet::CheckActive() const {
    if (!Active())
        throw EDatabaseError(UserText("Cannot perform this operation on a closed data set."));
}

// The new state is stored before the event goes out, so a source that asks for State() while being
// told sees the new one. Setting the same state again sends nothing.
void TDataSet::SetState(TDataSetState state) {
    if (state == FState) return;
    // Links of disabled controls must still learn, once re-enabled, that the data set opened or
    // closed.
    if (FDisableCount > 0 && (state == dsInactive || FState == dsInactive))
        FActiveChangedWhileDisabled = true;
    FState = state;
    DataEvent(deUpdateState);
}

// A source's handler may detach other sources, or destroy them. The copy keeps the iteration
// valid, and the contains test skips a source that has left the list since the loop began.
void TDataSet::DataEvent(TDataEvent event, TField* field) {
    const QList<TDataSource*> sources = FDataSources;
    for (TDataSource* source : sources)
        if (FDataSources.contains(source)) source->DataEvent(event, field, FDisableCount > 0);
}

// The state stays dsInactive until the hooks have succeeded, so Active() is false while they run.
// On failure the storage is closed, default fields are dropped and the first error is rethrown; an
// error from that closing is only logged, so it cannot hide the cause.
void TDataSet::Open() {
    if (Active()) return;
    if (FFields.empty()) CreateDefaultFields();
    try {
        InternalOpen();
        // An empty set ends up with both FBof and FEof true, so a loop that runs until Eof() does
        // not start.
        FEof = !InternalFirst();
        FBof = true;
    } catch (...) {
        try {
            InternalClose();
        } catch (const std::exception& e) {
            qCWarning(lcDb) << "closing after a failed opening failed too:" << e.what();
        }
        ClearDefaultFields();
        throw;
    }
    SetState(dsBrowse);
}

// Unposted changes are dropped here, not posted. The state changes last, so sources hear of the
// closing when storage and default fields are already gone.
void TDataSet::Close() {
    if (!Active()) return;
    ClearBuffer();
    InternalClose();
    FBof = FEof = true;
    ClearDefaultFields();
    SetState(dsInactive);
}

// Sizes the three buffers to the current fields. SetFieldValue indexes them without a bounds
// check, so this must run before the state becomes dsEdit or dsInsert, as Edit and Append do.
void TDataSet::ClearBuffer() {
    FBuffer.assign(FFields.size(), QVariant());
    FBufferSet.assign(FFields.size(), false);
    FOldValues.assign(FFields.size(), QVariant());
    FModified = false;
}

void TDataSet::CheckBrowseMode() {
    CheckActive();
    if (FState == dsEdit || FState == dsInsert) {
        if (FModified)
            Post();
        else
            Cancel();
    }
}

void TDataSet::First() {
    CheckBrowseMode();
    FEof = !InternalFirst();
    FBof = true;
    DataEvent(deDataSetScroll);
}

// Eof is found by trying to move past the last record. With three records, two calls move the
// cursor; the third leaves it on the last record, sets FEof and sends no scroll event.
void TDataSet::Next() {
    CheckBrowseMode();
    if (FEof) return;
    if (InternalNext()) {
        FBof = false;
        DataEvent(deDataSetScroll);
    } else {
        FEof = true;
    }
}

int TDataSet::RecordCount() {
    CheckActive();
    return InternalRecordCount();
}

// A record being inserted counts as content, even when storage has no rows yet.
bool TDataSet::IsEmpty() const { return !Active() || (FState != dsInsert && !InternalHasRecord()); }

// A single key field takes either a plain value or an array of one; several fields need an array
// of matching length, or this raises. A value that its field cannot convert clears the convertible
// flag instead of raising, and the caller then reports no match.
QVariantList TDataSet::KeyValueList(const QList<TField*>& fields, const QVariant& values,
                                    bool* convertible) const {
    QVariantList list;
    if (fields.size() == 1)
        list.append(VarIsArray(values) && values.toList().size() == 1 ? values.toList().first()
                                                                      : values);
    else
        list = values.toList();
    if (list.size() != fields.size())
        throw EDatabaseError(
            UserText("%1 key values given for %2 key fields.").arg(list.size()).arg(fields.size()));
    *convertible = true;
    for (int i = 0; i < list.size(); ++i) {
        try {
            list[i] = fields[i]->Convert(list[i]);
        } catch (const EDatabaseError&) {
            *convertible = false;  // a value the field cannot hold matches no record
        }
    }
    return list;
}

// A pending edit is posted or cancelled before the search, even when nothing is found. A failed
// search leaves the cursor flags alone and sends no event.
bool TDataSet::Locate(const QString& keyFields, const QVariant& keyValues, TLocateOptions options) {
    CheckBrowseMode();
    const QList<TField*> fields = FieldsByNames(keyFields);
    QVariantList values;
    if (options & loPartialKey) {
        // a partial key is a beginning of a text; it is never converted
        values = fields.size() == 1 && !VarIsArray(keyValues) ? QVariantList{keyValues}
                                                              : keyValues.toList();
        if (values.size() != fields.size())
            throw EDatabaseError(UserText("%1 key values given for %2 key fields.")
                                     .arg(values.size())
                                     .arg(fields.size()));
    } else {
        bool convertible = true;
        values = KeyValueList(fields, keyValues, &convertible);
        if (!convertible) return false;
    }
    if (!InternalLocate(fields, values, options)) return false;
    FBof = FEof = false;
    DataEvent(deDataSetScroll);
    return true;
}

// Unlike Locate, this leaves a pending edit, the cursor flags and the data sources alone. A key
// that cannot be converted gives null.
QVariant TDataSet::Lookup(const QString& keyFields, const QVariant& keyValues,
                          const QString& resultFields) {
    CheckActive();
    const QList<TField*> keys = FieldsByNames(keyFields);
    const QList<TField*> results = FieldsByNames(resultFields);
    bool convertible = true;
    const QVariantList values = KeyValueList(keys, keyValues, &convertible);
    if (!convertible) return QVariant();
    return InternalLookup(keys, values, results);
}

TBookmark TDataSet::GetBookmark() const {
    if (!Active() || !InternalHasRecord()) return TBookmark();
    return InternalGetBookmark();
}

// A null bookmark moves nothing, though a pending edit has been settled by then.
void TDataSet::GotoBookmark(const TBookmark& bookmark) {
    CheckBrowseMode();
    if (VarIsNull(bookmark)) return;
    if (!InternalGotoBookmark(bookmark)) throw EDatabaseError(UserText("Record not found."));
    FBof = FEof = false;
    DataEvent(deDataSetScroll);
}

// Tests the bookmark by going to it and then back to where the cursor was. The hooks are called
// directly, so no edit is ended and the data sources hear nothing of the detour.
bool TDataSet::BookmarkValid(const TBookmark& bookmark) {
    if (!Active() || VarIsNull(bookmark)) return false;
    const TBookmark here = GetBookmark();
    if (!InternalGotoBookmark(bookmark)) {
        if (!VarIsNull(here)) InternalGotoBookmark(here);
        return false;
    }
    if (!VarIsNull(here)) InternalGotoBookmark(here);
    return true;
}

// Returning false without calling the callback tells the caller to walk the records itself.
bool TDataSet::ReadGroup(const QString&, const QList<TField*>&,
                         const std::function<void(const TGroupRow&)>&) {
    return false;
}

void TDataSet::SetFilter(const QString& text) {
    if (text == FFilter) return;
    // A text the storage rejects by raising is never stored, so the former filter stays in force.
    // A blank text means no filter and skips the check.
    if (!text.trimmed().isEmpty()) InternalCheckFilter(text);
    FFilter = text;
    // While filtering is off the text is merely kept; SetFiltered(true) applies it later.
    if (Active() && FFiltered) {
        CheckBrowseMode();
        InternalApplyFilter();
        FBof = true;
        FEof = !InternalFirst();
        DataEvent(deDataSetChange);
    }
}

void TDataSet::SetFiltered(bool value) {
    if (value == FFiltered) return;
    FFiltered = value;
    if (Active()) {
        CheckBrowseMode();
        InternalApplyFilter();
        FBof = true;
        FEof = !InternalFirst();
        DataEvent(deDataSetChange);
    }
}

// With no current record, editing turns into appending, so the state afterwards may be dsInsert.
// InternalEdit runs before the buffer and state change, so if it raises, the data set is still
// browsing.
void TDataSet::Edit() {
    CheckActive();
    if (FState == dsEdit || FState == dsInsert) return;
    if (!InternalHasRecord()) {
        Append();
        return;
    }
    if (!CanModify()) throw EDatabaseError(UserText("Cannot modify a read-only data set."));
    InternalEdit();
    ClearBuffer();
    SetState(dsEdit);
    DataEvent(deRecordChange);
}

void TDataSet::Append() {
    CheckBrowseMode();
    if (!CanModify()) throw EDatabaseError(UserText("Cannot modify a read-only data set."));
    ClearBuffer();
    SetState(dsInsert);
    DataEvent(deRecordChange);
}

void TDataSet::Post() {
    CheckActive();
    if (FState != dsEdit && FState != dsInsert)
        throw EDatabaseError(UserText("Data set not in edit or insert mode."));
    // An edit that wrote no field skips storage altogether, while an insert is sent even when no
    // field was set.
    if (FState == dsInsert || FModified) {
        QList<TField*> fields;
        QVariantList values, oldValues;
        for (size_t i = 0; i < FFields.size(); ++i) {
            // Only written fields are passed on. The three lists run in parallel: if just field 2
            // of 5 was set, each holds one element.
            if (!FBufferSet[i]) continue;
            fields.append(FFields[i].get());
            values.append(FBuffer[i]);
            oldValues.append(FOldValues[i]);
        }
        // A failed write leaves the record in its state with its changes: nothing is lost.
        InternalPost(FState == dsInsert, fields, values, oldValues);
        FBof = FEof = false;
    }
    ClearBuffer();
    SetState(dsBrowse);
    DataEvent(deDataSetChange);
}

void TDataSet::Cancel() {
    CheckActive();
    if (FState != dsEdit && FState != dsInsert) return;
    ClearBuffer();
    SetState(dsBrowse);
    DataEvent(deRecordChange);
}

// Deleting a record still being inserted just abandons it, since storage does not have it yet. An
// edit in progress is cancelled, not posted, before its record goes.
void TDataSet::Delete() {
    CheckActive();
    if (FState == dsInsert) {
        Cancel();
        return;
    }
    if (!InternalHasRecord())
        throw EDatabaseError(UserText("Cannot perform this operation on an empty data set."));
    if (!CanModify()) throw EDatabaseError(UserText("Cannot modify a read-only data set."));
    if (FState == dsEdit) Cancel();
    InternalDelete();
    FBof = false;
    // Storage decides which record is current after the deletion; Eof is set when none is left.
    FEof = !InternalHasRecord();
    DataEvent(deDataSetChange);
}

// Unposted changes are dropped without calling a storage hook, because the rows beneath them have
// already changed. With a record neither end flag is set; without one both are.
void TDataSet::AfterExternalChange(bool hasRecord) {
    ClearBuffer();
    FBof = !hasRecord;
    FEof = !hasRecord;
    SetState(dsBrowse);
    DataEvent(deDataSetChange);
}

// Calls nest. Only the outermost one resets the flag, so an opening or closing noted earlier in
// the same stretch is not forgotten.
void TDataSet::DisableControls() {
    if (FDisableCount++ == 0) FActiveChangedWhileDisabled = false;
}

// The controls are told of the change; what they then fail to read (the catalogue gone, a
// record that cannot be shown) must not end the program from a destructor, which may run while
// an error is already on its way to the user.
TControlsDisabled::~TControlsDisabled() {
    try {
        FDataSet.EnableControls();
    } catch (const std::exception& e) {
        qCWarning(lcDb) << "the controls could not show the data set again:" << e.what();
    }
}

// Events resume when the last of the nested calls is undone, and a surplus call does nothing. An
// opening or closing missed meanwhile is announced first, so that sources know the state before
// deDataSetChange makes them read again.
void TDataSet::EnableControls() {
    if (FDisableCount == 0) return;
    if (--FDisableCount > 0) return;
    if (FActiveChangedWhileDisabled) {
        FActiveChangedWhileDisabled = false;
        DataEvent(deUpdateState);
    }
    DataEvent(deDataSetChange);
}

// A value written in this edit wins over storage. An unwritten field of a new record is null, and
// must not fall through to InternalReadValue, which would give the value of the record the cursor
// was on before.
QVariant TDataSet::GetFieldValue(const TField* field) const {
    if (!Active()) return QVariant();
    const size_t i = size_t(field->Index());
    if ((FState == dsEdit || FState == dsInsert) && i < FBufferSet.size() && FBufferSet[i])
        return FBuffer[i];
    if (FState == dsInsert || !InternalHasRecord()) return QVariant();
    return InternalReadValue(field);
}

// Just the first write to a field in an edit records its old value. If storage holds 5 and the
// user writes 6 and then 7, Post passes 7 with old value 5. Inserting records no old value.
void TDataSet::SetFieldValue(TField* field, const QVariant& value) {
    CheckActive();
    if (FState != dsEdit && FState != dsInsert)
        throw EDatabaseError(UserText("Data set not in edit or insert mode."));
    if (field->ReadOnly())
        throw EDatabaseError(UserText("Field '%1' cannot be modified.").arg(field->FieldName()));
    const size_t i = size_t(field->Index());
    // What the field held when the user began changing it: a save writes it only if it still
    // holds that (or what is written), so nobody's change to it is lost unseen.
    if (!FBufferSet[i] && FState == dsEdit && InternalHasRecord())
        FOldValues[i] = InternalReadValue(field);
    FBuffer[i] = value;
    FBufferSet[i] = true;
    // Set even when the value equals the stored one, so CheckBrowseMode will post this record
    // rather than cancel it.
    FModified = true;
    DataEvent(deFieldChange, field);
}

// The defaults from here on find nothing and refuse writing, so a subclass that overrides no hook
// acts as an empty, read-only set.
bool TDataSet::InternalLocate(const QList<TField*>&, const QVariantList&, TLocateOptions) {
    return false;
}

QVariant TDataSet::InternalLookup(const QList<TField*>&, const QVariantList&,
                                  const QList<TField*>&) {
    return QVariant();
}

QVariant TDataSet::InternalReadValue(const TField*) const { return QVariant(); }

bool TDataSet::InternalGotoBookmark(const TBookmark&) { return false; }

void TDataSet::InternalCheckFilter(const QString&) {}

void TDataSet::InternalPost(bool, const QList<TField*>&, const QVariantList&, const QVariantList&) {
    throw EDatabaseError(UserText("Cannot modify a read-only data set."));
}

void TDataSet::InternalDelete() {
    throw EDatabaseError(UserText("Cannot modify a read-only data set."));
}
