/*
 * Decides whether a link's page may be fetched for its title, and turns the page's HTML into a
 * Markdown link label. fetchableAddresses checks the URL's text first, then has the resolver look
 * up the host and tests each address it gives; the addresses are returned for the caller to use.
 * parse finds, decodes and shortens the title, and markdown builds the link from it. Both address
 * checks share the same IPv4 and IPv6 range tests.
 */
#include "vault/LinkTitle.h"

#include "support/Text.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <array>
#include <cstring>
#include <memory>

namespace zelk {

namespace {

// The first two parts of an IPv4 address that lies on this machine, the local network or the
// shared address space of carriers and private overlays (100.64.0.0/10), or names a multicast
// group (224.0.0.0/4).
bool refusedIPv4(qint64 a, qint64 b)
{
    return a == 0 || a == 10 || a == 127 || (a == 100 && b >= 64 && b <= 127) || (a == 169 && b == 254)
        || (a == 172 && b >= 16 && b <= 31) || (a == 192 && b == 168) || (a >= 224 && a <= 239);
}

bool refusedIPv6(const std::array<quint8, 16> &bytes)
{
    // True when the first `end` bytes are all zero; the embedded IPv4 forms below are told apart
    // by how long that run is.
    const auto zeroUpTo = [&](int end) {
        for (int i = 0; i < end; ++i) {
            if (bytes[i] != 0)
                return false;
        }
        return true;
    };
    // ::1 and ::, and the IPv4-compatible form ::a.b.c.d.
    if (zeroUpTo(12))
        return (bytes[12] == 0 && bytes[13] == 0 && bytes[14] == 0 && bytes[15] <= 1)
            || refusedIPv4(bytes[12], bytes[13]);
    // IPv4-mapped ::ffff:a.b.c.d reaches the IPv4 address itself.
    if (zeroUpTo(10) && bytes[10] == 0xff && bytes[11] == 0xff)
        return refusedIPv4(bytes[12], bytes[13]);
    // The local network: unique-local fc00::/7, link-local fe80::/10 and the former site-local
    // fec0::/10; and multicast, ff00::/8.
    return (bytes[0] & 0xfe) == 0xfc || (bytes[0] == 0xfe && (bytes[1] & 0x80) == 0x80) || bytes[0] == 0xff;
}

// Takes the address without brackets and gives its 16 bytes in network order, so different
// spellings of one address compare alike.
std::optional<std::array<quint8, 16>> parseIPv6(const QString &text)
{
    // A zone ("::1%lo") only picks the interface; the address before it is the one reached.
    const qsizetype zone = text.indexOf(QLatin1Char('%'));
    std::array<quint8, 16> bytes{};
    if (inet_pton(AF_INET6, text.left(zone < 0 ? text.size() : zone).toLatin1().constData(), bytes.data()) != 1)
        return std::nullopt;
    return bytes;
}

} // namespace

// Judges the URL by its text alone, without a lookup. A name that leads to a refused address is
// caught later, in fetchableAddresses.
bool LinkTitle::isFetchable(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return false;
    // QUrl gives an IPv6 host without its brackets, which is why the comparison with "::1" and the
    // call to parseIPv6 work on it directly.
    QString host = url.host().toLower();
    if (host.isEmpty())
        return false;
    // "localhost." is the same host as "localhost": a fully qualified name ends with a dot.
    while (host.endsWith(QLatin1Char('.')))
        host.chop(1);
    if (host == QLatin1String("localhost") || host.endsWith(QLatin1String(".local"))
        || host == QLatin1String("::1"))
        return false;

    QList<qint64> numbers;
    for (const QString &piece : host.split(QLatin1Char('.'), Qt::SkipEmptyParts)) {
        if (const auto n = Text::parseInteger(piece))
            numbers << *n;
    }
    if (numbers.size() == 4) {
        if (refusedIPv4(numbers[0], numbers[1]))
            return false;
    }
    // An IPv6 literal may spell a refused address another way (::ffff:127.0.0.1, ::0:1).
    if (host.contains(QLatin1Char(':'))) {
        if (const auto bytes = parseIPv6(host); bytes && refusedIPv6(*bytes))
            return false;
    }
    return true;
}

// Takes a numeric address, as resolve() returns it, not a host name. IPv4 is tried first, and
// inet_pton accepts it only as four decimal parts.
bool LinkTitle::isRefusedAddress(const QString &address)
{
    std::array<quint8, 4> v4{};
    if (inet_pton(AF_INET, address.toLatin1().constData(), v4.data()) == 1)
        return refusedIPv4(v4[0], v4[1]);
    if (const auto v6 = parseIPv6(address))
        return refusedIPv6(*v6);
    return false;
}

// Blocks until the system's lookup is done. A failed lookup gives an empty list, which
// fetchableAddresses treats as a refusal.
QStringList LinkTitle::resolve(const QString &host)
{
    QString name = host;
    // Brackets belong to the URL's spelling of an IPv6 host; getaddrinfo expects the bare address.
    if (name.startsWith(QLatin1Char('[')) && name.endsWith(QLatin1Char(']')))
        name = name.mid(1, name.size() - 2);
    // International names go to the lookup in their ASCII form; when toAce gives nothing, the name
    // is passed on as Latin-1.
    const QByteArray ascii = QUrl::toAce(name).isEmpty() ? name.toLatin1() : QUrl::toAce(name);
    // getaddrinfo reads up to the first null byte, so a name holding one would be looked up as a
    // shorter, different name.
    if (ascii.isEmpty() || ascii.contains('\0'))
        return {};

    addrinfo hints{};
    // Asks for IPv4 and IPv6 alike, so that the later check sees the addresses of both families.
    hints.ai_family = AF_UNSPEC;
    // Without a socket type the lookup may list each address once per type.
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *found = nullptr;
    if (getaddrinfo(ascii.constData(), nullptr, &hints, &found) != 0)
        return {};
    // Frees the whole list on return; `found` stays usable for the walk below.
    std::unique_ptr<addrinfo, decltype(&freeaddrinfo)> owner(found, freeaddrinfo);

    QStringList addresses;
    for (const addrinfo *info = found; info; info = info->ai_next) {
        char text[INET6_ADDRSTRLEN] = {};
        const void *raw = nullptr;
        if (info->ai_family == AF_INET)
            raw = &reinterpret_cast<const sockaddr_in *>(info->ai_addr)->sin_addr;
        else if (info->ai_family == AF_INET6)
            raw = &reinterpret_cast<const sockaddr_in6 *>(info->ai_addr)->sin6_addr;
        // Entries of other families leave `raw` null and are skipped, as is an address that can't
        // be written as text.
        if (!raw || !inet_ntop(info->ai_family, raw, text, sizeof text))
            continue;
        const QString address = QString::fromLatin1(text);
        if (!addresses.contains(address))
            addresses << address;
    }
    return addresses;
}

std::optional<QStringList> LinkTitle::fetchableAddresses(const QUrl &url, const Resolver &resolver)
{
    if (!isFetchable(url))
        return std::nullopt;
    // The encoded form hands the resolver an ASCII host name.
    const QStringList addresses = resolver(url.host(QUrl::FullyEncoded));
    if (addresses.isEmpty())
        return std::nullopt;
    // One refused address refuses the host: a name may answer differently on the next lookup.
    for (const QString &address : addresses) {
        if (isRefusedAddress(address))
            return std::nullopt;
    }
    return addresses;
}

// Replaces just the entities listed here; others, such as "&nbsp;", stay as written.
QString LinkTitle::decode(const QString &text)
{
    QString out = text;
    out.replace(QLatin1String("&amp;"), QLatin1String("&"));
    out.replace(QLatin1String("&lt;"), QLatin1String("<"));
    out.replace(QLatin1String("&gt;"), QLatin1String(">"));
    out.replace(QLatin1String("&quot;"), QLatin1String("\""));
    out.replace(QLatin1String("&#39;"), QLatin1String("'"));
    out.replace(QLatin1String("&apos;"), QLatin1String("'"));
    return out;
}

// Finds the title by plain text search, without building a document. Nothing is returned when a
// tag is missing or the title is blank.
std::optional<QString> LinkTitle::parse(const QString &html)
{
    // Searched without the ">" so that a tag with attributes is found too.
    const qsizetype open = html.indexOf(QLatin1String("<title"), 0, Qt::CaseInsensitive);
    if (open < 0)
        return std::nullopt;
    // The 6 is the length of "<title". In "<title lang="en">Hi</title>" the tag ends at 16 and the
    // closing tag starts at 19, so 19 - 16 - 1 = 2 characters are taken: "Hi".
    const qsizetype tagEnd = html.indexOf(QLatin1Char('>'), open + 6);
    if (tagEnd < 0)
        return std::nullopt;
    const qsizetype close = html.indexOf(QLatin1String("</title>"), tagEnd + 1, Qt::CaseInsensitive);
    if (close < 0)
        return std::nullopt;
    // Decoding and collapsing come before the cut, so the 120 characters are counted in the text
    // as shown, not in entities or line breaks.
    const QString title = Text::collapseWhiteSpace(decode(html.mid(tagEnd + 1, close - tagEnd - 1)));
    if (title.isEmpty())
        return std::nullopt;
    return Text::firstCharacters(title, 120);
}

QString LinkTitle::markdown(const QString &title, const QString &url)
{
    QString label = title;
    // Square brackets would interfere with the label's own, so "[Draft] Plan" becomes "(Draft)
    // Plan".
    label.replace(QLatin1Char('['), QLatin1Char('(')).replace(QLatin1Char(']'), QLatin1Char(')'));
    return QLatin1Char('[') + label + QLatin1String("](") + url + QLatin1Char(')');
}

} // namespace zelk
