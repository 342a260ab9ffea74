// The floating meeting panel over the meeting model with the stand-in capture and the stand-in
// `claude`, in a temporary vault: the window and its place, the transcript, the tabs, the end
// confirmation, the private talk with the assistant and its proposals, and, on a real X server
// (xvfb-run), the window's desktop hints and that showing it takes the focus from nobody.
#include "MeetingSupport.h"

#include "design/Appearance.h"
#include "design/PageElements.h"
#include "views/meetings/MeetingPanel.h"
#include "views/meetings/MeetingPanelParts.h"
#include "views/meetings/MeetingPanelView.h"
#include "views/meetings/MeetingTranscript.h"

#include <QApplication>
#include <QScreen>
#include <QScrollBar>
#include <QTest>

namespace zelk::test {
namespace {

using Entry = MeetingTranscriptView::Entry;

// The colour of the painted text: the pixel of the widget, as its window draws it, farthest from
// the panel's background.
QColor inkOf(QWidget *widget)
{
    // Grabbed from the window, not from the widget alone, so that what lies behind the text is
    // painted too. mapTo gives the widget's place in window coordinates.
    QWidget *window = widget->window();
    const QImage picture = window->grab(QRect(widget->mapTo(window, QPoint()), widget->size())).toImage();
    QColor best = Dark::background.color();
    // Starts below the smallest possible distance, so the first pixel is taken even if it equals
    // the background.
    int farthest = -1;
    const QColor ground = Dark::background.color();
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QColor pixel = picture.pixelColor(x, y);
            // The sum of the three channel differences, from 0 for the background itself to 765
            // for white against black.
            const int distance = std::abs(pixel.red() - ground.red()) + std::abs(pixel.green() - ground.green())
                                 + std::abs(pixel.blue() - ground.blue());
            // On a tie the earlier pixel stays, reading row by row.
            if (distance > farthest) {
                farthest = distance;
                best = pixel;
            }
        }
    return best;
}

// A colour over the panel's background, as the screen shows it.
QColor over(const ZColor &color)
{
    const QColor top = color.color();
    const QColor ground = Dark::background.color();
    // Ordinary alpha blending for one channel: 200 at opacity 0.6 over 50 gives 200 * 0.6 + 50 *
    // 0.4 = 140. Grabbed pixels are already blended, so a translucent colour must go through this
    // before it is compared.
    const auto mix = [&](int a, int b) { return qRound(a * top.alphaF() + b * (1 - top.alphaF())); };
    return QColor(mix(top.red(), ground.red()), mix(top.green(), ground.green()), mix(top.blue(), ground.blue()));
}

// The tolerance counts for each channel separately and includes its limit: 100 against 104 is
// near, 100 against 105 is not.
bool near(const QColor &a, const QColor &b, int tolerance = 4)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
           && std::abs(a.blue() - b.blue()) <= tolerance;
}

// The meeting fixture with the panel's controller attached. Tests start a meeting with listen()
// and then reach the window through panel() and its content through view().
class MeetingPanelTest : public MeetingTest
{
protected:
    void SetUp() override
    {
        MeetingTest::SetUp();
        QLocale::setDefault(QLocale(u"en_US"_s));
        // The controller is attached to the meeting model before the app starts, so it is in place
        // for the first meeting.
        controller = MeetingPanelController::attach(app->meetings());
        startApp();
    }
    void TearDown() override
    {
        // Ends a meeting that the test left listening before the base class takes things down. A
        // test that stops in the finishing phase has to pass the settle time itself.
        if (meetings && meetings->phase() == MeetingModel::Phase::listening)
            end();
        MeetingTest::TearDown();
    }

    // Null until the first meeting is started; view() passes that on, but entries() doesn't check,
    // so it needs a meeting to have been started.
    MeetingPanel *panel() const { return controller->panel(); }
    MeetingPanelView *view() const { return panel() ? panel()->view() : nullptr; }
    QList<Entry> entries() const { return view()->transcript()->entries(); }
    static QString shape(const QList<Entry> &entries)
    {
        QStringList out;
        for (const Entry &entry : entries)
            out << entry.speaker + u": "_s + entry.text + (entry.isFinal ? u""_s : u" …"_s);
        return out.join(u" | "_s);
    }
    // Waits until the view shows what the model holds.
    void partial(MeetingSpeaker speaker, const QString &text)
    {
        capture->partial(speaker, text);
        // The words reach the model first and the view after it, hence the wait followed by
        // settle(). A failed ASSERT leaves this helper, not the test that called it.
        ASSERT_TRUE(waitFor([&] { return meetings->partial().value(speaker) == text; }));
        settle();
    }
    // The assistant answers the next question with `reply` and the question is asked.
    void answer(const QString &reply, const QString &question = u"What now?"_s)
    {
        // The reply is laid down before the question is asked, as asking sets the assistant to
        // work. The wait allows it 30 seconds.
        claude->answer(u"s-1"_s, reply);
        meetings->ask(question);
        ASSERT_TRUE(waitFor([&] { return !meetings->isAgentRunning(); }, 30000));
        settle();
    }
    void type(const QString &text)
    {
        view()->composer()->setFocus();
        // Replaces the whole draft and leaves the cursor at its start, which matters to a test
        // that goes on typing.
        view()->composer()->setPlainText(text);
        settle();
    }

    MeetingPanelController *controller = nullptr;
};

TEST_F(MeetingPanelTest, TheWindowFloatsWithoutActivationAtTheTopRightAndASecondMeetingReusesIt)
{
    EXPECT_FALSE(panel());
    listen();
    ASSERT_TRUE(panel());
    // Kept for the whole test: the second meeting must show this same object, with the same native
    // window id.
    MeetingPanel *window = panel();
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->isWindow());
    const Qt::WindowFlags flags = window->windowFlags();
    // The type is compared under its mask, since Qt::Tool is made of bits that other window types
    // share; testing the bit alone would accept those too.
    EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Tool);
    EXPECT_TRUE(flags & Qt::FramelessWindowHint);
    EXPECT_TRUE(flags & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(window->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_EQ(window->size(), QSize(400, 500));
    EXPECT_EQ(window->minimumSize(), QSize(320, 300));
    const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
    // The 400 wide panel keeps 20 from the right edge, so its left edge is 420 before it. In a
    // room from 0 to 1920 that is x = 1500.
    EXPECT_EQ(window->pos(), QPoint(room.x() + room.width() - 420, room.y() + 20));
    EXPECT_EQ(controller->shownRect(), window->frameGeometry());
    EXPECT_EQ(view()->title()->text(), u"Weekly sync"_s);
    const WId id = window->winId();

    // What the first meeting leaves: a line, a draft on the Agent tab, the confirmation, a new
    // place and a new size.
    say(MeetingSpeaker::me, u"hello"_s);
    type(u"a draft"_s);
    view()->tabButton(MeetingPanelView::Tab::agent)->click();
    view()->endButton()->click();
    ASSERT_TRUE(view()->isConfirmingEnd());
    window->move(room.x() + 5, room.y() + 5);
    window->resize(360, 420);
    settle();
    view()->endMeetingButton()->click();
    // Ending waits for the settle time, which the test controls. The panel must be hidden while
    // that wait is pending, before the model gets to idle.
    ASSERT_TRUE(waitFor([&] { return waits.waiting(MeetingModel::settleTime) == 1; }));
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(controller->shownRect().isEmpty());
    waits.pass(MeetingModel::settleTime);
    ASSERT_TRUE(waitFor([&] { return meetings->phase() == MeetingModel::Phase::idle; }));
    settle();

    // The size the user chose is kept for the second meeting. The place, the tab, the draft and
    // the confirmation start over.
    listen(u"Second"_s);
    EXPECT_EQ(panel(), window);
    EXPECT_EQ(window->winId(), id);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->size(), QSize(360, 420));
    // The left edge stays 420 from the room's right whatever the width, and the bottom stays 520
    // below the room's top: 520 - 420 puts this panel 100 down, as 520 - 500 put the first one 20
    // down.
    EXPECT_EQ(window->pos(), QPoint(room.x() + room.width() - 420, room.y() + 520 - 420));
    EXPECT_EQ(view()->title()->text(), u"Second"_s);
    EXPECT_EQ(view()->tab(), MeetingPanelView::Tab::transcript);
    EXPECT_TRUE(view()->tabButton(MeetingPanelView::Tab::transcript)->isChecked());
    EXPECT_TRUE(view()->draft().isEmpty());
    EXPECT_FALSE(view()->isConfirmingEnd());
    EXPECT_TRUE(view()->composerCard()->isVisible());
    EXPECT_FALSE(view()->confirmation()->isVisible());
    EXPECT_TRUE(view()->transcript()->showsEmptyText());
    // A panel taller than the room starts at its top.
    EXPECT_EQ(MeetingPanelController::origin(QRect(100, 30, 1000, 400), 600), QPoint(680, 30));
}

TEST_F(MeetingPanelTest, EdgesResizeAndTheRestMoves)
{
    listen();
    MeetingPanel *window = panel();
    // Points are in the panel's own coordinates at its first size, 400 by 500: the middle has no
    // edge, and the last pixel, (399, 499), belongs to two.
    EXPECT_EQ(window->edgesAt(QPoint(200, 250)), Qt::Edges());
    EXPECT_EQ(window->edgesAt(QPoint(1, 250)), Qt::LeftEdge);
    EXPECT_EQ(window->edgesAt(QPoint(399, 499)), Qt::RightEdge | Qt::BottomEdge);
    EXPECT_EQ(window->edgesAt(QPoint(200, 0)), Qt::TopEdge);
}

TEST_F(MeetingPanelTest, PartialsFollowTheFinalsMeFirstMutedAndAFinalMovesAboveTheOtherPartial)
{
    listen();
    MeetingTranscriptView *transcript = view()->transcript();
    EXPECT_TRUE(transcript->showsEmptyText());
    EXPECT_EQ(transcript->placeholderText(), u"What's said shows up here as it's heard"_s);

    partial(MeetingSpeaker::others, u"they are"_s);
    EXPECT_FALSE(transcript->showsEmptyText());
    EXPECT_EQ(shape(entries()), u"Others: they are …"_s);
    partial(MeetingSpeaker::me, u"I think"_s);
    // The order is fixed by speaker, not by arrival: the others spoke first, yet my words come
    // above theirs.
    EXPECT_EQ(shape(entries()), u"Me: I think … | Others: they are …"_s);
    for (const Entry &entry : entries())
        EXPECT_EQ(entry.color, Dark::muted.color());

    // A final line goes above both partials and doesn't clear its speaker's partial words; these
    // stay until the capture reports new ones.
    say(MeetingSpeaker::others, u"They agree."_s);
    EXPECT_EQ(shape(entries()), u"Others: They agree. | Me: I think … | Others: they are …"_s);
    EXPECT_EQ(entries().at(0).color, Dark::text.color());

    // The model drops the speaker's partial words, then the final line arrives.
    partial(MeetingSpeaker::me, QString());
    say(MeetingSpeaker::me, u"I think so."_s);
    EXPECT_EQ(shape(entries()), u"Others: They agree. | Me: I think so. | Others: they are …"_s);

    // A long transcript follows its end, even after the user scrolled up.
    for (int i = 0; i < 40; ++i)
        say(i % 2 ? MeetingSpeaker::me : MeetingSpeaker::others, u"Line %1 of the long meeting."_s.arg(i));
    settle();
    QScrollBar *bar = transcript->verticalScrollBar();
    // Checked first: without something to scroll, being at the end would prove nothing.
    ASSERT_GT(bar->maximum(), 0);
    EXPECT_TRUE(transcript->isAtEnd());
    bar->setValue(0);
    partial(MeetingSpeaker::others, u"and then"_s);
    EXPECT_TRUE(transcript->isAtEnd());
    // The two finals from above, the forty lines, and one partial entry: "and then" replaced "they
    // are" and wasn't added to it.
    EXPECT_EQ(entries().size(), 2 + 40 + 1);
    EXPECT_EQ(entries().constLast().text, u"and then"_s);

    // No live meeting: nothing but the partial words, then the empty text.
    end();
    EXPECT_TRUE(view()->title()->text().isEmpty());
    EXPECT_TRUE(transcript->showsEmptyText());
}

TEST_F(MeetingPanelTest, AGrowingProposalCountOpensAgentAndEndConfirmsOnEitherTab)
{
    listen();
    EXPECT_EQ(view()->tab(), MeetingPanelView::Tab::transcript);
    // The count goes from 0 to 1, which opens the Agent tab with no click.
    answer(u"Sure. <proposal>Email the team</proposal>"_s);
    EXPECT_EQ(view()->tab(), MeetingPanelView::Tab::agent);
    EXPECT_TRUE(view()->tabButton(MeetingPanelView::Tab::agent)->isChecked());

    view()->tabButton(MeetingPanelView::Tab::transcript)->click();
    ASSERT_EQ(view()->proposals().size(), 1);
    // The count now falls from 1 to 0, and the tab must stay where the user put it. click() works
    // although the card is on the tab that isn't shown.
    view()->proposals().at(0)->notNow()->click();
    settle();
    EXPECT_TRUE(meetings->proposals().isEmpty());
    EXPECT_EQ(view()->tab(), MeetingPanelView::Tab::transcript);

    type(u"keep this"_s);
    // On both tabs the confirmation takes the composer's place, and "keep listening" brings back
    // the composer, the draft and the same tab.
    for (const MeetingPanelView::Tab tab : {MeetingPanelView::Tab::transcript, MeetingPanelView::Tab::agent}) {
        view()->tabButton(tab)->click();
        view()->endButton()->click();
        EXPECT_TRUE(view()->confirmation()->isVisible());
        EXPECT_FALSE(view()->composerCard()->isVisible());
        view()->keepListeningButton()->click();
        EXPECT_FALSE(view()->confirmation()->isVisible());
        EXPECT_TRUE(view()->composerCard()->isVisible());
        EXPECT_EQ(view()->draft(), u"keep this"_s);
        EXPECT_EQ(view()->tab(), tab);
    }
    view()->endButton()->click();
    view()->endMeetingButton()->click();
    // Phase and visibility are checked straight after the click, with no event loop between: both
    // change at once.
    EXPECT_EQ(meetings->phase(), MeetingModel::Phase::finishing);
    EXPECT_FALSE(panel()->isVisible());
    ASSERT_TRUE(waitFor([&] { return waits.waiting(MeetingModel::settleTime) == 1; }));
    // Passing the settle time lets the end run its course; TearDown wouldn't do it, as the model
    // is no longer listening.
    waits.pass(MeetingModel::settleTime);
    settle();
}

TEST_F(MeetingPanelTest, TheConversationKeepsProposalsBelowMessagesInTheirColours)
{
    listen();
    view()->tabButton(MeetingPanelView::Tab::agent)->click();
    ASSERT_TRUE(view()->invitation());
    EXPECT_EQ(view()->invitation()->text(),
              u"Only you see this, unless you share this screen in the call. Ask anything, or let Claude suggest things as the meeting goes."_s);
    EXPECT_EQ(view()->composer()->placeholderText(), u"Message Claude privately…"_s);

    answer(u"Sure. <proposal skill=\"Plan\">Draft the plan</proposal><proposal>Email the team</proposal>"_s,
           u"Help?"_s);
    EXPECT_FALSE(view()->invitation());
    // An empty reply with a failure text: the failure becomes a message of its own in the
    // conversation.
    claude->answer(u"s-1"_s, QString(), u"Claude could not finish."_s);
    meetings->ask(u"Again?"_s);
    ASSERT_TRUE(waitFor([&] { return !meetings->isAgentRunning(); }, 30000));
    settle();

    // Help? | Sure. | Again? | the failure; then both cards.
    ASSERT_EQ(view()->messages().size(), 4);
    ASSERT_EQ(view()->proposals().size(), 2);
    QWidget *column = view()->messages().at(0)->parentWidget();
    // The two geometries can be compared because message and card have the same parent, which the
    // next line checks.
    EXPECT_LT(view()->messages().constLast()->geometry().bottom(), view()->proposals().at(0)->geometry().top());
    EXPECT_EQ(column, view()->proposals().at(0)->parentWidget());
    EXPECT_EQ(view()->proposals().at(0)->action()->text(), u"Draft the plan"_s);
    ASSERT_TRUE(view()->proposals().at(0)->skill());
    EXPECT_EQ(view()->proposals().at(0)->skill()->text(), u"Using your Plan skill"_s);
    // The second proposal names no skill, so its card has no such label.
    EXPECT_FALSE(view()->proposals().at(1)->skill());

    // Plain text only, and the colour of each role.
    EXPECT_EQ(view()->messages().at(1)->textFormat(), Qt::PlainText);
    // Message 0 is the user's question, 1 the assistant's reply and 3 the failure, each with its
    // own colour. The first two are blended over the background before comparing.
    EXPECT_TRUE(near(inkOf(view()->messages().at(0)), over(Dark::muted)));
    EXPECT_TRUE(near(inkOf(view()->messages().at(1)), over(Dark::text)));
    EXPECT_EQ(view()->messages().at(3)->text(), u"Claude could not finish."_s);
    EXPECT_TRUE(near(inkOf(view()->messages().at(3)), QColor(0xFF, 0x9F, 0x8A)));
}

TEST_F(MeetingPanelTest, WhileTheAssistantWorksYesAndSendWaitButNotNowDoesNot)
{
    listen();
    answer(u"<proposal>Email the team</proposal>"_s);
    // Set after the first answer is complete, so just the next question stays unanswered. The test
    // asks it directly, as answer() would wait for an end that doesn't come.
    claude->set(u"hang"_s, "");
    meetings->ask(u"And now?"_s);
    settle();
    ASSERT_TRUE(meetings->isAgentRunning());
    ASSERT_TRUE(view()->progress());
    EXPECT_EQ(view()->progress()->text(), u"Claude is working…"_s);
    ASSERT_EQ(view()->proposals().size(), 1);
    EXPECT_FALSE(view()->proposals().at(0)->yes()->isEnabled());
    EXPECT_TRUE(view()->proposals().at(0)->notNow()->isEnabled());
    type(u"Next question"_s);
    EXPECT_FALSE(view()->sendButton()->isEnabled());
    // Taken after the pending question was added, so a Return that got through would show as a
    // larger count.
    const qsizetype asked = meetings->messages().size();
    QTest::keyClick(view()->composer(), Qt::Key_Return);
    EXPECT_EQ(view()->draft(), u"Next question"_s);
    EXPECT_EQ(meetings->messages().size(), asked);

    // Declining needs nothing from the assistant, so the proposal goes while the assistant is
    // still at work.
    view()->proposals().at(0)->notNow()->click();
    settle();
    EXPECT_TRUE(meetings->proposals().isEmpty());
    // Ending the meeting also stops the assistant, though its question was not answered.
    end();
    EXPECT_FALSE(meetings->isAgentRunning());
}

TEST_F(MeetingPanelTest, AnApprovedProposalShowsItsProgress)
{
    listen();
    answer(u"<proposal>Create a note for the plan</proposal>"_s);
    // Approving sets the assistant to work; keeping it busy leaves the progress line up to be
    // read.
    claude->set(u"hang"_s, "");
    view()->proposals().at(0)->yes()->click();
    settle();
    ASSERT_TRUE(view()->progress());
    // The approved proposal's own text stands here in place of the general "Claude is working…".
    EXPECT_EQ(view()->progress()->text(), u"Create a note for the plan"_s);
}

TEST_F(MeetingPanelTest, BlanksEnableSendButSendNothingAndSendingFromTranscriptSwitches)
{
    listen();
    type(u"  \n "_s);
    // A draft of blanks counts as text for the button, but sending refuses it: the draft stays and
    // no message is added.
    EXPECT_TRUE(view()->sendButton()->isEnabled());
    view()->sendButton()->click();
    EXPECT_EQ(view()->draft(), u"  \n "_s);
    EXPECT_TRUE(meetings->messages().isEmpty());

    // Shift+Return breaks the line; Return sends.
    type(u"First"_s);
    // Setting the text left the cursor at the start; without this the line break would land before
    // "First".
    view()->composer()->moveCursor(QTextCursor::End);
    QTest::keyClick(view()->composer(), Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClicks(view()->composer(), u"second"_s);
    EXPECT_EQ(view()->draft(), u"First\nsecond"_s);
    EXPECT_EQ(view()->composer()->shownLines(), 2);
    // Laid down before Return, because that key sends the draft and sets the assistant to work.
    claude->answer(u"s-1"_s, u"Noted."_s);
    QTest::keyClick(view()->composer(), Qt::Key_Return);
    // The field is emptied and the tab switched as part of the key press, before the reply
    // arrives.
    EXPECT_TRUE(view()->draft().isEmpty());
    EXPECT_EQ(view()->tab(), MeetingPanelView::Tab::agent);
    ASSERT_FALSE(meetings->messages().isEmpty());
    EXPECT_EQ(meetings->messages().at(0).text, u"First\nsecond"_s);
    ASSERT_TRUE(waitFor([&] { return !meetings->isAgentRunning(); }, 30000));

    // The field grows to four lines, then scrolls.
    type(u"1\n2\n3\n4\n5\n6"_s);
    // Six lines are written and four are shown.
    EXPECT_EQ(view()->composer()->shownLines(), 4);
}

TEST_F(MeetingPanelTest, SuggestIsStoredAtOnceAndShareScreenPicturesBlankThePanel)
{
    const QRect primary = QGuiApplication::primaryScreen()->geometry();
    // The picture to be shared is all white and as large as the primary screen, so a dark spot in
    // the result can come only from blanking the panel.
    screen = QImage(primary.size(), QImage::Format_RGB32);
    screen.fill(Qt::white);
    listen();
    PanelButton *suggest = view()->suggestChip();
    EXPECT_FALSE(suggest->isChecked());
    // The setting is read back right after the click. Further down the model is changed instead,
    // and the chip has to follow that as well.
    suggest->click();
    EXPECT_TRUE(userDefaults().value(u"meetingSuggests"_s).toBool());
    EXPECT_TRUE(suggest->isChecked());
    suggest->click();
    EXPECT_FALSE(userDefaults().value(u"meetingSuggests"_s).toBool());
    meetings->setSuggests(true);
    EXPECT_TRUE(suggest->isChecked());

    const QString picture = supportFile(u"meeting-screen.jpg"_s);
    view()->shareChip()->click();
    EXPECT_TRUE(view()->shareChip()->isChecked());
    ASSERT_TRUE(waitFor([&] { return QFile::exists(picture); }));
    settle();
    const QImage shared(picture);
    ASSERT_FALSE(shared.isNull());
    // shownRect() is in desktop coordinates; subtracting the screen's corner makes it relative to
    // the picture, also when the primary screen doesn't start at 0, 0.
    const QRect shown = controller->shownRect().translated(-primary.topLeft());
    // The saved picture may have another size than the screen. With 1920 saved as 960 the scale is
    // 0.5, and a centre at (1000, 270) is looked up at (500, 135).
    const qreal scale = qreal(shared.width()) / primary.width();
    const QPoint inside = (QPointF(shown.center()) * scale).toPoint();
    // The limits leave room for JPEG loss, which can shift pure black and white a little. The
    // second point is at the bottom left, away from the panel at the top right.
    EXPECT_LT(shared.pixelColor(inside).lightness(), 20);
    EXPECT_GT(shared.pixelColor(QPoint(4, shared.height() - 4)).lightness(), 235);
    view()->shareChip()->click();
    EXPECT_FALSE(meetings->isSharingScreen());
}

TEST_F(MeetingPanelTest, ProminentButtonsAreWhiteInTheDarkAndTheModelsFailureShowsUnderTheHeader)
{
    // Dark is set before the meeting starts, so the panel is first shown in it.
    userDefaults().setValue(u"appearance"_s, u"dark"_s);
    Appearance::shared().refresh();
    listen();
    PanelButton *end = view()->endButton();
    const QImage button = end->grab().toImage();
    // Close to the left edge at half height, to meet the button's fill and not its label.
    EXPECT_EQ(button.pixelColor(5, button.height() / 2), QColor(Qt::white));
    // The label: its darkest pixel is the panel's background colour.
    int darkest = 255;
    for (int y = 0; y < button.height(); ++y)
        for (int x = 0; x < button.width(); ++x)
            darkest = std::min(darkest, button.pixelColor(x, y).lightness());
    EXPECT_LT(darkest, 60);

    EXPECT_FALSE(view()->failure()->isVisible());
    // Reports the loss of the others' sound as the capture would. The model takes it up later,
    // hence the wait.
    capture->callbacks.onSourceFailed(MeetingSpeaker::others);
    ASSERT_TRUE(waitFor([&] { return meetings->errorMessage().has_value(); }));
    settle();
    EXPECT_TRUE(view()->failure()->isVisible());
    EXPECT_EQ(view()->failure()->text(), u"Zelk stopped hearing the call."_s);
    EXPECT_TRUE(near(inkOf(view()->failure()), QColor(0xFF, 0x9F, 0x8A)));
    // The appearance object is shared by the whole process, so light is set again for the tests
    // that follow.
    userDefaults().setValue(u"appearance"_s, u"light"_s);
    Appearance::shared().refresh();
}

// On a real X server only (xvfb-run): the offscreen platform activates every window it shows
// and has no window properties.
class MeetingPanelX11 : public MeetingPanelTest
{
protected:
    // What xprop, a program of its own, reads of the window's property.
    static std::string xprop(QWidget *window, const QString &property)
    {
        // The window id is passed as a decimal number, and the output is read once the program has
        // ended, within ten seconds.
        QProcess program;
        program.start(u"xprop"_s, {u"-id"_s, QString::number(window->winId()), property});
        // EXPECT and not ASSERT, which can't be used in a function that returns a value.
        EXPECT_TRUE(program.waitForFinished(10000));
        return program.readAllStandardOutput().toStdString();
    }
    void SetUp() override
    {
        // The skip returns from SetUp before the base class has built anything, and GoogleTest
        // then leaves out the test's body.
        if (QGuiApplication::platformName() != u"xcb"_s)
            GTEST_SKIP() << "needs an X server";
        MeetingPanelTest::SetUp();
    }
    void TearDown() override
    {
        // TearDown runs after a skip too; without an app there is nothing for the base class to
        // take down.
        if (app)
            MeetingPanelTest::TearDown();
    }
};

TEST_F(MeetingPanelX11, ThePanelIsOnEveryDesktopAboveAndSticky)
{
    listen();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel()));
    // Two rounds, because hiding and showing a window can lose its desktop hints. The second round
    // leaves one more meeting running, which TearDown ends.
    for (int time = 0; time < 2; ++time) {
        const std::string shown = xprop(panel(), u"_NET_WM_STATE"_s) + xprop(panel(), u"_NET_WM_DESKTOP"_s);
        EXPECT_THAT(shown, ::testing::HasSubstr("_NET_WM_STATE_ABOVE"));
        EXPECT_THAT(shown, ::testing::HasSubstr("_NET_WM_STATE_STICKY"));
        // 4294967295 is 0xFFFFFFFF, the value by which the window manager standard says "on all
        // desktops".
        EXPECT_THAT(shown, ::testing::HasSubstr("_NET_WM_DESKTOP(CARDINAL) = 4294967295"));
        // The same once more for the next meeting's showing.
        end();
        listen(u"Again"_s);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(panel()));
    }
}

TEST_F(MeetingPanelX11, ShowingThePanelLeavesTheActiveWindowActive)
{
    QWidget main;
    main.resize(600, 400);
    main.show();
    main.activateWindow();
    // The other window must really be active before the panel appears; otherwise there would be no
    // focus to lose and the checks below would say little.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    listen();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel()));
    settle();
    EXPECT_EQ(QApplication::activeWindow(), &main);
    EXPECT_FALSE(panel()->isActiveWindow());
    // What tells a window manager not to give it the focus: a user time of 0.
    EXPECT_THAT(xprop(panel(), u"_NET_WM_USER_TIME"_s), ::testing::HasSubstr("_NET_WM_USER_TIME(CARDINAL) = 0"));
}

} // namespace
} // namespace zelk::test
