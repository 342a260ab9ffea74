/*
 * Sorts a join link into one of the known call services by its host and derives the texts shown
 * for it. The constructor settles `value`, and displayName, logoName and code only switch on it.
 * The link itself is not kept, so code takes it again and relies on getting the one the value was
 * made from.
 */
#include "model/CallPlatform.h"

#include "design/Catalog.h"

#include <QTextBoundaryFinder>
#include <unicode/uchar.h>

namespace zelk {

namespace {

bool isHostOf(const QString &host, QLatin1StringView service)
{
    // The character before the suffix must be a dot. In "us02web.zoom.us" (15 characters, suffix
    // 7) index 7 is a dot; in "evilzoom.us" index 3 is "l". The equality test comes first, so the
    // index cannot become -1.
    return host == service || (host.endsWith(service) && host.at(host.size() - service.size() - 1) == u'.');
}

// The grapheme clusters of the text, in order.
QStringList characters(const QString &text)
{
    QStringList out;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    while (finder.toNextBoundary() != -1) {
        out.append(text.mid(start, finder.position() - start));
        start = finder.position();
    }
    return out;
}

// A numeric character: its first scalar has a numeric type (digits, "一", "Ⅻ", "½").
bool isNumeric(const QString &character)
{
    // An empty string yields scalar 0, which has no numeric type, so it counts as not numeric.
    const char32_t first = character.toUcs4().value(0);
    return u_getIntPropertyValue(UChar32(first), UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

QString lastPathComponent(const QUrl &link)
{
    const QString path = link.path(QUrl::FullyDecoded);
    if (path.isEmpty())
        return {};
    // Empty pieces are skipped, so a trailing slash does not matter: "/abc/" gives "abc". A path
    // of slashes alone gives "/".
    const QStringList pieces = path.split(u'/', Qt::SkipEmptyParts);
    if (pieces.isEmpty())
        return path.startsWith(u'/') ? QStringLiteral("/") : QString();
    return pieces.last();
}

} // namespace

CallPlatform::CallPlatform(const QUrl &link)
{
    const QString host = link.host().toLower();
    if (isHostOf(host, QLatin1StringView("meet.google.com")))
        value = meet;
    else if (isHostOf(host, QLatin1StringView("zoom.us")) || isHostOf(host, QLatin1StringView("zoomgov.com")))
        value = zoom;
    else if (isHostOf(host, QLatin1StringView("teams.microsoft.com")) || isHostOf(host, QLatin1StringView("teams.live.com")))
        value = teams;
    else
        value = other;
}

QString CallPlatform::displayName() const
{
    switch (value) {
    case meet: return QStringLiteral("Google Meet");
    case zoom: return QStringLiteral("Zoom");
    case teams: return QStringLiteral("Microsoft Teams");
    case other: break;
    }
    return Catalog::tr("Call link");
}

QString CallPlatform::logoName() const
{
    switch (value) {
    case meet: return QStringLiteral("meet");
    case zoom: return QStringLiteral("zoom");
    case teams: return QStringLiteral("teams");
    case other: break;
    }
    return {};
}

QString CallPlatform::code(const QUrl &link) const
{
    switch (value) {
    case meet: return lastPathComponent(link);
    case zoom: {
        const QString last = lastPathComponent(link);
        const QStringList pieces = characters(last);
        // A named room or a short number yields an empty code, not the host as for the other
        // links.
        if (pieces.size() <= 8 || !std::all_of(pieces.begin(), pieces.end(), isNumeric))
            return {};
        return grouped(last);
    }
    case teams:
    case other: break;
    }
    return link.host();
}

QString CallPlatform::grouped(const QString &digits)
{
    // Counted in grapheme clusters and not UTF-16 units, so a digit stored as a surrogate pair
    // counts once and is never split.
    const QStringList pieces = characters(digits);
    QList<int> sizes;
    switch (pieces.size()) {
    case 9: sizes = {3, 3, 3}; break;
    case 10: sizes = {3, 3, 4}; break;
    case 11: sizes = {3, 4, 4}; break;
    default: return digits;
    }
    QStringList groups;
    qsizetype at = 0;
    // For "1234567890" the sizes 3, 3, 4 start at 0, 3 and 6 and give "123 456 7890". Each list of
    // sizes must add up to its case's count, or characters would be lost.
    for (int size : sizes) {
        groups.append(pieces.mid(at, size).join(QString()));
        at += size;
    }
    return groups.join(u' ');
}

} // namespace zelk
