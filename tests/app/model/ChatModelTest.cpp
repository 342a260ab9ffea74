// The chat's conversations against a scripted claude and codex on the login shell's search path
// (data/chat-tool.sh): one answer at a time, what the stored file holds during and after a run,
// how runs end, sessions, deletion, asking again, and the other screens' ways into the chat;
// end to end through the real zelk-mcp.
#include "ActionsSupport.h"
#include "app/ChatTools.h"
#include "ai/AIAccess.h"
#include "services/VaultItems.h"
#include "support/TextFile.h"

#include <QJsonDocument>
#include <csignal>

using namespace zelk;
using zelk::test::fixturePath;
using zelk::test::openVault;
using zelk::test::str;
using zelk::test::TempFolder;
using zelk::test::waitFor;
using namespace zelk::test;

namespace {

// The scenario folder is the channel to the scripted tools in both directions. Tests write files
// such as "first", "hold", "release" and "stream" to steer a run, and read "started", "runs",
// "prompts" and "terminated" to see what it did.
class ChatModelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Cleared first, so that a tool chosen or disallowed in an earlier test does not carry
        // over.
        QSettings(QStringLiteral("Zelk"), QStringLiteral("Zelk")).clear();
        // Set in this process before a tool is started, since child processes inherit the
        // environment.
        qputenv("ZELK_CHAT", scenario.path().toUtf8());
        ASSERT_TRUE(installChatTool(str("claude")));
        ASSERT_TRUE(installChatTool(str("codex")));
        AIAccess access;
        access.vaultPath = vault.path();
        // The stored chats live below this directory, so removing it also clears the conversations
        // of earlier tests. The access file is then written anew for this test's vault.
        QDir(AIAccess::defaultDirectory()).removeRecursively();
        access.save(AIAccess::defaultDirectory());
        // Built last and held by pointer: a plain member would be constructed before the settings,
        // the environment and the access file are in place.
        chat = std::make_unique<ChatModel>();
    }

    // The status arrives through a callback, so the event loop has to run until then. Tests that
    // send through `chat` call this first, because a question goes out only to a tool known to be
    // able to answer.
    void probe()
    {
        bool done = false;
        chat->refreshStatus([&] { done = true; });
        ASSERT_TRUE(waitFor([&] { return done; }, 60000));
    }

    // Returns while the answer is still running; text and tool uses arrive as the event loop runs.
    void send(const QString &question) { chat->send(question, vault.path(), str(ZELK_MCP_PROGRAM)); }

    // Also true at once when no run was ever started, so tests that depend on a run check runs()
    // or the messages as well.
    bool idle() { return waitFor([&] { return !chat->isRunning(); }, 60000); }

    // Stronger than isRunning(), which is already true when send() returns: the file shows that
    // the scripted tool itself is up.
    bool started() { return waitFor([&] { return QFile::exists(scenario.file(str("started"))); }, 60000); }

    // One line for each start of a tool, beginning with its name and followed by its arguments, as
    // in "claude … --resume S-1". The empty part after the last line break is skipped.
    QStringList runs() const
    {
        return QString::fromUtf8(scenario.read(str("runs"))).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // Reads the conversation back from disk, so a test can compare what was saved with what the
    // model holds. A file that does not parse as a conversation fails at value().
    ChatConversation stored(const QUuid &id) const
    {
        const QByteArray bytes = TextFile::read(chat->store().fileOf(id)).toUtf8();
        return ChatConversation::fromJson(QJsonDocument::fromJson(bytes).object()).value();
    }

    // Refers into the model's list, whose newest conversation comes first. Copy what is needed
    // before a call that adds or removes one.
    const ChatConversation &only() const { return chat->conversations().first(); }

    TempFolder vault;
    TempFolder scenario;
    // Declared last, so the chat is destroyed before the two folders it works with.
    std::unique_ptr<ChatModel> chat;
};

TEST_F(ChatModelTest, ASendWhileAnyAnswerRunsDoesNothing)
{
    // The held run keeps the chat busy while two more questions are tried: one in the same
    // conversation and one with nothing selected. The two messages expected are the first question
    // and its still empty answer.
    scenario.write(str("hold"), "forever");
    probe();
    send(str("First question"));
    ASSERT_TRUE(chat->isRunning());
    ASSERT_TRUE(started());
    // In the same conversation, and in a new one.
    send(str("Second question"));
    chat->setSelectedID(std::nullopt);
    send(str("Third question"));
    EXPECT_EQ(chat->conversations().size(), 1);
    EXPECT_EQ(only().messages.size(), 2);
    // The run is ended before the starts are counted, so the count covers the whole test.
    chat->stop();
    ASSERT_TRUE(idle());
    EXPECT_EQ(runs().size(), 1);
}

TEST_F(ChatModelTest, AClaudeChatKeepsClaudeAndItsSessionAfterTheChatSwitchesToCodex)
{
    scenario.write(str("stream"), claudeSession("S-1") + claudeText("Hello."));
    probe();
    send(str("Hi"));
    ASSERT_TRUE(idle());
    const QUuid id = only().id;
    EXPECT_EQ(only().title, str("Hi"));
    EXPECT_EQ(only().sessionID, str("S-1"));
    EXPECT_EQ(chat->selectedID(), id);

    // Changing the chat's tool affects new conversations only. This one keeps claude, because its
    // session S-1 belongs to that tool and is resumed by the second run.
    chat->setProvider(AssistantProvider::codex);
    send(str("And again"));
    ASSERT_TRUE(idle());
    ASSERT_EQ(runs().size(), 2);
    EXPECT_TRUE(runs()[1].startsWith(str("claude "))) << runs()[1].toStdString();
    EXPECT_TRUE(runs()[1].contains(str("--resume S-1"))) << runs()[1].toStdString();
    EXPECT_EQ(only().provider, AssistantProvider(AssistantProvider::claude));
    // Two questions and two answers.
    EXPECT_EQ(only().messages.size(), 4);

    // A new conversation takes the chat's tool now, without a session.
    chat->setSelectedID(std::nullopt);
    // With nothing selected, a send opens a new conversation. The scripted stream is still in
    // claude's form, so the tool, the arguments and the title are checked here but not the answer.
    send(str("New one"));
    ASSERT_TRUE(idle());
    ASSERT_EQ(runs().size(), 3);
    EXPECT_TRUE(runs()[2].startsWith(str("codex "))) << runs()[2].toStdString();
    EXPECT_FALSE(runs()[2].contains(str("resume"))) << runs()[2].toStdString();
    ASSERT_EQ(chat->conversations().size(), 2);
    EXPECT_EQ(chat->conversations().first().title, str("New one"));
    EXPECT_EQ(chat->conversations().first().provider, AssistantProvider(AssistantProvider::codex));
}

TEST_F(ChatModelTest, TheFileHoldsTheQuestionAndAnEmptyAnswerUntilTheRunEnds)
{
    // The script gives out "first", waits while "hold" is there, and goes on with "stream" once
    // "release" appears. That leaves a stable moment in the middle of an answer.
    scenario.write(str("first"), claudeSession("S-2") + claudeText("Part one") + claudeTool("read_note", R"({"note":"Plan"})"));
    scenario.write(str("hold"), "");
    scenario.write(str("stream"), claudeText(", part two."));
    probe();
    send(str("What is in the plan?"));
    ASSERT_TRUE(started());
    // The model must have the partial text and the tool use before the file is read; otherwise an
    // empty answer on disk would only show that nothing had arrived.
    ASSERT_TRUE(waitFor([&] { return only().messages.last().text == str("Part one") && !only().messages.last().tools.isEmpty(); }));
    const ChatConversation during = stored(only().id);
    ASSERT_EQ(during.messages.size(), 2);
    EXPECT_EQ(during.messages[0].text, str("What is in the plan?"));
    EXPECT_EQ(during.messages[0].role, ChatMessage::Role(ChatMessage::Role::user));
    EXPECT_EQ(during.messages[1].text, QString());
    EXPECT_TRUE(during.messages[1].tools.isEmpty());
    // The session is held back like the text: S-2 reaches the file when the run ends.
    EXPECT_EQ(during.sessionID, std::nullopt);

    scenario.write(str("release"), "");
    ASSERT_TRUE(idle());
    const ChatConversation after = stored(only().id);
    EXPECT_EQ(after.messages, only().messages);
    ASSERT_EQ(after.messages.size(), 2);
    // Text from before and after the tool use is joined into one answer, and the tool use keeps
    // just the argument's value, "Plan" from {"note":"Plan"}.
    EXPECT_EQ(after.messages[1].text, str("Part one, part two."));
    EXPECT_FALSE(after.messages[1].isFailure);
    EXPECT_EQ(after.messages[1].tools, (QList<ChatToolUse>{{str("read_note"), str("Plan")}}));
    EXPECT_EQ(after.sessionID, str("S-2"));
}

struct EndingCase
{
    const char *name;
    friend void PrintTo(const EndingCase &c, std::ostream *os) { *os << c.name; }
    // Output given before a possible hold; `stream` is what follows it. An empty value means that
    // the file is not written at all.
    QByteArray first;
    QByteArray stream;
    bool stop;
    // After the question: each answer's text and whether it is a failure.
    std::vector<std::pair<const char *, bool>> answers;
    int toolsOnLast;
};

// The interface is added instead of deriving from TestWithParam, because ChatModelTest already is
// a GoogleTest fixture and there may be only one such base.
class ChatModelEnding : public ChatModelTest, public ::testing::WithParamInterface<EndingCase> {};

TEST_P(ChatModelEnding, EndsAsTheRunLeftIt)
{
    const EndingCase &c = GetParam();
    if (!c.first.isEmpty())
        scenario.write(str("first"), c.first);
    if (!c.stream.isEmpty())
        scenario.write(str("stream"), c.stream);
    if (c.stop)
        scenario.write(str("hold"), "forever");
    probe();
    send(str("Question"));
    if (c.stop) {
        ASSERT_TRUE(started());
        // Stopping too early would turn one case into another, so the test waits for the output of
        // `first`. Text must be there exactly when `first` contains a text delta;
        // "stoppedBeforeText" thus waits for one tool use and an empty text.
        ASSERT_TRUE(waitFor([&] { return only().messages.last().tools.size() == c.toolsOnLast
                                         && (c.first.contains("text_delta") == !only().messages.last().text.isEmpty()); }));
        chat->stop();
    }
    ASSERT_TRUE(idle());
    const ChatConversation saved = stored(only().id);
    // One more than the answers, for the question at the start.
    ASSERT_EQ(saved.messages.size(), qsizetype(c.answers.size() + 1));
    for (size_t i = 0; i < c.answers.size(); ++i) {
        EXPECT_EQ(saved.messages[i + 1].text, str(c.answers[i].first)) << i;
        EXPECT_EQ(saved.messages[i + 1].isFailure, c.answers[i].second) << i;
    }
    EXPECT_EQ(saved.messages.last().tools.size(), c.toolsOnLast);
    EXPECT_EQ(chat->wasStopped(), c.stop);
}

// Text that arrived is never turned into a failure: after a stop it stands alone, and after an
// error the message follows as a second answer. With no text, the failure takes the place of the
// empty answer, and tool uses alone do not count as an answer.
INSTANTIATE_TEST_SUITE_P(Cases, ChatModelEnding, ::testing::Values(
    EndingCase{"noText", {}, claudeTool("search_notes", R"({"query":"plan"})"), false, {{"No answer came back.", true}}, 1},
    EndingCase{"stoppedBeforeText", claudeTool("search_notes", R"({"query":"plan"})"), {}, true,
               {{"Stopped before answering.", true}}, 1},
    EndingCase{"stoppedAfterText", claudeText("Partial"), {}, true, {{"Partial", false}}, 0},
    EndingCase{"failureAfterText", claudeText("Partial"), claudeFailure("Boom"), false, {{"Partial", false}, {"Boom", true}}, 0},
    EndingCase{"failureBeforeText", {}, claudeFailure("Boom"), false, {{"Boom", true}}, 0}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(ChatModelTest, NoConversationFoundDropsTheSession)
{
    scenario.write(str("stream"), claudeSession("S-3") + claudeText("One."));
    probe();
    send(str("Start"));
    ASSERT_TRUE(idle());
    ASSERT_EQ(only().sessionID, str("S-3"));

    // The tool reports that it no longer knows the session. The run that gets this reply still
    // resumed S-3; afterwards the session must be gone from memory and from the file, or later
    // questions would fail in the same way.
    scenario.write(str("stream"), claudeFailure("No conversation found with session ID: S-3"));
    send(str("Again"));
    ASSERT_TRUE(idle());
    EXPECT_EQ(only().sessionID, std::nullopt);
    EXPECT_EQ(stored(only().id).sessionID, std::nullopt);
    EXPECT_TRUE(runs()[1].contains(str("--resume S-3")));

    scenario.write(str("stream"), claudeText("Fresh."));
    send(str("Third"));
    ASSERT_TRUE(idle());
    ASSERT_EQ(runs().size(), 3);
    // The third question starts without a session and can be answered again.
    EXPECT_FALSE(runs()[2].contains(str("--resume"))) << runs()[2].toStdString();
}

TEST_F(ChatModelTest, DeletingTheRunningChatEndsTheChildAndWritesNothingMore)
{
    scenario.write(str("hold"), "forever");
    probe();
    send(str("Long question"));
    ASSERT_TRUE(started());
    // Both the ID and the process ID are taken before the removal, since the model has neither the
    // conversation nor a run to ask afterwards.
    const QUuid id = only().id;
    const QString file = chat->store().fileOf(id);
    ASSERT_TRUE(QFile::exists(file));
    const qint64 pid = chat->runningProcessId();
    ASSERT_GT(pid, 0);

    chat->remove(id);
    // The model is free at once, without waiting for the child, whose end is awaited separately
    // below.
    EXPECT_FALSE(chat->isRunning());
    EXPECT_TRUE(chat->conversations().isEmpty());
    EXPECT_EQ(chat->selectedID(), std::nullopt);
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_TRUE(waitFor([&] { return QFile::exists(scenario.file(str("terminated"))); }, 30000));
    // Signal 0 sends nothing and just tests whether the process exists. A child that has exited
    // but was not reaped still counts as existing, so this also shows that it was collected.
    EXPECT_TRUE(waitFor([&] { return ::kill(pid_t(pid), 0) != 0; }, 30000));
    // Gives late output or a finishing step of the ended run time to arrive; neither may write the
    // deleted file again.
    zelk::test::settle();
    EXPECT_FALSE(QFile::exists(file));
}

TEST_F(ChatModelTest, RetryAsksTheLastQuestionAgainOnlyWhenItCan)
{
    scenario.write(str("stream"), claudeFailure("Overloaded"));
    probe();
    send(str("Plan my week"));
    ASSERT_TRUE(idle());
    ASSERT_EQ(only().messages.size(), 2);
    ASSERT_TRUE(only().messages[1].isFailure);

    // A tool that cannot answer now: the exchange stays as it is.
    chat->setAllowed(AssistantProvider::claude, false);
    chat->retry(vault.path(), str(ZELK_MCP_PROGRAM));
    EXPECT_FALSE(chat->isRunning());
    EXPECT_EQ(only().messages.size(), 2);
    EXPECT_EQ(runs().size(), 1);

    chat->setAllowed(AssistantProvider::claude, true);
    scenario.write(str("stream"), claudeText("Monday: writing."));
    chat->retry(vault.path(), str(ZELK_MCP_PROGRAM));
    ASSERT_TRUE(idle());
    // Still two messages: the new answer took the place of the failure, and the question was not
    // added a second time. The prompts file shows that it was sent twice.
    ASSERT_EQ(only().messages.size(), 2);
    EXPECT_EQ(only().messages[0].text, str("Plan my week"));
    EXPECT_EQ(only().messages[1].text, str("Monday: writing."));
    EXPECT_EQ(QString::fromUtf8(scenario.read(str("prompts"))), str("Plan my week\nPlan my week\n"));
}

TEST_F(ChatModelTest, LoadListsOnlyThisVaultsChatsAndDropsAStraySelection)
{
    ChatConversation here(str("Here"), AssistantProvider::claude, vault.path());
    // This path begins with the vault's own path, so a comparison by prefix would wrongly list the
    // chat.
    ChatConversation elsewhere(str("Elsewhere"), AssistantProvider::claude, vault.path() + str("-other"));
    chat->store().save(here);
    chat->store().save(elsewhere);
    chat->load(vault.path());
    ASSERT_EQ(chat->conversations().size(), 1);
    EXPECT_EQ(chat->conversations().first().title, str("Here"));
    // Selects a conversation that is not in the list; loading again must clear such a selection.
    chat->setSelectedID(elsewhere.id);
    chat->load(vault.path());
    EXPECT_EQ(chat->selectedID(), std::nullopt);
}

// These tests go through model.chat(), a different object from the fixture's `chat`. The helpers
// idle(), only() and send() look at the latter, so the waits here name the model's chat
// themselves.
class ChatModelAsking : public ChatModelTest
{
protected:
    void SetUp() override
    {
        ChatModelTest::SetUp();
        model.mcpServerPath = str(ZELK_MCP_PROGRAM);
    }
    AppModel model;
};

TEST_F(ChatModelAsking, AskAISendsANewChatOrSaysWhatToConnect)
{
    // Without a vault only the chat opens.
    model.askAI(str("Anything?"));
    EXPECT_EQ(model.route(), Route(Route::chat));
    // Leaves time for a run that should not start; checking at once would prove little.
    zelk::test::settle();
    EXPECT_TRUE(runs().isEmpty());

    openVault(model, vault.path());
    ChatConversation older(str("Older"), AssistantProvider::claude, vault.path());
    model.chat()->store().save(older);
    // An existing conversation is selected on purpose: the question must open a new one and select
    // it, not continue the older chat.
    model.chat()->setSelectedID(older.id);
    scenario.write(str("stream"), claudeText("Two contradictions."));
    model.setRoute(Route::today);
    model.askAI(str("Find contradictions"));
    EXPECT_EQ(model.route(), Route(Route::chat));
    // Waiting for isRunning() to be false is not enough, as it is false before the run begins too.
    // The count of runs makes sure that one has taken place.
    ASSERT_TRUE(waitFor([&] { return runs().size() == 1 && !model.chat()->isRunning(); }, 60000));
    ASSERT_EQ(model.chat()->conversations().size(), 2);
    const ChatConversation &asked = model.chat()->conversations().first();
    EXPECT_EQ(asked.title, str("Find contradictions"));
    EXPECT_EQ(model.chat()->selectedID(), asked.id);
    EXPECT_EQ(asked.messages.last().text, str("Two contradictions."));

    // Neither tool signed in.
    scenario.write(str("status-claude"), "1");
    // Both tools answered as signed in a moment ago, so the error can appear only if askAI()
    // checks their status again.
    scenario.write(str("status-codex"), "1");
    model.askAI(str("Once more"));
    ASSERT_TRUE(waitFor([&] { return model.errorMessage().has_value(); }, 60000));
    EXPECT_EQ(model.errorMessage(), str("Connect Claude or Codex in AI & MCP first, then try again."));
    EXPECT_EQ(runs().size(), 1);
}

TEST_F(ChatModelAsking, RunAsksTheChatToFollowTheSkill)
{
    openVault(model, vault.path());
    // The prompt names the skill by its title, "Plan", and leaves out its text, "Steps.", which
    // the tool is to fetch with read_skill.
    model.run(VaultItem(VaultItem::Kind::skill, str("plan"), str("Plan"), QString(), str("Steps.")));
    ASSERT_TRUE(waitFor([&] { return runs().size() == 1 && !model.chat()->isRunning(); }, 60000));
    EXPECT_EQ(QString::fromUtf8(scenario.read(str("prompts"))),
              str("Use my skill “Plan”: read it with read_skill and follow it.\n"));
    EXPECT_EQ(model.chat()->conversations().first().messages.first().text,
              str("Use my skill “Plan”: read it with read_skill and follow it."));
}

TEST_F(ChatModelTest, EndToEndThroughTheRealServer)
{
    vault.writeText(str("Projects/Website/Website.md"), str("# Website\nThe project is on hold.\n"));
    vault.writeText(str("Projects/Garden.md"), str("# Garden\nA project for spring.\n"));
    scenario.write(str("first"), claudeSession("S-9") + claudeTool("search_notes", R"({"query":"project"})"));
    // Messages for the real server, one per line, in the order the protocol asks for: initialize,
    // the notification that it is done, which has no ID because it expects no reply, and then the
    // search.
    scenario.write(str("calls"),
                   R"({"jsonrpc":"2.0","id":0,"method":"initialize","params":{"protocolVersion":"2025-06-18","capabilities":{},"clientInfo":{"name":"claude","version":"1"}}})"
                   "\n" R"({"jsonrpc":"2.0","method":"notifications/initialized"})"
                   "\n" R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"search_notes","arguments":{"query":"project"}}})"
                   "\n");
    probe();
    send(str("Which projects have gone quiet?"));
    ASSERT_TRUE(idle());
    const QUuid id = only().id;
    // The path is built by hand and not with fileOf(), which pins down the name on disk: the ID in
    // capitals, without braces, below "chats".
    const QString file = QDir(AIAccess::defaultDirectory()).filePath(str("chats/") + id.toString(QUuid::WithoutBraces).toUpper() + str(".json"));
    ASSERT_TRUE(QFile::exists(file)) << file.toStdString();
    const ChatConversation saved = stored(id);
    ASSERT_EQ(saved.messages.size(), 2);
    EXPECT_EQ(saved.messages[1].tools, (QList<ChatToolUse>{{str("search_notes"), str("project")}}));
    // No answer text is scripted in this test, so the two names can only come from the server's
    // search of the vault, passed on by the tool.
    EXPECT_TRUE(saved.messages[1].text.contains(str("Garden"))) << saved.messages[1].text.toStdString();
    EXPECT_TRUE(saved.messages[1].text.contains(str("Website"))) << saved.messages[1].text.toStdString();
    EXPECT_EQ(saved.sessionID, str("S-9"));
}

} // namespace
