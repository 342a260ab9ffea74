// The overview's greeting: "Good morning", "Good afternoon" or "Good evening" by the hour, and
// the first word of the user's full name from the account record (the GECOS field up to its
// first comma). Pure functions besides `userFullName`, which reads the account once per call.
#pragma once

#include <QByteArray>
#include <QString>
#include <QTime>
#include <functional>

namespace zelk::Greeting {

// Hours 0 to 11 morning, 12 to 17 afternoon, 18 to 23 evening; translated; ", " and the first
// word of `fullName` (split at spaces) when it has one.
QString text(const QTime &time, const QString &fullName);
// The full name of a GECOS field: the text before its first comma ("Ada Lovelace King,,,").
QString fullName(const QByteArray &gecos);
// The current user's full name; empty when the account record has none.
QString userFullName();
// Where the greeting takes the name from: `userFullName` unless a test or picture holds it.
extern std::function<QString()> accountName;

} // namespace zelk::Greeting
