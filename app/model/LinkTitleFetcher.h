// The title of a pasted web page: at most the first 200,000 bytes of an HTML page, fetched
// without cookies, cache or stored credentials, handed to the core's title parser. Only
// addresses the core's guard vetted are connected to, on the first request and on every
// redirect. Call from a thread with an event loop; the result arrives through the future.
#pragma once

#include <QFuture>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <optional>

namespace zelk {

struct LinkTitleFetcher
{
    struct Options
    {
        // The addresses a request for the URL may connect to, or nothing when it is refused.
        // Called off the main thread (it may resolve the host name).
        std::function<std::optional<QStringList>(const QUrl &)> vet;
        // Milliseconds without data before a request gives up.
        int transferTimeout = 6000;
        // Bytes of a page read at most.
        qint64 byteLimit = 200000;
        // Redirects followed at most.
        int redirectLimit = 5;
    };

    struct Outcome
    {
        std::optional<QString> title;
        // Body bytes read from the page that was parsed.
        qint64 bytesRead = 0;
        // Requests sent, redirects included.
        int requests = 0;
    };

    // The page's title, or nothing on any failure. Never fails otherwise.
    static QFuture<std::optional<QString>> title(const QUrl &url);
    static QFuture<Outcome> fetch(const QUrl &url, Options options);
};

} // namespace zelk
