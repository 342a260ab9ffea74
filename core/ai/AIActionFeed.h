// The action log's newest entries, read again every few seconds without reading the whole log:
// the file is known by its device, inode and size, only the lines appended since the last read
// are decoded, and a file that shrank or was replaced is read whole again. Gives exactly what
// AIActionLog::recent gives for the file as it is at that moment. One thread at a time.
#pragma once

#include "ai/AIActionLog.h"

#include <QHash>
#include <QString>
#include <QUuid>
#include <optional>
#include <set>
#include <tuple>
#include <vector>

namespace zelk {

class AIActionFeed
{
public:
    explicit AIActionFeed(QString path);

    // The newest entries, newest first, at most `limit`; a missing or unreadable file gives
    // none. Never fails.
    std::vector<AIAction> recent(qsizetype limit);

    // How the last call read: nothing new, only appended bytes, or the whole file.
    enum class Read { unchanged, appended, whole };
    Read lastRead() const { return m_lastRead; }

    const QString &path() const { return m_path; }

private:
    // One action: where its first line stood, and its newest line's date and bytes.
    struct Entry
    {
        qint64 date;
        qsizetype position;
        qint64 offset;
        qint64 length;
    };
    // Newest date first, then the later first line first.
    using Order = std::set<std::tuple<qint64, qsizetype, std::size_t>, std::greater<>>;

    void reset();
    void take(const AIAction &action, qsizetype position, qint64 offset, qint64 length);
    std::vector<AIAction> newest(int fd, qsizetype limit, const std::optional<AIAction> &tail) const;

    QString m_path;
    Read m_lastRead = Read::whole;
    bool m_known = false;
    bool m_absent = false;
    quint64 m_device = 0;
    quint64 m_inode = 0;
    // Bytes up to the end of the last whole line taken in, and the size seen last time.
    qint64 m_consumed = 0;
    qint64 m_size = -1;
    qsizetype m_lines = 0;
    std::vector<Entry> m_entries;
    QHash<QUuid, std::size_t> m_byID;
    Order m_order;
    qsizetype m_cachedLimit = -1;
    std::vector<AIAction> m_cached;
};

} // namespace zelk
