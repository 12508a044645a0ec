#include "localization/QtTranslation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <memory>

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
