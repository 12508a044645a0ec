#include "localization/SettingsUnit.h"

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QWidget>

#include "platform/controls/ExeFolder.h"
#include "platform/controls/IniFile.h"

namespace {

// Outer size and place; before the window is shown its frame adds nothing.
QRect Outer(const QWidget* w) { return w->frameGeometry(); }

// The frame around a window is known only once it is shown: until then the outer size is kept
// aside and the client size set from it when the frame appears, so a window never creeps.
class TOuterSizeKeeper : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            auto* w = static_cast<QWidget*>(watched);
            const QSize outer = w->property("pelidorOuterSize").toSize();
            const QSize frame = w->frameGeometry().size() - w->size();
            if (outer.isValid() && !frame.isEmpty()) w->resize(outer - frame);
            w->setProperty("pelidorOuterSize", QVariant());
            w->removeEventFilter(this);
        }
        return false;
    }
};

void ApplyGeometry(TSettingsSubject& s, int height, int width, int left, int top) {
    QWidget* w = s.Window;
    const QSize frame = w->frameGeometry().size() - w->size();
    w->resize(std::max(1, width - frame.width()), std::max(1, height - frame.height()));
    w->move(left, top);
    if (!w->isVisible()) {
        static auto* keeper = new TOuterSizeKeeper(qApp);
        w->setProperty("pelidorOuterSize", QSize(width, height));
        w->installEventFilter(keeper);
    }
}

void Load(TSettingsSubject& s, const std::function<void(TSettingsSubject&)>& defaults,
          const std::function<void(const TSettingsSubject&)>& save) {
    const QString path = SettingsPath();
    if (!QFile::exists(path)) {
        defaults(s);
        save(s);
        return;
    }
    const TIniFile ini(path);
    if (s.SetLanguage)
        s.SetLanguage(ini.ReadString(s.Section, QStringLiteral("sLanguage"), s.GetLanguage()));
    // Each key is read with the target's current value as its default, in the file's order.
    QWidget* w = s.Window;
    const QRect now = Outer(w);
    const int height = ini.ReadInteger(s.Section, s.HeightKey, now.height());
    ApplyGeometry(s, height, now.width(), now.x(), now.y());
    const int width = ini.ReadInteger(s.Section, s.WidthKey, Outer(w).width());
    ApplyGeometry(s, height, width, now.x(), now.y());
    const int left = ini.ReadInteger(s.Section, s.LeftKey, Outer(w).x());
    const int top = ini.ReadInteger(s.Section, s.TopKey, Outer(w).y());
    ApplyGeometry(s, height, width, left, top);
    for (TTextTarget& t : s.Texts) t.Set(ini.ReadString(s.Section, t.Key, t.Get()));
}

void Save(const TSettingsSubject& s) {
    TIniFile ini(SettingsPath());
    if (s.GetLanguage) ini.WriteString(s.Section, QStringLiteral("sLanguage"), s.GetLanguage());
    const QRect outer = Outer(s.Window);
    ini.WriteInteger(s.Section, s.HeightKey, outer.height());
    ini.WriteInteger(s.Section, s.WidthKey, outer.width());
    ini.WriteInteger(s.Section, s.LeftKey, outer.x());
    ini.WriteInteger(s.Section, s.TopKey, outer.y());
    for (const TTextTarget& t : s.Texts) ini.WriteString(s.Section, t.Key, t.Get());
    ini.UpdateFile();
}

void Defaults(TSettingsSubject& s) {
    if (s.SetLanguage) s.SetLanguage(s.DefaultLanguage);
    ApplyGeometry(s, s.DefaultHeight, s.DefaultWidth, s.DefaultLeft, s.DefaultTop);
    for (int i = 0; i < s.Texts.size() && i < s.DefaultTexts.size(); ++i)
        s.Texts[i].Set(s.DefaultTexts[i]);
}

}  // namespace

QString SettingsPath() { return ExeFolder() + QStringLiteral("/settings.ini"); }

void LoadMainFormSettings(TSettingsSubject& subject) {
    Load(subject, SetMainFormDefaults, SaveMainFormSettings);
}
void SaveMainFormSettings(const TSettingsSubject& subject) { Save(subject); }
void SetMainFormDefaults(TSettingsSubject& subject) { Defaults(subject); }
void LoadAboutBoxSettings(TSettingsSubject& subject) {
    Load(subject, SetAboutBoxDefaults, SaveAboutBoxSettings);
}
void SaveAboutBoxSettings(const TSettingsSubject& subject) { Save(subject); }
void SetAboutBoxDefaults(TSettingsSubject& subject) { Defaults(subject); }
