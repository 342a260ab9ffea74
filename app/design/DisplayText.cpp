#include "design/DisplayText.h"

#include "design/Catalog.h"
#include "vault/TaskLine.h"

#include <QHash>
#include <memory>
#include <unicode/dtptngen.h>
#include <unicode/reldatefmt.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

namespace zelk::DisplayText {

namespace {

// The format of a skeleton in a locale, made once per pair (main thread only).
icu::SimpleDateFormat *skeletonFormat(const QLocale &locale, const QString &skeleton)
{
    static QHash<QString, std::shared_ptr<icu::SimpleDateFormat>> formats;
    const QString name = locale.name();
    const QString key = name + QLatin1Char(' ') + skeleton;
    if (const auto found = formats.constFind(key); found != formats.cend())
        return found->get();
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale icuLocale(name.toUtf8().constData());
    std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(icuLocale, status));
    if (U_FAILURE(status))
        return nullptr;
    const icu::UnicodeString pattern = generator->getBestPattern(
        icu::UnicodeString(reinterpret_cast<const UChar *>(skeleton.utf16()), int32_t(skeleton.size())), status);
    auto format = std::make_shared<icu::SimpleDateFormat>(pattern, icuLocale, status);
    if (U_FAILURE(status))
        return nullptr;
    formats.insert(key, format);
    return format.get();
}

// The relative format of a locale, made once per locale (main thread only).
icu::RelativeDateTimeFormatter *relativeFormat(const QLocale &locale)
{
    static QHash<QString, std::shared_ptr<icu::RelativeDateTimeFormatter>> formats;
    const QString name = locale.name();
    if (const auto found = formats.constFind(name); found != formats.cend())
        return found->get();
    UErrorCode status = U_ZERO_ERROR;
    auto format = std::make_shared<icu::RelativeDateTimeFormatter>(icu::Locale(locale.bcp47Name().toUtf8().constData()), nullptr,
                                                                   UDAT_STYLE_LONG, UDISPCTX_CAPITALIZATION_NONE, status);
    if (U_FAILURE(status))
        return nullptr;
    formats.insert(name, format);
    return format.get();
}

} // namespace

QString breadcrumb(const QString &path)
{
    QStringList pieces = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (pieces.isEmpty())
        return {};
    pieces.first() = Catalog::lookup(pieces.first());
    return pieces.join(QStringLiteral(" / "));
}

QString clock(const QDateTime &date)
{
    const QTime time = date.toLocalTime().time();
    return QString::asprintf("%02d:%02d", time.isValid() ? time.hour() : 0, time.isValid() ? time.minute() : 0);
}

QString relativeLabel(const QDateTime &date, const QDateTime &now, const QLocale &locale)
{
    const QDate day = date.toLocalTime().date();
    const QDate today = now.toLocalTime().date();
    if (day == today)
        return Catalog::tr("Today");
    if (day == today.addDays(-1))
        return Catalog::tr("Yesterday");
    return monthDay(date, locale);
}

QString relativeTime(const QDateTime &date, const QDateTime &now, const QLocale &locale)
{
    const qint64 seconds = date.secsTo(now);
    const qint64 ago = seconds < 0 ? -seconds : seconds;
    constexpr qint64 minute = 60, hour = 60 * minute, day = 24 * hour, week = 7 * day;
    // The largest unit that fits whole; months and years by the calendar.
    const QDate from = (seconds < 0 ? now : date).toLocalTime().date();
    const QDate to = (seconds < 0 ? date : now).toLocalTime().date();
    int months = (to.year() - from.year()) * 12 + to.month() - from.month();
    if (to.day() < from.day())
        --months;
    URelativeDateTimeUnit unit = UDAT_REL_UNIT_SECOND;
    qint64 count = ago;
    if (months >= 12) {
        unit = UDAT_REL_UNIT_YEAR;
        count = months / 12;
    } else if (months >= 1) {
        unit = UDAT_REL_UNIT_MONTH;
        count = months;
    } else if (ago >= week) {
        unit = UDAT_REL_UNIT_WEEK;
        count = ago / week;
    } else if (ago >= day) {
        unit = UDAT_REL_UNIT_DAY;
        count = ago / day;
    } else if (ago >= hour) {
        unit = UDAT_REL_UNIT_HOUR;
        count = ago / hour;
    } else if (ago >= minute) {
        unit = UDAT_REL_UNIT_MINUTE;
        count = ago / minute;
    }
    const double offset = seconds < 0 ? double(count) : -double(count);
    icu::RelativeDateTimeFormatter *format = relativeFormat(locale);
    if (!format)
        return locale.toString(date.toLocalTime(), QLocale::ShortFormat);
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString text;
    format->format(offset, unit, text, status);
    if (U_FAILURE(status))
        return locale.toString(date.toLocalTime(), QLocale::ShortFormat);
    return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
}

QString monthDay(const QDateTime &date, const QLocale &locale)
{
    return formatted(date, QStringLiteral("MMMd"), locale);
}

QString formatted(const QDateTime &date, const QString &skeleton, const QLocale &locale)
{
    icu::SimpleDateFormat *format = skeletonFormat(locale, skeleton);
    if (!format)
        return locale.toString(date.toLocalTime().date(), skeleton == u"MMMd" ? QStringLiteral("MMM d") : skeleton);
    // The format keeps ICU's default zone, the same local zone Qt uses.
    icu::UnicodeString text;
    format->format(UDate(date.toMSecsSinceEpoch()), text);
    return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
}

QString dueText(const QString &day, const QDateTime &now, const QLocale &locale)
{
    if (day == TaskDay::string(now))
        return Catalog::tr("Today");
    if (day == TaskDay::string(now.addDays(1)))
        return Catalog::tr("Tomorrow");
    if (const auto date = TaskDay::date(day); date && date->isValid())
        return monthDay(*date, locale);
    return day;
}

} // namespace zelk::DisplayText
