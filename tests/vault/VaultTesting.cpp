#include "VaultTesting.h"

#include <QFile>
#include <gtest/gtest.h>

#include <dirent.h>
#include <linux/capability.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <unordered_map>

namespace zelk::test {

namespace {

bool capabilities(bool get, __user_cap_data_struct data[2])
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return ::syscall(get ? SYS_capget : SYS_capset, &header, data) == 0;
}

constexpr unsigned overrides = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);

} // namespace

ObeyPermissions::ObeyPermissions()
{
    __user_cap_data_struct data[2] = {};
    if (!capabilities(true, data) || !(data[0].effective & overrides))
        return;
    data[0].effective &= ~overrides;
    m_dropped = capabilities(false, data);
}

ObeyPermissions::~ObeyPermissions()
{
    if (!m_dropped)
        return;
    __user_cap_data_struct data[2] = {};
    if (capabilities(true, data)) {
        data[0].effective |= overrides & data[0].permitted;
        capabilities(false, data);
    }
}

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
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0)
            break;
        for (ssize_t offset = 0; offset < n;) {
            const auto *event = reinterpret_cast<const struct inotify_event *>(buffer + offset);
            offset += ssize_t(sizeof(struct inotify_event) + event->len);
            if ((event->mask & IN_OPEN) && !(event->mask & IN_ISDIR) && event->len > 0)
                opened[folders[event->wd] + QLatin1Char('/') + QFile::decodeName(event->name)] += 1;
        }
    }
    ::close(fd);
    return opened;
}

} // namespace zelk::test
