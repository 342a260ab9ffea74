// The user's locale's short time style (hours and minutes, such as 14:05 or 2:05 PM) and long
// date style (such as December 27, 2026: no weekday), the one place that turns a time of day or
// a day into display text for built-in texts.
#pragma once

#include <QLocale>
#include <QString>
#include <QDate>
#include <QTime>

namespace zelk::TimeStyle {

// Hours and minutes in the locale's short style. Qt's C locale style carries seconds, so under
// the C/POSIX locale this is "HH:mm".
QString shortTime(const QTime &time, const QLocale &locale = QLocale::system());
// The day in ICU's long date style for the locale, without a time; the C/POSIX locale takes
// the English (United States) style.
QString longDate(const QDate &date, const QLocale &locale = QLocale::system());

} // namespace zelk::TimeStyle
