#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

#include "platform/db/DBTypes.h"
#include "platform/db/Field.h"

class TDataSource;

// One record of a group read whole (TDataSet::ReadGroup): the asked fields' values, by their
// place in the ask.
class TGroupRow {
public:
    virtual bool IsNull(int i) const = 0;
    virtual QVariant Value(int i) const = 0;  // as the field would give it
    virtual QString Text(int i) const = 0;    // VarToStr of that value, made without it

protected:
    ~TGroupRow() = default;
};

// The data-set model: one current record, the four states, fields read and written by name,
// and notifications to the data sources bound to it. Storage lives in the Internal* hooks;
// the base class is an empty, read-only record set.
class TDataSet {
public:
    // Whether the data set's records may be changed (edited, inserted, deleted).
    virtual bool CanModify() const { return false; }
    TDataSet();
    virtual ~TDataSet();
    TDataSet(const TDataSet&) = delete;
    TDataSet& operator=(const TDataSet&) = delete;

    // Fields. Declared fields are the only ones read; a data set without declared fields
    // gets one field for each column of what it opens.
    TField* AddField(const QString& fieldName, TFieldType dataType, int size = 0);
    int FieldCount() const { return int(FFields.size()); }
    TField* Fields(int index) const { return FFields.at(size_t(index)).get(); }
    TField* FindField(const QString& fieldName) const;
    TField* FieldByName(const QString& fieldName) const;
    // Several ";"-separated names read and write an array, one element for each name.
    QVariant FieldValues(const QString& fieldNames) const;
    void SetFieldValues(const QString& fieldNames, const QVariant& value);
    QList<TField*> FieldsByNames(const QString& fieldNames) const;

    void Open();
    void Close();
    bool Active() const { return FState != dsInactive; }
    void SetActive(bool value) { value ? Open() : Close(); }
    TDataSetState State() const { return FState; }

    void First();
    void Next();
    bool Eof() const { return FEof; }
    bool Bof() const { return FBof; }
    int RecordCount();
    bool IsEmpty() const;
    bool Locate(const QString& keyFields, const QVariant& keyValues, TLocateOptions options);
    QVariant Lookup(const QString& keyFields, const QVariant& keyValues,
                    const QString& resultFields);
    TBookmark GetBookmark() const;
    void GotoBookmark(const TBookmark& bookmark);
    bool BookmarkValid(const TBookmark& bookmark);

    // The records a filter text selects, in the data set's order, their fields read in one go
    // and each given to `each`; the cursor, the filter and the bookmarks stay as they were.
    // False where the data set cannot: the caller walks the records with a filter instead.
    virtual bool ReadGroup(const QString& filterText, const QList<TField*>& fields,
                           const std::function<void(const TGroupRow&)>& each);

    QString Filter() const { return FFilter; }
    void SetFilter(const QString& text);
    bool Filtered() const { return FFiltered; }
    void SetFiltered(bool value);

    void Edit();
    void Append();
    void Post();
    void Cancel();
    void Delete();
    bool Modified() const { return FModified; }
    // Ends an edit before a move: a changed record is posted, an unchanged one abandoned.
    void CheckBrowseMode();

    // Several posts that are one action of the user (a move writes several records): undone
    // and redone together.
    virtual void BeginUserAction() {}
    virtual void EndUserAction() {}

    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return FDisableCount > 0; }

    // Field access, for TField.
    QVariant GetFieldValue(const TField* field) const;
    void SetFieldValue(TField* field, const QVariant& value);

protected:
    // Storage hooks. Positioning hooks return whether there is a current record afterwards
    // (InternalNext: whether it moved; at the end it stays on the last record).
    virtual void InternalOpen() {}
    virtual void InternalClose() {}
    virtual bool InternalFirst() { return false; }
    virtual bool InternalNext() { return false; }
    virtual bool InternalLocate(const QList<TField*>& fields, const QVariantList& values,
                                TLocateOptions options);
    virtual QVariant InternalLookup(const QList<TField*>& keyFields, const QVariantList& values,
                                    const QList<TField*>& resultFields);
    virtual bool InternalHasRecord() const { return false; }
    virtual QVariant InternalReadValue(const TField* field) const;
    virtual TBookmark InternalGetBookmark() const { return {}; }
    virtual bool InternalGotoBookmark(const TBookmark& bookmark);
    virtual int InternalRecordCount() { return 0; }
    virtual void InternalCheckFilter(const QString& text);
    virtual void InternalApplyFilter() {}
    // The current record is about to be edited.
    virtual void InternalEdit() {}
    // oldValues: what each field held when the edit began (none when inserting).
    virtual void InternalPost(bool inserting, const QList<TField*>& fields,
                              const QVariantList& values, const QVariantList& oldValues);
    virtual void InternalDelete();
    // Called while the data set is closed and has no declared fields.
    virtual void CreateDefaultFields() {}
    TField* AddDefaultField(const QString& fieldName, TFieldType dataType, int size = 0);

    void DataEvent(TDataEvent event, TField* field = nullptr);
    void CheckActive() const;
    void SetCursorFlags(bool bof, bool eof) {
        FBof = bof;
        FEof = eof;
    }
    bool HasDeclaredFields() const { return FDeclaredFieldCount > 0; }
    void ClearDefaultFields();
    // For data sets that change their rows behind the cursor (a discarded batch).
    void AfterExternalChange(bool hasRecord);

private:
    friend class TDataSource;
    void SetState(TDataSetState state);
    void ClearBuffer();
    QVariantList KeyValueList(const QList<TField*>& fields, const QVariant& values,
                              bool* convertible) const;

    std::vector<std::unique_ptr<TField>> FFields;
    int FDeclaredFieldCount = 0;
    QList<TDataSource*> FDataSources;
    TDataSetState FState = dsInactive;
    bool FBof = true;
    bool FEof = true;
    QString FFilter;
    bool FFiltered = false;
    int FDisableCount = 0;
    bool FActiveChangedWhileDisabled = false;
    std::vector<QVariant> FBuffer;
    std::vector<bool> FBufferSet;
    std::vector<QVariant> FOldValues;  // each written field's value as the edit found it
    bool FModified = false;
};

// One action of the user for a scope, however it ends.
class TUserActionScope {
public:
    explicit TUserActionScope(TDataSet& ds) : FDataSet(ds) { FDataSet.BeginUserAction(); }
    ~TUserActionScope() { FDataSet.EndUserAction(); }
    TUserActionScope(const TUserActionScope&) = delete;
    TUserActionScope& operator=(const TUserActionScope&) = delete;

private:
    TDataSet& FDataSet;
};

// Notifications to the bound controls stay off for a scope, and come back however it ends.
class TControlsDisabled {
public:
    explicit TControlsDisabled(TDataSet& ds) : FDataSet(ds) { FDataSet.DisableControls(); }
    ~TControlsDisabled();
    TControlsDisabled(const TControlsDisabled&) = delete;
    TControlsDisabled& operator=(const TControlsDisabled&) = delete;

private:
    TDataSet& FDataSet;
};
