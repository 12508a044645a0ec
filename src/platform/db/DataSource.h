#pragma once

#include <QList>
#include <functional>

#include "platform/db/DBTypes.h"

class TDataSet;
class TDataLink;
class TField;

// Connects a data set to the links of the controls bound to it, and raises the data-change
// event. Notifications are silenced for visual links while the data set's controls are disabled.
class TDataSource {
public:
    explicit TDataSource(TDataSet* dataSet = nullptr);
    ~TDataSource();
    TDataSource(const TDataSource&) = delete;
    TDataSource& operator=(const TDataSource&) = delete;

    TDataSet* DataSet() const { return FDataSet; }
    void SetDataSet(TDataSet* dataSet);
    TDataSetState State() const;

    std::function<void(TDataSource* sender, TField* field)> OnDataChange;
    std::function<void(TDataSource* sender)> OnStateChange;

private:
    friend class TDataSet;
    friend class TDataLink;
    void DataEvent(TDataEvent event, TField* field, bool controlsDisabled);
    void NotifyActiveChanged();

    TDataSet* FDataSet = nullptr;
    QList<TDataLink*> FLinks;
};

// One client's view of a data source. Subclasses answer the notifications they care about.
class TDataLink {
public:
    TDataLink() = default;
    virtual ~TDataLink();
    TDataLink(const TDataLink&) = delete;
    TDataLink& operator=(const TDataLink&) = delete;

    TDataSource* DataSource() const { return FDataSource; }
    void SetDataSource(TDataSource* dataSource);
    TDataSet* DataSet() const;
    bool Active() const { return FActive; }
    bool VisualControl() const { return FVisualControl; }
    void SetVisualControl(bool value) { FVisualControl = value; }

protected:
    // The data source's data set opened or closed, or the data source changed.
    virtual void ActiveStateChanged() {}
    // The contents may have changed as a whole.
    virtual void DataSetContentChanged() { RecordFieldChanged(nullptr); }
    // The cursor moved to another record.
    virtual void DataSetCursorMoved() { DataSetContentChanged(); }
    // A field of the current record changed (none: the whole record).
    virtual void RecordFieldChanged(TField* field) { (void)field; }
    // The data set entered or left edit or insert state.
    virtual void EditingStateChanged() {}

private:
    friend class TDataSource;
    void DataEvent(TDataEvent event, TField* field);
    void UpdateActive();

    TDataSource* FDataSource = nullptr;
    bool FActive = false;
    bool FVisualControl = false;
};
