// Tool calls of the real zelk-mcp made by the official MCP SDK client (node), in one session over
// the application's support directory: what an assistant does before the user decides.
#pragma once

#include "TestSupport.h"
#include "ai/AIAccess.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

namespace zelk::test {

struct SdkReply
{
    bool isError = false;
    QString text;
};

inline std::vector<SdkReply> sdkCalls(const QJsonArray &calls)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ZELK_MCP"), QStringLiteral(ZELK_MCP_PROGRAM));
    environment.insert(QStringLiteral("ZELK_MCP_CLIENT_DIR"), QStringLiteral(ZELK_MCP_CLIENT_DIR));
    const QString output = run(QStringLiteral(ZELK_NODE_PROGRAM),
                               {QStringLiteral(ZELK_TEST_DATA "/mcp-calls.mjs"), AIAccess::defaultDirectory(),
                                QString::fromUtf8(QJsonDocument(calls).toJson(QJsonDocument::Compact))},
                               QString(), environment);
    std::vector<SdkReply> replies;
    for (const QJsonValue &value : QJsonDocument::fromJson(output.toUtf8()).array())
        replies.push_back({value[QStringLiteral("isError")].toBool(), value[QStringLiteral("text")].toString()});
    EXPECT_EQ(replies.size(), size_t(calls.size())) << output.toStdString();
    return replies;
}

inline QJsonObject call(const QString &name, const QJsonObject &arguments = {})
{
    return {{QStringLiteral("name"), name}, {QStringLiteral("arguments"), arguments}};
}

} // namespace zelk::test
