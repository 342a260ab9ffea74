/*
 * Starts the server as a child process and talks to it in lines of JSON: the tool and initialize
 * helpers build a request, the request is written as one line, and one line is awaited as its
 * reply. Bytes read past a reply's line feed stay in m_buffer for the next exchange, so calls must
 * follow one another. Ids are drawn from the shared counter m_next, but replies are matched by
 * order alone. Destruction closes the input, which is the server's signal to end, and then checks
 * how it ended.
 */
#include "ProgramSession.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

#include <linux/capability.h>
#include <sys/prctl.h>

namespace zelk::test {

ProgramSession::ProgramSession(const QString &support, Options options)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ZELK_SUPPORT_DIR"), support);
    // Inserted after ZELK_SUPPORT_DIR, so an entry of that name would replace the support folder
    // given.
    for (const auto &[name, value] : options.environment)
        environment.insert(name, value);
    m_process.setProcessEnvironment(environment);
    // Runs in the child between fork and exec, so it must be set before start, and the test
    // process keeps its own capabilities.
    m_process.setChildProcessModifier([options] {
        // Root keeps every capability of the bounding set across exec: drop the two that read
        // past permissions.
        if (options.obeyPermissions) {
            ::prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0);
            ::prctl(PR_CAPBSET_DROP, CAP_DAC_READ_SEARCH, 0, 0, 0);
        }
    });
    m_process.start(QStringLiteral(ZELK_MCP_PROGRAM), QStringList());
    EXPECT_TRUE(m_process.waitForStarted());
}

ProgramSession::~ProgramSession()
{
    m_process.closeWriteChannel();
    // The exit status and code mean something only once the process has finished, so the wait
    // comes first.
    EXPECT_TRUE(m_process.waitForFinished(60000));
    EXPECT_EQ(m_process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(m_process.exitCode(), 0);
    EXPECT_EQ(m_process.readAllStandardError(), QByteArray());
}

QByteArray ProgramSession::exchange(const QByteArray &line, int timeoutMs)
{
    m_process.write(line + '\n');
    QElapsedTimer timer;
    timer.start();
    qsizetype end;
    // A whole line already buffered is returned without reading. With "a\nb" in the buffer, "a" is
    // returned and "b" stays as the start of the next reply.
    while ((end = m_buffer.indexOf('\n')) < 0) {
        const qint64 left = timeoutMs - timer.elapsed();
        // The program may have replied and ended, or replied just at the deadline, so what is left
        // in the pipe is read once more before failing.
        if (left <= 0 || m_process.state() != QProcess::Running) {
            m_buffer += m_process.readAllStandardOutput();
            if ((end = m_buffer.indexOf('\n')) >= 0)
                break;
            ADD_FAILURE() << "no reply to " << line.left(200).toStdString();
            return {};
        }
        // Waits of at most a second let the loop notice a program that has ended. The time left is
        // above zero here; a negative one would wait without limit.
        m_process.waitForReadyRead(int(std::min<qint64>(left, 1000)));
        m_buffer += m_process.readAllStandardOutput();
    }
    const QByteArray reply = m_buffer.left(end);
    m_buffer.remove(0, end + 1);
    return reply;
}

QJsonObject ProgramSession::request(const QByteArray &line)
{
    const QByteArray reply = exchange(line);
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(reply, &error);
    // After a failed parse the document is null and its object empty, so the caller goes on with
    // missing values and the test is already marked as failed.
    EXPECT_EQ(error.error, QJsonParseError::NoError) << reply.left(300).toStdString();
    return document.object();
}

QString ProgramSession::call(const QString &name, const QJsonObject &arguments, bool *isError)
{
    const QJsonObject request{{QStringLiteral("jsonrpc"), QStringLiteral("2.0")},
                              {QStringLiteral("id"), m_next++},
                              {QStringLiteral("method"), QStringLiteral("tools/call")},
                              {QStringLiteral("params"), QJsonObject{{QStringLiteral("name"), name},
                                                                     {QStringLiteral("arguments"), arguments}}}};
    const QJsonObject result =
        this->request(QJsonDocument(request).toJson(QJsonDocument::Compact)).value(QStringLiteral("result")).toObject();
    if (isError)
        *isError = result.value(QStringLiteral("isError")).toBool();
    return result.value(QStringLiteral("content")).toArray().first().toObject().value(QStringLiteral("text")).toString();
}

QString ProgramSession::instructions()
{
    const QByteArray line = "{\"jsonrpc\":\"2.0\",\"id\":" + QByteArray::number(m_next++)
        + ",\"method\":\"initialize\",\"params\":{\"protocolVersion\":\"2025-06-18\"}}";
    return request(line).value(QStringLiteral("result")).toObject().value(QStringLiteral("instructions")).toString();
}

qint64 ProgramSession::residentKilobytes() const
{
    // A line such as "VmRSS:   1234 kB" gives 1234: the six characters of the label are cut, the
    // padding trimmed and the unit split off. The result is -1 when the file can't be opened or
    // has no such line.
    QFile status(QStringLiteral("/proc/%1/status").arg(m_process.processId()));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    return -1;
}

} // namespace zelk::test
