/*
 * Makes the short texts of the meetings list and details, and the key that identifies an event's
 * occurrence. Times are reduced to whole minutes or calendar days before a wording is picked from
 * the catalog. Attendee addresses are cut into pieces that become readable names, while lists of
 * names are joined by ICU with Qt's own joining as the fallback. The status chip is chosen by
 * trying its sources in a fixed order.
 */
#include "views/meetings/MeetingsText.h"

#include "design/Catalog.h"
#include "design/DisplayText.h"
#include "support/Text.h"

#include <charconv>
#include <memory>
#include <unicode/listformatter.h>
#include <unicode/uchar.h>

namespace zelk::MeetingsText {

using namespace Qt::Literals::StringLiterals;

namespace {

// Integer division drops the seconds on either side of zero: 119 seconds give 1, and 30 seconds
// back give 0.
qint64 minutesFrom(const QDateTime &from, const QDateTime &to) { return from.secsTo(to) / 60; }

// A piece of an address that names someone: it has a character that is no number character.
bool namesSomething(const QString &piece)
{
    for (qsizetype i = 0; i < piece.size(); ++i) {
        char32_t c = piece.at(i).unicode();
        // A character outside the basic plane takes two units; they are joined so that its own
        // numeric type is looked up, and the second unit is skipped.
        if (piece.at(i).isHighSurrogate() && i + 1 < piece.size()) {
            c = QChar::surrogateToUcs4(piece.at(i), piece.at(i + 1));
            ++i;
        }
        // One such character is enough: "42" names nobody, "q3" does.
        if (u_getIntPropertyValue(UChar32(c), UCHAR_NUMERIC_TYPE) == U_NT_NONE)
            return true;
    }
    return false;
}

// The pieces between any of `separators`, empty ones dropped.
QStringList piecesOf(const QString &text, QStringView separators)
{
    QStringList pieces;
    QString piece;
    for (const QChar c : text) {
        if (separators.contains(c)) {
            // Hands over the finished piece and leaves an empty one for the next; separators in a
            // row therefore add nothing.
            if (!piece.isEmpty())
                pieces << std::exchange(piece, {});
        } else {
            piece += c;
        }
    }
    if (!piece.isEmpty())
        pieces << piece;
    return pieces;
}

// Both sides hold UTF-16, so the units are copied as they are. The length is passed because ICU's
// buffer need not end in a zero.
QString fromICU(const icu::UnicodeString &text) { return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length()); }

} // namespace

QString length(const QDateTime &start, const QDateTime &end)
{
    const qint64 minutes = minutesFrom(start, end);
    if (minutes > 59) {
        // Whole hours leave out the minutes: 120 gives "2h", 125 gives "2h 5m".
        if (const qint64 rest = minutes % 60; rest != 0)
            return Catalog::tr("%1h %2m").arg(minutes / 60).arg(rest);
        return Catalog::tr("%1h").arg(minutes / 60);
    }
    return Catalog::tr("%1m").arg(minutes);
}

QString startsIn(const QDateTime &start, const QDateTime &now)
{
    const qint64 minutes = minutesFrom(now, start);
    // A start less than a minute away, or already past, still reads as 1 minute.
    const qint64 n = std::max<qint64>(minutes, 1);
    if (minutes <= 59)
        return Catalog::tr("starts in %1 min").arg(n);
    // Tested before the hours, or exactly 48 hours would read as "48 h". Days are cut, not
    // rounded: 4319 minutes are still 2 days.
    if (minutes >= 2880)
        return Catalog::tr("starts in %1 days").arg(n / 1440);
    if (n % 60 == 0)
        return Catalog::tr("starts in %1 h").arg(n / 60);
    return Catalog::tr("starts in %1 h %2 min").arg(n / 60).arg(n % 60);
}

QString people(const QStringList &names, const QLocale &locale)
{
    // Four names show two and "2 more", so the text never ends in "1 more".
    if (names.size() > 3)
        return Catalog::tr("%1 and %2 more").arg(names.mid(0, 2).join(u", "_s)).arg(names.size() - 2);
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<icu::ListFormatter> format(
        icu::ListFormatter::createInstance(icu::Locale(locale.name().toUtf8().constData()), status));
    // A missing formatter must not be called; Qt's list in the same locale stands in for it, as it
    // does below when formatting fails.
    if (!format || U_FAILURE(status))
        return locale.createSeparatedList(names);
    std::vector<icu::UnicodeString> items;
    for (const QString &name : names)
        items.emplace_back(reinterpret_cast<const UChar *>(name.utf16()), int32_t(name.size()));
    icu::UnicodeString joined;
    format->format(items.data(), int32_t(items.size()), joined, status);
    return U_FAILURE(status) ? locale.createSeparatedList(names) : fromICU(joined);
}

QString dayName(const QDateTime &date, const QDateTime &now, const QLocale &locale)
{
    const QString formatted = DisplayText::formatted(date, u"EEEdMMM"_s, locale);
    // Counts calendar dates, not spans of 24 hours: at 23:30 an event at 00:30 is already
    // tomorrow's.
    const qint64 days = now.toLocalTime().date().daysTo(date.toLocalTime().date());
    if (days == 0)
        return Catalog::tr("Today, %1").arg(formatted);
    if (days == 1)
        return Catalog::tr("Tomorrow, %1").arg(formatted);
    if (days == -1)
        return Catalog::tr("Yesterday, %1").arg(formatted);
    return TodayText::capitalized(formatted, locale);
}

QString displayName(const QString &attendee)
{
    if (!attendee.contains(u'@') || attendee.contains(u' '))
        return attendee;
    // Skipping empty parts makes "@team" yield "team"; a lone "@" has no parts and is used whole.
    const QStringList parts = attendee.split(u'@', Qt::SkipEmptyParts);
    const QString local = parts.isEmpty() ? attendee : parts.first();
    QStringList words;
    // "sam.lee.42@x" gives "Sam Lee", the number being dropped. The C locale keeps the result the
    // same in every user language.
    for (const QString &piece : piecesOf(local, u".-_+"))
        if (namesSomething(piece))
            words << TodayText::capitalized(piece.toLower(), QLocale::c());
    return words.isEmpty() ? attendee : words.join(u' ');
}

QString initials(const QString &name)
{
    QString result;
    int taken = 0;
    // "sam.lee@x" gives "SL", a single word one letter, and an empty name nothing.
    for (const QString &piece : piecesOf(name, u" .@")) {
        result += Text::firstCharacters(piece, 1).toUpper();
        if (++taken == 2)
            break;
    }
    return result;
}

std::optional<StatusChip> status(const AgendaEvent &event, const QList<MeetingEntry> &meetings,
                                 const std::optional<QString> &briefTitle, const std::optional<QString> &brief,
                                 const QDateTime &now)
{
    if (const std::optional<MeetingEntry> entry = TodayText::entryFor(event, meetings))
        return TodayText::entryChip(*entry);
    // Recordings were looked up above, so an empty list is passed here.
    if (std::optional<StatusChip> chip = TodayText::status(event, {}, now))
        return chip;
    // The titles must match exactly, letter case included, unlike the lookup in `recordedFor`.
    if (briefTitle && brief && *briefTitle == event.title)
        return StatusChip{Catalog::tr("Brief ready"), Theme::green};
    return std::nullopt;
}

QString selectionKey(const AgendaEvent &event)
{
    const double seconds = double(event.start.toMSecsSinceEpoch()) / 1000.0;
    // Milliseconds in 64 bits give at most 16 digits before the point, so the fixed form fits and
    // the result's error code need not be read.
    char buffer[64];
    // The shortest digits that read back as the same double, never in exponent form.
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, seconds, std::chars_format::fixed).ptr;
    QString text = QString::fromLatin1(buffer, end - buffer);
    // 1700000000 becomes "1700000000.0", while "1700000000.5" stays. Keys are compared as text, so
    // they must all be built here.
    if (!text.contains(u'.'))
        text += u".0"_s;
    return event.id + u'|' + text;
}

} // namespace zelk::MeetingsText
