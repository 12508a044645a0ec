#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QString>
#include <functional>
#include <stdexcept>

// A JSON object read a piece at a time, so that a document far larger than any of its parts is
// never held whole: each member is given with the text of its value, except the one array member
// named, whose elements are given one by one. Only the shape is read here (strings, nesting,
// separators); each value is then parsed on its own by Qt (JsonValueOf).
class EJsonShape : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct TJsonMembers {
    // Fills `into` with at most `room` bytes; gives how many, 0 at the end. What it throws ends
    // the reading (a limit to the size, too).
    std::function<qint64(char* into, qint64 room)> Read;
    QString Split;  // the array member whose elements come one by one
    std::function<void(const QString& key, const QByteArray& value)> Member;
    std::function<void(const QByteArray& element)> Element;
};

// Reads the object to its end; throws EJsonShape where the text is no JSON object.
void ReadJsonMembers(const TJsonMembers& reading);

// A value's text as Qt parses it; throws EJsonShape where it is no JSON value.
QJsonValue JsonValueOf(const QByteArray& text);
