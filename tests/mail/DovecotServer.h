// A real Dovecot IMAP server on loopback for one test or benchmark, started by the
// dovecot-instance script beside this file in a short temporary folder and stopped with it.
// The password lives only in memory here; the server's passwd file holds its hash.
#pragma once

#include "mail/MailServer.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QSaveFile>
#include <QSslCertificate>
#include <QTemporaryDir>
#include <QUuid>
#include <csignal>
#include <optional>
#include <cstdio>
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace zelk::test {

class DovecotServer
{
public:
    enum class Extensions { all, withoutMoveAndUIDPLUS };
    // `scripted`: a command given a reply with `script` gets that answer instead of being
    // carried out (a plugin of the tests), as a busy or faulty server answers.
    enum class Replies { real, scripted };

    // `password`: the user's, a made-up one when empty.
    explicit DovecotServer(Extensions extensions = Extensions::all, const QString &password = QString(),
                           Replies replies = Replies::real)
        : m_dir(QStringLiteral("/tmp/zd-XXXXXX")),
          m_password(password.isEmpty() ? QUuid::createUuid().toString(QUuid::WithoutBraces) : password)
    {
        QStringList arguments{m_dir.path(), user()};
        if (extensions == Extensions::withoutMoveAndUIDPLUS)
            arguments << QStringLiteral("--no-move");
        if (replies == Replies::scripted)
            arguments << QStringLiteral("--scripted-replies");
        QProcess start;
        start.start(scriptPath(), arguments);
        start.write(m_password.toUtf8());
        start.closeWriteChannel();
        start.waitForFinished(60000);
        m_error = QString::fromUtf8(start.readAllStandardError());
        QFile ports(m_dir.filePath(QStringLiteral("ports")));
        QFile pid(m_dir.filePath(QStringLiteral("master.pid")));
        if (start.exitCode() != 0 || !ports.open(QIODevice::ReadOnly) || !pid.open(QIODevice::ReadOnly))
            return;
        const QList<QByteArray> numbers = ports.readAll().trimmed().split(' ');
        m_imapPort = numbers.value(0).toInt();
        m_imapsPort = numbers.value(1).toInt();
        m_pid = pid.readAll().trimmed().toInt();
    }

    ~DovecotServer()
    {
        if (m_pid <= 0)
            return;
        // The master is no child of ours: wait for its end through a process descriptor.
        const int fd = int(::syscall(SYS_pidfd_open, m_pid, 0));
        ::kill(m_pid, SIGTERM);
        if (fd >= 0) {
            pollfd end{fd, POLLIN, 0};
            ::poll(&end, 1, 10000);
            ::close(fd);
        }
    }

    bool isRunning() const { return m_pid > 0; }
    const QString &startError() const { return m_error; }
    QString user() const { return QStringLiteral("test@example.com"); }
    const QString &password() const { return m_password; }
    QString folder() const { return m_dir.path(); }
    QString configuration() const { return m_dir.filePath(QStringLiteral("dovecot.conf")); }
    QList<QSslCertificate> authority() const
    {
        return QSslCertificate::fromPath(m_dir.filePath(QStringLiteral("tls/ca.pem")));
    }
    QString authorityPath() const { return m_dir.filePath(QStringLiteral("tls/ca.pem")); }

    MailServer server(MailSecurity security) const
    {
        return MailServer{QStringLiteral("127.0.0.1"), security == MailSecurity::tls ? m_imapsPort : m_imapPort, security};
    }

    // Delivers a message into `mailbox` as a mail server's local delivery does (doveadm save).
    // On a loaded machine a run now and then fails, even panics (a deadlock on the mailbox list
    // index while an IMAP login creates the mailboxes); it may have stored the message before it
    // failed, so the mailbox's count decides whether to try again, and a message is never stored
    // twice. What doveadm said goes to standard error. A run that does not end within a minute
    // is a failure.
    bool save(const QByteArray &message, const QString &mailbox = QStringLiteral("INBOX")) const
    {
        const std::optional<int> before = messageCount(mailbox);
        for (int attempt = 1; attempt <= 3; ++attempt) {
            QProcess save;
            startSave(save, mailbox);
            save.write(message);
            save.closeWriteChannel();
            if (!save.waitForFinished(60000)) {
                save.kill();
                save.waitForFinished();
                return false;
            }
            if (save.exitStatus() == QProcess::NormalExit && save.exitCode() == 0)
                return true;
            std::fprintf(stderr, "doveadm save, attempt %d, %s %d: %s\n", attempt,
                         save.exitStatus() == QProcess::NormalExit ? "exit" : "crash", save.exitCode(),
                         save.readAllStandardError().constData());
            ::usleep(200 * 1000);
            if (!before)
                return false;
            const std::optional<int> after = messageCount(mailbox);
            if (!after)
                return false;
            if (*after > *before) {
                std::fprintf(stderr, "doveadm save, attempt %d: the message was stored all the same\n", attempt);
                return true;
            }
        }
        return false;
    }
    // The number of messages in `mailbox`, none when doveadm cannot tell (tried three times).
    std::optional<int> messageCount(const QString &mailbox = QStringLiteral("INBOX")) const
    {
        for (int attempt = 1; attempt <= 3; ++attempt) {
            int exitCode = -1;
            const QString out =
                doveadm(QStringLiteral("-f tab mailbox status"), {QStringLiteral("messages"), mailbox}, &exitCode);
            const QStringList rows = out.split(u'\n', Qt::SkipEmptyParts);
            bool ok = false;
            const int count = rows.size() == 2 ? rows[1].split(u'\t').last().trimmed().toInt(&ok) : -1;
            if (exitCode == 0 && ok)
                return count;
            ::usleep(200 * 1000);
        }
        return std::nullopt;
    }
    // The same, without waiting: `save` reads the message from its standard input.
    void startSave(QProcess &save, const QString &mailbox = QStringLiteral("INBOX")) const
    {
        save.start(QStringLiteral("doveadm"), {QStringLiteral("-c"), configuration(), QStringLiteral("save"),
                                               QStringLiteral("-u"), user(), QStringLiteral("-m"), mailbox});
    }

    // Writes messages as files straight into a mailbox's Maildir, dated `received` (the date a
    // search by day sees), which Dovecot takes in at its next look; far faster than a save each.
    bool deliverFiles(const QList<QByteArray> &messages, const QString &mailbox = QStringLiteral("INBOX"),
                      const QDateTime &received = QDateTime::currentDateTimeUtc()) const
    {
        QString maildir = m_dir.path() + QStringLiteral("/mail/") + user() + QStringLiteral("/Maildir");
        if (mailbox != u"INBOX")
            maildir += u'/' + mailbox;
        for (const char *sub : {"cur", "new", "tmp"})
            if (!QDir().mkpath(maildir + u'/' + QLatin1String(sub)))
                return false;
        const QString stamp = QString::number(received.toSecsSinceEpoch());
        for (qsizetype i = 0; i < messages.size(); ++i) {
            QFile file(maildir + QStringLiteral("/cur/%1.M%2P%3.%4.test:2,")
                                     .arg(stamp).arg(i + 1).arg(::getpid()).arg(QUuid::createUuid().toString(QUuid::Id128)));
            if (!file.open(QIODevice::WriteOnly) || file.write(messages[i]) != messages[i].size() || !file.flush() ||
                !file.setFileTime(received, QFileDevice::FileModificationTime))
                return false;
        }
        if (::getuid() == 0)
            return QProcess::execute(QStringLiteral("chown"), {QStringLiteral("-R"), QStringLiteral("5028:5028"),
                                                               m_dir.path() + QStringLiteral("/mail")}) == 0;
        return true;
    }

    // From now on `command` (its name as the server knows it, "UID MOVE") is answered with
    // `reply`, what follows the tag ("NO [INUSE] Mailbox is in use"); an empty reply lets it be
    // carried out again. Needs Replies::scripted.
    bool script(const QString &command, const QString &reply)
    {
        if (reply.isEmpty())
            m_script.remove(command);
        else
            m_script.insert(command, reply);
        QString lines;
        for (auto it = m_script.begin(); it != m_script.end(); ++it)
            lines += it.key() + u'\t' + it.value() + u'\n';
        // Whole or not at all: the server reads the file at every command.
        QSaveFile file(m_dir.filePath(QStringLiteral("replies")));
        return file.open(QIODevice::WriteOnly) && file.write(lines.toUtf8()) >= 0 && file.commit();
    }

    // Runs doveadm on this instance for its user: `command` (global options first, e.g. "-f tab
    // fetch", or "flags add"), then "-u" and the user, then `arguments`; its standard output.
    QString doveadm(const QString &command, const QStringList &arguments, int *exitCode = nullptr) const
    {
        QProcess run;
        run.start(QStringLiteral("doveadm"), QStringList{QStringLiteral("-c"), configuration()} +
                                                 command.split(u' ') + QStringList{QStringLiteral("-u"), user()} + arguments);
        run.waitForFinished(60000);
        if (exitCode)
            *exitCode = run.exitStatus() == QProcess::NormalExit ? run.exitCode() : -1;
        return QString::fromUtf8(run.readAllStandardOutput());
    }

private:
    static QString scriptPath()
    {
        return QFileInfo(QString::fromUtf8(__FILE__)).absolutePath() + QStringLiteral("/dovecot-instance");
    }

    QTemporaryDir m_dir;
    QString m_password;
    QMap<QString, QString> m_script;
    QString m_error;
    int m_imapPort = 0;
    int m_imapsPort = 0;
    pid_t m_pid = 0;
};

} // namespace zelk::test
