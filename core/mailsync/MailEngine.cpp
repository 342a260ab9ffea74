#include "mailsync/MailEngine.h"

#include "mail/MIME.h"
#include "mail/MailStream.h"
#include "mailstore/MailKeychain.h"
#include "support/Catalog.h"
#include "support/Text.h"

#include <algorithm>

namespace zelk {

namespace {

// Closes the client when the operation leaves, on success and on error alike.
struct Closing
{
    IMAPClient &client;
    ~Closing() { client.close(); }
};

MailConnector orDefault(const MailConnector &connector)
{
    return connector ? connector : MailStream::connector();
}

std::unique_ptr<IMAPClient> loggedIn(const MailConnector &connector, const MailAccount &account,
                                     const QString &password, const IMAPLimits &limits)
{
    auto client = std::make_unique<IMAPClient>(connector(account.imap), limits);
    try {
        client->start(account.username, password, account.imap.security);
    } catch (...) {
        client->close();
        throw;
    }
    return client;
}

// What the server refuses however often it is asked, by its answer alone: a folder or a
// destination that is not there, an operation it can never carry out or will not allow, a
// mailbox it keeps read-only, a command it calls wrong, a copy already there, a move with no
// destination. Other refusals (a mailbox in use, a limit, a fault of the server's, a code not
// known here or none) may pass, unless the folder the change is in is gone, until they have
// repeated for long enough.
bool neverPasses(const MailError &error)
{
    if (error.kind() == MailError::Kind::noFolder)
        return true;
    if (error.kind() != MailError::Kind::refused)
        return false;
    const QString code = IMAPClient::responseCode(error.reply());
    for (const QStringView never : {u"NONEXISTENT", u"TRYCREATE", u"CANNOT", u"NOPERM", u"READ-ONLY", u"CLIENTBUG",
                                    u"ALREADYEXISTS"})
        if (code == never)
            return true;
    return false;
}

// The notice of a change given up on: the mail, what was asked of the server and its answer.
QString givenUp(const MailChange &change, const QString &subject, const MailError &error)
{
    QString text;
    switch (change.kind) {
    case MailChange::Kind::read:
        text = change.isOn ? Catalog::tr("The mail server kept refusing to mark \"%1\" as read, so Zelk stopped asking. On the server it stays as it was. The server said: %2")
                           : Catalog::tr("The mail server kept refusing to mark \"%1\" as unread, so Zelk stopped asking. On the server it stays as it was. The server said: %2");
        break;
    case MailChange::Kind::flagged:
        text = change.isOn ? Catalog::tr("The mail server kept refusing to flag \"%1\", so Zelk stopped asking. On the server it stays as it was. The server said: %2")
                           : Catalog::tr("The mail server kept refusing to unflag \"%1\", so Zelk stopped asking. On the server it stays as it was. The server said: %2");
        break;
    case MailChange::Kind::move:
        text = Catalog::tr("The mail server kept refusing to move \"%1\", so Zelk stopped asking. On the server it stays where it was. The server said: %2");
        break;
    }
    return text.arg(subject, error.reply());
}

} // namespace

MailEngine::MailEngine(MailStore &store, Options options)
    : m_store(store),
      m_connector(orDefault(options.connector)),
      m_password(options.password ? options.password : MailPasswordLookup(&MailKeychain::password)),
      m_clock(options.clock ? *options.clock : Clock::system()),
      m_continuous(options.continuous ? *options.continuous : ContinuousClock::system()),
      m_imapLimits(options.imapLimits),
      m_smtpLimits(options.smtpLimits),
      m_givenUp(options.givenUp)
{
}

QList<IMAPFolder> MailEngine::test(const MailAccount &account, const QString &password, const MailConnector &connector,
                                   IMAPLimits limits)
{
    const auto client = loggedIn(orDefault(connector), account, password, limits);
    Closing closing{*client};
    return client->folders();
}

QList<QList<quint32>> MailEngine::chunked(const QList<quint32> &values, int size)
{
    QList<QList<quint32>> groups;
    for (qsizetype start = 0; start < values.size(); start += size)
        groups.append(values.mid(start, size));
    return groups;
}

std::optional<QString> MailEngine::password(const QString &accountID) const
{
    return m_password(accountID);
}

std::unique_ptr<IMAPClient> MailEngine::imap(const MailAccount &account) const
{
    const std::optional<QString> secret = password(account.id);
    if (!secret)
        throw MailError::noPassword();
    return imap(account, *secret);
}

std::unique_ptr<IMAPClient> MailEngine::imap(const MailAccount &account, const QString &password) const
{
    return loggedIn(m_connector, account, password, m_imapLimits);
}

void MailEngine::refreshFolders(const MailAccount &account)
{
    const auto client = imap(account);
    Closing closing{*client};
    m_store.saveFolders(client->folders(), account.id);
}

void MailEngine::sync(const MailAccount &account, const std::optional<QString> &extra)
{
    const auto client = imap(account);
    Closing closing{*client};
    const QList<IMAPFolder> listed = client->folders();
    m_store.saveFolders(listed, account.id);
    // Local changes reach the server before any folder is read. One the server refuses for now
    // waits with those after it, and its refusal is the sync's once the folders are synced.
    const std::optional<MailError> refusal = replay(account, *client, &listed);

    // The folders as just stored (a path listed twice keeps its last entry), in the store's order
    // of names; taken from the list rather than read back, since the store's folder list counts
    // every folder's unread mail.
    QList<IMAPFolder> folders;
    for (const IMAPFolder &folder : listed) {
        folders.removeIf([&](const IMAPFolder &f) { return f.path == folder.path; });
        folders.append(folder);
    }
    std::stable_sort(folders.begin(), folders.end(),
                     [](const IMAPFolder &a, const IMAPFolder &b) { return Text::codePointLess(a.name, b.name); });

    // Each path with the role that picks its window; the extra folder may be unknown to the store.
    QList<std::pair<QString, bool>> paths;
    for (const MailFolderRole role : {MailFolderRole(MailFolderRole::inbox), MailFolderRole(MailFolderRole::sent)})
        for (const IMAPFolder &folder : folders)
            if (folder.role == role)
                paths.append({folder.path, role == MailFolderRole::sent});
    if (extra && std::none_of(paths.begin(), paths.end(), [&](const auto &p) { return p.first == *extra; })) {
        const auto known = std::find_if(folders.begin(), folders.end(), [&](const IMAPFolder &f) { return f.path == *extra; });
        paths.append({*extra, known != folders.end() && known->role == MailFolderRole::sent});
    }
    for (const auto &[path, isSent] : paths)
        syncFolder(path, isSent, account, *client);
    if (refusal)
        throw *refusal;
}

void MailEngine::syncFolder(const QString &path, bool isSent, const MailAccount &account, IMAPClient &client)
{
    // Read-only, so that syncing never changes a flag on the server.
    const IMAPSelection selection = client.select(path, true);
    const quint32 lastUID = m_store.syncState(account.id, path, selection.uidValidity);
    const QDateTime since = m_clock.now().addSecs(-(isSent ? sentWindow : window));
    const QList<quint32> server = client.uids(since); // ascending
    const QSet<quint32> stored = m_store.storedUIDs(account.id, path);
    const QSet<quint32> onServer(server.begin(), server.end());

    // Gone from the server; stored mail older than the window stays. A window without mail has
    // no oldest UID to tell old mail from gone mail by, so the stored UIDs are fetched: the
    // server answers only for the messages it still holds.
    QList<quint32> vanished;
    if (server.isEmpty()) {
        QList<quint32> kept(stored.begin(), stored.end());
        std::sort(kept.begin(), kept.end());
        QSet<quint32> held;
        client.flags(chunked(kept, flagGroup), [&](QList<IMAPMessage> &&messages) {
            for (const IMAPMessage &message : messages)
                held.insert(message.uid);
            m_store.updateFlags(messages, account.id, path);
        });
        for (const quint32 uid : kept)
            if (!held.contains(uid))
                vanished.append(uid);
    } else {
        for (const quint32 uid : stored)
            if (!onServer.contains(uid) && uid >= server.first())
                vanished.append(uid);
        std::sort(vanished.begin(), vanished.end());
    }
    m_store.remove(vanished, account.id, path);

    QList<quint32> known;
    QList<quint32> fresh;
    for (const quint32 uid : server)
        (stored.contains(uid) ? known : fresh).append(uid);
    client.flags(chunked(known, flagGroup),
                 [&](QList<IMAPMessage> &&messages) { m_store.updateFlags(messages, account.id, path); });

    // The newest first when there are too many: the rest come at later syncs.
    if (fresh.size() > maxMessages)
        fresh = fresh.mid(fresh.size() - maxMessages);
    client.bodies(chunked(fresh, fetchBatch), bodyLimit, [&](QList<IMAPMessage> &&messages) {
        QList<MailRecord> records;
        records.reserve(messages.size());
        for (IMAPMessage &message : messages) {
            MailRecord record;
            record.uid = message.uid;
            record.isRead = message.isRead();
            record.isFlagged = message.isFlagged();
            record.mail = MIME::parse(message.body.value_or(QByteArray()));
            message.body.reset();
            records.append(std::move(record));
        }
        m_store.insert(records, account.id, path);
    });
    m_store.setLastUID(std::max(lastUID, server.isEmpty() ? 0u : server.last()), account.id, path);
}

void MailEngine::flush(const MailAccount &account)
{
    if (m_store.pendingChanges(account.id).isEmpty())
        return;
    const auto client = imap(account);
    Closing closing{*client};
    if (const std::optional<MailError> refusal = replay(account, *client))
        throw *refusal;
}

std::optional<MailError> MailEngine::replay(const MailAccount &account, IMAPClient &client,
                                            const QList<IMAPFolder> *listed)
{
    // The server's folders, listed once a refusal needs them. Servers word the refusal of a
    // folder that is gone differently (Dovecot gives no code when selecting one), so the list
    // tells whether the change's folder is still there.
    std::optional<QSet<QString>> paths;
    const auto isGone = [&](const QString &folder) {
        if (!paths) {
            paths.emplace();
            for (const IMAPFolder &each : listed ? *listed : client.folders())
                paths->insert(each.path);
        }
        return !paths->contains(folder);
    };
    for (const auto &[id, change] : m_store.pendingChanges(account.id)) {
        try {
            apply(change, client);
        } catch (const MailError &error) {
            // Anything that may pass later keeps this change and every later one queued, in
            // order. After a refusal the conversation goes on; any other error ends it.
            const bool refused = error.kind() == MailError::Kind::refused;
            if (!neverPasses(error) && !(refused && isGone(change.folder))) {
                if (!refused)
                    throw;
                // Refused over enough replays and long enough, it ends, and the user is told
                // that the server keeps the mail as it has it.
                const QDateTime now = m_clock.now();
                const MailRefusals refusals = m_store.countRefusal(id, now);
                if (refusals.passes < refusalPasses || refusals.first.secsTo(now) < refusalSpan)
                    return error;
                const QString notice = givenUp(change, subjectOf(change, client), error);
                m_store.finishChange(id);
                if (m_givenUp)
                    m_givenUp(change.accountID, notice);
                continue;
            }
        }
        m_store.finishChange(id);
    }
    return std::nullopt;
}

QString MailEngine::subjectOf(const MailChange &change, IMAPClient &client)
{
    // The server still holds the mail; its headers name it. A failure leaves its Message-ID.
    try {
        client.select(change.folder, true);
        const QList<quint32> uids = change.uid ? QList<quint32>{*change.uid} : client.uids(change.messageID);
        if (!uids.isEmpty())
            for (const IMAPMessage &message : client.bodies({uids.first()}, headerLimit))
                if (message.body)
                    if (const QString subject = MIME::parse(*message.body).subject; !subject.isEmpty())
                        return subject;
    } catch (const MailError &error) {
        if (error.kind() != MailError::Kind::refused)
            throw;
    }
    return change.messageID;
}

void MailEngine::apply(const MailChange &change, IMAPClient &client)
{
    client.select(change.folder, false);
    const QList<quint32> uids = change.uid ? QList<quint32>{*change.uid} : client.uids(change.messageID);
    if (uids.isEmpty())
        return;
    switch (change.kind) {
    case MailChange::Kind::read:
        client.setFlag(QStringLiteral("\\Seen"), change.isOn, uids);
        break;
    case MailChange::Kind::flagged:
        client.setFlag(QStringLiteral("\\Flagged"), change.isOn, uids);
        break;
    case MailChange::Kind::move: {
        std::optional<QString> destination = change.targetPath;
        if (!destination && change.target)
            if (const auto folder = m_store.folder(change.accountID, *change.target))
                destination = folder->path;
        if (!destination)
            throw MailError::noFolder();
        client.move(uids, *destination);
        break;
    }
    }
}

bool MailEngine::waitForMail(const MailAccount &account, double seconds, std::stop_token stop)
{
    const std::optional<MailFolder> inbox = m_store.folder(account.id, MailFolderRole::inbox);
    if (!inbox) {
        // The caller syncs next, which lists the folders again.
        m_continuous.pause(noInboxPause, stop);
        return true;
    }
    const auto client = imap(account);
    Closing closing{*client};
    const IMAPSelection selection = client->select(inbox->path, true);
    // Mail delivered since the last sync is already in the box, and IDLE tells only of what
    // comes after it starts; the window's newest UID against the one taken in shows it.
    const std::optional<quint32> taken = m_store.lastUID(account.id, inbox->path, selection.uidValidity);
    if (!taken)
        return true;
    if (selection.uidNext > *taken + 1) {
        const QList<quint32> recent = client->uids(m_clock.now().addSecs(-window)); // ascending
        if (!recent.isEmpty() && recent.last() > *taken)
            return true;
    }
    return client->idle(seconds, stop);
}

std::optional<QByteArray> MailEngine::attachment(qint64 index, const MailSummary &summary, const MailAccount &account)
{
    QList<IMAPMessage> messages;
    {
        const auto client = imap(account);
        Closing closing{*client};
        const IMAPSelection selection = client->select(summary.folder, true);
        // A mailbox made again gives its UIDs to other messages: the stored copy is brought up
        // to date instead, and nothing is fetched by the old UID.
        if (!m_store.lastUID(account.id, summary.folder, selection.uidValidity)) {
            const QList<MailFolder> folders = m_store.folders(account.id);
            const bool isSent = std::any_of(folders.begin(), folders.end(), [&](const MailFolder &folder) {
                return folder.path == summary.folder && folder.role == MailFolderRole::sent;
            });
            syncFolder(summary.folder, isSent, account, *client);
            throw MailError::folderChanged();
        }
        messages = client->bodies({summary.uid}, std::nullopt);
    }
    for (const IMAPMessage &message : messages)
        if (message.uid == summary.uid && message.body)
            return MIME::attachment(index, *message.body);
    return std::nullopt;
}

void MailEngine::send(const OutgoingMail &mail, const MailAccount &from)
{
    const std::optional<QString> secret = password(from.id);
    if (!secret)
        throw MailError::noPassword();
    SMTPClient(m_connector(from.smtp), m_smtpLimits).send(mail, from.username, *secret, from.smtp.security);

    // Sent: the copy is best effort, the delivery already succeeded.
    if (from.savesSent)
        return;
    const std::optional<MailFolder> sent = m_store.folder(from.id, MailFolderRole::sent);
    if (!sent)
        return;
    try {
        const auto client = imap(from, *secret);
        Closing closing{*client};
        client->append(mail.rfc822(), sent->path, QStringLiteral("\\Seen"));
    } catch (const std::exception &) {
    }
}

} // namespace zelk
