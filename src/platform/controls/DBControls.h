#pragma once

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QWidget>
#include <functional>

#include "platform/db/DataSource.h"

class TField;

// A control's link to one field of the current record.
class TFieldDataLink : public TDataLink {
public:
    TFieldDataLink() { SetVisualControl(true); }
    QString FieldName;
    TField* Field() const;
    // Whether there is a record to write to: an empty data set has none until one is entered
    // by a command that knows where it belongs.
    bool Editable() const;
    std::function<void()> OnDataChange;
    // Puts the data set into edit state and writes the field; false (and the error shown) when
    // refused.
    bool Write(const QVariant& value, QWidget* owner);

protected:
    void ActiveStateChanged() override { Notify(); }
    void RecordFieldChanged(TField* field) override;

private:
    void Notify();
    bool FWriting = false;
};

// The name edit: shows its field and writes it as the user types, so the record goes into edit
// state on the first key and bound views see the new text at once.
class TDBEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TDBEdit(QWidget* parent = nullptr);
    void SetDataSource(TDataSource* source) { FLink.SetDataSource(source); }
    void SetDataField(const QString& name);
    void Reload();

private:
    TFieldDataLink FLink;
};

// The description: like the edit, over a memo field.
class TDBMemo : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit TDBMemo(QWidget* parent = nullptr);
    void SetDataSource(TDataSource* source) { FLink.SetDataSource(source); }
    void SetDataField(const QString& name);
    void Reload();
    static constexpr qsizetype ShownLimit = 100000;  // characters of a description shown

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    TFieldDataLink FLink;
    bool FLoading = false;  // the memo's own setPlainText is no user edit
    bool FPartial = false;  // showing the beginning of a longer description
    QString FShown;         // what is shown then
};
