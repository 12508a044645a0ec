/*
 * Passes a data set's events to the links of a data source and turns each event into the hook that
 * a link's subclass overrides. SetDataSet and SetDataSource keep plain pointers on both sides in
 * step. Handlers may attach or detach links while they run, so the notifying loops walk a copy of
 * FLinks and skip a link that has left it meanwhile.
 */
#include "platform/db/DataSource.h"

#include "platform/db/DataSet.h"

TDataSource::TDataSource(TDataSet* dataSet) { SetDataSet(dataSet); }

TDataSource::~TDataSource() {
    // SetDataSource(nullptr) takes the link out of FLinks, so the loop needs a copy.
    const QList<TDataLink*> links = FLinks;
    for (TDataLink* link : links) link->SetDataSource(nullptr);
    SetDataSet(nullptr);
}

void TDataSource::SetDataSet(TDataSet* dataSet) {
    if (dataSet == FDataSet) return;
    if (FDataSet) FDataSet->FDataSources.removeAll(this);
    FDataSet = dataSet;
    if (FDataSet) FDataSet->FDataSources.append(this);
    NotifyActiveChanged();
}

TDataSetState TDataSource::State() const { return FDataSet ? FDataSet->State() : dsInactive; }

void TDataSource::NotifyActiveChanged() {
    const QList<TDataLink*> links = FLinks;
    for (TDataLink* link : links)
        if (FLinks.contains(link)) link->UpdateActive();
}

void TDataSource::DataEvent(TDataEvent event, TField* field, bool controlsDisabled) {
    const QList<TDataLink*> links = FLinks;
    for (TDataLink* link : links) {
        if (!FLinks.contains(link)) continue;  // a handler detached it
        // While controls are disabled, links not marked visual still get the event, but
        // OnStateChange and OnDataChange stay silent.
        if (controlsDisabled && link->VisualControl()) continue;
        link->DataEvent(event, field);
    }
    if (controlsDisabled) return;
    if (event == deUpdateState && OnStateChange) OnStateChange(this);
    // Runs after a state change too; a null field means that the event was not about one
    // particular field.
    if (OnDataChange) OnDataChange(this, event == deFieldChange ? field : nullptr);
}

TDataLink::~TDataLink() {
    // Detach without calling back into a subclass that is already gone.
    if (FDataSource) FDataSource->FLinks.removeAll(this);
}

void TDataLink::SetDataSource(TDataSource* dataSource) {
    if (dataSource == FDataSource) return;
    if (FDataSource) FDataSource->FLinks.removeAll(this);
    FDataSource = dataSource;
    if (FDataSource) FDataSource->FLinks.append(this);
    UpdateActive();
}

TDataSet* TDataLink::DataSet() const { return FDataSource ? FDataSource->DataSet() : nullptr; }

void TDataLink::UpdateActive() {
    const bool active = FDataSource && FDataSource->DataSet() && FDataSource->DataSet()->Active();
    // Repeated notices with the same outcome call the hook only once.
    if (active == FActive) return;
    FActive = active;
    ActiveStateChanged();
}

void TDataLink::DataEvent(TDataEvent event, TField* field) {
    if (event == deUpdateState) {
        const bool wasActive = FActive;
        UpdateActive();
        // Opening or closing flips FActive and reaches ActiveStateChanged alone; a link active
        // both before and after, as when an edit begins, gets this hook.
        if (wasActive && FActive) EditingStateChanged();
        return;
    }
    if (!FActive) return;
    switch (event) {
        case deFieldChange:
            RecordFieldChanged(field);
            break;
        case deRecordChange:
            RecordFieldChanged(nullptr);
            break;
        case deDataSetChange:
            DataSetContentChanged();
            break;
        case deDataSetScroll:
            DataSetCursorMoved();
            break;
        case deUpdateState:
            break;
    }
}
