// Alt+letter for the menus, their entries and the labels of the fields, in every language.

#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScopeGuard>

#include "mainwindow/AccessKeys.h"
#include "mainwindow/MainForm.h"

namespace {
// Keeps the plain caption of an action or label in a dynamic property, apart from the text shown,
// which may carry an access key. A changed caption leads to AccessKeysChanged, which assigns all
// keys anew at once or, inside WithAllTexts, only notes that this is due. Assigning gathers the
// captions into groups, has each group's keys worked out together, and writes the results to the
// shown texts only.
const char* const CaptionProperty = "pelidorCaption";

QString ShownText(const QObject* o) {
    if (const auto* a = qobject_cast<const QAction*>(o)) return a->text();
    if (const auto* l = qobject_cast<const QLabel*>(o)) return l->text();
    return QString();
}

void Show(QObject* o, const QString& text) {
    if (auto* a = qobject_cast<QAction*>(o)) a->setText(text);
    if (auto* l = qobject_cast<QLabel*>(o)) l->setText(text);
}

}  // namespace

QString CaptionOf(const QObject* captioned) {
    const QVariant stored = captioned->property(CaptionProperty);
    return stored.isValid() ? stored.toString() : ShownText(captioned);
}

void SetCaption(QObject* captioned, const QString& caption) {
    captioned->setProperty(CaptionProperty, caption);
    Show(captioned, caption);
}

namespace {
// One group: captions whose keys must differ, as the keyboard reaches them together.
void Assign(const QList<QObject*>& group) {
    QStringList captions;
    for (const QObject* o : group) captions << CaptionOf(o);
    const QStringList shown = WithAccessKeys(captions);
    // Results are paired with the objects by position, so the list returned must keep the order
    // and length of the captions.
    for (int i = 0; i < group.size(); ++i) Show(group[i], shown[i]);
}

void AssignMenu(QMenu* menu) {
    QList<QObject*> entries;
    for (QAction* a : menu->actions()) {
        if (a->isSeparator()) continue;
        entries << a;
        // A submenu forms a group of its own; its title still competes with the entries around it.
        if (a->menu()) AssignMenu(a->menu());
    }
    Assign(entries);
}
}  // namespace

void TfrmMainForm::AccessKeysChanged() {
    if (FAllTexts > 0)
        FAccessKeysStale = true;
    else
        AssignAccessKeys();
}

void TfrmMainForm::WithAllTexts(const std::function<void()>& set) {
    ++FAllTexts;
    // The guard also runs when set throws, so the count cannot stay raised. With two nested calls
    // the inner one brings it from 2 to 1 and returns; the outer one reaches 0 and assigns once.
    const auto done = qScopeGuard([this] {
        if (--FAllTexts > 0 || !FAccessKeysStale) return;
        FAccessKeysStale = false;
        AssignAccessKeys();
    });
    set();
}

void TfrmMainForm::AssignAccessKeys() {
    // The menu bar's titles and the field labels share Alt; each menu has its own letters.
    QList<QObject*> top;
    for (QAction* a : menuBar()->actions()) {
        // Taken before the first assignment, while the text is still without a key added here.
        if (!a->property(CaptionProperty).isValid()) a->setProperty(CaptionProperty, a->text());
        top << a;
    }
    for (QLabel* label : {lblItemName, lblNotes}) {
        if (!label->property(CaptionProperty).isValid())
            label->setProperty(CaptionProperty, label->text());
        top << label;
    }
    Assign(top);
    for (QAction* a : menuBar()->actions())
        if (a->menu()) {
            for (QAction* entry : a->menu()->actions())
                if (!entry->isSeparator() && !entry->property(CaptionProperty).isValid())
                    entry->setProperty(CaptionProperty, entry->text());
            AssignMenu(a->menu());
        }
}
