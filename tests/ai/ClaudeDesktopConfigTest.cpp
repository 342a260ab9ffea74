/*
 * Checks that Zelk can add, replace and remove its own entry in Claude's JSON settings file and
 * leave the rest as it was. A Settings object sets up a temporary Claude folder, tests call
 * install or remove on its config, then look at the file, the backup and the mode bits. Where
 * other keys must survive, a Python script compares the result with a copy of the original, so
 * that judgement does not rest on Qt's JSON code. The last tests check where the file is looked
 * for.
 */
#include "ai/ClaudeDesktopConfig.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace zelk;
using namespace Qt::Literals::StringLiterals;

namespace {

// The path is also spelled out in the tests that look for unescaped slashes, so a change here has
// to be made there too.
const QString zelkCommand = u"/opt/Zelk/bin/zelk-mcp"_s;

// A Claude folder holding `bytes` as its settings file (none when nothing is given).
struct Settings
{
    test::TempFolder folder;
    // Needs folder to be constructed first, so it has to stay below it.
    ClaudeDesktopConfig config{folder.file(u"Claude/claude_desktop_config.json"_s)};

    // Without bytes the Claude folder exists but has no settings file, the state of a client that
    // has not saved anything yet. An empty QByteArray is different: it makes a file of zero
    // length.
    explicit Settings(std::optional<QByteArray> bytes = std::nullopt, int mode = 0644)
    {
        folder.mkdir(u"Claude"_s);
        if (bytes) {
            folder.write(u"Claude/claude_desktop_config.json"_s, *bytes);
            ::chmod(QFile::encodeName(config.url).constData(), mode_t(mode));
        }
        // The original, kept aside for Python to compare with.
        folder.write(u"before.json"_s, bytes.value_or(QByteArray()));
    }

    QByteArray bytes() const { return folder.read(u"Claude/claude_desktop_config.json"_s); }
    QByteArray backup() const { return folder.read(u"Claude/claude_desktop_config.json.zelk-backup"_s); }
    bool hasBackup() const { return QFileInfo::exists(config.backupUrl()); }
    QJsonObject object() const { return QJsonDocument::fromJson(bytes()).object(); }

    // Python's reading of the file now against the original: everything but "zelk" must be
    // equal; gives the "zelk" entry as Python reads it.
    QJsonValue zelkSeenByPython() const
    {
        // The script gets the original and then the current file. An exit code other than 0 fails
        // the test with the script's own message.
        QProcess python;
        python.start(u"python3"_s, {test::fixturePath(u"claude/settings_diff.py"_s), folder.file(u"before.json"_s),
                                    config.url});
        EXPECT_TRUE(python.waitForFinished(60000));
        EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
        const QByteArray out = python.readAllStandardOutput();
        // The output can be a bare value such as null, while the tests need one JSON document
        // around it, hence the brackets. "null" becomes [null] and gives Null; no output gives an
        // empty array, whose missing first element is Undefined and so does not pass for a removed
        // entry.
        return QJsonDocument::fromJson(u"[%1]"_s.arg(QString::fromUtf8(out)).toUtf8()).array().at(0);
    }
};

QJsonObject entry(const QString &command)
{
    return QJsonObject{{u"command"_s, command}, {u"args"_s, QJsonArray()}};
}

TEST(ClaudeDesktopConfig, InstallKeepsEveryOtherKeyAndValue)
{
    const QByteArray original = test::fixture(u"claude/other-servers.json"_s);
    // Mode 0600 differs from the default 0644 of Settings, so the mode checks below cannot pass by
    // accident.
    Settings settings(original, 0600);
    settings.config.install(zelkCommand);

    EXPECT_EQ(settings.zelkSeenByPython(), QJsonValue(entry(zelkCommand)));
    EXPECT_EQ(settings.backup(), original);
    EXPECT_EQ(test::modeOf(settings.config.url), 0600);
    EXPECT_EQ(test::modeOf(settings.config.backupUrl()), 0600);
    EXPECT_EQ(settings.config.installedCommand(), zelkCommand);
    // Pretty, keys sorted, slashes as they are.
    EXPECT_TRUE(settings.bytes().contains("\"command\" : \"/opt/Zelk/bin/zelk-mcp\"")) << settings.bytes().toStdString();
    // Of the two keys, "globalShortcut" sorts before "mcpServers"; their positions in the text
    // show the order.
    EXPECT_LT(settings.bytes().indexOf("\"globalShortcut\""), settings.bytes().indexOf("\"mcpServers\""));
}

// Four changes in a row, and the backup must still be the file from before the first. A backup
// renewed at each step would end up holding Zelk's own entry and lose the user's original.
TEST(ClaudeDesktopConfig, BackupIsMadeOnceBeforeTheFirstChange)
{
    const QByteArray original = test::fixture(u"claude/other-servers.json"_s);
    Settings settings(original);
    settings.config.install(zelkCommand);
    settings.config.install(u"/usr/bin/zelk-mcp"_s);
    settings.config.remove();
    settings.config.install(u"/somewhere/else"_s);

    EXPECT_EQ(settings.config.installedCommand(), u"/somewhere/else"_s);
    EXPECT_EQ(settings.backup(), original);
    EXPECT_EQ(settings.zelkSeenByPython(), QJsonValue(entry(u"/somewhere/else"_s)));
}

// The file may hold other servers' tokens: whatever its mode, the new file and the backup have it.
class ClaudeDesktopConfigMode : public ::testing::TestWithParam<int> {};

TEST_P(ClaudeDesktopConfigMode, KeptByFileAndBackup)
{
    Settings settings(test::fixture(u"claude/other-servers.json"_s), GetParam());
    // With the usual mask the system would strip group and other bits from new files, which could
    // hide a mode that was never copied. With 0 a file created with default rights would come out
    // wider and fail the check. The mask belongs to the whole process, so it is put back before
    // the checks.
    const mode_t umask = ::umask(0);
    settings.config.install(zelkCommand);
    // A second rewrite, because the mode must also survive when the file being replaced is one
    // that Zelk wrote itself.
    settings.config.remove();
    ::umask(umask);
    EXPECT_EQ(test::modeOf(settings.config.url), GetParam());
    EXPECT_EQ(test::modeOf(settings.config.backupUrl()), GetParam());
}

// 0400 matters most: an ordinary user cannot open such a file for writing, so the change has to
// come in as a new file that takes over the mode.
INSTANTIATE_TEST_SUITE_P(EachMode, ClaudeDesktopConfigMode, ::testing::Values(0600, 0640, 0644, 0400));

TEST(ClaudeDesktopConfig, NoFileYetGetsOnlyTheEntryAndNoBackup)
{
    Settings settings;
    EXPECT_TRUE(settings.config.isClientInstalled());
    EXPECT_EQ(settings.config.installedCommand(), std::nullopt);
    settings.config.install(zelkCommand);

    // The extra parentheses around the expected object are needed: the preprocessor would
    // otherwise split the macro's arguments at the commas inside the braces.
    EXPECT_EQ(settings.object(), (QJsonObject{{u"mcpServers"_s, QJsonObject{{u"zelk"_s, entry(zelkCommand)}}}}));
    EXPECT_FALSE(settings.hasBackup());
}

TEST(ClaudeDesktopConfig, EmptyFileCountsAsEmptyObject)
{
    // Zero bytes count as no settings yet, while a file of blanks is refused as unreadable in the
    // table below.
    Settings settings(QByteArray{});
    settings.config.install(zelkCommand);
    EXPECT_EQ(settings.object(), (QJsonObject{{u"mcpServers"_s, QJsonObject{{u"zelk"_s, entry(zelkCommand)}}}}));
    // Tells an empty backup from none at all: a file existed, so it is backed up even though it
    // held nothing.
    ASSERT_TRUE(settings.hasBackup());
    EXPECT_EQ(settings.backup(), QByteArray());
}

// An "mcpServers" that is not an object cannot take an entry, so it gives way to a new object and
// "github" goes with it. Keys beside it, here "theme", stay.
TEST(ClaudeDesktopConfig, ServersOfAnotherKindAreReplaced)
{
    Settings settings(R"({"mcpServers": ["github"], "theme": "light"})");
    settings.config.install(zelkCommand);
    EXPECT_EQ(settings.object(), (QJsonObject{{u"mcpServers"_s, QJsonObject{{u"zelk"_s, entry(zelkCommand)}}},
                                              {u"theme"_s, u"light"_s}}));
}

// Creates no Claude folder. The folder, not the settings file, decides whether the client counts
// as installed. Reading without a file gives an empty object and no error.
TEST(ClaudeDesktopConfig, MissingClientFolder)
{
    test::TempFolder folder;
    const ClaudeDesktopConfig config(folder.file(u"Claude/claude_desktop_config.json"_s));
    EXPECT_FALSE(config.isClientInstalled());
    EXPECT_EQ(config.installedCommand(), std::nullopt);
    EXPECT_EQ(config.read(), QJsonObject());
}

// Files Zelk cannot read as one JSON object stay exactly as they are.
struct UnreadableCase
{
    const char *name;
    QByteArray bytes;
};

class ClaudeDesktopConfigUnreadable : public ::testing::TestWithParam<UnreadableCase> {};

TEST_P(ClaudeDesktopConfigUnreadable, LeftAlone)
{
    Settings settings(GetParam().bytes);
    // Both changes run against the same file, one after the other, so the first must leave it
    // untouched for the second to meet the same bytes.
    for (const auto &change : {std::function<void()>([&] { settings.config.install(zelkCommand); }),
                               std::function<void()>([&] { settings.config.remove(); })}) {
        try {
            change();
            ADD_FAILURE() << "no error";
        } catch (const ClaudeConfigError &error) {
            EXPECT_EQ(error.kind(), ClaudeConfigError::Kind::unreadable);
            EXPECT_EQ(error.description(), u"Claude's settings file couldn't be read, so Zelk left it alone."_s);
        }
    }
    EXPECT_EQ(settings.bytes(), GetParam().bytes);
    EXPECT_FALSE(settings.hasBackup());
    // Asking for the command raises no error on such a file; it answers as if nothing were
    // registered, though the first row does contain a command.
    EXPECT_EQ(settings.config.installedCommand(), std::nullopt);
}

// Each row breaks one rule: a trailing comma, a top level that is not an object, a control
// character that JSON wants escaped, a byte that is not UTF-8, or blanks with no value.
INSTANTIATE_TEST_SUITE_P(
    EachFile, ClaudeDesktopConfigUnreadable,
    ::testing::Values(
        UnreadableCase{"syntaxError", R"({"mcpServers": {"zelk": {"command": "/x", "args": []}},})"},
        UnreadableCase{"topLevelArray", R"([{"mcpServers": {}}])"},
        UnreadableCase{"topLevelString", R"("mcpServers")"},
        UnreadableCase{"rawControlCharacter", "{\"theme\": \"da\x01rk\"}"},
        UnreadableCase{"notUtf8", "{\"theme\": \"\xFF\"}"},
        UnreadableCase{"onlyBlanks", "  \n"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ClaudeDesktopConfig, RemoveLeavesEverythingElse)
{
    Settings settings(test::fixture(u"claude/other-servers.json"_s));
    settings.config.remove();
    // Null is how the script reports that no "zelk" entry is left. Removing is a change like
    // installing, so it makes the backup too.
    EXPECT_EQ(settings.zelkSeenByPython(), QJsonValue(QJsonValue::Null));
    EXPECT_EQ(settings.config.installedCommand(), std::nullopt);
    EXPECT_EQ(settings.backup(), test::fixture(u"claude/other-servers.json"_s));
}

TEST(ClaudeDesktopConfig, RemoveWithoutEntryWritesNothing)
{
    // The uneven blanks and the "b" before "a" are deliberate bait: writing the file again would
    // sort the keys and lay them out anew, and the comparison of bytes would show it.
    const QByteArray original = R"({"mcpServers": {"github": {"command": "gh"}}, "b": 1,   "a": 2})";
    Settings settings(original);
    settings.config.remove();
    EXPECT_EQ(settings.bytes(), original);
    EXPECT_FALSE(settings.hasBackup());

    // With no file there is nothing to remove, and remove must not create one.
    Settings none;
    none.config.remove();
    EXPECT_FALSE(QFileInfo::exists(none.config.url));
}

// The emptied "mcpServers" stays as an empty object; remove takes out the entry and not the key
// that held it.
TEST(ClaudeDesktopConfig, RemovingTheOnlyServerLeavesAnEmptyObject)
{
    Settings settings(R"({"mcpServers": {"zelk": {"command": "/x", "args": []}}})");
    settings.config.remove();
    EXPECT_EQ(settings.object(), (QJsonObject{{u"mcpServers"_s, QJsonObject()}}));
}

struct CommandCase
{
    const char *name;
    QByteArray bytes;
    std::optional<QString> command;
};

class ClaudeDesktopInstalledCommand : public ::testing::TestWithParam<CommandCase> {};

TEST_P(ClaudeDesktopInstalledCommand, ReadsOnlyAText)
{
    Settings settings(GetParam().bytes);
    EXPECT_EQ(settings.config.installedCommand(), GetParam().command);
}

// A command counts only as text at mcpServers, zelk, command. The first row writes its slashes as
// "\/", which JSON reads as plain "/". Names are case-sensitive, so "Zelk" is another server, and
// a wrong type on the way gives nothing and no error.
INSTANTIATE_TEST_SUITE_P(
    EachFile, ClaudeDesktopInstalledCommand,
    ::testing::Values(
        CommandCase{"registered", R"({"mcpServers": {"zelk": {"command": "\/a\/zelk-mcp", "args": []}}})", u"/a/zelk-mcp"_s},
        CommandCase{"commandNumber", R"({"mcpServers": {"zelk": {"command": 3, "args": []}}})", std::nullopt},
        CommandCase{"noCommand", R"({"mcpServers": {"zelk": {"args": []}}})", std::nullopt},
        CommandCase{"entryNotObject", R"({"mcpServers": {"zelk": "/a/zelk-mcp"}})", std::nullopt},
        CommandCase{"serversNotObject", R"({"mcpServers": [{"zelk": {"command": "/a"}}]})", std::nullopt},
        CommandCase{"otherServerOnly", R"({"mcpServers": {"Zelk": {"command": "/a"}}})", std::nullopt},
        CommandCase{"empty", "", std::nullopt}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ClaudeDesktopConfig, SnippetForOtherClients)
{
    const QString snippet = ClaudeDesktopConfig::snippet(u"/opt/Zelk/bin/zelk-mcp"_s);
    EXPECT_EQ(QJsonDocument::fromJson(snippet.toUtf8()).object(),
              (QJsonObject{{u"mcpServers"_s, QJsonObject{{u"zelk"_s, entry(zelkCommand)}}}}));
    EXPECT_TRUE(snippet.contains(u"\"/opt/Zelk/bin/zelk-mcp\""_s)) << snippet.toStdString();
    // The position of "args" before "command" shows that the keys are sorted, as in the settings
    // file.
    EXPECT_LT(snippet.indexOf(u"\"args\""_s), snippet.indexOf(u"\"command\""_s));
}

TEST(ClaudeDesktopConfig, StandardPlaceIsInTheHomeConfigFolder)
{
    EXPECT_EQ(ClaudeDesktopConfig::standard().url, QDir::homePath() + u"/.config/Claude/claude_desktop_config.json"_s);
    EXPECT_EQ(ClaudeDesktopConfig::standard().backupUrl(),
              QDir::homePath() + u"/.config/Claude/claude_desktop_config.json.zelk-backup"_s);
}

// The desktop application keeps its settings where XDG_CONFIG_HOME points, ~/.config only when
// it is unset or empty.
struct PlaceCase
{
    const char *name;
    // Nothing stands for an unset variable, an empty string for one that is set but empty. Both
    // must lead to the home folder.
    std::optional<QString> configHome;
    QString expected;
};

// Gives gtest the row's name to print; without it the parameter would appear as a dump of its
// bytes.
void PrintTo(const PlaceCase &row, std::ostream *out) { *out << row.name; }

class ClaudeDesktopPlace : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(ClaudeDesktopPlace, FollowsTheConfigurationFolder)
{
    const QByteArray before = qgetenv("XDG_CONFIG_HOME");
    // qgetenv gives an empty value both for an unset and for an empty variable, so this flag is
    // needed to restore the right one of the two.
    const bool wasSet = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
    const PlaceCase &row = GetParam();
    if (row.configHome)
        qputenv("XDG_CONFIG_HOME", row.configHome->toUtf8());
    else
        qunsetenv("XDG_CONFIG_HOME");
    // Only this call runs under the changed variable. It is put back before the check, since the
    // environment is shared by the tests that follow in the same process.
    const QString url = ClaudeDesktopConfig::located().url;
    if (wasSet)
        qputenv("XDG_CONFIG_HOME", before);
    else
        qunsetenv("XDG_CONFIG_HOME");
    // Expected paths are written with "~" because the home folder is known only at run time.
    // replace() changes the string it is called on, so it works on a copy of the constant row.
    EXPECT_EQ(url, QString(row.expected).replace(u"~"_s, QDir::homePath()));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ClaudeDesktopPlace,
    ::testing::Values(PlaceCase{"elsewhere", u"/srv/profiles/ada/settings"_s, u"/srv/profiles/ada/settings/Claude/claude_desktop_config.json"_s},
                      PlaceCase{"unset", std::nullopt, u"~/.config/Claude/claude_desktop_config.json"_s},
                      PlaceCase{"empty", QString(), u"~/.config/Claude/claude_desktop_config.json"_s}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
