// The registration of zelk-mcp with Claude Code (the real `claude` from npm, run through the
// login shell) and Claude Desktop (its settings file), through the application model.
#include "AITestSupport.h"

#include "ai/ClaudeDesktopConfig.h"
#include "assistant/AssistantRunner.h"
#include "model/AppModel.h"
#include "model/InterfaceLanguage.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

namespace zelk::test {
namespace {

class ClaudeRegistrationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A server path a shell would split or unquote if it ever entered the command text.
        QDir().mkpath(home() + QStringLiteral("/Apps/new copy/it's \"zelk\""));
        model.mcpServerPath = home() + QStringLiteral("/Apps/new copy/it's \"zelk\"/zelk-mcp");
    }

    static QString home() { return QDir::homePath(); }
    static QString desktopFile() { return ClaudeDesktopConfig::standard().url; }
    static void writeDesktop(const QByteArray &bytes)
    {
        QDir().mkpath(QFileInfo(desktopFile()).path());
        QFile file(desktopFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    static QByteArray desktopBytes()
    {
        QFile file(desktopFile());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    // Runs one model operation to its end.
    void await(void (AppModel::*operation)(std::function<void()>))
    {
        bool ended = false;
        (model.*operation)([&] { ended = true; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return ended; }, 120000));
    }
    std::optional<QString> modalTitle() const
    {
        return model.modal() ? std::optional<QString>(model.modal()->title) : std::nullopt;
    }
    AppModel::ClaudeStatus status(bool desktop, bool code, bool outdated) const { return {desktop, code, outdated}; }

    AppModel model;
};

TEST_F(ClaudeRegistrationTest, AnOddServerPathIsRegisteredIntactWithClaudeCodeAlone)
{
    installClaude();
    await(&AppModel::connectClaude);
    const auto [shown, exit] = claude({QStringLiteral("mcp"), QStringLiteral("get"), QStringLiteral("zelk")});
    EXPECT_EQ(exit, 0);
    EXPECT_TRUE(shown.contains(QStringLiteral("Command: ") + model.mcpServerPath + QLatin1Char('\n'))) << shown.toStdString();
    EXPECT_EQ(model.claude(), status(false, true, false));
    // Only Claude Code was there: the status tells, no notice does.
    EXPECT_EQ(modalTitle(), std::nullopt);
    EXPECT_FALSE(QFileInfo::exists(desktopFile()));
}

// A `claude` in ~/.local/bin, which the login shell's own path leaves out, is the one chat runs:
// the registration looks it up in the same folders and finds it too.
TEST_F(ClaudeRegistrationTest, AClaudeInTheLocalBinFolderIsFoundAsTheChatFindsIt)
{
    const QString bin = home() + QStringLiteral("/.local/bin");
    QDir().mkpath(bin);
    ASSERT_TRUE(QFile::link(QStringLiteral(ZELK_CLAUDE_CLI "/claude"), bin + QStringLiteral("/claude")));
    std::optional<AssistantStatus> probed;
    AssistantRunner::status(AssistantProvider::claude, &model, [&](AssistantStatus status) { probed = status; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return probed.has_value(); }, 60000));
    ASSERT_NE(*probed, AssistantStatus::notInstalled);

    await(&AppModel::connectClaude);
    EXPECT_EQ(modalTitle(), std::nullopt);
    EXPECT_EQ(model.claude(), status(false, true, false));
    const auto [shown, exit] = claude({QStringLiteral("mcp"), QStringLiteral("get"), QStringLiteral("zelk")});
    EXPECT_TRUE(shown.contains(QStringLiteral("Command: ") + model.mcpServerPath + QLatin1Char('\n'))) << shown.toStdString();
}

TEST_F(ClaudeRegistrationTest, AnOldCopyIsOutdatedUntilConnectNamesTheCurrentPathInBothClients)
{
    installClaude();
    writeDesktop(R"({"globalShortcut": "Ctrl+Space", "mcpServers": {"other": {"command": "/opt/other", "args": ["-v"]},)"
                 R"( "zelk": {"command": "/old/place/zelk-mcp", "args": []}}, "theme": {"dark": true}})");
    claude({QStringLiteral("mcp"), QStringLiteral("add"), QStringLiteral("--scope"), QStringLiteral("user"),
            QStringLiteral("zelk"), QStringLiteral("--"), QStringLiteral("/old/place/zelk-mcp")});
    await(&AppModel::refreshClaude);
    EXPECT_EQ(model.claude(), status(true, true, true));

    await(&AppModel::connectClaude);
    EXPECT_EQ(model.claude(), status(true, true, false));
    const QString expected = QStringLiteral(R"({"globalShortcut":"Ctrl+Space","mcpServers":{"other":{"args":["-v"],"command":"/opt/other"},)"
                                            R"("zelk":{"args":[],"command":"%1"}},"theme":{"dark":true}})")
                                 .arg(QString(model.mcpServerPath).replace(QLatin1Char('"'), QStringLiteral("\\\"")));
    EXPECT_EQ(desktopSettingsByPython(desktopFile()), expected);
    // The user's own file, once, as it was before the first change.
    EXPECT_TRUE(desktopSettingsByPython(ClaudeDesktopConfig::standard().backupUrl()).contains(QStringLiteral("/old/place/zelk-mcp")));
    const QStringList files = QDir(QFileInfo(desktopFile()).path()).entryList(QDir::Files | QDir::Hidden);
    EXPECT_EQ(files, (QStringList{QStringLiteral("claude_desktop_config.json"), QStringLiteral("claude_desktop_config.json.zelk-backup")}));
    const auto [shown, exit] = claude({QStringLiteral("mcp"), QStringLiteral("get"), QStringLiteral("zelk")});
    EXPECT_TRUE(shown.contains(QStringLiteral("Command: ") + model.mcpServerPath + QLatin1Char('\n'))) << shown.toStdString();
    EXPECT_EQ(modalTitle(), QStringLiteral("Almost there"));
}

TEST_F(ClaudeRegistrationTest, WithNeitherClientNothingChangesButTheNotice)
{
    InterfaceLanguage::start(); // the English words of keys that name what Linux lacks
    await(&AppModel::connectClaude);
    EXPECT_EQ(modalTitle(), QStringLiteral("Claude wasn't found"));
    // Claude Desktop has no Linux build: the notice names only what can be installed here.
    EXPECT_EQ(model.modal()->message, QStringLiteral("Install Claude Code, then connect again."));
    EXPECT_EQ(model.claude(), status(false, false, false));
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(desktopFile()).path()));
}

TEST_F(ClaudeRegistrationTest, DisconnectingWithNothingRegisteredLeavesTheDesktopFileAsItWas)
{
    installClaude();
    const QByteArray bytes = "{\n  \"mcpServers\" : { \"other\": {\"command\": \"/opt/other\"} },\n  \"x\": 1\n}\n";
    writeDesktop(bytes);
    await(&AppModel::disconnectClaude);
    EXPECT_EQ(desktopBytes(), bytes);
    EXPECT_FALSE(QFileInfo::exists(ClaudeDesktopConfig::standard().backupUrl()));
    EXPECT_EQ(model.claude(), status(false, false, false));
    EXPECT_EQ(model.errorMessage(), std::nullopt);
}

TEST_F(ClaudeRegistrationTest, AnUnreadableDesktopFileStopsConnectingBeforeClaudeCode)
{
    installClaude();
    claude({QStringLiteral("mcp"), QStringLiteral("add"), QStringLiteral("--scope"), QStringLiteral("user"),
            QStringLiteral("zelk"), QStringLiteral("--"), QStringLiteral("/before/zelk-mcp")});
    const QByteArray bytes = "{\"mcpServers\": {\"zelk\": ";
    writeDesktop(bytes);
    await(&AppModel::connectClaude);
    EXPECT_EQ(model.errorMessage(), QStringLiteral("Claude's settings file couldn't be read, so Zelk left it alone."));
    EXPECT_EQ(desktopBytes(), bytes);
    const auto [shown, exit] = claude({QStringLiteral("mcp"), QStringLiteral("get"), QStringLiteral("zelk")});
    EXPECT_TRUE(shown.contains(QStringLiteral("Command: /before/zelk-mcp\n"))) << shown.toStdString();
    // Not refreshed, and no "Almost there" over the error.
    EXPECT_EQ(model.claude(), status(false, false, false));
    EXPECT_NE(modalTitle(), QStringLiteral("Almost there"));
}

} // namespace
} // namespace zelk::test
