// What the model's start-up, reload, proposal and reminder tests share: clean user defaults and
// support folder for each test, a small vault on disk, waiting on the event loop for a
// condition, and the real zelk-mcp driven over its standard input.
#pragma once

#include "TestSupport.h"
#include "ai/AIAccess.h"

#include <QByteArrayList>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSettings>
#include <QTest>
#include <QThreadPool>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace zelk::test {

using namespace Qt::Literals::StringLiterals;

inline QSettings userDefaults() { return QSettings(QStringLiteral("Zelk"), QStringLiteral("Zelk")); }

inline QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline bool waitFor(const std::function<bool()> &condition, int milliseconds = 10000)
{
    return QTest::qWaitFor(condition, milliseconds);
}

// Lets every piece of background work end and its result reach the model.
inline void settle()
{
    QThreadPool::globalInstance()->waitForDone();
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

class ModelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QSettings settings = userDefaults();
        settings.clear();
        settings.sync();
        QDir(AIAccess::defaultDirectory()).removeRecursively();
        vault.writeText(QStringLiteral("Inbox/Welcome.md"), QStringLiteral("# Welcome\n"));
    }
    void TearDown() override { settle(); }

    QString supportFile(const QString &name) const { return QDir(AIAccess::defaultDirectory()).filePath(name); }

    TempFolder vault;
};

// One tools/call of the real server program, after the handshake; the reply's result object.
inline QJsonObject callServer(const QString &tool, const QJsonObject &arguments)
{
    QProcess server;
    server.start(QStringLiteral(ZELK_BINARY_DIR "/mcp/zelk-mcp"), {});
    EXPECT_TRUE(server.waitForStarted());
    const QJsonObject init{{u"jsonrpc"_s, u"2.0"_s}, {u"id"_s, 1}, {u"method"_s, u"initialize"_s},
                           {u"params"_s, QJsonObject{{u"protocolVersion"_s, u"2025-06-18"_s}, {u"capabilities"_s, QJsonObject{}},
                                                  {u"clientInfo"_s, QJsonObject{{u"name"_s, u"test"_s}, {u"version"_s, u"1"_s}}}}}};
    const QJsonObject call{{u"jsonrpc"_s, u"2.0"_s}, {u"id"_s, 2}, {u"method"_s, u"tools/call"_s},
                           {u"params"_s, QJsonObject{{u"name"_s, tool}, {u"arguments"_s, arguments}}}};
    server.write(QJsonDocument(init).toJson(QJsonDocument::Compact) + "\n");
    server.write(R"({"jsonrpc":"2.0","method":"notifications/initialized"})" "\n");
    server.write(QJsonDocument(call).toJson(QJsonDocument::Compact) + "\n");
    server.closeWriteChannel();
    EXPECT_TRUE(server.waitForFinished(30000));
    for (const QByteArray &line : server.readAllStandardOutput().split('\n')) {
        const QJsonObject reply = QJsonDocument::fromJson(line).object();
        if (reply.value(QStringLiteral("id")).toInt() == 2)
            return reply.value(QStringLiteral("result")).toObject();
    }
    ADD_FAILURE() << "no reply to the call of " << tool.toStdString();
    return {};
}

// The text of a tool result's first content item.
inline QString resultText(const QJsonObject &result)
{
    return result.value(QStringLiteral("content")).toArray().at(0).toObject().value(QStringLiteral("text")).toString();
}

} // namespace zelk::test
