// What the sync engine's tests share: a real Dovecot, a store on a real SQLite file, an account
// on the server, and a connector that counts connections and keeps the command lines sent.
#pragma once

#include "TestSupport.h"
#include "mail/DovecotServer.h"

#include "mail/MailStream.h"
#include "mailstore/MailStore.h"
#include "mailsync/MailEngine.h"

#include <QUuid>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>

namespace zelk::test {

// Every line the client wrote, over all connections; waitable.
struct SentLines
{
    // Guards lines and connections, since a test may read them while the engine writes from
    // another thread.
    std::mutex lock;
    std::condition_variable changed;
    QList<QByteArray> lines;
    int connections = 0;

    // Counts entries that contain part, not its occurrences. An entry is what one send() call
    // wrote, cut to 200 bytes, so text beyond that is not found.
    int count(const QByteArray &part)
    {
        std::lock_guard<std::mutex> guard(lock);
        return int(std::count_if(lines.begin(), lines.end(), [&](const QByteArray &l) { return l.contains(part); }));
    }
    // Looks at everything sent so far before it waits, so a line written before the call is
    // enough. False means 60 seconds went by without a match.
    bool waitFor(const QByteArray &part)
    {
        std::unique_lock<std::mutex> guard(lock);
        return changed.wait_for(guard, std::chrono::seconds(60), [&] {
            return std::any_of(lines.begin(), lines.end(), [&](const QByteArray &l) { return l.contains(part); });
        });
    }
    int connectionCount()
    {
        std::lock_guard<std::mutex> guard(lock);
        return connections;
    }
};

// Passes every call on to the connection it owns and notes only what send() wrote. The record is
// shared, so it can outlive the connection.
class RecordingConnection final : public MailConnection
{
public:
    RecordingConnection(std::unique_ptr<MailConnection> inner, std::shared_ptr<SentLines> sent)
        : m_inner(std::move(inner)), m_sent(std::move(sent)) {}
    void send(const QByteArray &bytes) override
    {
        // Sent first: if the inner send() throws, nothing is recorded, so an entry means that the
        // bytes were handed on.
        m_inner->send(bytes);
        {
            std::lock_guard<std::mutex> guard(m_sent->lock);
            m_sent->lines.append(bytes.left(200));
        }
        m_sent->changed.notify_all();
    }
    std::optional<QByteArray> receive(double timeoutSeconds) override { return m_inner->receive(timeoutSeconds); }
    void startTLS() override { m_inner->startTLS(); }
    void close() noexcept override { m_inner->close(); }

private:
    std::unique_ptr<MailConnection> m_inner;
    std::shared_ptr<SentLines> m_sent;
};

// Makes every connection opened through inner write to the same record. The count goes up before
// inner is called, so an attempt that ends in an exception counts too.
inline MailConnector recording(MailConnector inner, std::shared_ptr<SentLines> sent)
{
    return [inner = std::move(inner), sent](const MailServer &server) -> std::unique_ptr<MailConnection> {
        {
            std::lock_guard<std::mutex> guard(sent->lock);
            ++sent->connections;
        }
        return std::make_unique<RecordingConnection>(inner(server), sent);
    };
}

// A plain message; `headers` come before the body (each ending in CR LF).
inline QByteArray message(const QString &subject, const QByteArray &headers = QByteArray(),
                          const QByteArray &body = "Hello there.\r\n")
{
    // One counter for the whole test program; together with the UUID it gives each message a
    // different Message-ID.
    static int counter = 0;
    return "From: Ana Lima <ana@example.org>\r\nTo: test@example.com\r\nSubject: " + subject.toUtf8() +
           "\r\nMessage-ID: <t" + QByteArray::number(++counter) + "." +
           QUuid::createUuid().toString(QUuid::Id128).toLatin1() + "@example.org>\r\n"
           "Date: Fri, 25 Dec 2026 10:00:00 +0000\r\n" + headers + "\r\n" + body;
}

// The server's flags of each message of `mailbox` (doveadm fetch), by the field `key`.
inline QMap<QString, QString> serverFields(const DovecotServer &dovecot, const QString &key, const QString &mailbox)
{
    const QString out = dovecot.doveadm(QStringLiteral("-f tab fetch"), {key + QStringLiteral(" flags"),
                                                                        QStringLiteral("mailbox"), mailbox, QStringLiteral("all")});
    QMap<QString, QString> fields;
    // The first line names the columns. A row of 7, tab, \Seen becomes the entry 7 with \Seen; the
    // empty piece after the last line break has no tab and is skipped.
    for (const QString &line : out.split(u'\n').mid(1)) {
        const QStringList parts = line.split(u'\t');
        if (parts.size() >= 2)
            fields.insert(parts[0].trimmed(), parts[1].trimmed());
    }
    // A key that occurs twice keeps only its last row, so by subject two messages of the same
    // subject make one entry.
    return fields;
}

class EngineTest : public testing::Test
{
protected:
    explicit EngineTest(DovecotServer::Extensions extensions = DovecotServer::Extensions::all,
                        DovecotServer::Replies replies = DovecotServer::Replies::real)
        : dovecot(std::make_unique<DovecotServer>(extensions, QString(), replies))
    {
    }

    void SetUp() override
    {
        // A failed assertion here ends SetUp(), and GoogleTest then skips the test body, so no
        // test runs with a null store or engine.
        ASSERT_TRUE(dovecot->isRunning()) << dovecot->startError().toStdString();
        store = std::make_unique<MailStore>(temp.file(QStringLiteral("support")));
        // The outgoing server at port 1 only fills the field; a test that sends puts a running
        // SMTPServer into account.smtp first.
        account = MailAccount::make(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(), QStringLiteral("Test"),
                                    dovecot->user(), std::nullopt, std::nullopt, dovecot->server(MailSecurity::tls),
                                    MailServer{QStringLiteral("127.0.0.1"), 1, MailSecurity::tls}, false);
        engine = makeEngine();
    }

    // The clock pointer and the certificates are fixed when the engine is built, while account.id
    // and hasPassword are read through this each time a password is asked for, so a test can
    // change those later. Engines built one after another share the record in sent.
    std::unique_ptr<MailEngine> makeEngine(const QList<QSslCertificate> &extra = {})
    {
        MailEngine::Options options;
        options.connector = recording(MailStream::connector(dovecot->authority() + extra), sent);
        const QString password = dovecot->password();
        options.password = [password, this](const QString &id) -> std::optional<QString> {
            if (id != account.id || !hasPassword)
                return std::nullopt;
            return password;
        };
        options.imapLimits.reply = 30;
        options.clock = clock;
        options.givenUp = [this](const QString &accountID, const QString &notice) { notices.append({accountID, notice}); };
        return std::make_unique<MailEngine>(*store, options);
    }

    // Stored subjects of a folder, sorted.
    QStringList subjects(const QString &path = QStringLiteral("INBOX")) const
    {
        MailQuery query;
        query.accountID = account.id;
        query.folder = path;
        query.limit = 100000;
        QStringList out;
        for (const MailSummary &s : store->messages(query))
            out.append(s.subject);
        out.sort();
        return out;
    }
    // Searches all folders by subject alone and returns the first match, so a test needs different
    // subjects. A missing one records a failure and returns a default summary, and the test goes
    // on.
    MailSummary summary(const QString &subject) const
    {
        MailQuery query;
        query.limit = 100000;
        for (const MailSummary &s : store->messages(query))
            if (s.subject == subject)
                return s;
        ADD_FAILURE() << "no stored message " << subject.toStdString();
        return {};
    }
    // The server's flags of each message of `mailbox` (doveadm fetch), by UID.
    QMap<quint32, QString> serverFlags(const QString &mailbox = QStringLiteral("INBOX")) const
    {
        QMap<quint32, QString> flags;
        const QMap<QString, QString> byUID = serverFields(QStringLiteral("uid"), mailbox);
        for (auto it = byUID.begin(); it != byUID.end(); ++it)
            flags.insert(it.key().toUInt(), it.value());
        return flags;
    }
    // The same by subject.
    QMap<QString, QString> serverSubjects(const QString &mailbox = QStringLiteral("INBOX")) const
    {
        return serverFields(QStringLiteral("hdr.subject"), mailbox);
    }
    QMap<QString, QString> serverFields(const QString &key, const QString &mailbox) const
    {
        // The member hides the free function of the same name, so the call has to name its
        // namespace.
        return test::serverFields(*dovecot, key, mailbox);
    }

    // Members are destroyed in reverse order, so the folder goes last, after the store whose file
    // lies in it.
    TempFolder temp;
    std::unique_ptr<DovecotServer> dovecot;
    std::unique_ptr<MailStore> store;
    MailAccount account;
    std::shared_ptr<SentLines> sent = std::make_shared<SentLines>();
    bool hasPassword = true;
    const Clock *clock = nullptr; // the engine's time of day; the system's when null
    QList<std::pair<QString, QString>> notices; // changes given up: the account and the notice
    // Destroyed first, since its callbacks reach into account, hasPassword and notices.
    std::unique_ptr<MailEngine> engine;
};

} // namespace zelk::test
