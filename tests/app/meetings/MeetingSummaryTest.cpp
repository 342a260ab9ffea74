// The summary after a meeting, its action items as tasks, and the brief, through the runner
// and the stand-in `claude` over a real vault.
#include "MeetingSupport.h"

#include "ai/MeetingNote.h"
#include "vault/TaskLine.h"

namespace zelk::test {
namespace {

class MeetingSummaryTest : public MeetingTest
{
protected:
    // A meeting with one line, ended; waits until its summary run is over.
    void meet()
    {
        startApp();
        listen(u"Roadmap"_s);
        say(MeetingSpeaker::me, u"let us plan"_s);
        end();
        ASSERT_TRUE(waitFor([&] { return !meetings->isSummarizing(); }, 30000));
    }
    QString day() const { return TaskDay::string(QDateTime::currentDateTimeUtc(), QTimeZone::systemTimeZone()); }
};

TEST_F(MeetingSummaryTest, SummaryNoteWithItsActionItemsWaitingForReview)
{
    claude->answer(u"s-9"_s, u"## Summary\nWe planned.\n<tasks>\n- [ ] A\n* B\n</tasks>\n"_s);
    meet();
    const QString summaryID = u"Resources/Meetings/"_s + day() + u" Roadmap - Summary.md"_s;
    const QString transcript = day() + u" Roadmap - Transcript"_s;
    const QString text = QString::fromUtf8(vault.read(summaryID));
    EXPECT_THAT(text.toStdString(), ::testing::HasSubstr("We planned."));
    EXPECT_THAT(text.toStdString(), ::testing::Not(::testing::HasSubstr("<tasks>")));
    EXPECT_TRUE(text.endsWith(u"---\n\n[["_s + transcript + u"]]\n"_s)) << text.toStdString();
    ASSERT_TRUE(meetings->review());
    EXPECT_EQ(meetings->review()->tasks, QStringList({u"A"_s, u"B"_s}));
    EXPECT_EQ(meetings->review()->noteID, summaryID);
    EXPECT_EQ(meetings->review()->folder, u"Resources/Meetings");
    ASSERT_TRUE(app->toast());
    EXPECT_EQ(app->toast()->message, u"Action items are waiting in Meetings.");
    EXPECT_EQ(app->route(), Route::noteWith(summaryID));
    // The summary starts a session of its own.
    EXPECT_FALSE(claude->argv().contains(u"--resume"_s));

    meetings->addTasks({u"A"_s});
    EXPECT_FALSE(meetings->review());
    const QString line = u"- [ ] A [["_s + day() + u" Roadmap - Summary]]"_s;
    EXPECT_TRUE(waitFor([&] { return QString::fromUtf8(vault.read(u"Resources/Meetings/Tasks.md"_s)).contains(line); }))
        << vault.read(u"Resources/Meetings/Tasks.md"_s).toStdString();
}

// The task list is written off the main thread; a write that fails still reaches the user.
TEST_F(MeetingSummaryTest, ATaskListThatCannotBeWrittenShowsTheError)
{
    startApp();
    ASSERT_TRUE(QDir().mkpath(vault.file(u"Resources/Meetings/Tasks.md"_s)));
    meetings->setReview(MeetingReview{u"Resources/Meetings/Roadmap - Summary.md"_s, u"Resources/Meetings"_s, {u"A"_s}});
    meetings->addTasks({u"A"_s});
    EXPECT_FALSE(meetings->review());
    EXPECT_TRUE(waitFor([&] { return app->errorMessage().has_value(); }));
    EXPECT_TRUE(QFileInfo(vault.file(u"Resources/Meetings/Tasks.md"_s)).isDir());
}

TEST_F(MeetingSummaryTest, FailureOpensTheTranscriptAndSetsTheError)
{
    claude->answer(u"s-9"_s, QString(), u"Claude could not finish."_s);
    meet();
    EXPECT_EQ(meetings->errorMessage(), u"Claude could not finish."_s);
    EXPECT_FALSE(meetings->review());
    EXPECT_EQ(app->route(), Route::noteWith(u"Resources/Meetings/"_s + day() + u" Roadmap - Transcript.md"_s));
    EXPECT_FALSE(QFile::exists(vault.file(u"Resources/Meetings/"_s + day() + u" Roadmap - Summary.md"_s)));
}

TEST_F(MeetingSummaryTest, OnlyATaskBlockWritesNoSummary)
{
    claude->answer(u"s-9"_s, u"<tasks>\n- A\n</tasks>"_s);
    meet();
    EXPECT_FALSE(meetings->review());
    EXPECT_FALSE(meetings->errorMessage());
    EXPECT_EQ(app->route(), Route::noteWith(u"Resources/Meetings/"_s + day() + u" Roadmap - Transcript.md"_s));
}

TEST_F(MeetingSummaryTest, BriefKeepsItsTitleAndText)
{
    startApp();
    app->chat()->refreshStatus();
    ASSERT_TRUE(waitFor([&] { return meetings->canBrief(); }));
    claude->answer(u"s-2"_s, u"Nothing in your notes is related."_s);
    meetings->prepareBrief(u"Budget review"_s);
    EXPECT_TRUE(meetings->isAgentRunning());
    EXPECT_TRUE(meetings->isPreparingBrief());
    EXPECT_EQ(meetings->briefTitle(), u"Budget review"_s);
    meetings->prepareBrief(u"Other"_s); // a run is going: nothing happens
    EXPECT_EQ(meetings->briefTitle(), u"Budget review"_s);
    ASSERT_TRUE(waitFor([&] { return !meetings->isAgentRunning(); }, 30000));
    EXPECT_EQ(meetings->brief(), u"Nothing in your notes is related."_s);

    claude->answer(u"s-3"_s, QString());
    meetings->prepareBrief(u"Standup"_s);
    EXPECT_FALSE(meetings->brief());
    ASSERT_TRUE(waitFor([&] { return !meetings->isAgentRunning(); }, 30000));
    EXPECT_FALSE(meetings->brief());
    EXPECT_EQ(meetings->briefTitle(), u"Standup"_s);
    EXPECT_FALSE(meetings->isPreparingBrief());
}

// A brief asked before anything probed the assistant (the Today card's "Prepare brief" in a fresh
// session) probes it, then prepares the brief.
TEST_F(MeetingSummaryTest, ABriefAskedBeforeAnyProbeAsksTheAssistantThenPrepares)
{
    startApp();
    ASSERT_EQ(app->chat()->status(AssistantProvider::claude), AssistantStatus::unknown);
    claude->answer(u"s-1"_s, u"You owe them the budget."_s);
    meetings->prepareBrief(u"Budget review"_s);
    ASSERT_TRUE(waitFor([&] { return meetings->isPreparingBrief(); }, 30000));
    EXPECT_EQ(meetings->briefTitle(), u"Budget review"_s);
    ASSERT_TRUE(waitFor([&] { return !meetings->isAgentRunning(); }, 30000));
    EXPECT_EQ(meetings->brief(), u"You owe them the budget."_s);

    // A tool the probe found missing starts nothing, and the brief shown stays.
    claude->set(u"status"_s, "1");
    app->chat()->refreshStatus();
    ASSERT_TRUE(waitFor([&] { return app->chat()->status(AssistantProvider::claude) == AssistantStatus::notSignedIn; }, 30000));
    meetings->prepareBrief(u"Standup"_s);
    settle();
    EXPECT_FALSE(meetings->isAgentRunning());
    EXPECT_EQ(meetings->briefTitle(), u"Budget review"_s);
    EXPECT_EQ(meetings->brief(), u"You owe them the budget."_s);
}

} // namespace
} // namespace zelk::test
