#pragma once

#include <QString>

// What a server's failure means to the person at the window: a sentence in their language (what
// failed, what to do), with the server's own words kept below it for an administrator.

// A statement the server refused: state is its SQLSTATE code.
QString ServerRefusal(const QString& address, const QString& state, const QString& serverText);
// A connection that could not be made, from the database library's text.
QString ConnectionFailure(const QString& address, const QString& libraryText);
