/*
 * Counts how often files below a folder are opened, using inotify. Folders found below the root
 * get their watches first, then the action runs, and only afterwards is the queue drained, with
 * each event's watch descriptor mapped back to a folder path.
 */
#include "VaultTesting.h"

#include <QFile>
#include <gtest/gtest.h>

#include <dirent.h>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>
#include <unordered_map>

namespace zelk::test {

QHash<QString, int> filesOpened(const QString &root, const std::function<void()> &action)
{
    const int fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    std::unordered_map<int, QString> folders;
    std::function<void(const QString &)> watch = [&](const QString &folder) {
        const int wd = ::inotify_add_watch(fd, QFile::encodeName(folder).constData(), IN_OPEN | IN_ONLYDIR);
        if (wd >= 0)
            folders[wd] = folder;
        for (const QString &sub : QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden))
            watch(folder + QLatin1Char('/') + sub);
    };
    watch(root);
    action();
    QHash<QString, int> opened;
    alignas(struct inotify_event) char buffer[64 * 1024];
    while (true) {
        // The descriptor is non-blocking, so an empty queue makes read return -1 and ends the loop
        // instead of hanging.
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0)
            break;
        for (ssize_t offset = 0; offset < n;) {
            const auto *event = reinterpret_cast<const struct inotify_event *>(buffer + offset);
            // Events vary in size: a 16-byte header with len 16 puts the next one 32 bytes on.
            offset += ssize_t(sizeof(struct inotify_event) + event->len);
            if ((event->mask & IN_OPEN) && !(event->mask & IN_ISDIR) && event->len > 0)
                opened[folders[event->wd] + QLatin1Char('/') + QFile::decodeName(event->name)] += 1;
        }
    }
    ::close(fd);
    return opened;
}

} // namespace zelk::test
