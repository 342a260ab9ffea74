// The mail assistant with the chat's scripted claude: which mails and texts go out, how the
// answers land in the steps and the reply, and what the run may use.
#include "MailFixture.h"

#include "ai/AIAccess.h"
#include "app/ChatTools.h"
#include "mcp/ToolCatalogue.h"
#include "model/AppModel.h"
#include "model/Greeting.h"

namespace zelk::test {

namespace {

using namespace Qt::Literals::StringLiterals;

class MailAssistantTest : public MailModelTest
{
protected:
    void SetUp() override
    {
        // The scenario folder is named in the environment and both tools are installed before
        // AppModel exists, so it cannot start up with anything else.
        MailModelTest::SetUp();
        qputenv("ZELK_CHAT", scenario.path().toUtf8());
        ASSERT_TRUE(installChatTool(u"claude"_s));
        ASSERT_TRUE(installChatTool(u"codex"_s));
        QDir(AIAccess::defaultDirectory()).removeRecursively();
        AIAccess().save(AIAccess::defaultDirectory());
        app = std::make_unique<AppModel>();
        make();
        // The fixture gives up the model here; mail is a plain pointer obtained from app and must
        // not be used after TearDown() resets it.
        app->setMail(model.release());
        mail = app->mail();
    }
    void TearDown() override { app.reset(); }

    // Prompts of all runs so far, one after another, so counts grow over a test and must be
    // compared with the number before.
    QString prompts() const { return QString::fromUtf8(scenario.read(u"prompts"_s)); }
    QStringList runs() const { return QString::fromUtf8(scenario.read(u"runs"_s)).split(u'\n', Qt::SkipEmptyParts); }
    // The answer's text as the tool streams it; JSON escapes in `text` stay escapes.
    void answer(QByteArray text) { scenario.write(u"stream"_s, claudeText(text.replace('"', "\\\""))); }
    // Call only after a run was started; with none under way it returns true at once.
    bool suggested() { return waitFor([&] { return !mail->isSuggesting(); }, 60000); }
    bool written() { return waitFor([&] { return !mail->writingFor(); }, 60000); }
    void open(const MailSummary &summary)
    {
        mail->setSelectedID(summary.id);
        // The id is compared because the detail of the mail opened before may still be there.
        ASSERT_TRUE(waitFor([&] { return mail->detail() && mail->detail()->summary.id == summary.id; }));
    }
    void reloadMail()
    {
        bool applied = false;
        // Ends the connection when the helper returns; the lambda writes to a local that is gone
        // by then.
        QObject context;
        QObject::connect(mail, &MailModel::reloaded, &context, [&] { applied = true; });
        mail->reload();
        ASSERT_TRUE(waitFor([&] { return applied; }));
    }

    TempFolder scenario;
    std::unique_ptr<AppModel> app;
    MailModel *mail = nullptr;
};

} // namespace

TEST_F(MailAssistantTest, TwentyWaitingMailsAreAskedTwelveThenEightAndOnlyAskedIdsKeepSteps)
{
    const MailAccount a = addAccount(u"A"_s, u"a@example.com"_s);
    addMail(a, u"INBOX"_s, 1, 20, u"Waiting"_s, true);
    reloadMail();
    ASSERT_EQ(mail->waiting().size(), 20);
    // In waiting order: ids[0] is in the first batch of twelve, ids[19] is not.
    QStringList ids;
    for (const MailSummary &s : mail->waiting())
        ids << QString::number(s.id);
    // The answer names an id that was not asked about, as text inside a mail could.
    answer(QByteArray("Sure! {\"") + ids[0].toUtf8() + "\": \"  Reply to the twelve-thousand-character request today  \", \"" +
           ids[19].toUtf8() + "\": \"Injected\"} Done.");
    app->suggestMailSteps();
    EXPECT_TRUE(mail->isSuggesting());
    ASSERT_TRUE(suggested());
    EXPECT_EQ(prompts().count(u"- id "_s), 12);
    // The object is picked out of the chatter around it, the outer spaces are trimmed and the step
    // is cut to 40 characters, here in the middle of "request".
    EXPECT_EQ(mail->steps().value(ids[0].toLongLong()), u"Reply to the twelve-thousand-character r"_s);
    EXPECT_FALSE(mail->steps().contains(ids[19].toLongLong())) << "only the mails asked about get steps";
    // Eleven of the twelve got no answer, which is no problem to report; they stay among the 19
    // without steps.
    EXPECT_EQ(mail->assistProblem(), std::nullopt);
    EXPECT_EQ(app->mailWithoutSteps().size(), 19);

    // Keys that are no numbers: nothing read.
    answer(R"({"first": "Reply"})");
    app->suggestMailSteps();
    ASSERT_TRUE(suggested());
    // 12 from the first run and 12 more now, taken from the 19 left.
    EXPECT_EQ(prompts().count(u"- id "_s), 24);
    EXPECT_EQ(mail->assistProblem(), u"No answer came back."_s);
    // A failed run leaves the earlier step alone, and the stored steps agree with those in memory.
    EXPECT_EQ(mail->steps().size(), 1);
    EXPECT_EQ(MailModel::loadSteps(), mail->steps());

    const QString run = runs().last();
    EXPECT_TRUE(run.contains(u"--disallowedTools"_s)) << run.toStdString();
    EXPECT_TRUE(run.contains(u"mcp__zelk__"_s + ToolCatalogue::readOnlyToolNames().first()));
    EXPECT_TRUE(run.contains(AssistantRequest::chatPrompt().left(40)));
}

TEST_F(MailAssistantTest, EightMailsLeftGoInTheNextRunAndAGraphemeCountsOnce)
{
    const MailAccount a = addAccount(u"A"_s, u"a@example.com"_s);
    addMail(a, u"INBOX"_s, 1, 20, u"Waiting"_s, true);
    reloadMail();
    QHash<qint64, QString> steps;
    for (const MailSummary &s : mail->waiting().mid(0, 12))
        steps.insert(s.id, u"Done"_s);
    // Leaves 20 - 12 = 8 to ask, so the next run is a batch smaller than twelve.
    mail->setSteps(steps);
    const qint64 first = app->mailWithoutSteps().first().id;
    // 39 letters, then a flag of two code points and two surrogate pairs: one character.
    answer("{\"" + QByteArray::number(first) + "\": \"" + QByteArray(39, 'a') + "\\ud83c\\uddf5\\ud83c\\uddf9b\"}");
    app->suggestMailSteps();
    ASSERT_TRUE(suggested());
    EXPECT_EQ(prompts().count(u"- id "_s), 8);
    // The flag is the 40th character and is kept whole, though the text is then 43 UTF-16 units
    // long; the b after it is dropped.
    EXPECT_EQ(mail->steps().value(first), QString(39, u'a') + u"\U0001F1F5\U0001F1F9"_s);
}

TEST_F(MailAssistantTest, WithoutAReadyToolTheProblemSaysWhereToConnect)
{
    const MailAccount a = addAccount(u"A"_s, u"a@example.com"_s);
    addMail(a, u"INBOX"_s, 1, 1, u"Waiting"_s, true);
    reloadMail();
    // These leave neither tool ready, so no run may start.
    scenario.write(u"status-claude"_s, "1");
    scenario.write(u"status-codex"_s, "1");
    app->suggestMailSteps();
    ASSERT_TRUE(suggested());
    EXPECT_EQ(mail->assistProblem(), u"Connect Claude or Codex in AI & MCP first, then try again."_s);
    EXPECT_TRUE(runs().isEmpty());

    open(mail->messages().first());
    app->writeReplyWithAI(QString());
    ASSERT_TRUE(written());
    ASSERT_TRUE(mail->reply());
    EXPECT_EQ(mail->reply()->problem, u"Connect Claude or Codex in AI & MCP first, then try again."_s);
}

TEST_F(MailAssistantTest, RepliesAreWrittenRewrittenAndAskedAgainSignedWithTheFullName)
{
    // No account name, so the full name in the prompt cannot have come from the account.
    const MailAccount unnamed = addAccount(QString(), u"me@example.com"_s);
    addMail(unnamed, u"INBOX"_s, 1, 1, u"Lunch"_s);
    reloadMail();
    open(mail->messages().first());

    answer("```\\nSubject: Re: Lunch\\nHappy to join.\\n```");
    app->writeReplyWithAI(QString());
    EXPECT_TRUE(mail->writingFor());
    ASSERT_TRUE(written());
    ASSERT_TRUE(mail->reply());
    // The code fence and the subject line are taken off; only the text between is the body.
    EXPECT_EQ(mail->reply()->draft.body, u"Happy to join."_s);
    EXPECT_EQ(mail->reply()->before, QString());
    EXPECT_TRUE(prompts().contains(Greeting::userFullName())) << prompts().toStdString();

    // Typed text without an instruction: the pane asks how to change it.
    app->writeReplyWithAI(u" \t "_s);
    // Blank counts as no instruction. With a draft present this opens the question and starts no
    // run.
    EXPECT_TRUE(mail->reply()->isAsking);
    EXPECT_FALSE(mail->writingFor());

    answer("Happy to join, see you at noon.");
    app->writeReplyWithAI(u"mention noon"_s);
    ASSERT_TRUE(written());
    EXPECT_EQ(mail->reply()->draft.body, u"Happy to join, see you at noon."_s);
    EXPECT_EQ(mail->reply()->before, u"Happy to join."_s);
    EXPECT_EQ(mail->reply()->lastAsk, u"mention noon"_s);

    answer("Happy to join at noon.");
    const qsizetype asked = prompts().count(u"mention noon"_s);
    // Repeats lastAsk on the text in before, not on the current draft, so before keeps "Happy to
    // join." and repeated tries don't pile up.
    app->tryReplyAgain();
    ASSERT_TRUE(written());
    EXPECT_EQ(prompts().count(u"mention noon"_s), asked + 1) << "the instruction went again";
    EXPECT_EQ(mail->reply()->draft.body, u"Happy to join at noon."_s);
    EXPECT_EQ(mail->reply()->before, u"Happy to join."_s) << "asked again from the text before the change";

    // Nothing usable: the reply keeps its text and says so.
    answer("   ");
    app->writeReplyWithAI(u"shorter"_s);
    ASSERT_TRUE(written());
    EXPECT_EQ(mail->reply()->draft.body, u"Happy to join at noon."_s);
    EXPECT_EQ(mail->reply()->problem, u"No answer came back."_s);
}

TEST_F(MailAssistantTest, AReplyKeepsNeitherTheNarrationBeforeItsStepsNorMarkdownMarks)
{
    const MailAccount named = addAccount(u"Zoe"_s, u"me@example.com"_s);
    addMail(named, u"INBOX"_s, 1, 1, u"Lunch"_s);
    reloadMail();
    open(mail->messages().first());

    struct Case
    {
        QByteArray stream;
        QString body;
    };
    // Built with claudeText() directly, as answer() would write one text only and escape the
    // quotes a second time. Text ahead of tool calls is dropped, a double-bracket link shows its
    // label or else its target, a web link becomes label and address, and list dashes and a bare <
    // stay.
    const QList<Case> cases{
        {claudeText("Let me look through your notes.") + claudeTool("search_notes", R"({"query":"lunch"})")
             + claudeText("Checking the calendar too.") + claudeTool("list_tasks", "{}")
             + claudeText("Hi Ann,\\n\\nFriday works.\\n\\nZoe"),
         u"Hi Ann,\n\nFriday works.\n\nZoe"_s},
        {claudeText("**Friday** at *noon* in `Room 2` works; I wrote it in [[Lunch plans|my plans]] and [[Calendar]]."),
         u"Friday at noon in Room 2 works; I wrote it in my plans and Calendar."_s},
        {claudeText("The menu: [this week](https://example.org/menu?a=1&b=2), or <https://example.org>.\\n- soup\\n- 2 < 3 & \\\"quoted\\\""),
         u"The menu: this week (https://example.org/menu?a=1&b=2), or https://example.org.\n- soup\n- 2 < 3 & \"quoted\""_s},
    };
    for (const Case &each : cases) {
        SCOPED_TRACE(each.body.toStdString());
        // Without this the second case would find a draft, and an empty instruction would only ask
        // how to change it, as in the test above.
        mail->setReply(std::nullopt);
        scenario.write(u"stream"_s, each.stream);
        app->writeReplyWithAI(QString());
        ASSERT_TRUE(written());
        ASSERT_TRUE(mail->reply());
        EXPECT_EQ(mail->reply()->draft.body, each.body);
        EXPECT_EQ(mail->reply()->problem, std::nullopt);
    }
}

} // namespace zelk::test
