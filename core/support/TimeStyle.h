// The user's locale's short time style (hours and minutes, such as 14:05 or 2:05 PM), the one
// place that turns a time of day into display text for the core's built-in texts.
#pragma once

#include <QLocale>
#include <QString>
#include <QTime>

namespace zelk::TimeStyle {

// Hours and minutes in the locale's short style. Qt's C locale style carries seconds, so under
// the C/POSIX locale this is "HH:mm".
QString shortTime(const QTime &time, const QLocale &locale = QLocale::system());

} // namespace zelk::TimeStyle
