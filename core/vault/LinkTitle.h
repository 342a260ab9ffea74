// Link titles for pasted web addresses: the guard that keeps fetches to public web hosts,
// the title of a downloaded page and the Markdown link made of it. No network I/O here
// beyond resolving a host name; downloading belongs to the application's fetcher.
#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <optional>

namespace zelk {

struct LinkTitle
{
    // Whether the address may be fetched judging by its text alone: http or https, and a host
    // that names neither this machine nor the local network.
    static bool isFetchable(const QUrl &url);

    // The addresses a fetch of `url` may connect to, resolved now; nothing when the address
    // is not fetchable by its text, its host does not resolve, or any address it resolves to
    // is refused. The fetcher connects only to one of these and vets every redirect again.
    using Resolver = std::function<QStringList(const QString &host)>;
    static std::optional<QStringList> fetchableAddresses(const QUrl &url, const Resolver &resolver = resolve);

    // Whether a numeric address is one the guard refuses: the IPv4 ranges of this machine and
    // the local network, IPv6 loopback and unspecified, the IPv6 link-local, site-local and
    // unique-local ranges, multicast in both, and IPv6 spellings of refused IPv4 addresses.
    // Text that is no numeric address is not refused here.
    static bool isRefusedAddress(const QString &address);

    // Every address `host` resolves to, as numeric texts; empty when it does not resolve.
    static QStringList resolve(const QString &host);

    // The cleaned text of the page's title element, at most 120 characters; nothing when
    // the page has no non-empty title.
    static std::optional<QString> parse(const QString &html);
    // The six entities titles commonly hold, decoded in a fixed order.
    static QString decode(const QString &text);
    // The Markdown link that replaces a pasted address.
    static QString markdown(const QString &title, const QString &url);
};

} // namespace zelk
