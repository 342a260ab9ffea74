// The meeting assistant through the runner and the stand-in `claude`: what is sent when, the
// session, proposals, and the shared screen served by the real zelk-mcp.
#include "MeetingSupport.h"

#include "support/TextFile.h"

namespace zelk::test {
namespace {

class MeetingAssistantTest : public MeetingTest
{
protected:
    // Waits for the turn in progress to end.
    void settleTurn()
    {
        ASSERT_TRUE(waitFor([&] { return !meetings->isAgentRunning(); }, 30000));
    }
    // Runs the suggestion check once, as the minute's wait ending would.
    void minutePasses() { waits.pass(MeetingModel::watchInterval); }
    // The record outlives the run that wrote it, so a test that wants to see no further run must
    // remove it first.
    bool ran() const { return claude->has(u"argv"_s); }
};

TEST_F(MeetingAssistantTest, SuggestionIsSentOnlyForNewLines)
{
    meetings->setSuggests(true);
    claude->answer(u"s-1"_s, u"<nothing/>"_s);
    startApp();
    listen();
    // The first minute passes with nothing said, so no turn may start even though suggestions are
    // on.
    minutePasses();
    EXPECT_FALSE(meetings->isAgentRunning());
    EXPECT_FALSE(ran());

    say(MeetingSpeaker::others, u"we need a launch plan"_s);
    minutePasses();
    EXPECT_TRUE(meetings->isAgentRunning());
    settleTurn();
    ASSERT_TRUE(ran());
    EXPECT_THAT(claude->read(u"stdin"_s).toStdString(), ::testing::HasSubstr("we need a launch plan"));
    // "<nothing/>" leaves no trace.
    EXPECT_TRUE(meetings->messages().isEmpty());
    EXPECT_TRUE(meetings->proposals().isEmpty());

    // Drops the first turn's record; otherwise ran() below would still be true from that turn.
    claude->remove(u"argv"_s);
    minutePasses();
    EXPECT_FALSE(meetings->isAgentRunning());
    EXPECT_FALSE(ran());
    // The loop goes on for the next minute.
    EXPECT_EQ(waits.waiting(MeetingModel::watchInterval), 1);
}

// Suggestions and questions share one mark of what was already sent. The suggestion's turn carries
// the line about the budget, so the question after it has no new lines to add and says so, relying
// on the session to remember them.
TEST_F(MeetingAssistantTest, QuestionAfterASuggestionCarriesNothingNew)
{
    meetings->setSuggests(true);
    claude->answer(u"s-1"_s, u"<nothing/>"_s);
    startApp();
    listen();
    say(MeetingSpeaker::me, u"budget is tight"_s);
    minutePasses();
    settleTurn();
    claude->answer(u"s-1"_s, u"Cut the travel line."_s);
    meetings->ask(u"What can we cut?"_s);
    // A question is no brief: the brief section must not read "Preparing" meanwhile.
    EXPECT_TRUE(meetings->isAgentRunning());
    EXPECT_FALSE(meetings->isPreparingBrief());
    settleTurn();
    const std::string input = claude->read(u"stdin"_s).toStdString();
    EXPECT_THAT(input, ::testing::HasSubstr("(nothing new)"));
    EXPECT_THAT(input, ::testing::Not(::testing::HasSubstr("budget is tight")));
    // The question and its reply. The suggestion's turn before them answered "<nothing/>" and
    // added no message.
    ASSERT_EQ(meetings->messages().size(), 2);
    EXPECT_EQ(meetings->messages()[0].role, MeetingMessage::Role::user);
    EXPECT_EQ(meetings->messages()[1].text, u"Cut the travel line.");
}

TEST_F(MeetingAssistantTest, QuestionWhileNotReadyShowsTheFailureOnly)
{
    // Makes the readiness check fail, and is set before startApp() so the app never sees a ready
    // assistant.
    claude->set(u"status"_s, "1");
    startApp();
    listen();
    meetings->ask(u"Anything?"_s);
    // The question itself isn't kept either: the failure line stands alone, as no turn was started
    // for it.
    ASSERT_EQ(meetings->messages().size(), 1);
    EXPECT_EQ(meetings->messages()[0].role, MeetingMessage::Role::failure);
    EXPECT_EQ(meetings->messages()[0].text, u"Claude isn't ready. Check the AI & MCP screen.");
    EXPECT_FALSE(meetings->isAgentRunning());
    EXPECT_FALSE(ran());
}

TEST_F(MeetingAssistantTest, YesDuringARunKeepsTheProposalNotNowRemovesIt)
{
    // One reply with two proposals, one naming a skill and one without. The tags are cut out of
    // the text, which is why the message shown is just "Sure."
    claude->answer(u"s-1"_s, u"Sure. <proposal skill=\"notes\">Create a note for the plan</proposal>"
                             u"<proposal>Email the team</proposal>"_s);
    startApp();
    listen();
    meetings->ask(u"Help?"_s);
    settleTurn();
    ASSERT_EQ(meetings->proposals().size(), 2);
    EXPECT_EQ(meetings->proposals()[0].action, u"Create a note for the plan");
    EXPECT_EQ(meetings->proposals()[0].skill, u"notes"_s);
    EXPECT_EQ(meetings->messages().last().text, u"Sure.");

    // The next turn won't end by itself, which holds the model in the running state while the
    // proposal is answered.
    claude->set(u"hang"_s, "");
    meetings->ask(u"And now?"_s);
    ASSERT_TRUE(meetings->isAgentRunning());
    // A copy, because declining changes the list the proposal comes from.
    const MeetingProposal first = meetings->proposals()[0];
    // Approving needs a turn of its own, and one is already in progress: the proposal stays in the
    // list so the user can say Yes again later. Declining needs no turn and takes effect at once.
    meetings->approve(first);
    EXPECT_EQ(meetings->proposals().size(), 2);
    meetings->decline(first);
    ASSERT_EQ(meetings->proposals().size(), 1);
    EXPECT_EQ(meetings->proposals()[0].action, u"Email the team");
    // Ending the meeting ends the hanging turn too.
    end();
    EXPECT_FALSE(meetings->isAgentRunning());
    EXPECT_TRUE(meetings->proposals().isEmpty());
}

TEST_F(MeetingAssistantTest, ApprovedActionRunsInItsModeWithItsProgress)
{
    claude->answer(u"s-1"_s, u"<proposal>Create a note for the plan</proposal>"_s);
    startApp();
    listen();
    meetings->ask(u"Help?"_s);
    settleTurn();
    ASSERT_EQ(meetings->proposals().size(), 1);
    // The new answer must be in place before approve(), which starts the turn straight away.
    claude->answer(u"s-1"_s, u"Done."_s);
    meetings->approve(meetings->proposals()[0]);
    // While the approved action runs, its text is the progress shown and its proposal has left the
    // list. The progress is empty again once the turn ends.
    EXPECT_EQ(meetings->progress(), u"Create a note for the plan"_s);
    EXPECT_TRUE(meetings->proposals().isEmpty());
    settleTurn();
    EXPECT_FALSE(meetings->progress());
    EXPECT_THAT(claude->read(u"stdin"_s).toStdString(),
                ::testing::HasSubstr("The user said Yes. Do this now, then say in one line what happened:\n"
                                     "Create a note for the plan"));
    EXPECT_EQ(meetings->messages().last().text, u"Done.");
}

TEST_F(MeetingAssistantTest, TurnTwoResumesTurnOnesSession)
{
    claude->answer(u"session-one"_s, u"First answer"_s);
    startApp();
    listen();
    meetings->ask(u"One?"_s);
    settleTurn();
    EXPECT_FALSE(claude->argv().contains(u"--resume"_s));
    meetings->ask(u"Two?"_s);
    settleTurn();
    const QStringList argv = claude->argv();
    const qsizetype resume = argv.indexOf(u"--resume"_s);
    ASSERT_GE(resume, 0);
    // value() gives an empty string when nothing follows the flag, so that case fails the
    // comparison and doesn't read past the end.
    EXPECT_EQ(argv.value(resume + 1), u"session-one");

    // A new meeting starts without it.
    end();
    listen();
    meetings->ask(u"Three?"_s);
    settleTurn();
    // The session belongs to one meeting; carrying it over would let the talk of the last meeting
    // into this one.
    EXPECT_FALSE(claude->argv().contains(u"--resume"_s));
}

TEST_F(MeetingAssistantTest, FailureFollowsTheReplyText)
{
    claude->answer(u"s-1"_s, u"Partly done"_s, u"The tool stopped."_s);
    startApp();
    listen();
    meetings->ask(u"Go"_s);
    settleTurn();
    // The question, the text the agent got out, and then the error. A failed turn keeps its
    // partial reply.
    ASSERT_EQ(meetings->messages().size(), 3);
    EXPECT_EQ(meetings->messages()[1].role, MeetingMessage::Role::agent);
    EXPECT_EQ(meetings->messages()[2].role, MeetingMessage::Role::failure);
    EXPECT_EQ(meetings->messages()[2].text, u"The tool stopped.");
}

TEST_F(MeetingAssistantTest, SharedPictureIsPrivateServedAndGoneOneCheckAfterSharingStops)
{
    // Wider than the assistant's picture may be: 2000 by 1000 is scaled by 0.72 to the 1440 by 720
    // expected below.
    screen = QImage(2000, 1000, QImage::Format_RGB32);
    screen.fill(Qt::darkCyan);
    startApp();
    settle();
    meetings->setSharingScreen(true); // no capture yet: nothing changes
    EXPECT_FALSE(meetings->isSharingScreen());
    listen();
    const QString picture = LiveMeeting::screenPath(AIAccess::defaultDirectory());
    meetings->setSharingScreen(true);
    EXPECT_TRUE(LiveMeeting::load(AIAccess::defaultDirectory())->isSharingScreen);
    // The loop starts its wait after a round is done, so one pending wait means the first picture
    // has been written.
    ASSERT_TRUE(waitFor([&] { return waits.waiting(MeetingModel::screenInterval) == 1; }));
    ASSERT_TRUE(QFile::exists(picture));
    EXPECT_EQ(TextFile::modeOf(picture), TextFile::ownerOnly);
    EXPECT_EQ(QImage::fromData(readFile(picture)).size(), QSize(1440, 720));

    // Goes through the server as the assistant would. The Base64 data must decode to the very
    // bytes of the file, so the picture is passed on without being encoded again.
    const QJsonObject served = callServer(u"get_shared_screen"_s, {});
    const QJsonObject content = served.value(u"content"_s).toArray().at(0).toObject();
    EXPECT_EQ(content.value(u"type"_s).toString(), u"image");
    EXPECT_EQ(QByteArray::fromBase64(content.value(u"data"_s).toString().toLatin1()), readFile(picture));

    // The flag in the live meeting goes off at once, but the file is removed by the loop's next
    // round, so it still exists until the wait is passed.
    meetings->setSharingScreen(false);
    EXPECT_FALSE(LiveMeeting::load(AIAccess::defaultDirectory())->isSharingScreen);
    EXPECT_TRUE(QFile::exists(picture));
    waits.pass(MeetingModel::screenInterval);
    ASSERT_TRUE(waitFor([&] { return !QFile::exists(picture); }));
    // The round that removed the file must not start another wait, or the loop would run on after
    // sharing ended.
    EXPECT_EQ(waits.waiting(MeetingModel::screenInterval), 0);
}

// The stand-in capture, but the screen is the desktop's own: offscreen, with no portal on the
// test's bus, no picture can be taken.
class DesktopScreenCapture : public StandInCapture
{
public:
    using StandInCapture::StandInCapture;
    void grabScreen(std::function<void(ScreenPicture)> done) override { desktop->grabScreen(std::move(done)); }
    std::unique_ptr<MeetingCapture> desktop = MeetingCapture::create({});
};

TEST_F(MeetingAssistantTest, SharingWithoutAnyPictureSaysSoAndTurnsItselfOff)
{
    // Replaced before listen(), which is when a meeting gets its capture. The same object goes to
    // the model and to the fixture's capture member.
    meetings->makeCapture = [this](MeetingCapture::Callbacks callbacks) {
        auto made = std::make_shared<DesktopScreenCapture>(std::move(callbacks));
        capture = made;
        return made;
    };
    startApp();
    listen();
    meetings->setSharingScreen(true);
    ASSERT_TRUE(waitFor([&] { return !meetings->isSharingScreen(); }, 30000));
    ASSERT_EQ(meetings->messages().size(), 1);
    EXPECT_EQ(meetings->messages()[0].role, MeetingMessage::Role::failure);
    EXPECT_EQ(meetings->messages()[0].text, u"No picture of the screen could be taken, so sharing is off.");
    EXPECT_FALSE(LiveMeeting::load(AIAccess::defaultDirectory())->isSharingScreen);
    // Turning itself off has to leave the same state as the user doing it: flag off, no file to
    // serve and no wait pending.
    EXPECT_FALSE(QFile::exists(LiveMeeting::screenPath(AIAccess::defaultDirectory())));
    EXPECT_EQ(waits.waiting(MeetingModel::screenInterval), 0);
}

// Once a picture was shared, a later one that cannot be taken is only skipped.
TEST_F(MeetingAssistantTest, APictureMissingAfterTheFirstIsSkippedAndSharingGoesOn)
{
    screen = QImage(800, 500, QImage::Format_RGB32);
    screen.fill(Qt::darkCyan);
    startApp();
    listen();
    meetings->setSharingScreen(true);
    ASSERT_TRUE(waitFor([&] { return waits.waiting(MeetingModel::screenInterval) == 1; }));
    // From here on the capture hands over a null image, as when the desktop can't give one.
    capture->screen = QImage();
    waits.pass(MeetingModel::screenInterval);
    // Passing the wait used it up, so a new one shows that the round without a picture finished
    // and the loop carried on.
    ASSERT_TRUE(waitFor([&] { return waits.waiting(MeetingModel::screenInterval) == 1; }));
    EXPECT_TRUE(meetings->isSharingScreen());
    EXPECT_TRUE(meetings->messages().isEmpty());
    // The last good picture stays in place for the assistant; the skipped round neither removes it
    // nor adds a message.
    EXPECT_TRUE(QFile::exists(LiveMeeting::screenPath(AIAccess::defaultDirectory())));
}

} // namespace
} // namespace zelk::test
