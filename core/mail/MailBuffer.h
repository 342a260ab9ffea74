// The framing both protocol clients keep beside their connection: bytes received and not yet
// consumed, handed out as whole lines and as runs of an exact length (IMAP literals).
#pragma once

#include <QByteArray>
#include <optional>

namespace zelk {

class MailBuffer
{
public:
    void append(const QByteArray &chunk);
    // Everything up to and including the first LF (a CR before it stays in the line); nothing,
    // and the buffer unchanged, while no LF has arrived.
    std::optional<QByteArray> takeLine();
    // The first `count` bytes; nothing, and the buffer unchanged, while fewer are held.
    std::optional<QByteArray> take(qsizetype count);
    qsizetype size() const { return m_bytes.size() - m_start; }
    bool isEmpty() const { return size() == 0; }

private:
    QByteArray takeFront(qsizetype count);

    // Consumed bytes are skipped, and dropped once they are half of what is held, so taking
    // many lines from one large chunk stays linear.
    QByteArray m_bytes;
    qsizetype m_start = 0;
};

} // namespace zelk
