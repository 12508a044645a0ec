#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <stdexcept>

#include "platform/controls/TextTarget.h"

class QWidget;

// What one window keeps in settings.ini: its section, its geometry, its language (the main
// window only) and its texts, each with the value it takes when there is no file.
struct TSettingsSubject {
    QString Section;
    QString HeightKey, WidthKey, LeftKey, TopKey;
    QWidget* Window = nullptr;
    std::function<QString()> GetLanguage;  // empty for a window without one
    std::function<void(const QString&)> SetLanguage;
    TTextTargets Texts;
    int DefaultHeight = 0, DefaultWidth = 0, DefaultLeft = 0, DefaultTop = 0;
    QString DefaultLanguage;
    QStringList DefaultTexts;  // one for each text, in order
    // Runs the setting of every text: a window that redoes some work after each text (its access
    // keys) does it once, after the last.
    std::function<void(const std::function<void()>&)> AllTexts;
    // A window whose tree can show dependents by name keeps that choice ([TREE]
    // DependentsByName).
    std::function<bool()> GetDependentsByName;
    std::function<void(bool)> SetDependentsByName;
    // A window the user can resize and maximise also keeps its frame and maximised state.
    bool Resizable = false;
};

// settings.ini in the settings folder (beside the executable for a portable copy).
QString SettingsPath();
// The catalogues opened last, newest first (section RECENT, keys File1 to File5); saving
// raises std::runtime_error naming the file when it cannot be written.
QStringList LoadRecentCatalogues();
// The catalogue named in the settings file ([CATALOGUE] Path: a file, or a server's address), to
// open when none is given at start; empty for the usual one. Only read: the program never
// writes it, so no password it may hold is copied anywhere.
QString StoredCatalogue();
// How long a request to a catalogue server may take, or wait for another session's lock, before
// it is given up ([CATALOGUE] ServerTimeoutSeconds, 10 by default, 1 to 3600). Only read.
int StoredServerTimeoutSeconds();
// The folder a picture was last added from ([PICTURES] LastFolder), and the longest side a
// picture may keep without the offer to make it smaller ([PICTURES] LongestSide, 4096 by
// default).
QString StoredPictureFolder();
void SavePictureFolder(const QString& folder);
int StoredPictureLongestSide();
void SaveRecentCatalogues(const QStringList& paths);
// The language the program was left in; at a first start (no file) the system's, when it is one
// of the program's, else Portuguese.
QString StoredLanguage();

// A settings file put aside unread (far too large, or no file): the program goes on with its
// defaults and writes a new one, so only this is to be said.
struct ESettingsPutAside : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The six routines. A load that finds no file takes the defaults and writes them at once.
// Saving raises std::runtime_error naming the file when it cannot be written.
void LoadMainFormSettings(TSettingsSubject& subject);
void SaveMainFormSettings(const TSettingsSubject& subject);
void SetMainFormDefaults(TSettingsSubject& subject);
void LoadAboutBoxSettings(TSettingsSubject& subject);
void SaveAboutBoxSettings(const TSettingsSubject& subject);
void SetAboutBoxDefaults(TSettingsSubject& subject);
