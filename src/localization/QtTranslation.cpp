#include "localization/QtTranslation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <memory>

#include "localization/EuropeanPortuguese.h"
#include "localization/MessageTexts.h"
#include "platform/controls/UiLog.h"

namespace {
// The languages other than English (the texts as written): the name the language list gives,
// the system language it stands for, Qt's translation file (Debian ships Qt's Portuguese only as
// Brazilian: TEuropeanPortuguese goes before it) and the message table's column.
struct TLanguage {
    const char16_t* Name;
    QLocale::Language System;
    const char* QtFile;
    int MessageColumn;
};
constexpr TLanguage Languages[] = {
    {u"Français", QLocale::French, "qtbase_fr", 0},
    {u"Português", QLocale::Portuguese, "qtbase_pt_BR", 1},
    {u"Español", QLocale::Spanish, "qtbase_es", 2},
};

const TLanguage* Find(const QString& name) {
    for (const TLanguage& l : Languages)
        if (name == l.Name) return &l;
    return nullptr;
}
}  // namespace

QString LanguageForLocale(const QLocale& locale) {
    if (locale.language() == QLocale::English) return QStringLiteral("English");
    for (const TLanguage& l : Languages)
        if (locale.language() == l.System) return QString::fromUtf16(l.Name);
    return QStringLiteral("Português");
}

void ApplyQtTranslation(const QString& languageName) {
    // The program's own messages, from its catalogue.
    static std::unique_ptr<TMessageTranslator> messages;
    if (messages) {
        QCoreApplication::removeTranslator(messages.get());
        messages.reset();
    }
    const TLanguage* language = Find(languageName);
    if (language) {
        messages = std::make_unique<TMessageTranslator>(language->MessageColumn);
        QCoreApplication::installTranslator(messages.get());
    }
    // Qt's Portuguese is Brazilian: the program's own Portuguese goes before it.
    static std::unique_ptr<TEuropeanPortuguese> european;
    if (european) {
        QCoreApplication::removeTranslator(european.get());
        european.reset();
    }
    // Qt's own texts, from Debian's translations.
    static std::unique_ptr<QTranslator> installed;
    if (installed) {
        QCoreApplication::removeTranslator(installed.get());
        installed.reset();
    }
    if (!language) return;
    auto translator = std::make_unique<QTranslator>();
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (translator->load(QLatin1String(language->QtFile), folder)) {
        QCoreApplication::installTranslator(translator.get());
        installed = std::move(translator);
    } else {
        qCWarning(lcUi) << language->QtFile << "is not installed in" << folder;
    }
    if (language->System == QLocale::Portuguese) {
        european = std::make_unique<TEuropeanPortuguese>();
        QCoreApplication::installTranslator(european.get());
    }
}
