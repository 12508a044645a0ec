/*
 * Picks a sentence for a failure, fills in the address and appends the server's or library's own
 * words. A refused statement is sorted by its SQLSTATE, a failed connection by phrases found in
 * the library's text. In both chains the first match wins, so their order matters, and both end in
 * a general sentence, so an unknown failure still gives a message.
 */
#include "platform/pg/PgErrors.h"

#include <QRegularExpression>
#include <QUrl>

#include "text/UserText.h"

namespace {

QString WithServerText(const QString& sentence, const QString& serverText) {
    // Text that is empty or only white space adds nothing, so no bare "The server said:" is left
    // at the end.
    const QString own = serverText.trimmed();
    return own.isEmpty()
               ? sentence
               : sentence + QStringLiteral("\n\n") + UserText("The server said: %1").arg(own);
}

// The name the library's text gives after a word: database "x" does not exist.
QString Named(const QString& text, const QString& word) {
    // The word is matched literally and the group takes what stands in the quotes after it: with
    // "user", the text 'failed for user "reader"' gives reader. Without a match the result is
    // empty.
    const QRegularExpression named(QRegularExpression::escape(word) +
                                   QStringLiteral(" \"([^\"]*)\""));
    return named.match(text).captured(1);
}

}  // namespace

QString ServerRefusal(const QString& address, const QString& state, const QString& serverText) {
    const auto is = [&state](const char* code) { return state == QLatin1String(code); };
    const QString sentence = [&] {
        if (is("42501"))
            return UserText(
                "Your role on the server '%1' may not do this. Ask the catalogue's "
                "administrator for the right (pelidor-db grant).");
        if (is("57014"))
            return UserText(
                "The server '%1' took too long and the request was given up. Try "
                "again; if it keeps happening, tell the server's administrator.");
        // Lock not available, serialization failure and deadlock all come from other sessions'
        // work and may pass on a second try, so they share one sentence.
        if (is("55P03") || is("40001") || is("40P01"))
            return UserText(
                "Another user of the server '%1' was changing the same items. Try "
                "again in a moment.");
        if (is("53100"))
            return UserText(
                "The disk of the server '%1' is full: nothing was saved. Tell the "
                "server's administrator.");
        // The rest of class 53, such as 53300. The test for 53100 must stay above this one, or a
        // full disk would get this vaguer sentence.
        if (state.startsWith(QLatin1String("53")))
            return UserText(
                "The server '%1' is short of resources and refused the request. Try "
                "again later, or tell the server's administrator.");
        return UserText("The catalogue server '%1' refused a request.");
    }();
    // The address goes in before the server's words are joined on, so a "%1" inside those words
    // stays as it is.
    return WithServerText(sentence.arg(address), serverText);
}

QString ConnectionFailure(const QString& address, const QString& libraryText) {
    const auto says = [&libraryText](const char* words) {
        return libraryText.contains(QLatin1String(words), Qt::CaseInsensitive);
    };
    // %1 is the address; %2 the name the library's text gives, or the address's role.
    const auto sentence = [&]() -> std::pair<QString, QString> {
        if (says("password authentication failed"))
            return {UserText("The server '%1' did not accept the password of the role '%2'."),
                    Named(libraryText, QStringLiteral("user"))};
        if (says("no password supplied"))
            return {UserText("The server '%1' asks for a password, and none was given (in the "
                             "address, in ~/.pgpass or in PGPASSWORD)."),
                    {}};
        // A missing database and a missing role share the phrase "does not exist"; the second word
        // tells them apart.
        if (says("does not exist") && says("database"))
            return {UserText("The server '%1' has no database '%2'."),
                    Named(libraryText, QStringLiteral("database"))};
        if (says("does not exist") && says("role"))
            return {UserText("The server '%1' has no role '%2'."),
                    Named(libraryText, QStringLiteral("role"))};
        // The role is taken from the address here, and is empty when the address has no user part.
        if (says("permission denied for database"))
            return {UserText("The role '%2' may not connect to the database of '%1'. Ask the "
                             "server's administrator for the right."),
                    QUrl(address).userName()};
        if (says("timeout expired"))
            return {UserText("The server '%1' did not answer in time. Check that it is running "
                             "and that the network reaches it."),
                    {}};
        if (says("could not connect") || says("connection refused") ||
            says("could not translate host name") || says("no such file or directory") ||
            says("network is unreachable") || says("no route to host"))
            return {UserText("The server '%1' cannot be reached. Check that it is running, its "
                             "address, and that the network reaches it."),
                    {}};
        return {UserText("The catalogue server '%1' cannot be used."), {}};
    }();
    // Both at once: an address may hold "%2" itself (a percent-encoded folder).
    const QString& form = sentence.first;
    return WithServerText(
        form.contains(QLatin1String("%2")) ? form.arg(address, sentence.second) : form.arg(address),
        libraryText);
}
