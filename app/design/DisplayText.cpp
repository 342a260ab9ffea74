/*
 * Turns dates, day strings and paths into short localised texts, using ICU for the wording and Qt
 * for the calendar arithmetic. The ICU formatters are costly to build, so three caches fill on
 * first use and keep them. relativeTime() and elapsed() both measure a span with largest(), so
 * they agree on the leading unit; elapsed() then adds what remainder() finds. When a formatter
 * cannot be made, the callers fall back to Qt's own date text.
 */
#include "design/DisplayText.h"

#include "design/Catalog.h"
#include "vault/TaskLine.h"

#include <QHash>
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>
#include <unicode/dtptngen.h>
#include <unicode/measfmt.h>
#include <unicode/measunit.h>
#include <unicode/measure.h>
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
    // A locale name holds no space, so two different pairs cannot share a key.
    const QString key = name + QLatin1Char(' ') + skeleton;
    if (const auto found = formats.constFind(key); found != formats.cend())
        return found->get();
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale icuLocale(name.toUtf8().constData());
    std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(icuLocale, status));
    if (U_FAILURE(status))
        return nullptr;
    // QString and ICU both hold UTF-16, so a cast is enough and no conversion is needed.
    const icu::UnicodeString pattern = generator->getBestPattern(
        icu::UnicodeString(reinterpret_cast<const UChar *>(skeleton.utf16()), int32_t(skeleton.size())), status);
    // ICU calls do nothing once the status holds a failure, so the one check below covers the
    // pattern and the format.
    auto format = std::make_shared<icu::SimpleDateFormat>(pattern, icuLocale, status);
    // A failure is not stored, so the next call tries again.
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
    // With a null number format, ICU makes the locale's default one.
    auto format = std::make_shared<icu::RelativeDateTimeFormatter>(icu::Locale(locale.bcp47Name().toUtf8().constData()), nullptr,
                                                                   UDAT_STYLE_LONG, UDISPCTX_CAPITALIZATION_NONE, status);
    if (U_FAILURE(status))
        return nullptr;
    formats.insert(name, format);
    return format.get();
}

// The measure format of a locale in wide units, made once per locale (main thread only).
icu::MeasureFormat *measureFormat(const QLocale &locale)
{
    static QHash<QString, std::shared_ptr<icu::MeasureFormat>> formats;
    const QString name = locale.name();
    if (const auto found = formats.constFind(name); found != formats.cend())
        return found->get();
    UErrorCode status = U_ZERO_ERROR;
    auto format = std::make_shared<icu::MeasureFormat>(icu::Locale(locale.bcp47Name().toUtf8().constData()), UMEASFMT_WIDTH_WIDE, status);
    if (U_FAILURE(status))
        return nullptr;
    formats.insert(name, format);
    return format.get();
}

// Copies the characters, so the result outlives the ICU string.
QString fromICU(const icu::UnicodeString &text) { return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length()); }

// The order matters: relativeTime() uses the value as an index into its table of ICU units.
enum class Unit { second, minute, hour, day, week, month, year };

struct Amount
{
    Unit unit = Unit::second;
    qint64 count = 0;
};

constexpr qint64 minuteSeconds = 60, hourSeconds = 60 * minuteSeconds, daySeconds = 24 * hourSeconds, weekSeconds = 7 * daySeconds;

// Whole months from `from` to `to` by the local calendar (from <= to).
int monthsBetween(const QDateTime &from, const QDateTime &to)
{
    const QDate a = from.toLocalTime().date();
    const QDate b = to.toLocalTime().date();
    int months = (b.year() - a.year()) * 12 + b.month() - a.month();
    // A month counts only once its day is reached: 31 January to 28 February is 1 - 1 = 0 months.
    // The time of day plays no part.
    if (b.day() < a.day())
        --months;
    return months;
}

// The largest unit that fits whole between two instants (from <= to); months and years by the
// calendar.
Amount largest(const QDateTime &from, const QDateTime &to)
{
    const qint64 seconds = from.secsTo(to);
    const int months = monthsBetween(from, to);
    // Months are tested before seconds because they have no fixed length. From 1 to 31 March is 0
    // months and 30 days, so it falls through to 4 weeks.
    if (months >= 12)
        return {Unit::year, months / 12};
    if (months >= 1)
        return {Unit::month, months};
    if (seconds >= weekSeconds)
        return {Unit::week, seconds / weekSeconds};
    if (seconds >= daySeconds)
        return {Unit::day, seconds / daySeconds};
    if (seconds >= hourSeconds)
        return {Unit::hour, seconds / hourSeconds};
    if (seconds >= minuteSeconds)
        return {Unit::minute, seconds / minuteSeconds};
    return {Unit::second, seconds};
}

// What is left below the largest unit, in the next smaller one.
std::optional<Amount> remainder(const QDateTime &from, const QDateTime &to, const Amount &first)
{
    const qint64 seconds = from.secsTo(to);
    switch (first.unit) {
    // 14 months are 1 year here and 14 % 12 = 2 months left.
    case Unit::year: return Amount{Unit::month, monthsBetween(from, to) % 12};
    // Steps over the whole months by the calendar, then counts weeks. 1 January to 20 February is
    // 1 month, then 19 days from 1 February, so 2 weeks. If the time of day makes the rest
    // slightly negative, the division truncates it to 0.
    case Unit::month: return Amount{Unit::week, from.addMonths(int(first.count)).secsTo(to) / weekSeconds};
    case Unit::week: return Amount{Unit::day, seconds % weekSeconds / daySeconds};
    case Unit::day: return Amount{Unit::hour, seconds % daySeconds / hourSeconds};
    case Unit::hour: return Amount{Unit::minute, seconds % hourSeconds / minuteSeconds};
    case Unit::minute: return Amount{Unit::second, seconds % minuteSeconds};
    case Unit::second: return std::nullopt;
    }
    return std::nullopt;
}

// Makes a new unit that the caller owns; elapsed() passes it on to icu::Measure, which adopts it.
icu::MeasureUnit *measureUnit(Unit unit, UErrorCode &status)
{
    switch (unit) {
    case Unit::second: return icu::MeasureUnit::createSecond(status);
    case Unit::minute: return icu::MeasureUnit::createMinute(status);
    case Unit::hour: return icu::MeasureUnit::createHour(status);
    case Unit::day: return icu::MeasureUnit::createDay(status);
    case Unit::week: return icu::MeasureUnit::createWeek(status);
    case Unit::month: return icu::MeasureUnit::createMonth(status);
    case Unit::year: return icu::MeasureUnit::createYear(status);
    }
    return nullptr;
}

} // namespace

QString breadcrumb(const QString &path)
{
    QStringList pieces = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // A path of slashes alone leaves no pieces, and first() must not be called on an empty list.
    if (pieces.isEmpty())
        return {};
    pieces.first() = Catalog::lookup(pieces.first());
    return pieces.join(QStringLiteral(" / "));
}

QString menuLabel(QString text)
{
    return text.replace(QLatin1Char('&'), QLatin1String("&&"));
}

QString clock(const QDateTime &date)
{
    const QTime time = date.toLocalTime().time();
    // An invalid time would report -1 for its parts, so it shows as 00:00. asprintf() ignores the
    // locale, so the digits are the same in every language.
    return QString::asprintf("%02d:%02d", time.isValid() ? time.hour() : 0, time.isValid() ? time.minute() : 0);
}

QString relativeLabel(const QDateTime &date, const QDateTime &now, const QLocale &locale)
{
    const QDate day = date.toLocalTime().date();
    const QDate today = now.toLocalTime().date();
    // Calendar days are compared, not spans: 23:50 seen at 00:10 is already yesterday. A day after
    // today has no word here and gets the month and day.
    if (day == today)
        return Catalog::tr("Today");
    if (day == today.addDays(-1))
        return Catalog::tr("Yesterday");
    return monthDay(date, locale);
}

QString relativeTime(const QDateTime &date, const QDateTime &now, const QLocale &locale)
{
    const bool future = date > now;
    // largest() needs the earlier instant first; the direction comes back as the sign of the
    // offset, negative for the past.
    const Amount amount = future ? largest(now, date) : largest(date, now);
    static constexpr URelativeDateTimeUnit units[] = {UDAT_REL_UNIT_SECOND, UDAT_REL_UNIT_MINUTE, UDAT_REL_UNIT_HOUR, UDAT_REL_UNIT_DAY,
                                                      UDAT_REL_UNIT_WEEK, UDAT_REL_UNIT_MONTH, UDAT_REL_UNIT_YEAR};
    const double offset = future ? double(amount.count) : -double(amount.count);
    icu::RelativeDateTimeFormatter *format = relativeFormat(locale);
    if (!format)
        return locale.toString(date.toLocalTime(), QLocale::ShortFormat);
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString text;
    format->format(offset, units[int(amount.unit)], text, status);
    if (U_FAILURE(status))
        return locale.toString(date.toLocalTime(), QLocale::ShortFormat);
    return fromICU(text);
}

QString elapsed(const QDateTime &date, const QDateTime &now, const QLocale &locale)
{
    // Putting the instants in order gives a future date the same text as a past one equally far
    // away.
    const QDateTime from = std::min(date, now), to = std::max(date, now);
    const Amount first = largest(from, to);
    std::vector<Amount> amounts{first};
    // Only the next smaller unit is looked at, even when it is zero: 1 day and 5 minutes has 0
    // hours left, so it shows as 1 day alone.
    if (const std::optional<Amount> second = remainder(from, to, first); second && second->count > 0)
        amounts.push_back(*second);
    icu::MeasureFormat *format = measureFormat(locale);
    UErrorCode status = U_ZERO_ERROR;
    std::vector<icu::Measure> measures;
    // Errors from the units and measures gather in the status, which is checked once after the
    // loop.
    for (const Amount &amount : amounts)
        measures.emplace_back(icu::Formattable(double(amount.count)), measureUnit(amount.unit, status), status);
    if (!format || U_FAILURE(status))
        return locale.toString(date.toLocalTime(), QLocale::ShortFormat);
    icu::UnicodeString text;
    icu::FieldPosition position(icu::FieldPosition::DONT_CARE);
    format->formatMeasures(measures.data(), int32_t(measures.size()), text, position, status);
    if (U_FAILURE(status))
        return locale.toString(date.toLocalTime(), QLocale::ShortFormat);
    return fromICU(text);
}

qint64 elapsedChange(const QDateTime &date, const QDateTime &now)
{
    const qint64 seconds = std::abs(date.secsTo(now));
    // Below an hour the text counts seconds, either alone or beside the minutes.
    if (seconds < hourSeconds)
        return 1;
    // A span of 3725 seconds is 5 past a whole minute, so the answer is 55. On a whole minute it
    // is 60, never 0, so a timer set from it cannot spin.
    return minuteSeconds - seconds % minuteSeconds;
}

QString monthDay(const QDateTime &date, const QLocale &locale)
{
    return formatted(date, QStringLiteral("MMMd"), locale);
}

QString formatted(const QDateTime &date, const QString &skeleton, const QLocale &locale)
{
    icu::SimpleDateFormat *format = skeletonFormat(locale, skeleton);
    // Qt reads the skeleton as a literal pattern, and "MMMd" would run together as "Dec21", so
    // that one gets its space here.
    if (!format)
        return locale.toString(date.toLocalTime().date(), skeleton == u"MMMd" ? QStringLiteral("MMM d") : skeleton);
    // The format keeps ICU's default zone, the same local zone Qt uses.
    icu::UnicodeString text;
    // UDate counts milliseconds since the epoch, as Qt does, so the instant needs no zone
    // conversion first.
    format->format(UDate(date.toMSecsSinceEpoch()), text);
    return fromICU(text);
}

QString dueText(const QString &day, const QDateTime &now, const QLocale &locale)
{
    // Days are compared as texts, so the due day must be written just as TaskDay::string() writes
    // it to match.
    if (day == TaskDay::string(now))
        return Catalog::tr("Today");
    if (day == TaskDay::string(now.addDays(1)))
        return Catalog::tr("Tomorrow");
    // An overdue day has no word of its own: yesterday also shows as its month and day.
    if (const auto date = TaskDay::date(day); date && date->isValid())
        return monthDay(*date, locale);
    return day;
}

} // namespace zelk::DisplayText
