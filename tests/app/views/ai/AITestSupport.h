// What the AI screen's tests share: the real `claude` on the login shell's search path (through
// the temporary home's profile, as a user's own installation would be), Claude Code's answers
// read back, and a session with the real zelk-mcp over the support directory.
#pragma once

#include "TestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

namespace zelk::test {

// The login shell reads ~/.profile: the real Claude Code is found from there on.
inline void installClaude()
{
    QFile profile(QDir::home().filePath(QStringLiteral(".profile")));
    ASSERT_TRUE(profile.open(QIODevice::WriteOnly));
    profile.write("PATH=\"" ZELK_CLAUDE_CLI ":$PATH\"\nexport PATH\n");
}

// A Claude Code command run directly: its standard output, and its exit status.
inline std::pair<QString, int> claude(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral(ZELK_CLAUDE_CLI "/claude"), arguments);
    EXPECT_TRUE(process.waitForFinished(60000));
    return {QString::fromUtf8(process.readAllStandardOutput()), process.exitCode()};
}

// The Desktop settings file read back by Python's own JSON reader, as one compact text with
// sorted keys; "<unreadable>" when it does not parse.
inline QString desktopSettingsByPython(const QString &path)
{
    QProcess process;
    process.start(QStringLiteral("python3"),
                  {QStringLiteral("-c"),
                   QStringLiteral("import json,sys\ntry:\n print(json.dumps(json.load(open(sys.argv[1])), sort_keys=True, separators=(',', ':')))\n"
                                  "except ValueError:\n print('<unreadable>')"),
                   path});
    EXPECT_TRUE(process.waitForFinished(30000));
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// One session with the real server program; each call waits for its reply.
class McpSession
{
public:
    McpSession()
    {
        m_process.start(QStringLiteral(ZELK_MCP_PROGRAM), QStringList());
        EXPECT_TRUE(m_process.waitForStarted());
        request(QStringLiteral("initialize"),
                QJsonObject{{QStringLiteral("protocolVersion"), QStringLiteral("2025-06-18")},
                            {QStringLiteral("capabilities"), QJsonObject()},
                            {QStringLiteral("clientInfo"),
                             QJsonObject{{QStringLiteral("name"), QStringLiteral("test")}, {QStringLiteral("version"), QStringLiteral("1")}}}});
        m_process.write("{\"jsonrpc\":\"2.0\",\"method\":\"notifications/initialized\"}\n");
    }
    ~McpSession()
    {
        m_process.closeWriteChannel();
        m_process.waitForFinished(30000);
    }

    struct Reply
    {
        QString text;
        bool isError = false;
    };

    Reply call(const QString &tool, const QJsonObject &arguments)
    {
        const QJsonObject result = request(QStringLiteral("tools/call"),
                                           QJsonObject{{QStringLiteral("name"), tool}, {QStringLiteral("arguments"), arguments}});
        Reply reply;
        for (const QJsonValue &part : result.value(QStringLiteral("content")).toArray())
            reply.text += part.toObject().value(QStringLiteral("text")).toString();
        reply.isError = result.value(QStringLiteral("isError")).toBool();
        return reply;
    }

private:
    QJsonObject request(const QString &method, const QJsonObject &params)
    {
        const QJsonObject message{{QStringLiteral("jsonrpc"), QStringLiteral("2.0")}, {QStringLiteral("id"), ++m_id},
                                  {QStringLiteral("method"), method}, {QStringLiteral("params"), params}};
        m_process.write(QJsonDocument(message).toJson(QJsonDocument::Compact) + '\n');
        QElapsedTimer timer;
        timer.start();
        qsizetype end;
        while ((end = m_buffer.indexOf('\n')) < 0 && timer.elapsed() < 60000) {
            m_process.waitForReadyRead(1000);
            m_buffer += m_process.readAllStandardOutput();
        }
        if (end < 0) {
            ADD_FAILURE() << "no reply to " << method.toStdString();
            return {};
        }
        const QJsonObject reply = QJsonDocument::fromJson(m_buffer.left(end)).object();
        m_buffer.remove(0, end + 1);
        return reply.value(QStringLiteral("result")).toObject();
    }

    QProcess m_process;
    QByteArray m_buffer;
    int m_id = 0;
};

} // namespace zelk::test
