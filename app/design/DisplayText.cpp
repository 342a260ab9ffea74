#include "design/DisplayText.h"

#include "design/Catalog.h"
#include "vault/TaskLine.h"

#include <QHash>
#include <memory>
#include <unicode/dtptngen.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

namespace zelk::DisplayText {

namespace {

// The "MMMd" format of a locale, made once per locale (main thread only).
icu::SimpleDateFormat *monthDayFormat(const QLocale &locale)
{
    static QHash<QString, std::shared_ptr<icu::SimpleDateFormat>> formats;
    const QString name = locale.name();
    if (const auto found = formats.constFind(name); found != formats.cend())
        return found->get();
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale icuLocale(name.toUtf8().constData());
    std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(icuLocale, status));
    if (U_FAILURE(status))
        return nullptr;
    const icu::UnicodeString pattern = generator->getBestPattern(icu::UnicodeString(u"MMMd"), status);
    auto format = std::make_shared<icu::SimpleDateFormat>(pattern, icuLocale, status);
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

QString monthDay(const QDateTime &date, const QLocale &locale)
{
    icu::SimpleDateFormat *format = monthDayFormat(locale);
    if (!format)
        return locale.toString(date.toLocalTime().date(), QStringLiteral("MMM d"));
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
