// What Claude Desktop starts from the entry Zelk writes into its settings: the official SDK
// client, given the entry's command and args, reaches the built zelk-mcp.
#include "ai/ClaudeDesktopConfig.h"

#include "TestSupport.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

using namespace zelk;
using namespace Qt::Literals::StringLiterals;

TEST(ClaudeDesktopEntry, StartsZelkMcpThroughTheSdkClient)
{
    test::TempFolder home;
    const ClaudeDesktopConfig config(home.file(u".config/Claude/claude_desktop_config.json"_s));
    home.write(u".config/Claude/claude_desktop_config.json"_s,
               R"({"mcpServers": {"other": {"command": "/nonexistent/other-mcp", "args": ["--x"]}}, "theme": "dark"})");
    config.install(QStringLiteral(ZELK_MCP_PROGRAM));

    QProcess node;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The server finds its support directory under this home, as under Claude Desktop's.
    environment.insert(u"HOME"_s, home.path());
    environment.remove(u"ZELK_SUPPORT_DIR"_s);
    environment.remove(u"XDG_DATA_HOME"_s);
    node.setProcessEnvironment(environment);
    node.start(QStringLiteral(ZELK_NODE_PROGRAM),
               {QStringLiteral(ZELK_MCP_CLIENT_DIR "/desktop-entry.mjs"), config.url});
    ASSERT_TRUE(node.waitForFinished(120000));
    const QByteArray errors = node.readAllStandardError();
    ASSERT_EQ(node.exitCode(), 0) << errors.toStdString();

    const QJsonObject reply = QJsonDocument::fromJson(node.readAllStandardOutput()).object();
    EXPECT_EQ(reply.value(u"server"_s).toObject().value(u"name"_s), u"zelk"_s) << errors.toStdString();
    const QJsonArray tools = reply.value(u"tools"_s).toArray();
    EXPECT_EQ(tools.size(), 56);
    EXPECT_TRUE(tools.contains(u"read_note"_s));
}
