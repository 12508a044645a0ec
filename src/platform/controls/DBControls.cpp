#include "platform/controls/DBControls.h"

#include <QKeyEvent>

#include "platform/controls/Dialogs.h"
#include "platform/controls/UiLog.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "text/UserText.h"

TField* TFieldDataLink::Field() const {
    TDataSet* ds = DataSet();
    return ds && ds->Active() ? ds->FindField(FieldName) : nullptr;
}

bool TFieldDataLink::Editable() const {
    return Field() && !DataSet()->IsEmpty() && DataSet()->CanModify();
}

void TFieldDataLink::RecordFieldChanged(TField* field) {
    if (!field || field == Field()) Notify();
}

void TFieldDataLink::Notify() {
    // The control's own write comes back as a notice: it already shows that text, and reloading
    // it now would move the caret while the user types.
    if (!FWriting && OnDataChange) OnDataChange();
}

bool TFieldDataLink::Write(const QVariant& value, QWidget* owner) {
    if (!Editable()) return false;
    TField* field = Field();
    FWriting = true;
    try {
        DataSet()->Edit();
        field->SetValue(value);
        FWriting = false;
        return true;
    } catch (const std::exception& e) {
        FWriting = false;
        ShowErrorMessage(owner, QString::fromUtf8(e.what()));
        Notify();  // a refused text: the control shows the field as it is
        return false;
    }
}

// ---- TDBEdit

TDBEdit::TDBEdit(QWidget* parent) : QLineEdit(parent) {
    FLink.OnDataChange = [this] { Reload(); };
    connect(this, &QLineEdit::textEdited, this,
            [this](const QString& text) { FLink.Write(text, this); });
    Reload();
}

void TDBEdit::SetDataField(const QString& name) {
    FLink.FieldName = name;
    Reload();
}

void TDBEdit::Reload() {
    TField* field = FLink.Field();
    setReadOnly(!FLink.Editable());
    if (field && field->Size() > 0) setMaxLength(field->Size());
    const QString value = field ? field->AsString() : QString();
    if (text() != value) setText(value);
}

// ---- TDBMemo

TDBMemo::TDBMemo(QWidget* parent) : QPlainTextEdit(parent) {
    QPalette p = palette();
    p.setColor(QPalette::Text, QColor(0, 0, 128));  // navy
    setPalette(p);
    FLink.OnDataChange = [this] { Reload(); };
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (!FLoading) FLink.Write(toPlainText(), this);
    });
    // Tab leaves the description, as it leaves every other field; Ctrl+Tab types a tab.
    setTabChangesFocus(true);
    Reload();
}

void TDBMemo::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Tab && event->modifiers() == Qt::ControlModifier) {
        if (!isReadOnly()) insertPlainText(QStringLiteral("\t"));
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void TDBMemo::SetDataField(const QString& name) {
    FLink.FieldName = name;
    Reload();
}

void TDBMemo::Reload() {
    TField* field = FLink.Field();
    const QString value = field ? field->AsString() : QString();
    // A description past the limit is shown in part and cannot be edited here, so it is never
    // cut in the file: laying out megabytes of text would hold the window for minutes.
    const bool partial = value.size() > ShownLimit;
    setReadOnly(!FLink.Editable() || partial);
    const QString shown =
        partial ? value.left(ShownLimit) + QStringLiteral("\n\n") +
                      UserText(
                          "[Only the first %1 of the %2 characters of this description are "
                          "shown; it cannot be edited here.]")
                          .arg(ShownLimit)
                          .arg(value.size())
                : value;
    if (partial ? FPartial && FShown == shown : !FPartial && toPlainText() == value) return;
    FLoading = true;
    setPlainText(shown);
    FLoading = false;
    FPartial = partial;
    FShown = partial ? shown : QString();
}
