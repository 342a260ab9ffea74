// The one component that talks to mail servers for a MailStore: it tests a new account's
// settings, keeps each account's folder list and the recent mail of its Inbox and Sent folders
// in the store, replays the queue of local changes, waits for new mail, downloads attachments
// and sends mail. It keeps no state between calls: every operation opens its own connection,
// logs in, works and closes it before it returns, so operations may run at the same time on
// worker threads of their own (every operation blocks; never call one on the main thread).
#pragma once

#include "mail/IMAPClient.h"
#include "mail/MailConnection.h"
#include "mail/OutgoingMail.h"
#include "mail/SMTPClient.h"
#include "mailstore/MailStore.h"
#include "support/Clock.h"
#include "support/ContinuousClock.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>
#include <optional>
#include <stop_token>

namespace zelk {

// Safe to call from any thread: an account id gives its password, if there is one.
using MailPasswordLookup = std::function<std::optional<QString>(const QString &accountID)>;

// What a MailEngine is made with; every part has a default.
struct MailEngineOptions
{
    MailConnector connector; // MailStream's when empty
    MailPasswordLookup password; // MailKeychain's when empty
    const Clock *clock = nullptr; // the time of day the windows end at; the system's when null
    const ContinuousClock *continuous = nullptr; // for pauses; the boot clock when null
    IMAPLimits imapLimits;
    SMTPLimits smtpLimits;
    // Told, on the engine's thread, of a queued change the server kept refusing and that was
    // given up: the account's id and the notice for the user.
    std::function<void(const QString &accountID, const QString &notice)> givenUp;
};

class MailEngine
{
public:
    using Options = MailEngineOptions;

    explicit MailEngine(MailStore &store, Options options = {});

    // Logs in with the given password and lists the account's folders; touches no store.
    static QList<IMAPFolder> test(const MailAccount &account, const QString &password,
                                  const MailConnector &connector = {}, IMAPLimits limits = {});

    // Replaces the account's stored folder list with the server's.
    void refreshFolders(const MailAccount &account);
    // Lists and saves the folders, replays the queue, then syncs the Inbox and Sent folders and
    // `extra` (the folder being looked at). The first failing folder ends the sync with its error;
    // a queued change the server refused for now is thrown once the folders are synced.
    void sync(const MailAccount &account, const std::optional<QString> &extra = std::nullopt);
    // Replays the account's queued changes; connects only when there are some. A change the
    // server refuses for now stays queued with every later one, and its refusal is thrown; one
    // refused at `refusalPasses` replays or more over `refusalSpan` seconds or more (by the
    // options' clock) is given up, and the options' `givenUp` told.
    void flush(const MailAccount &account);
    // True when new mail may have arrived within `seconds`, false when the time ran out quietly;
    // true at once when the Inbox holds recent mail the last sync did not take in.
    // Without a stored Inbox: a pause of `noInboxPause` on the continuous clock, then true.
    bool waitForMail(const MailAccount &account, double seconds, std::stop_token stop = {});
    // The bytes of attachment `index` of a stored message, fetched whole from its folder. When
    // the folder was made again on the server since (another UIDVALIDITY), the folder is synced
    // again and MailError::folderChanged thrown.
    std::optional<QByteArray> attachment(qint64 index, const MailSummary &summary, const MailAccount &account);
    // Delivers over SMTP (its failure is the send's); then, unless the server files sent mail
    // itself, appends the same bytes, read, to the stored Sent folder, at best effort.
    void send(const OutgoingMail &mail, const MailAccount &from);

    static constexpr qint64 window = 7776000; // 90 days
    static constexpr qint64 sentWindow = 63072000; // 730 days, for the Sent folder
    static constexpr int maxMessages = 2000; // new messages of one folder in one sync
    static constexpr int flagGroup = 500;
    static constexpr int fetchBatch = 25;
    static constexpr qint64 bodyLimit = 5242880;
    static constexpr double noInboxPause = 60;
    static constexpr int refusalPasses = 10;
    static constexpr qint64 refusalSpan = 86400; // a day
    static constexpr qint64 headerLimit = 16384; // of a mail named in a notice

    // Consecutive slices of `size` (positive) in order, the last one shorter; none of an empty list.
    static QList<QList<quint32>> chunked(const QList<quint32> &values, int size);

private:
    std::optional<QString> password(const QString &accountID) const;
    std::unique_ptr<IMAPClient> imap(const MailAccount &account) const;
    std::unique_ptr<IMAPClient> imap(const MailAccount &account, const QString &password) const;
    void syncFolder(const QString &path, bool isSent, const MailAccount &account, IMAPClient &client);
    // The refusal that stopped the replay when the server refused a change only for now.
    // `listed`: the server's folders when the caller has just listed them.
    std::optional<MailError> replay(const MailAccount &account, IMAPClient &client,
                                    const QList<IMAPFolder> *listed = nullptr);
    void apply(const MailChange &change, IMAPClient &client);
    QString subjectOf(const MailChange &change, IMAPClient &client);

    MailStore &m_store;
    const MailConnector m_connector;
    const MailPasswordLookup m_password;
    const Clock &m_clock;
    const ContinuousClock &m_continuous;
    const IMAPLimits m_imapLimits;
    const SMTPLimits m_smtpLimits;
    const std::function<void(const QString &, const QString &)> m_givenUp;
};

} // namespace zelk
