/*
 * Returns the newest actions of the log on repeated calls while decoding little more than what was
 * added since the last one. recent compares the opened file with the remembered device, inode and
 * size, passes complete new lines to take, and lets newest pick from the resulting order. That
 * order holds dates and byte ranges, not decoded actions, so newest reads the chosen lines again
 * through the same descriptor. Stored offsets count from the start of the file and are valid only
 * until reset.
 */
#include "ai/AIActionFeed.h"

#include "support/FileSystem.h"

#include <QFile>

#include <algorithm>
#include <utility>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zelk {

namespace {

// The bytes [offset, offset + length) of the file; shorter when the file ended sooner.
QByteArray readAt(int fd, qint64 offset, qint64 length)
{
    QByteArray bytes(length, Qt::Uninitialized);
    qint64 done = 0;
    while (done < length) {
        // pread may return less than asked, so the loop goes on from `done`. End of file and a
        // real error both end it, and truncate then cuts off the part that was not filled.
        const ssize_t got = ::pread(fd, bytes.data() + done, size_t(length - done), off_t(offset + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        done += got;
    }
    bytes.truncate(done);
    return bytes;
}

} // namespace

AIActionFeed::AIActionFeed(QString path) : m_path(std::move(path)) {}

void AIActionFeed::reset()
{
    m_known = false;
    m_consumed = 0;
    m_size = -1;
    m_lines = 0;
    m_entries.clear();
    m_byID.clear();
    m_order.clear();
    m_cachedLimit = -1;
    m_cached.clear();
}

void AIActionFeed::take(const AIAction &action, qsizetype position, qint64 offset, qint64 length)
{
    const qint64 date = action.date.toMSecsSinceEpoch();
    const auto found = m_byID.constFind(action.id);
    if (found == m_byID.constEnd()) {
        const std::size_t index = m_entries.size();
        m_entries.push_back({date, position, offset, length});
        m_byID.insert(action.id, index);
        m_order.emplace(date, position, index);
        return;
    }
    // A later line of the same action gives its content; the action keeps its first place.
    Entry &entry = m_entries[*found];
    // The set is sorted by date, so the old tuple has to go while entry still holds the old date.
    // After the assignment it could not be found, and the action would stand in the order twice.
    m_order.erase({entry.date, entry.position, *found});
    entry.date = date;
    entry.offset = offset;
    entry.length = length;
    m_order.emplace(date, entry.position, *found);
}

std::vector<AIAction> AIActionFeed::recent(qsizetype limit)
{
    m_lastRead = Read::unchanged;
    if (limit <= 0)
        return {};
    // O_NONBLOCK keeps the open from waiting when the path names a FIFO, which S_ISREG then turns
    // away.
    const UniqueFd fd(::open(QFile::encodeName(m_path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat info {};
    if (fd.get() < 0 || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)
        || info.st_size > AIActionLog::sizeLimit) {
        // Nothing to read: "whole" once, when the file went away or became unreadable.
        if (!std::exchange(m_absent, true) || m_known) {
            reset();
            m_lastRead = Read::whole;
        }
        return {};
    }
    m_absent = false;
    const qint64 size = info.st_size;
    if (!m_known || m_device != quint64(info.st_dev) || m_inode != quint64(info.st_ino) || size < m_consumed) {
        reset();
        m_known = true;
        m_device = quint64(info.st_dev);
        m_inode = quint64(info.st_ino);
        m_lastRead = Read::whole;
    }
    if (size == m_size && limit == m_cachedLimit)
        return m_cached;

    const QByteArray bytes = readAt(fd.get(), m_consumed, size - m_consumed);
    const qint64 base = m_consumed;
    qsizetype start = 0;
    bool took = false;
    while (start < bytes.size()) {
        const qsizetype end = bytes.indexOf('\n', start);
        if (end < 0)
            break;
        const QByteArrayView line(bytes.constData() + start, end - start);
        if (!line.isEmpty()) {
            // A line that does not decode still uses up a number and an empty one does not, as in
            // AIActionLog::recent, so both break ties between equal dates alike.
            const qsizetype position = m_lines++;
            if (const std::optional<AIAction> action = AIAction::fromLine(line)) {
                take(*action, position, base + start, line.size());
                took = true;
            }
        }
        start = end + 1;
    }
    // With base 100 and 50 bytes read whose last line feed is at index 39, start is 40: m_consumed
    // becomes 140 and m_size 150, and the next read begins at 140. After a short read m_size stays
    // below the real size, so the next call does not take the cached answer.
    m_consumed = base + start;
    m_size = base + bytes.size();
    // A last line still without its line feed counts as it reads now and is read again later.
    std::optional<AIAction> tail;
    if (start < bytes.size())
        tail = AIAction::fromLine(QByteArrayView(bytes.constData() + start, bytes.size() - start));
    if (m_lastRead == Read::unchanged && (took || start > 0))
        m_lastRead = Read::appended;

    m_cached = newest(fd.get(), limit, tail);
    m_cachedLimit = limit;
    return m_cached;
}

std::vector<AIAction> AIActionFeed::newest(int fd, qsizetype limit, const std::optional<AIAction> &tail) const
{
    struct Candidate
    {
        qint64 date;
        qsizetype position;
        std::optional<std::size_t> index;
    };
    std::optional<std::size_t> replaced;
    if (tail)
        if (const auto found = m_byID.constFind(tail->id); found != m_byID.constEnd())
            replaced = *found;

    std::vector<Candidate> candidates;
    candidates.reserve(std::size_t(limit) + 1);
    for (const auto &[date, position, index] : m_order) {
        if (qsizetype(candidates.size()) >= limit)
            break;
        if (replaced && index == *replaced)
            continue;
        candidates.push_back({date, position, index});
    }
    // The tail can push out one entry at most, so `limit` stored ones are enough. With limit 2,
    // stored dates 30, 20 and 10 and a tail of 25, the list is 30, 20, 25, sorted to 30, 25, 20,
    // and the 20 is dropped.
    if (tail) {
        // m_lines is the number the tail will get once its line feed arrives, so its place does
        // not change then.
        const qsizetype position = replaced ? m_entries[*replaced].position : m_lines;
        candidates.push_back({tail->date.toMSecsSinceEpoch(), position, std::nullopt});
        std::sort(candidates.begin(), candidates.end(), [](const Candidate &a, const Candidate &b) {
            return a.date != b.date ? a.date > b.date : a.position > b.position;
        });
        if (qsizetype(candidates.size()) > limit)
            candidates.pop_back();
    }

    std::vector<AIAction> out;
    out.reserve(candidates.size());
    for (const Candidate &candidate : candidates) {
        if (!candidate.index) {
            out.push_back(*tail);
            continue;
        }
        const Entry &entry = m_entries[*candidate.index];
        // A file rewritten in place under the same size no longer decodes here: left out.
        if (auto action = AIAction::fromLine(readAt(fd, entry.offset, entry.length)))
            out.push_back(std::move(*action));
    }
    return out;
}

} // namespace zelk
