// A real SMTP submission server on loopback for one test (npm smtp-server, in peers/), with its
// own test CA; each message it receives comes back as one JSON record: the envelope, the login
// method, the raw bytes and what mailparser reads from them. The password lives only in memory.
#pragma once

#include "mail/MailServer.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSslCertificate>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUuid>
#include <csignal>

namespace zelk::test {

class SMTPServer
{
public:
    // `methods`: the logins offered, e.g. "PLAIN,LOGIN"; `implicitTLS`: TLS from the first byte.
    // `login` and `secret` (a made-up pair when empty): the one login the server accepts, e.g.
    // an IMAP server's, for an account that logs in to both with the same pair.
    explicit SMTPServer(const QString &methods = QStringLiteral("PLAIN,LOGIN"), bool implicitTLS = false,
                        const QString &login = QString(), const QString &secret = QString())
        : m_dir(QStringLiteral("/tmp/zs-XXXXXX")),
          m_user(login.isEmpty() ? QStringLiteral("sender@example.com") : login),
          m_password(secret.isEmpty() ? QUuid::createUuid().toString(QUuid::WithoutBraces) : secret),
          m_implicitTLS(implicitTLS)
    {
        const QString here = QFileInfo(QString::fromUtf8(__FILE__)).absolutePath();
        QProcess certificates;
        certificates.start(here + QStringLiteral("/test-certificates"), {tlsDir()});
        certificates.waitForFinished(60000);
        m_server.setWorkingDirectory(here + QStringLiteral("/peers"));
        m_server.setProcessChannelMode(QProcess::SeparateChannels);
        m_server.start(QStandardPaths::findExecutable(QStringLiteral("node")),
                       {QStringLiteral("smtp-server.mjs"), tlsDir(),
                        implicitTLS ? QStringLiteral("tls") : QStringLiteral("starttls"), methods});
        m_server.write((user() + u'\n' + m_password + u'\n').toUtf8());
        m_server.closeWriteChannel();
        const std::optional<QByteArray> first = line(30000);
        if (first && first->startsWith("PORT "))
            m_port = first->mid(5).trimmed().toInt();
    }

    ~SMTPServer()
    {
        m_server.terminate();
        m_server.waitForFinished(10000);
    }

    bool isRunning() const { return m_port > 0; }
    QString startError() { return QString::fromUtf8(m_server.readAllStandardError()); }
    const QString &user() const { return m_user; }
    const QString &password() const { return m_password; }
    QList<QSslCertificate> authority() const
    {
        return QSslCertificate::fromPath(tlsDir() + QStringLiteral("/ca.pem"));
    }
    MailServer server(MailSecurity security) const
    {
        return MailServer{QStringLiteral("127.0.0.1"), m_port, security};
    }

    // The next message the server received, waiting for it up to `ms`.
    std::optional<QJsonObject> received(int ms = 30000)
    {
        const std::optional<QByteArray> record = line(ms);
        if (!record)
            return std::nullopt;
        return QJsonDocument::fromJson(*record).object();
    }

    // Accepts the messages to "held…" recipients received so far.
    void release() { ::kill(pid_t(m_server.processId()), SIGUSR2); }

private:
    QString tlsDir() const { return m_dir.filePath(QStringLiteral("tls")); }

    std::optional<QByteArray> line(int ms)
    {
        while (!m_server.canReadLine()) {
            if (m_server.state() == QProcess::NotRunning || !m_server.waitForReadyRead(ms))
                return std::nullopt;
        }
        return m_server.readLine();
    }

    QTemporaryDir m_dir;
    QString m_user;
    QString m_password;
    bool m_implicitTLS;
    QProcess m_server;
    int m_port = 0;
};

} // namespace zelk::test
