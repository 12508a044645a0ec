#include "localization/SettingsUnit.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>

#include "localization/QtTranslation.h"
#include "platform/controls/AppFolders.h"
#include "platform/controls/IniFile.h"
#include "platform/controls/PictureFile.h"
#include "text/UserText.h"

namespace {

// Asked of the window system each time: the widget's own copy of the frame is refreshed only
// when the window moves or resizes, so a frame added after the last move (the window manager
// reparenting a window that did not move) would read as none.
QMargins FrameOf(const QWidget* w) {
    if (const QWindow* handle = w->windowHandle(); handle && w->isVisible())
        return handle->frameMargins();
    const QRect inner = w->geometry(), outer = w->frameGeometry();
    return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
            outer.bottom() - inner.bottom()};
}

bool Maximized(const QWidget* w) { return w->isMaximized() || w->isFullScreen(); }

// The outer place and size of the window as a normal window (not maximised), with this frame.
QRect NormalOuter(const QWidget* w, const QMargins& frame) {
    return (Maximized(w) ? w->normalGeometry() : w->geometry()).marginsAdded(frame);
}

// A place and size that can be used: at least the window's own minimum, and on a screen (the
// one it mostly lies on, else the primary one).
QRect Usable(const QWidget* w, QRect outer) {
    const QSize least = w->minimumSizeHint().expandedTo(w->minimumSize()).expandedTo(QSize(1, 1));
    outer.setSize(outer.size().expandedTo(least));
    QScreen* screen = QGuiApplication::screenAt(outer.center());
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return outer;
    const QRect area = screen->availableGeometry();
    outer.setSize(outer.size().boundedTo(area.size()).expandedTo(least));
    // The title bar must be reachable: the top-left corner inside the screen's free area.
    outer.moveLeft(std::clamp(
        outer.left(), area.left(),
        std::max(area.left(), area.right() - std::min(outer.width(), area.width()) + 1)));
    outer.moveTop(std::clamp(
        outer.top(), area.top(),
        std::max(area.top(), area.bottom() - std::min(outer.height(), area.height()) + 1)));
    return outer;
}

// The frame the window manager put around the window when it was last shown: left, top, right
// and bottom. Before a window is shown its frame is not known, so the outer size is set from the
// frame of the run before; the window then neither grows nor shrinks from one run to the next.
QString FrameKey(const TSettingsSubject& s) { return s.WidthKey + QStringLiteral("Frame"); }

QMargins ReadFrame(const TIniFile& ini, const TSettingsSubject& s) {
    const QStringList parts = ini.ReadString(s.Section, FrameKey(s), QString()).split(u',');
    if (parts.size() != 4) return {};
    int v[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        v[i] = parts[i].trimmed().toInt(&ok);
        if (!ok || v[i] < 0 || v[i] > 200) return {};
    }
    return {v[0], v[1], v[2], v[3]};
}

// In a section of its own: the window's section holds what the older program wrote there.
QString TreeSection() { return QStringLiteral("TREE"); }
QString DependentsByNameKey() { return QStringLiteral("DependentsByName"); }

void SetAllTexts(const TSettingsSubject& s, const std::function<void()>& set) {
    if (s.AllTexts)
        s.AllTexts(set);
    else
        set();
}

void ApplyGeometry(TSettingsSubject& s, int height, int width, int left, int top,
                   const QMargins& lastFrame = {}) {
    QWidget* w = s.Window;
    const QRect outer = Usable(w, QRect(left, top, width, height));
    const QMargins frame = w->isVisible() ? FrameOf(w) : lastFrame;
    w->resize(outer.marginsRemoved(frame).size());
    w->move(outer.topLeft());  // a window's position is its frame's
}

QString MaximizedKey(const TSettingsSubject& s) { return s.WidthKey + QStringLiteral("Maximized"); }

// A settings file is a few kilobytes; one far larger is no settings file the program wrote.
constexpr qint64 MaxSettingsBytes = TIniFile::MaxFileSize;

// A settings file that is no file (a device or a pipe, or a link to one; a folder is left as it
// is, and its settings are not written) or one absurdly large is put aside, kept for whoever wants
// to look at it, so the program starts at once with its defaults; says where it went. Reading a
// device or a pipe would never end.
bool Absurd(const QFileInfo& info) {
    return (info.exists() && !info.isFile() && !info.isDir()) ||
           (info.isFile() && info.size() > MaxSettingsBytes);
}

void SetAsideIfAbsurd(const QString& path) {
    const QFileInfo info(path);
    if (!Absurd(info)) return;
    const bool file = info.isFile();
    const QString suffix = file ? QStringLiteral(".too-large") : QStringLiteral(".not-a-file");
    QString aside = path + suffix;
    for (int n = 1; QFileInfo(aside).exists() || QFileInfo(aside).isSymLink(); ++n)
        aside = path + suffix + QStringLiteral(".%1").arg(n);
    const QString name = QDir::toNativeSeparators(path);
    // A link is moved itself, never what it points to.
    const bool moved = QFile::rename(path, aside);
    if (!file && moved)
        throw ESettingsPutAside(UserText("The settings file '%1' is no file (a device or a pipe): "
                                         "it was not read, and is kept as '%2'.")
                                    .arg(name, QDir::toNativeSeparators(aside))
                                    .toStdString());
    if (!file)
        throw std::runtime_error(UserText("The settings file '%1' is no file (a device or a pipe) "
                                          "and cannot be put aside; it is neither read nor "
                                          "written.")
                                     .arg(name)
                                     .toStdString());
    if (!moved)
        throw std::runtime_error(
            UserText("The settings file '%1' is %2 MB, far more than settings take, and cannot be "
                     "put aside; it is not read.")
                .arg(name)
                .arg(info.size() / (1024 * 1024))
                .toStdString());
    throw ESettingsPutAside(UserText("The settings file '%1' was %2 MB, far more than settings "
                                     "take: it was not read, and is kept as '%3'.")
                                .arg(name)
                                .arg(info.size() / (1024 * 1024))
                                .arg(QDir::toNativeSeparators(aside))
                                .toStdString());
}

void Load(TSettingsSubject& s, const std::function<void(TSettingsSubject&)>& defaults,
          const std::function<void(const TSettingsSubject&)>& save) {
    const QString path = SettingsPath();
    if (Absurd(QFileInfo(path))) {
        try {
            SetAsideIfAbsurd(path);
        } catch (...) {
            defaults(s);
            if (!QFile::exists(path)) save(s);
            throw;  // said once by the caller; the window goes on with its defaults
        }
    }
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
    const QRect now = NormalOuter(w, FrameOf(w));
    // Far beyond any screen is no place: bounded first, so no sum overflows on the way.
    const auto read = [&](const QString& key, int now) {
        return std::clamp(ini.ReadInteger(s.Section, key, now), -100000, 100000);
    };
    const int height = read(s.HeightKey, now.height());
    const int width = read(s.WidthKey, now.width());
    const int left = read(s.LeftKey, now.x());
    const int top = read(s.TopKey, now.y());
    ApplyGeometry(s, height, width, left, top, s.Resizable ? ReadFrame(ini, s) : QMargins());
    if (s.Resizable && ini.ReadInteger(s.Section, MaximizedKey(s), 0) != 0)
        w->setWindowState(w->windowState() | Qt::WindowMaximized);
    SetAllTexts(s, [&] {
        for (TTextTarget& t : s.Texts) t.Set(ini.ReadString(s.Section, t.Key, t.Get()));
    });
    if (s.SetDependentsByName)
        s.SetDependentsByName(ini.ReadInteger(TreeSection(), DependentsByNameKey(), 0) != 0);
}

void Save(const TSettingsSubject& s) {
    TIniFile ini(SettingsPath());
    if (s.GetLanguage) ini.WriteString(s.Section, QStringLiteral("sLanguage"), s.GetLanguage());
    // The normal place and size, kept also while maximised (with the frame of a normal window,
    // remembered from the last time it was one), so the window comes back in both states.
    const QWidget* w = s.Window;
    const bool maximized = Maximized(w);
    const QMargins remembered = ReadFrame(ini, s);
    const QMargins frame = maximized && !remembered.isNull() ? remembered : FrameOf(w);
    const QRect outer = Usable(w, NormalOuter(w, frame));
    ini.WriteInteger(s.Section, s.HeightKey, outer.height());
    ini.WriteInteger(s.Section, s.WidthKey, outer.width());
    ini.WriteInteger(s.Section, s.LeftKey, outer.x());
    ini.WriteInteger(s.Section, s.TopKey, outer.y());
    if (s.Resizable && w->isVisible() && !maximized)
        ini.WriteString(s.Section, FrameKey(s),
                        QStringLiteral("%1,%2,%3,%4")
                            .arg(frame.left())
                            .arg(frame.top())
                            .arg(frame.right())
                            .arg(frame.bottom()));
    if (s.Resizable && (maximized || ini.ValueExists(s.Section, MaximizedKey(s))))
        ini.WriteInteger(s.Section, MaximizedKey(s), w->isMaximized() ? 1 : 0);
    for (const TTextTarget& t : s.Texts) ini.WriteString(s.Section, t.Key, t.Get());
    if (s.GetDependentsByName)
        ini.WriteInteger(TreeSection(), DependentsByNameKey(), s.GetDependentsByName() ? 1 : 0);
    ini.UpdateFile();
}

void Defaults(TSettingsSubject& s) {
    if (s.SetLanguage) s.SetLanguage(s.DefaultLanguage);
    ApplyGeometry(s, s.DefaultHeight, s.DefaultWidth, s.DefaultLeft, s.DefaultTop);
    SetAllTexts(s, [&] {
        for (int i = 0; i < s.Texts.size() && i < s.DefaultTexts.size(); ++i)
            s.Texts[i].Set(s.DefaultTexts[i]);
    });
    if (s.SetDependentsByName) s.SetDependentsByName(false);
}

}  // namespace

QString SettingsPath() { return SettingsFolder() + QStringLiteral("/settings.ini"); }

QString StoredCatalogue() {
    return TIniFile(SettingsPath())
        .ReadString(QStringLiteral("CATALOGUE"), QStringLiteral("Path"), QString())
        .trimmed();
}

int StoredServerTimeoutSeconds() {
    const int seconds =
        TIniFile(SettingsPath())
            .ReadInteger(QStringLiteral("CATALOGUE"), QStringLiteral("ServerTimeoutSeconds"), 10);
    return std::clamp(seconds, 1, 3600);
}

QString StoredPictureFolder() {
    return TIniFile(SettingsPath())
        .ReadString(QStringLiteral("PICTURES"), QStringLiteral("LastFolder"), QString());
}

void SavePictureFolder(const QString& folder) {
    TIniFile ini(SettingsPath());
    ini.WriteString(QStringLiteral("PICTURES"), QStringLiteral("LastFolder"), folder);
    ini.UpdateFile();
}

int StoredPictureLongestSide() {
    const int side =
        TIniFile(SettingsPath())
            .ReadInteger(QStringLiteral("PICTURES"), QStringLiteral("LongestSide"), 4096);
    return std::clamp(side, 256, MaxPictureSide);
}

QStringList LoadRecentCatalogues() {
    const TIniFile ini(SettingsPath());
    QStringList paths;
    for (int i = 1; i <= 5; ++i) {
        const QString path =
            ini.ReadString(QStringLiteral("RECENT"), QStringLiteral("File%1").arg(i), QString());
        if (!path.isEmpty()) paths << path;
    }
    return paths;
}

void SaveRecentCatalogues(const QStringList& paths) {
    TIniFile ini(SettingsPath());
    for (int i = 1; i <= 5; ++i)
        ini.WriteString(QStringLiteral("RECENT"), QStringLiteral("File%1").arg(i),
                        paths.value(i - 1));
    ini.UpdateFile();
}

QString StoredLanguage() {
    const QString path = SettingsPath();
    if (!QFile::exists(path)) return LanguageForLocale(QLocale::system());
    return TIniFile(path).ReadString(QStringLiteral("MAINFORM"), QStringLiteral("sLanguage"),
                                     QStringLiteral("Português"));
}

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
