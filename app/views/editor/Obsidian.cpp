#include "views/editor/Obsidian.h"
#include "design/UrlOpener.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QUrlQuery>

namespace zelk {

namespace {

// Already encoded, so the query keeps it: "+" too, which form decoders would read as a space.
QString encoded(const QString &value) { return QString::fromLatin1(QUrl::toPercentEncoding(value, "/")); }

} // namespace

QUrl Obsidian::link(const QString &path, const std::optional<Vault> &vault)
{
    QUrlQuery query;
    // cleanPath drops a trailing slash, after which fileName() would be empty: a root of
    // "/home/me/Notes/" gives "Notes". With no vault the item stays, with an empty value.
    query.addQueryItem(QStringLiteral("vault"), vault ? encoded(QFileInfo(QDir::cleanPath(vault->root())).fileName()) : QString());
    // Slashes stay as they are while the rest is encoded: "Work/a+b.md" becomes "Work/a%2Bb.md".
    query.addQueryItem(QStringLiteral("file"), encoded(path));
    QUrl url;
    url.setScheme(QStringLiteral("obsidian"));
    url.setHost(QStringLiteral("open"));
    url.setQuery(query);
    return url;
}

void Obsidian::open(const QString &path, const QString &file, const std::optional<Vault> &vault)
{
    const QUrl url = link(path, vault);
    if (!url.isValid()) {
        reveal(file);
        return;
    }
    auto *query = new QProcess;
    query->setProgram(QStringLiteral("xdg-mime"));
    query->setArguments({QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("x-scheme-handler/obsidian")});
    // The child reads end of file at once instead of waiting on a pipe nobody writes to.
    query->setStandardInputFile(QProcess::nullDevice());
    QObject::connect(query, &QProcess::finished, query, [query, url, file](int code, QProcess::ExitStatus status) {
        const QString handler = QString::fromUtf8(query->readAllStandardOutput()).trimmed();
        query->deleteLater();
        // A clean exit is not enough: empty output means no handler was named, so the file is
        // shown instead.
        if (status == QProcess::NormalExit && code == 0 && !handler.isEmpty())
            UrlOpener::open(url);
        else
            reveal(file);
    });
    QObject::connect(query, &QProcess::errorOccurred, query, [query, file](QProcess::ProcessError error) {
        // A process that never started emits no finished signal, so this is its only cleanup. A
        // crash emits both signals, and handling it here too would reveal the file twice.
        if (error != QProcess::FailedToStart)
            return;
        query->deleteLater();
        reveal(file);
    });
    query->start();
}

// `unanswered` runs later from the event loop, and only when the file manager call failed and no
// folder handler was found; whatever it captures must live until then.
void Obsidian::reveal(const QString &file, std::function<void()> unanswered)
{
    const QFileInfo info(file);
    const QUrl item = QUrl::fromLocalFile(info.absoluteFilePath());
    // The fallback target: a directory itself, or the folder holding a file, so "/n/a.md" gives
    // "/n".
    const QUrl folder = QUrl::fromLocalFile(info.isDir() ? info.absoluteFilePath() : info.absolutePath());
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.FileManager1"),
                                                       QStringLiteral("/org/freedesktop/FileManager1"),
                                                       QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    // ShowItems takes a list of URIs and a startup id, left empty here.
    call << QStringList{item.toString(QUrl::FullyEncoded)} << QString();
    // No reply within 5000 ms counts as an error and leads to the fallback.
    auto *watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call, 5000));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [watcher, folder, unanswered = std::move(unanswered)] {
        watcher->deleteLater();
        if (!watcher->isError())
            return;
        if (!unanswered) {
            UrlOpener::open(folder);
            return;
        }
        // The desktop's opener hands a folder to its file manager; with none for folders it
        // opens nothing, silently, so the caller is told.
        auto *query = new QProcess;
        query->setProgram(QStringLiteral("xdg-mime"));
        query->setArguments({QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("inode/directory")});
        query->setStandardInputFile(QProcess::nullDevice());
        QObject::connect(query, &QProcess::finished, query, [query, folder, unanswered](int code, QProcess::ExitStatus status) {
            const QString handler = QString::fromUtf8(query->readAllStandardOutput()).trimmed();
            query->deleteLater();
            if (status == QProcess::NormalExit && code == 0 && !handler.isEmpty())
                UrlOpener::open(folder);
            else
                unanswered();
        });
        QObject::connect(query, &QProcess::errorOccurred, query, [query, unanswered](QProcess::ProcessError error) {
            // As in open(), other errors are left to the finished handler, so `unanswered` runs
            // once at most.
            if (error != QProcess::FailedToStart)
                return;
            query->deleteLater();
            unanswered();
        });
        query->start();
    });
}

} // namespace zelk
