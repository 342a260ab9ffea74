/*
 * Hands received bytes out from the front by moving m_start, which reaches the end of m_bytes only
 * when nothing is held.
 */
#include "mail/MailBuffer.h"

namespace zelk {

void MailBuffer::append(const QByteArray &chunk)
{
    // Nothing is left to keep, so the chunk is shared instead of copied.
    if (m_start == m_bytes.size()) {
        m_bytes = chunk;
        m_start = 0;
        return;
    }
    m_bytes.append(chunk);
}

std::optional<QByteArray> MailBuffer::takeLine()
{
    const qsizetype end = m_bytes.indexOf('\n', m_start);
    if (end < 0)
        return std::nullopt;
    return takeFront(end + 1 - m_start);
}

std::optional<QByteArray> MailBuffer::take(qsizetype count)
{
    if (count < 0 || size() < count)
        return std::nullopt;
    return takeFront(count);
}

QByteArray MailBuffer::takeFront(qsizetype count)
{
    QByteArray out = m_bytes.mid(m_start, count);
    m_start += count;
    if (m_start == m_bytes.size()) {
        m_bytes.clear();
        // With 100 bytes held, dropping waits until more than 50 are consumed, so fewer bytes move
        // than were taken.
        m_start = 0;
    } else if (m_start > m_bytes.size() / 2) {
        m_bytes.remove(0, m_start);
        m_start = 0;
    }
    return out;
}

} // namespace zelk
