// IMAP4rev1 over one MailConnection, for mail sync: greeting, STARTTLS, LOGIN, capabilities,
// then list, select, search, fetch, flag, move, append and wait for new mail, always by UID.
// One command at a time, its tagged completion awaited before the next. Blocking: used by one
// owner on one thread (the sync engine's), never on the application's main thread.
#pragma once

#include "mail/MailBuffer.h"
#include "mail/MailConnection.h"
#include "mail/MailFolder.h"
#include "mail/MailServer.h"

#include <QByteArrayView>
#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>

namespace zelk {

struct IMAPSelection
{
    int exists = 0;
    quint32 uidValidity = 0;
    quint32 uidNext = 0;

    bool operator==(const IMAPSelection &) const = default;
};

struct IMAPMessage
{
    quint32 uid = 0;
    QStringList flags; // as the server wrote them, e.g. \Seen
    std::optional<QByteArray> body; // from the first byte, up to the limit asked for

    bool isRead() const;
    bool isFlagged() const;
};

// The client's time limits in seconds; tests shorten them, so no test waits a minute.
struct IMAPLimits
{
    double greeting = 15;
    double reply = 60; // each wait for a response of a command, and for a literal's bytes
    double idleSlice = 5; // the longest wait between checks for cancellation while idling
    double idleFallback = 120; // the longest pause of a server without IDLE
};

// Thrown when the wait of a server without IDLE is cancelled.
class MailCancelled : public std::exception
{
public:
    const char *what() const noexcept override { return "cancelled"; }
};

class IMAPClient
{
public:
    explicit IMAPClient(std::unique_ptr<MailConnection> connection, IMAPLimits limits = {});
    ~IMAPClient();
    IMAPClient(const IMAPClient &) = delete;
    IMAPClient &operator=(const IMAPClient &) = delete;

    void start(const QString &username, const QString &password, MailSecurity security);
    QList<IMAPFolder> folders();
    IMAPSelection select(const QString &path, bool readOnly);
    // The selected mailbox's messages on or after the day of `since` in UTC, ascending.
    QList<quint32> uids(const QDateTime &since);
    // The messages whose Message-ID header contains `messageID`, ascending.
    QList<quint32> uids(const QString &messageID);
    QList<IMAPMessage> flags(const QList<quint32> &uids);
    // With flags and the first `limit` bytes of each message (the whole message without one).
    QList<IMAPMessage> bodies(const QList<quint32> &uids, std::optional<qint64> limit);
    // The same for several groups, `each` called with every group's messages in turn. Each
    // group's command is sent before the replies to the one before it are read, so the server
    // prepares the next group while `each` handles this one. An error of `each` is passed on
    // once the command sent ahead is answered.
    using EachGroup = std::function<void(QList<IMAPMessage> &&)>;
    void flags(const QList<QList<quint32>> &groups, const EachGroup &each);
    void bodies(const QList<QList<quint32>> &groups, std::optional<qint64> limit, const EachGroup &each);
    void setFlag(const QString &flag, bool on, const QList<quint32> &uids);
    void move(const QList<quint32> &uids, const QString &path);
    void append(const QByteArray &message, const QString &path, const QString &flags);
    // True when the server reported a change within `seconds` (without IDLE: after a short pause).
    bool idle(double seconds, std::stop_token stop = {});
    // LOGOUT when logged in (not awaited), then the connection is closed. Never throws.
    void close() noexcept;

    const QSet<QString> &capabilities() const { return m_capabilities; }
    bool isLoggedIn() const { return m_isLoggedIn; }

    // The literal a response line announces at its end ("{12}" before the line end), if any.
    static std::optional<qint64> literalLength(QByteArrayView line);
    // The response code a completion's text begins with, upper-cased: "[TRYCREATE] No such
    // mailbox" gives "TRYCREATE"; empty without one.
    static QString responseCode(QStringView text);
    // A mailbox name in modified UTF-7 as readable text.
    static QString decodedName(const QString &name);
    // UIDs as a compressed set: 7, 3, 4, 5, 9, 10 give "3:5,7,9:10".
    static QString set(QList<quint32> uids);
    static QList<IMAPMessage> messages(const QList<QByteArray> &responses);

    // No literal and no line of a response may exceed these: a hostile server cannot make the
    // client buffer without end. Bodies get their requested limit and some room.
    static constexpr qint64 literalLimit = 1 << 20;
    static constexpr qint64 bodyRoom = 1 << 16;
    static constexpr qint64 wholeBodyLimit = qint64(256) << 20;
    static constexpr qint64 lineLimit = qint64(64) << 20;

private:
    std::optional<QByteArray> response(double timeout);
    QByteArray bytes(qint64 count);
    QList<QByteArray> command(const QString &text);
    QList<QByteArray> finish(const QString &tag);
    QList<quint32> search(const QString &criteria);
    void pipelined(const QStringList &commands, const EachGroup &each);
    QString nextTag();
    void sendLine(const QString &line);

    std::unique_ptr<MailConnection> m_connection;
    IMAPLimits m_limits;
    MailBuffer m_buffer;
    int m_tagNumber = 0;
    QSet<QString> m_capabilities;
    bool m_isLoggedIn = false;
    qint64 m_literalLimit = literalLimit;
};

} // namespace zelk
