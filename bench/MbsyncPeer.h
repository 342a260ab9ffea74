// mbsync (isync) pulling a loopback Dovecot's Inbox into a Maildir of its own over TLS: the peer
// the mail benchmarks run beside in the same run. Without a disk flush per message, so the
// comparison is of the conversation, not of fsync; the password reaches mbsync through its
// environment, never through a file.
#pragma once

#include "../tests/mail/DovecotServer.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace zelk::bench {

class MbsyncPeer
{
public:
    explicit MbsyncPeer(const test::DovecotServer &dovecot)
    {
        const MailServer imaps = dovecot.server(MailSecurity::tls);
        QFile file(config());
        if (file.open(QIODevice::WriteOnly))
            file.write(QStringLiteral("FSync no\n\nIMAPAccount bench\nHost localhost\nPort %1\nUser %2\n"
                                      "PassCmd \"printenv ZELK_BENCH_PASSWORD\"\nSSLType IMAPS\nCertificateFile %3\n\n"
                                      "IMAPStore remote\nAccount bench\n\n"
                                      "MaildirStore local\nPath %4/store/\nInbox %4/store/INBOX\n\n"
                                      "Channel bench\nFar :remote:\nNear :local:\nPatterns INBOX\nCreate Near\nSync Pull\n"
                                      "SyncState *\n")
                           .arg(imaps.port)
                           .arg(dovecot.user(), dovecot.authorityPath(), m_local.path())
                           .toUtf8());
        m_environment.insert(QStringLiteral("ZELK_BENCH_PASSWORD"), dovecot.password());
    }

    // The local copy and its sync state gone: the next run is a first sync.
    void clear()
    {
        QDir(store()).removeRecursively();
        QDir().mkpath(store());
    }

    // One mbsync run; empty when it succeeded, else what it printed.
    QString run()
    {
        QProcess mbsync;
        mbsync.setProcessEnvironment(m_environment);
        mbsync.start(QStringLiteral("mbsync"), {QStringLiteral("-q"), QStringLiteral("-c"), config(), QStringLiteral("-a")});
        mbsync.waitForFinished(600000);
        if (mbsync.exitStatus() == QProcess::NormalExit && mbsync.exitCode() == 0)
            return QString();
        return QStringLiteral("mbsync failed: ") + QString::fromUtf8(mbsync.readAllStandardError());
    }

    // Times each iteration's run; `fresh`: from an empty Maildir each time (a first sync). Skips
    // with mbsync's error, or when the local Inbox does not end with `expected` messages.
    void time(benchmark::State &state, bool fresh, qsizetype expected)
    {
        for (auto _ : state) {
            if (fresh) {
                state.PauseTiming();
                clear();
                state.ResumeTiming();
            }
            const QString failure = run();
            if (!failure.isEmpty()) {
                state.SkipWithError(failure.toUtf8().constData());
                return;
            }
        }
        if (pulled() != expected)
            state.SkipWithError("mbsync did not pull the whole mailbox");
    }

    // The messages of the local Inbox.
    qsizetype pulled() const
    {
        const QDir::Filters files = QDir::Files | QDir::NoDotAndDotDot;
        return QDir(store() + QStringLiteral("/INBOX/cur")).entryList(files).size()
            + QDir(store() + QStringLiteral("/INBOX/new")).entryList(files).size();
    }

private:
    QString config() const { return m_local.filePath(QStringLiteral("mbsyncrc")); }
    QString store() const { return m_local.filePath(QStringLiteral("store")); }

    QTemporaryDir m_local;
    QProcessEnvironment m_environment = QProcessEnvironment::systemEnvironment();
};

} // namespace zelk::bench
