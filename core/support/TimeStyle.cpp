/*
 * Turns a time of day or a day into text in the locale's own style. Times go through QLocale;
 * dates go through ICU's long style, with Qt's long format as the fallback when ICU reports an
 * error.
 */
#include "support/TimeStyle.h"

#include <QTimeZone>
#include <unicode/udat.h>
#include <memory>

namespace zelk::TimeStyle {

QString shortTime(const QTime &time, const QLocale &locale)
{
    if (locale.language() == QLocale::C)
        return time.toString(QStringLiteral("HH:mm"));
    return locale.toString(time, QLocale::ShortFormat);
}

QString longDate(const QDate &date, const QLocale &locale)
{
    const QByteArray name = locale.language() == QLocale::C ? QByteArrayLiteral("en_US") : locale.name().toLatin1();
    UErrorCode status = U_ZERO_ERROR;
    // Noon UTC formatted in UTC: the same day in every zone.
    static const UChar utc[] = u"UTC";
    // The deleter closes the formatter on every return below; the -1 tells ICU that the zone name
    // ends at its null.
    std::unique_ptr<UDateFormat, void (*)(UDateFormat *)> format(
        udat_open(UDAT_NONE, UDAT_LONG, name.constData(), utc, -1, nullptr, 0, &status), udat_close);
    if (U_FAILURE(status) || !format)
        return locale.toString(date, QLocale::LongFormat);
    const UDate at = UDate(QDateTime(date, QTime(12, 0), QTimeZone::utc()).toMSecsSinceEpoch());
    UChar buffer[128];
    const int32_t length = udat_format(format.get(), at, buffer, 128, nullptr, &status);
    // A date longer than the 128-unit buffer counts as a failure too, so cut text is never
    // returned.
    if (U_FAILURE(status))
        return locale.toString(date, QLocale::LongFormat);
    return QString(reinterpret_cast<const QChar *>(buffer), length);
}

} // namespace zelk::TimeStyle
