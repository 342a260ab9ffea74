// Argument vectors and standard input of every mode of both tools, against golden files written
// one argument per line as a JSON string (so empty arguments and quotes show).
#include "TestSupport.h"

#include "assistant/AssistantRequest.h"
#include "mcp/ToolCatalogue.h"
#include "support/Json.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

using namespace zelk;
using zelk::test::fixture;
using zelk::test::str;

namespace {

// Only ever appears in argument texts; nothing in these tests starts it, so the path need not
// exist.
const QString server = QStringLiteral("/usr/lib/zelk/zelk-mcp");
// Holds a blank, double quotes and a backslash, the characters that break a path put into JSON or
// TOML without escaping.
const QString oddServer = str("/home/ann/My \"Apps\"\\bin/zelk-mcp");

// Reads a golden file back into the argument list that the request must produce.
QStringList goldenArguments(const QString &name)
{
    QStringList out;
    const QByteArray bytes = fixture(QStringLiteral("golden/") + name + QStringLiteral(".args"));
    for (const QByteArray &line : bytes.split('\n')) {
        // Skips the empty piece after the last newline. An empty argument is not lost by this,
        // since it is written as a pair of quotes.
        if (line.isEmpty())
            continue;
        // The line is wrapped in brackets because QJsonDocument takes only an array or an object
        // at the top level: the line "--json" with its quotes is parsed as a one-element array.
        const QJsonDocument doc = QJsonDocument::fromJson('[' + line + ']');
        // Not fatal, since the function returns a value. A bad line still adds an empty string, so
        // the later arguments keep their positions in the comparison.
        EXPECT_TRUE(doc.isArray() && doc.array().at(0).isString()) << line.toStdString();
        out << doc.array().at(0).toString();
    }
    return out;
}

// The name serves twice, as the test's name and, with dashes, as the stem of its two golden files;
// renaming a row means renaming the files.
struct GoldenRow
{
    std::string name;
    AssistantRequest request;
};

// Four rows for each provider: the three modes chat, meeting and approved action as plain new
// sessions, then a resumed chat that fills in every optional field.
std::vector<GoldenRow> goldenRows()
{
    std::vector<GoldenRow> rows;
    for (AssistantProvider provider : AssistantProvider::allCases()) {
        const std::string tool = provider.rawValue().toStdString();
        // Joins tool and mode, so "claude" and "chat" give claude_chat.
        const auto named = [&](const char *mode) { return tool + "_" + mode; };
        rows.push_back({named("chat"),
                        AssistantRequest(provider, str("What did we decide about the launch?"), std::nullopt, server,
                                         str("/tmp/w"), std::nullopt, AssistantMode::chat, QString())});
        rows.push_back({named("meeting"),
                        AssistantRequest(provider, str("Who owns the budget?"), std::nullopt, server, str("/tmp/w"),
                                         std::nullopt, AssistantMode::meeting, QString())});
        rows.push_back({named("approved_action"),
                        AssistantRequest(provider, str("Add the task: send the slides to Ben."), std::nullopt, server,
                                         str("/tmp/w"), std::nullopt, AssistantMode::approvedMeetingAction, QString())});
        // A model given with blanks around it, a session, a support folder and a path to quote.
        rows.push_back({named("chat_resumed"),
                        AssistantRequest(provider, str("And the budget?"), str("5f0c2a4e-session"), oddServer,
                                         str("/tmp/w"), str("/home/ann/.local/share/Zelk Test"), AssistantMode::chat,
                                         str(" sonnet\n"))});
    }
    return rows;
}

class GoldenRequest : public testing::TestWithParam<GoldenRow> {};

} // namespace

TEST_P(GoldenRequest, ArgumentsAndInputAreTheGoldenOnes)
{
    const AssistantRequest &request = GetParam().request;
    // Test names may not contain dashes and the files use them, so claude_chat_resumed reads
    // claude-chat-resumed.args and claude-chat-resumed.stdin.
    const QString file = QString::fromStdString(GetParam().name).replace(QLatin1Char('_'), QLatin1Char('-'));
    EXPECT_EQ(request.arguments(), goldenArguments(file));
    // Compared byte for byte as UTF-8, so a newline added at the end of the .stdin file by an
    // editor makes the test fail.
    EXPECT_EQ(request.input().toUtf8(), fixture(QStringLiteral("golden/") + file + QStringLiteral(".stdin")));
}

INSTANTIATE_TEST_SUITE_P(EveryMode, GoldenRequest, testing::ValuesIn(goldenRows()),
                         [](const testing::TestParamInfo<GoldenRow> &info) { return info.param.name; });

TEST(AssistantRequest, ClaudeChatCountsAndTail)
{
    AssistantRequest request(AssistantProvider::claude, str("q"), std::nullopt, server, str("/w"), std::nullopt,
                             AssistantMode::chat, QString());
    // The count for a new chat with the default model; model and session below each add a flag and
    // its value, which makes 7 + 9 + 2 + 2 = 20.
    EXPECT_EQ(request.claudeArguments().size(), 7 + 9);
    // The arguments are worked out anew on every call, so fields changed after construction take
    // effect.
    request.model = str("opus");
    request.sessionID = str("abc");
    const QStringList args = request.claudeArguments();
    // Fatal, so that the tail is cut only from a list of the expected length.
    ASSERT_EQ(args.size(), 7 + 9 + 2 + 2);
    EXPECT_EQ(args.mid(args.size() - 4), QStringList({str("--model"), str("opus"), str("--resume"), str("abc")}));
}

TEST(AssistantRequest, ModelOfOnlyBlanksIsEmpty)
{
    // The constructor trims the model, and a choice of nothing but blanks then means the tool's
    // own default.
    const AssistantRequest request(AssistantProvider::codex, str("q"), std::nullopt, server, str("/w"), std::nullopt,
                                   AssistantMode::chat, str(" \n\t "));
    EXPECT_TRUE(request.model.isEmpty());
    // Codex gets its model as an override of the form model="gpt-x". With an empty model there
    // must be none at all, as an empty one would replace the user's configured default.
    for (const QString &arg : request.codexArguments())
        EXPECT_FALSE(arg.startsWith(str("model="))) << arg.toStdString();
    // Copying keeps the trimmed model, so only the provider differs for the check on the Claude
    // side.
    AssistantRequest claude = request;
    claude.provider = AssistantProvider::claude;
    EXPECT_FALSE(claude.claudeArguments().contains(str("--model")));
    // A later assignment is kept as given.
    claude.model = str(" x ");
    EXPECT_EQ(claude.model, str(" x "));
}

TEST(AssistantRequest, MeetingListsFollowTheCatalogue)
{
    const AssistantRequest request(AssistantProvider::claude, str("q"), std::nullopt, server, str("/w"), std::nullopt,
                                   AssistantMode::meeting, QString());
    const QStringList args = request.claudeArguments();
    // Gives the comma-separated value that follows a flag. A missing flag gives an empty list,
    // which the size checks below then report.
    const auto listAfter = [&args](const char *flag) {
        const qsizetype at = args.indexOf(QString::fromLatin1(flag));
        return at < 0 ? QStringList() : args.at(at + 1).split(QLatin1Char(','));
    };
    const QStringList allowed = listAfter("--allowedTools");
    const QStringList denied = listAfter("--disallowedTools");
    // The two lists split the 56 tools into 29 allowed and 27 denied. A tool added to the
    // catalogue has to be put on one side, and these numbers change with it.
    EXPECT_EQ(allowed.size(), 29);
    EXPECT_EQ(denied.size(), 27);
    // Joined and sorted, the lists must equal the full sorted list. A tool found in both would
    // appear twice and one found in neither would be missing, so equality proves a clean split.
    QStringList both = allowed + denied;
    for (QString &name : both) {
        EXPECT_TRUE(name.startsWith(str("mcp__zelk__"))) << name.toStdString();
        // Removes the 11 characters of mcp__zelk__ to get back the bare tool name.
        name.remove(0, 11);
    }
    std::sort(both.begin(), both.end());
    QStringList every = AssistantRequest::zelkTools();
    std::sort(every.begin(), every.end());
    EXPECT_EQ(both, every);
    // Compared unsorted, so the request must keep the catalogue's order as well as its names.
    EXPECT_EQ(AssistantRequest::zelkTools(), ToolCatalogue::toolNames());
}

// Mail runs read other people's text: the meeting's read-only and deny lists, the chat's prompt.
TEST(AssistantRequest, MailRunsGetTheMeetingListsWithTheChatPrompt)
{
    const AssistantRequest mail(AssistantProvider::claude, str("q"), std::nullopt, server, str("/w"), std::nullopt,
                                AssistantMode::mail, QString());
    const AssistantRequest meeting(AssistantProvider::claude, str("q"), std::nullopt, server, str("/w"), std::nullopt,
                                   AssistantMode::meeting, QString());
    // The value after a flag, or an empty string when the flag is absent.
    const auto after = [](const QStringList &args, const char *flag) {
        const qsizetype at = args.indexOf(QString::fromLatin1(flag));
        return at < 0 ? QString() : args.at(at + 1);
    };
    const QStringList args = mail.claudeArguments();
    for (const char *flag : {"--allowedTools", "--disallowedTools"}) {
        // Checked before the comparison, because two missing flags would both give an empty string
        // and pass as equal.
        EXPECT_FALSE(after(args, flag).isEmpty()) << flag;
        EXPECT_EQ(after(args, flag), after(meeting.claudeArguments(), flag)) << flag;
    }
    EXPECT_EQ(after(args, "--tools"), QString());
    EXPECT_TRUE(args.contains(str("--strict-mcp-config")));
    // The chat prompt replaces the tool's system prompt here and is not appended to it.
    EXPECT_EQ(after(args, "--system-prompt"), AssistantRequest::chatPrompt());
    EXPECT_FALSE(args.contains(str("--append-system-prompt")));
    const AssistantRequest codex(AssistantProvider::codex, str("q"), std::nullopt, server, str("/w"), std::nullopt,
                                 AssistantMode::mail, QString());
    // Codex gets the prompt through standard input, in front of the question and parted from it by
    // an empty line.
    EXPECT_EQ(codex.input(), AssistantRequest::chatPrompt() + str("\n\nq"));
}

TEST(AssistantRequest, ApprovedMeetingActionKeepsTheChatEnvelopeAndNeverBypassesPermissions)
{
    const AssistantRequest request(AssistantProvider::claude, str("Add the task"), std::nullopt, server, str("/w"),
                                   std::nullopt, AssistantMode::approvedMeetingAction, QString());
    const QStringList args = request.claudeArguments();
    // An approved action gains its extra tools from the allow list alone; none of the switches
    // that turn off permission checks may appear.
    EXPECT_FALSE(args.contains(str("--permission-mode")));
    EXPECT_FALSE(args.contains(str("bypassPermissions")));
    EXPECT_FALSE(args.contains(str("--dangerously-skip-permissions")));
    ASSERT_TRUE(args.contains(str("--strict-mcp-config")));
    const qsizetype tools = args.indexOf(str("--tools"));
    // Fatal because the index is used in the next line, and -1 + 1 would silently read the first
    // argument.
    ASSERT_GE(tools, 0);
    // The empty string is an argument of its own and must not be dropped: it gives Claude an empty
    // set of built-in tools.
    EXPECT_EQ(args.at(tools + 1), QString());
    const qsizetype allowed = args.indexOf(str("--allowedTools"));
    ASSERT_GE(allowed, 0);
    // The 29 tools a meeting run may use plus the 27 it is denied: after the user's approval all
    // of them are allowed.
    EXPECT_EQ(args.at(allowed + 1).split(QLatin1Char(',')).size(), 56);
    // The tools are those of a chat, but the prompt is the one for meetings, and it comes last.
    EXPECT_EQ(args.last(), AssistantRequest::meetingPrompt());
}

TEST(AssistantRequest, CodexArgumentShape)
{
    AssistantRequest request(AssistantProvider::codex, str("q"), std::nullopt, server, str("/w"), std::nullopt,
                             AssistantMode::chat, QString());
    QStringList args = request.codexArguments();
    EXPECT_EQ(args.mid(0, 2), QStringList({str("exec"), str("--json")}));
    // Six overrides go with every plain chat run. The model and the server's environment add one
    // each, which gives the 8 further down.
    EXPECT_EQ(args.count(str("-c")), 6);
    // The dash makes Codex read its prompt from standard input, so the question never appears
    // among the arguments.
    EXPECT_EQ(args.last(), str("-"));

    request.sessionID = str("thread-1");
    request.model = str("gpt-x");
    request.serverSupportDirectory = str("/s");
    args = request.codexArguments();
    // "resume" is a subcommand of exec and has to come before the options.
    EXPECT_EQ(args.mid(0, 3), QStringList({str("exec"), str("resume"), str("--json")}));
    EXPECT_EQ(args.count(str("-c")), 8);
    // The session is a positional argument and stands directly before the dash; the other way
    // round the dash would be taken for the session.
    EXPECT_EQ(args.at(args.size() - 2), str("thread-1"));
    EXPECT_LT(args.indexOf(str("model=\"gpt-x\"")), args.indexOf(str("mcp_servers.zelk.env={ZELK_SUPPORT_DIR=\"/s\"}")));
}

// Meeting and mail runs read what other people said or wrote: whichever tool runs them, its
// server is started read-only; chats and approved actions get the whole server.
TEST(AssistantRequest, RunsFedOtherPeoplesTextStartTheServerReadOnly)
{
    const struct { AssistantMode mode; bool readOnly; } modes[] = {
        {AssistantMode::meeting, true}, {AssistantMode::mail, true},
        {AssistantMode::chat, false}, {AssistantMode::approvedMeetingAction, false},
    };
    for (const auto &row : modes) {
        SCOPED_TRACE(int(row.mode));
        AssistantRequest codex(AssistantProvider::codex, str("q"), std::nullopt, server, str("/w"), std::nullopt, row.mode,
                               QString());
        // A copy in which only the provider differs, so both tools are held to the same
        // expectation.
        AssistantRequest claude = codex;
        claude.provider = AssistantProvider::claude;
        EXPECT_EQ(codex.serverReadsOnly(), row.readOnly);
        // Codex takes the environment as an inline TOML table in a single override; in a chat run
        // this text must not appear.
        EXPECT_EQ(codex.codexArguments().contains(str("mcp_servers.zelk.env={ZELK_MCP_READ_ONLY=\"1\"}")), row.readOnly);
        // Reads the claude request by reference, so the second call sees the support folder set in
        // between. Without an "env" key it gives an empty object, the value expected of a chat
        // run.
        const auto environment = [&] {
            const auto config = Json::parseObject(claude.claudeServerConfiguration().toUtf8());
            EXPECT_TRUE(config);
            return config->value(str("mcpServers")).toObject().value(str("zelk")).toObject().value(str("env")).toObject();
        };
        const QJsonObject readOnly{{str("ZELK_MCP_READ_ONLY"), str("1")}};
        EXPECT_EQ(environment(), row.readOnly ? readOnly : QJsonObject());

        // With a support folder, both go into the one environment override.
        codex.serverSupportDirectory = str("/s d");
        claude.serverSupportDirectory = str("/s d");
        // The six usual overrides and one for the environment, whether it carries one variable or
        // two.
        EXPECT_EQ(codex.codexArguments().count(str("-c")), 7);
        // Codex is compared as text, so the support folder must come first; the JSON for Claude is
        // compared as an object, where order does not count.
        const QString both = row.readOnly ? str("mcp_servers.zelk.env={ZELK_SUPPORT_DIR=\"/s d\", ZELK_MCP_READ_ONLY=\"1\"}")
                                          : str("mcp_servers.zelk.env={ZELK_SUPPORT_DIR=\"/s d\"}");
        EXPECT_TRUE(codex.codexArguments().contains(both)) << codex.codexArguments().join(u'\n').toStdString();
        QJsonObject expected{{str("ZELK_SUPPORT_DIR"), str("/s d")}};
        if (row.readOnly)
            expected.insert(str("ZELK_MCP_READ_ONLY"), str("1"));
        EXPECT_EQ(environment(), expected);
    }
}

TEST(AssistantRequest, CodexInputCarriesTheModePromptOnlyForANewSession)
{
    AssistantRequest request(AssistantProvider::codex, str("Who spoke?"), std::nullopt, server, str("/w"),
                             std::nullopt, AssistantMode::meeting, QString());
    EXPECT_EQ(request.input(), AssistantRequest::meetingPrompt() + str("\n\nWho spoke?"));
    request.mode = AssistantMode::chat;
    EXPECT_EQ(request.input(), AssistantRequest::chatPrompt() + str("\n\nWho spoke?"));
    // A resumed thread already holds the prompt from its first turn, so only the question is sent.
    request.sessionID = str("t");
    EXPECT_EQ(request.input(), str("Who spoke?"));
    request.provider = AssistantProvider::claude;
    // Even a new Claude session gets the bare question, because its prompt travels in the
    // arguments.
    request.sessionID.reset();
    EXPECT_EQ(request.input(), str("Who spoke?"));
}

TEST(AssistantRequest, QuotedIsAJsonStringLiteral)
{
    // Quotes and backslashes are escaped, while the slash and the accented letter stay as they
    // are.
    EXPECT_EQ(AssistantRequest::quoted(str("a \"b\"\\c/d é")), str("\"a \\\"b\\\"\\\\c/d é\""));
    EXPECT_EQ(AssistantRequest::quoted(QString()), str("\"\""));
    // The newline becomes a backslash and an n, so the literal never spreads over two lines.
    EXPECT_EQ(AssistantRequest::quoted(str("line\nnext")), str("\"line\\nnext\""));
}

TEST(AssistantRequest, ServerConfigurationCarriesTheSupportFolderOnlyWhenGiven)
{
    AssistantRequest request(AssistantProvider::claude, str("q"), std::nullopt, oddServer, str("/w"), std::nullopt,
                             AssistantMode::chat, QString());
    auto config = Json::parseObject(request.claudeServerConfiguration().toUtf8());
    // Fatal, because the optional is dereferenced in the next line.
    ASSERT_TRUE(config);
    QJsonObject zelk = config->value(str("mcpServers")).toObject().value(str("zelk")).toObject();
    // QJsonObject returns its keys sorted, hence args before command. There is no env key at all
    // in a chat run without a support folder.
    EXPECT_EQ(zelk.keys(), QStringList({str("args"), str("command")}));
    EXPECT_EQ(zelk.value(str("command")).toString(), oddServer);
    EXPECT_EQ(zelk.value(str("args")).toArray(), QJsonArray());
    // Checked on the raw text, since a parser would turn an escaped slash back into a plain one
    // and hide the difference.
    EXPECT_FALSE(request.claudeServerConfiguration().contains(str("\\/")));

    request.serverSupportDirectory = str("/tmp/support dir");
    config = Json::parseObject(request.claudeServerConfiguration().toUtf8());
    ASSERT_TRUE(config);
    zelk = config->value(str("mcpServers")).toObject().value(str("zelk")).toObject();
    EXPECT_EQ(zelk.value(str("env")).toObject(), QJsonObject({{str("ZELK_SUPPORT_DIR"), str("/tmp/support dir")}}));
}

TEST(AssistantRequest, SystemPromptsArePlainAsciiOfTheirLength)
{
    // Exact lengths, so even a small change to a prompt shows up here and has to be made on
    // purpose.
    EXPECT_EQ(AssistantRequest::chatPrompt().size(), 745);
    EXPECT_EQ(AssistantRequest::meetingPrompt().size(), 739);
    // Every character must lie between the blank and the tilde, which also rules out line breaks
    // inside a prompt.
    for (const QString *prompt : {&AssistantRequest::chatPrompt(), &AssistantRequest::meetingPrompt()})
        for (QChar c : *prompt)
            EXPECT_TRUE(c.unicode() >= 0x20 && c.unicode() < 0x7f);
}

TEST(AssistantProvider, RawValuesNamesAndLogin)
{
    EXPECT_EQ(AssistantProvider::fromRawValue(u"codex"), AssistantProvider(AssistantProvider::codex));
    EXPECT_EQ(AssistantProvider::fromRawValue(u"claude"), AssistantProvider(AssistantProvider::claude));
    // Raw values are exact and in lower case; the display name with its capital is not accepted as
    // a stored value.
    EXPECT_FALSE(AssistantProvider::fromRawValue(u"Claude"));
    EXPECT_FALSE(AssistantProvider::fromRawValue(u""));
    const AssistantProvider codex = AssistantProvider::codex;
    EXPECT_EQ(codex.name(), str("Codex"));
    EXPECT_EQ(codex.command(), str("codex"));
    EXPECT_EQ(codex.loginCommand(), str("codex login"));
    // The two login commands differ in shape, so neither can be built by adding a fixed word to
    // the command.
    EXPECT_EQ(AssistantProvider(AssistantProvider::claude).loginCommand(), str("claude auth login"));
}
