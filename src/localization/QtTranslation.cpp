#include "localization/QtTranslation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <memory>

#include "localization/MessageTexts.h"
#include "platform/controls/UiLog.h"

namespace {
// Debian ships Qt's Portuguese only as Brazilian; its button and dialog words are the same.
QString QtLocaleOf(const QString& languageName) {
    if (languageName == u"Français") return QStringLiteral("fr");
    if (languageName == u"Español") return QStringLiteral("es");
    if (languageName == u"Português") return QStringLiteral("pt_BR");
    return QString();
}
}  // namespace

void ApplyQtTranslation(const QString& languageName) {
    // The program's own messages, from its catalogue.
    static std::unique_ptr<TMessageTranslator> messages;
    if (messages) {
        QCoreApplication::removeTranslator(messages.get());
        messages.reset();
    }
    const int ours = languageName == u"Français"    ? 0
                     : languageName == u"Português" ? 1
                     : languageName == u"Español"   ? 2
                                                    : -1;
    if (ours >= 0) {
        messages = std::make_unique<TMessageTranslator>(ours);
        QCoreApplication::installTranslator(messages.get());
    }
    // Qt's own texts, from Debian's translations.
    static std::unique_ptr<QTranslator> installed;
    if (installed) {
        QCoreApplication::removeTranslator(installed.get());
        installed.reset();
    }
    const QString locale = QtLocaleOf(languageName);
    if (locale.isEmpty()) return;
    auto translator = std::make_unique<QTranslator>();
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!translator->load(QStringLiteral("qtbase_") + locale, folder)) {
        qCWarning(lcUi) << "Qt's texts in" << locale << "are not installed in" << folder;
        return;
    }
    QCoreApplication::installTranslator(translator.get());
    installed = std::move(translator);
}
