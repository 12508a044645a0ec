#include "platform/pg/PgErrors.h"

#include <QRegularExpression>
#include <QUrl>

#include "text/UserText.h"

namespace {

QString WithServerText(const QString& sentence, const QString& serverText) {
    const QString own = serverText.trimmed();
    return own.isEmpty()
               ? sentence
               : sentence + QStringLiteral("\n\n") + UserText("The server said: %1").arg(own);
}

// The name the library's text gives after a word: database "x" does not exist.
QString Named(const QString& text, const QString& word) {
    const QRegularExpression named(QRegularExpression::escape(word) +
                                   QStringLiteral(" \"([^\"]*)\""));
    return named.match(text).captured(1);
}

}  // namespace

QString ServerRefusal(const QString& address, const QString& state, const QString& serverText) {
    QString sentence;
    if (state == QLatin1String("42501"))
        sentence = UserText(
                       "Your role on the server '%1' may not do this. Ask the catalogue's "
                       "administrator for the right (pelidor-db grant).")
                       .arg(address);
    else if (state == QLatin1String("57014"))
        sentence = UserText(
                       "The server '%1' took too long and the request was given up. Try "
                       "again; if it keeps happening, tell the server's administrator.")
                       .arg(address);
    else if (state == QLatin1String("55P03") || state == QLatin1String("40001") ||
             state == QLatin1String("40P01"))
        sentence = UserText(
                       "Another user of the server '%1' was changing the same items. Try "
                       "again in a moment.")
                       .arg(address);
    else if (state == QLatin1String("53100"))
        sentence = UserText(
                       "The disk of the server '%1' is full: nothing was saved. Tell the "
                       "server's administrator.")
                       .arg(address);
    else if (state.startsWith(QLatin1String("53")))
        sentence = UserText(
                       "The server '%1' is short of resources and refused the request. Try "
                       "again later, or tell the server's administrator.")
                       .arg(address);
    else
        sentence = UserText("The catalogue server '%1' refused a request.").arg(address);
    return WithServerText(sentence, serverText);
}

QString ConnectionFailure(const QString& address, const QString& libraryText) {
    const QString role = QUrl(address).userName();
    QString sentence;
    const auto says = [&libraryText](const char* words) {
        return libraryText.contains(QLatin1String(words), Qt::CaseInsensitive);
    };
    if (says("password authentication failed"))
        sentence = UserText("The server '%1' did not accept the password of the role '%2'.")
                       .arg(address, Named(libraryText, QStringLiteral("user")));
    else if (says("no password supplied"))
        sentence = UserText(
                       "The server '%1' asks for a password, and none was given (in the "
                       "address, in ~/.pgpass or in PGPASSWORD).")
                       .arg(address);
    else if (says("does not exist") && says("database"))
        sentence = UserText("The server '%1' has no database '%2'.")
                       .arg(address, Named(libraryText, QStringLiteral("database")));
    else if (says("does not exist") && says("role"))
        sentence = UserText("The server '%1' has no role '%2'.")
                       .arg(address, Named(libraryText, QStringLiteral("role")));
    else if (says("permission denied for database"))
        sentence = UserText(
                       "The role '%1' may not connect to the database of '%2'. Ask the "
                       "server's administrator for the right.")
                       .arg(role, address);
    else if (says("timeout expired"))
        sentence = UserText(
                       "The server '%1' did not answer in time. Check that it is running and "
                       "that the network reaches it.")
                       .arg(address);
    else if (says("could not connect") || says("connection refused") ||
             says("could not translate host name") || says("no such file or directory") ||
             says("network is unreachable") || says("no route to host"))
        sentence = UserText(
                       "The server '%1' cannot be reached. Check that it is running, its "
                       "address, and that the network reaches it.")
                       .arg(address);
    else
        sentence = UserText("The catalogue server '%1' cannot be used.").arg(address);
    return WithServerText(sentence, libraryText);
}
