// The Meetings screen over a real calendar service, whose events another calendar program writes
// (Zoom, Meet and Teams links, a daily recurring standup, attendees), a vault of transcript and
// summary notes, the meeting model with a stand-in capture and the stand-in assistant, and a
// fixed clock: the lists and the current item, the access card, "New meeting" and its form, the
// detail's call card, brief and people.
#include "CalendarFixture.h"
#include "app/InLanguage.h"
#include "app/OpenedLinks.h"
#include "app/TextFit.h"
#include "MeetingSupport.h"

#include "design/Controls.h"
#include "design/PageElements.h"
#include "design/PointerButton.h"
#include "design/Popups.h"
#include "model/ReminderScheduler.h"
#include "design/ChatBlocks.h"
#include "design/Chip.h"
#include "design/DisplayText.h"
#include "views/meetings/MeetingBrief.h"
#include "views/meetings/MeetingEntryDetail.h"
#include "views/meetings/MeetingEventDetail.h"
#include "views/meetings/MeetingPeople.h"
#include "views/meetings/MeetingReview.h"
#include "views/meetings/MeetingsListView.h"
#include "views/meetings/MeetingsText.h"
#include "views/meetings/MeetingsView.h"
#include "views/meetings/NewMeetingForm.h"

#include <QCheckBox>
#include <QUrl>
#include <mutex>

// Drives a MeetingsView over the app's agenda, vault, meeting model and assistant, and checks what
// its list, detail, popup and cards show. SetUp writes two meeting notes and sets the clock; a
// test then usually writes calendar events, calls showScreen() and acts through clicks or
// choose(). Loading, listening and briefs finish later, so tests poll with waitFor, and call
// settle() before reading redrawn widgets. Items are addressed by selections, a kind with a key,
// looked up afresh from the loaded events. PrintTo makes a failed comparison print a QString as
// readable text.
inline void PrintTo(const QString &text, std::ostream *out) { *out << '"' << text.toStdString() << '"'; }

namespace zelk::test {
namespace {

// A capture that notes the language it was started with.
class LanguageCapture : public StandInCapture
{
public:
    using StandInCapture::StandInCapture;
    void start(const QLocale &locale) override
    {
        {
            // language() takes the same mutex to read the name. The inner block releases it before
            // the base start() runs, so the lock is not held during whatever that does.
            const std::lock_guard lock(*mutex);
            *language = locale.name();
        }
        StandInCapture::start(locale);
    }
    // Shared with the fixture, which can therefore read the name after the capture is gone. Both
    // pointers have to be set before start(), which dereferences them unchecked.
    std::shared_ptr<std::mutex> mutex;
    std::shared_ptr<QString> language;
};

// Holds the screen under test with its clock, and the helpers that write the calendar, find rows
// and click them. The view is not built in SetUp but in showScreen(), so a test can first change
// the calendar, the vault or the capture's availability.
class MeetingsScreen : public MeetingTest
{
protected:
    void SetUp() override
    {
        // The base goes first, because the lines after it work on its members.
        MeetingTest::SetUp();
        // The expected texts are in US English, so the machine's own locale must not reach the
        // dates and names on screen.
        QLocale::setDefault(QLocale(u"en_US"_s));
        // The model calls this when it needs a capture. Each one made gets the fixture's mutex and
        // string, so language() reports the latest start whichever capture it came from.
        meetings->makeCapture = [this](MeetingCapture::Callbacks callbacks) {
            auto made = std::make_shared<LanguageCapture>(std::move(callbacks));
            made->mutex = mutex;
            made->language = spoken;
            capture = made;
            return made;
        };
        // The recorded meetings' days are their files' birth: they are all of today.
        vault.writeText(u"Resources/Meetings/Customer Call - Summary.md"_s,
                        u"---\ntags: [meeting]\n---\n# Customer Call\n\nThey want the March date.\n"_s);
        // No summary links to this transcript, so it counts as a recorded meeting of its own: the
        // past list has two entries, one for each state a chip can show.
        vault.writeText(u"Resources/Meetings/Roadmap - Transcript.md"_s,
                        u"---\ntags: [meeting, meeting-transcript]\n---\n**[09:05] Me:** The roadmap.\n"_s);
        // The real date is needed because the notes are born today. The integer division drops the
        // seconds, so 12:34:56 becomes 12:34:00 and differences in minutes come out whole.
        now = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch() / 60 * 60);
        clock.set(now);
    }
    void TearDown() override
    {
        // A test may leave a meeting running; it is ended while the view and the app it was
        // started from still exist.
        if (meetings->phase() == MeetingModel::Phase::listening)
            end();
        // The view holds a plain pointer to the app, so it has to be gone before the base takes
        // its part down.
        view.reset();
        MeetingTest::TearDown();
    }

    // Counts calendar days from the local date and then sets the time of day, so at(1, 9) is
    // tomorrow at 09:00 whatever the hour now is, also across a clock change.
    QDateTime at(int days, int hour, int minute = 0) const
    {
        return QDateTime(now.toLocalTime().date().addDays(days), QTime(hour, minute));
    }
    // Under way now, starting no earlier than today.
    QDateTime underWay(int minutesAgo) const { return std::max(now.addSecs(-60 * minutesAgo), now.toLocalTime().date().startOfDay()); }

    // Three days: two calls under way today, the recurring standup and a planning tomorrow, a
    // review the day after.
    void writeCalendar()
    {
        // Each event serves a case. The Zoom call ends in 20 minutes and the customer call in 25,
        // so moving the clock by 40 ends both. "customer CALL" matches the note "Customer Call"
        // except for letter case, and "Planning" and "planning" differ only in case. The standup
        // repeats twice, tomorrow and the day after. Links come in through the location, the URL
        // and the description, one field for each calling service.
        peerAdd(vevent(u"zoom"_s, u"Design sync"_s, underWay(10), now.addSecs(20 * 60),
                       u"LOCATION:https://us02web.zoom.us/j/12345678901\r\n"
                       "ATTENDEE;CN=first.last@x.com:mailto:first.last@x.com\r\nATTENDEE;CN=Bea Silva:mailto:bea@x.com\r\n"_s)
                + vevent(u"customer"_s, u"customer CALL"_s, underWay(5), now.addSecs(25 * 60),
                         u"ATTENDEE;CN=Ana:mailto:ana@x.com\r\n"_s)
                + vevent(u"standup"_s, u"Standup"_s, at(1, 9), at(1, 9, 15),
                         u"RRULE:FREQ=DAILY;COUNT=2\r\nURL:https://meet.google.com/abc-defg-hij\r\n"_s)
                + vevent(u"planning"_s, u"Planning"_s, at(1, 10), at(1, 11))
                + vevent(u"lower"_s, u"planning"_s, at(1, 12), at(1, 13))
                + vevent(u"teams"_s, u"Quarterly review"_s, at(2, 11), at(2, 12, 30),
                         u"DESCRIPTION:Join https://teams.microsoft.com/l/meetup-join/19%3ameeting\r\n"_s));
    }
    // The app started over the vault, the agenda connected with the calendar's events, the screen shown.
    void showScreen(bool connect = true)
    {
        // Both clocks are replaced before the app starts, so neither the agenda nor the reminders
        // begin on the real time.
        app->agenda()->setClock(clock);
        app->reminders()->setClock([this] { return clock.now(); });
        startApp();
        if (connect) {
            // Read before connecting: if the load finishes at once, the revision is already higher
            // and the wait still ends.
            const int before = app->agenda()->revision();
            app->agenda()->connect();
            // A failed ASSERT leaves this helper only, not the test that called it; the test then
            // goes on without a view.
            ASSERT_TRUE(waitFor([&] { return app->agenda()->revision() > before; }, 60000));
        }
        // Built after the agenda has loaded, so a connected test finds its events in the first
        // drawing.
        view = std::make_unique<MeetingsView>(app.get());
        view->resize(1280, 800);
        view->show();
        settle();
    }
    // Reloads the agenda until it holds what the other program wrote: a reload asked for while
    // one runs may end with what that one read.
    void reloadUntil(const std::function<bool()> &written)
    {
        // Five tries at most, and each waits for a revision newer than its own start before asking
        // again. If the condition already holds, nothing is reloaded.
        for (int tries = 0; tries < 5 && !written(); ++tries) {
            const int before = app->agenda()->revision();
            app->agenda()->refresh();
            ASSERT_TRUE(waitFor([&] { return app->agenda()->revision() > before; }, 60000));
        }
        ASSERT_TRUE(written());
        settle();
    }
    // The status arrives later, and briefs stay off until it does. Tests that use a brief button
    // straight away call this first.
    void readyAssistant()
    {
        app->chat()->refreshStatus();
        ASSERT_TRUE(waitFor([&] { return meetings->canBrief(); }));
    }

    // Finds the numbered occurrence of an exact, case-sensitive title, in the agenda's order.
    // Occurrence 0 of "Standup" is tomorrow's and 1 the day after's.
    const AgendaEvent &event(const QString &title, int occurrence = 0) const
    {
        int seen = 0;
        // The counter goes up only on a matching title, because && stops before it otherwise. For
        // occurrence 1 the first match compares 0 with 1 and is passed over, the second compares 1
        // with 1 and is returned.
        for (const AgendaEvent &event : app->agenda()->events())
            if (event.title == title && seen++ == occurrence)
                return event;
        // ADD_FAILURE marks the test as failed but lets it run on, so a reference to something
        // valid is still needed; the static empty event provides it.
        ADD_FAILURE() << "no event " << title.toStdString();
        static const AgendaEvent none;
        return none;
    }
    // The key includes the start, so it has to be looked up again after an event has moved. A test
    // that needs the old key keeps a copy.
    QString key(const QString &title, int occurrence = 0) const { return MeetingsText::selectionKey(event(title, occurrence)); }
    // "H" for a heading, "-" for a divider, the title or the note's name for an item.
    QStringList shape() const
    {
        QStringList out;
        const MeetingsListModel *rows = view->list()->rows();
        for (int i = 0; i < rows->rowCount(); ++i) {
            const MeetingsRow &row = rows->shown(i).row;
            switch (row.kind) {
            // The heading's text is left out because it carries the real date, which differs from
            // day to day.
            case MeetingsRow::Kind::heading: out << u"H"_s; break;
            case MeetingsRow::Kind::divider: out << u"-"_s; break;
            case MeetingsRow::Kind::event: out << row.event.title; break;
            case MeetingsRow::Kind::entry: out << row.entry.name(); break;
            }
        }
        return out;
    }
    // Gives null when the selection has no row, which tests also use to show that an item has left
    // the list. The pointer leads into the model, so look the row up again after anything that may
    // redraw the list.
    const MeetingsListModel::Shown *shownRow(const MeetingsSelection &selection) const
    {
        const MeetingsListModel *rows = view->list()->rows();
        for (int i = 0; i < rows->rowCount(); ++i) {
            const MeetingsRow &row = rows->shown(i).row;
            // The kind is checked first: headings and dividers stand for no item, so they are
            // never asked for a selection.
            if ((row.kind == MeetingsRow::Kind::event || row.kind == MeetingsRow::Kind::entry) && row.selection() == selection)
                return &rows->shown(i);
        }
        return nullptr;
    }
    // Clicks the row of the selection in the list.
    void clickRow(const MeetingsSelection &selection)
    {
        const MeetingsListModel *rows = view->list()->rows();
        for (int i = 0; i < rows->rowCount(); ++i) {
            const MeetingsRow &row = rows->shown(i).row;
            if ((row.kind == MeetingsRow::Kind::event || row.kind == MeetingsRow::Kind::entry) && row.selection() == selection) {
                const QModelIndex index = rows->index(i);
                // A row outside the visible part would have a rectangle outside the viewport, and
                // the click would miss it. Scrolling comes before the rectangle is read, since it
                // moves the row.
                view->list()->scrollTo(index);
                QTest::mouseClick(view->list()->viewport(), Qt::LeftButton, {}, view->list()->visualRect(index).center());
                settle();
                return;
            }
        }
        // Reached only when no row matched, so a click that could not happen does not pass for one
        // without effect.
        ADD_FAILURE() << "no row " << selection.value.toStdString();
    }
    static MeetingsSelection eventKey(const QString &key) { return {MeetingsSelection::Kind::event, key}; }
    // Empty until a capture has started.
    QString language() const
    {
        const std::lock_guard lock(*mutex);
        return *spoken;
    }
    // Null both when no event detail is shown and when the event has no card. It is asked of the
    // view each time, since choosing another item can replace the detail.
    CallCard *card() const { return view->eventDetail() ? view->eventDetail()->callCard() : nullptr; }

    QDateTime now;
    // Only a starting value; SetUp sets it to the whole minute in now, and from there it moves
    // only when a test sets it.
    ManualClock clock{QDateTime::currentDateTime()};
    std::unique_ptr<MeetingsView> view;
    // Created with the fixture and handed to every capture it makes, together with the string
    // below.
    std::shared_ptr<std::mutex> mutex = std::make_shared<std::mutex>();
    std::shared_ptr<QString> spoken = std::make_shared<QString>();
};

// Recorded meetings go under the local day they were made (Berlin time): on either side of
// midnight, and on the short day the clocks go forward (29 March 2026).
TEST(MeetingsLists, PastMeetingsGoUnderTheirLocalDay)
{
    // The hour and minute are in UTC, while the expected days are Berlin's. The difference between
    // the two is what the test is about.
    const auto entry = [](const char *id, int day, int hour, int minute) {
        MeetingEntry made;
        made.note.id = QString::fromLatin1(id);
        made.note.created = QDateTime(QDate(2026, 3, day), QTime(hour, minute), Qt::UTC);
        return made;
    };
    // Newest first, as the snapshot gives them.
    const QList<MeetingEntry> meetings{entry("a", 30, 21, 59), entry("b", 29, 22, 0), entry("c", 29, 21, 59),
                                       entry("d", 28, 23, 0), entry("e", 28, 22, 59)};
    // Later than all the recorded days, so none of them is today.
    const QDateTime now(QDate(2026, 4, 1), QTime(9, 0));
    QStringList shown;
    for (const MeetingsRow &row : MeetingsLists::past(meetings, now)) {
        if (row.kind == MeetingsRow::Kind::heading)
            shown << row.heading;
        else if (row.kind == MeetingsRow::Kind::divider)
            shown << u"|"_s;
        else
            shown << row.entry.id();
    }
    // Expected headings come from the same function the list uses, so the test checks where an
    // entry goes and not how a date is worded.
    const auto day = [&now](int day) { return MeetingsText::dayName(QDate(2026, 3, day).startOfDay(), now); };
    // Berlin is one hour ahead of UTC until 01:00 UTC on the 29th, then two. So "a" is 23:59 on
    // the 30th, "b" midnight beginning the 30th and "c" 23:59 on the 29th. "d", at 23:00 UTC on
    // the 28th, is midnight beginning the 29th, and "e" is 23:59 on the 28th. A fixed offset would
    // put "b" or "e" under the wrong day.
    EXPECT_EQ(shown, (QStringList{day(30), u"a"_s, u"b"_s, u"|"_s, day(29), u"c"_s, u"d"_s, u"|"_s, day(28), u"e"_s}));
}

TEST_F(MeetingsScreen, NoSettingsOpenUpcomingAndAMeetingFromThePopupUsesTheSystemLocale)
{
    writeCalendar();
    showScreen();
    EXPECT_EQ(view->span(), MeetingsSpan::upcoming);
    EXPECT_TRUE(view->spanSwitch()->button(MeetingsSpan::upcoming)->isChecked());
    // An empty language means that nothing was chosen, and the meeting below then starts with the
    // system's locale.
    EXPECT_EQ(view->language(), QString());
    ASSERT_TRUE(view->newMeetingButton());
    EXPECT_TRUE(view->newMeetingButton()->isEnabled());
    view->newMeetingButton()->click();
    settle();
    ASSERT_TRUE(view->popup() && view->form());
    EXPECT_TRUE(view->popup()->isVisible());
    view->form()->titleField()->setText(u"Hallway chat"_s);
    view->form()->startButton()->click();
    settle();
    // Starting the meeting closes the popup by itself.
    EXPECT_FALSE(view->popup());
    ASSERT_TRUE(waitFor([&] { return meetings->phase() == MeetingModel::Phase::listening; }));
    EXPECT_EQ(language(), QLocale::system().name());
    // No second meeting while one runs: the button and every "Transcribe" are off.
    EXPECT_FALSE(view->newMeetingButton()->isEnabled());
    // Called directly, past the disabled button: opening must be refused there too.
    view->openNewMeeting();
    EXPECT_FALSE(view->popup());
    ASSERT_TRUE(card() && card()->transcribeButton());
    EXPECT_FALSE(card()->transcribeButton()->isEnabled());
    // Joining records nothing, so it stays possible while a meeting is being transcribed.
    EXPECT_TRUE(card()->joinButton()->isEnabled());
}

// The popover stands out from the list under it: a hairline around the form's ground, and where
// a compositor shows what lies beneath, a shadow below it that fades out before the window ends.
TEST_F(MeetingsScreen, TheNewMeetingPopoverHasItsHairlineAndWhereCompositedItsShadow)
{
    // The popover needs no events, so the calendar is left unconnected.
    showScreen(false);
    const QColor ground = Theme::surface().color();
    for (const bool composited : {false, true}) {
        SCOPED_TRACE(composited ? "composited" : "opaque");
        // Pinned before the popover opens, so that it is built for this mode. Both modes can then
        // be tested on any desktop.
        Popups::pinComposited(composited);
        view->newMeetingButton()->click();
        settle();
        ASSERT_TRUE(view->popup() && view->form());
        const QImage popup = view->popup()->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        const QRect form = view->form()->geometry();
        // Halfway down the side, away from the corners.
        const int middle = form.center().y();
        // The form's own ground just inside its edge.
        EXPECT_EQ(popup.pixelColor(form.left() + 2, middle).rgb(), ground.rgb());
        // The card's edge: left of the form by its inset, the hairline, darker than the ground.
        const int inset = composited ? 4 : 1;
        const QColor edge = popup.pixelColor(form.left() - inset, middle);
        EXPECT_EQ(edge.alpha(), 255);
        EXPECT_LT(edge.lightness(), ground.lightness());
        if (composited) {
            // The corner of the popup's window lies outside the card and must let everything
            // through.
            EXPECT_EQ(popup.pixelColor(0, 0).alpha(), 0);
            // Eight pixels under the form: four for the inset and four more into the shadow. There
            // it has to be present but less than half opaque.
            const QColor below = popup.pixelColor(form.center().x(), form.bottom() + inset + 4);
            EXPECT_GT(below.alpha(), 0);
            EXPECT_LT(below.alpha(), 128);
            // In the window's last pixel row the shadow must have all but vanished, or it would
            // end in a visible straight edge.
            EXPECT_LE(popup.pixelColor(form.center().x(), popup.height() - 1).alpha(), 2);
        } else {
            EXPECT_FALSE(view->popup()->testAttribute(Qt::WA_TranslucentBackground));
        }
        // Closed in each round, so the next one opens a new popover under the other setting.
        view->popup()->close();
        settle();
    }
    // The pin outlives the view, so it is lifted for the tests that run after this one in the same
    // process.
    Popups::pinComposited(std::nullopt);
}

TEST_F(MeetingsScreen, TheFormsLanguageIsStoredAndTranscribeUsesIt)
{
    writeCalendar();
    showScreen();
    view->openNewMeeting();
    ASSERT_TRUE(view->form());
    view->form()->segments().at(2)->click(); // English
    // Stored at the click and not at the start of a meeting: the popup is closed below without
    // starting one, and the choice still counts.
    EXPECT_EQ(userDefaults().value(u"meetingLanguage"_s).toString(), u"en-US"_s);
    view->popup()->close();
    settle();
    EXPECT_FALSE(view->popup());
    view->choose(eventKey(key(u"Design sync"_s)));
    ASSERT_TRUE(card() && card()->transcribeButton());
    card()->transcribeButton()->click();
    ASSERT_TRUE(waitFor([&] { return meetings->phase() == MeetingModel::Phase::listening; }));
    // The setting is written with a hyphen, "en-US", while the capture gets a QLocale, whose name
    // has an underscore.
    EXPECT_EQ(language(), u"en_US"_s);
    EXPECT_EQ(meetings->live()->title, u"Design sync"_s);

    // Opened again, the form shows the stored choice.
    end();
    // The running meeting had to end first, since the popup does not open during one.
    view->openNewMeeting();
    ASSERT_TRUE(view->form());
    EXPECT_EQ(view->form()->language(), u"en-US"_s);
}

TEST_F(MeetingsScreen, ThreeDaysAreThreeGroupsAndTheStandupsTwoDaysAreChosenApart)
{
    writeCalendar();
    showScreen();
    EXPECT_EQ(shape(), (QStringList{u"H"_s, u"Design sync"_s, u"customer CALL"_s, u"-"_s, u"H"_s, u"Standup"_s, u"Planning"_s,
                                    u"planning"_s, u"-"_s, u"H"_s, u"Standup"_s, u"Quarterly review"_s}));
    // Only the start of the heading is compared: 7 characters for "Today, " and 10 for "Tomorrow,
    // ". The real date follows and changes daily. Row 4 is the second heading, after a heading,
    // two calls and a divider.
    EXPECT_EQ(view->list()->rows()->shown(0).row.heading.left(7), u"Today, "_s);
    EXPECT_EQ(view->list()->rows()->shown(4).row.heading.left(10), u"Tomorrow, "_s);
    EXPECT_FALSE(view->emptyText()->isVisible());
    EXPECT_FALSE(view->accessCard()->isVisible());
    // Nothing chosen: the earliest upcoming event is current.
    EXPECT_EQ(view->current(), eventKey(key(u"Design sync"_s)));

    // Both keys come from events of the same title and differ by their start.
    const QString first = key(u"Standup"_s, 0);
    const QString second = key(u"Standup"_s, 1);
    ASSERT_NE(first, second);
    clickRow(eventKey(second));
    EXPECT_EQ(view->selection(), eventKey(second));
    EXPECT_EQ(view->list()->rows()->current(), eventKey(second));
    ASSERT_TRUE(view->eventDetail());
    // The titles are equal, so the start is what proves that the second occurrence is shown.
    EXPECT_EQ(view->eventDetail()->event().start, event(u"Standup"_s, 1).start);
    // Meet's code under its name, and no transcription offer lost to the link.
    ASSERT_TRUE(card());
    // Only the first two texts belong to the link; the transcription offer's texts follow them.
    EXPECT_EQ(card()->texts().mid(0, 2), (QStringList{u"Google Meet"_s, u"abc-defg-hij"_s}));
    EXPECT_TRUE(card()->hasDivider());

    // Past and back clears the choice each time.
    view->spanSwitch()->button(MeetingsSpan::past)->click();
    EXPECT_EQ(userDefaults().value(u"meetingsSpan"_s).toString(), u"past"_s);
    // selection() is what was chosen, current() what is shown. The switch clears the first, so
    // coming back shows the earliest event and not the second standup chosen before.
    EXPECT_FALSE(view->selection());
    view->spanSwitch()->button(MeetingsSpan::upcoming)->click();
    EXPECT_EQ(view->current(), eventKey(key(u"Design sync"_s)));
}

// A task planned on the hours timeline is written to the calendar as a time block; it is no meeting.
TEST_F(MeetingsScreen, APlannedTasksTimeBlockIsNoUpcomingMeeting)
{
    peerAdd(vevent(u"block"_s, u"Write the launch brief"_s, at(1, 14), at(1, 15), u"URL:zelk://block/1a2b3c4d\r\n"_s)
            + vevent(u"planning"_s, u"Planning"_s, at(1, 10), at(1, 11)));
    showScreen();
    // Makes sure the block was loaded and recognised by its link. Without this, its absence from
    // the list could simply mean that it never arrived.
    ASSERT_TRUE(std::any_of(app->agenda()->events().begin(), app->agenda()->events().end(),
                            [](const AgendaEvent &event) { return event.blockID == u"1a2b3c4d"_s; }));
    EXPECT_EQ(shape(), (QStringList{u"H"_s, u"Planning"_s}));
    EXPECT_EQ(view->current(), eventKey(key(u"Planning"_s)));
}

TEST_F(MeetingsScreen, AnEndedChoiceStaysWhileLoadedAndAMovedStartFallsBack)
{
    writeCalendar();
    showScreen();
    // Kept as a copy, because after the move the same title gives another key.
    const QString customer = key(u"customer CALL"_s);
    clickRow(eventKey(customer));
    ASSERT_EQ(view->current(), eventKey(customer));

    // Both calls end: they leave the list, the chosen one stays current with its detail.
    clock.set(now.addSecs(40 * 60));
    // The clock is moved by hand, so the view is told to look at the time again.
    view->refresh();
    EXPECT_FALSE(shownRow(eventKey(customer)));
    EXPECT_EQ(view->current(), eventKey(customer));
    ASSERT_TRUE(view->eventDetail());
    EXPECT_EQ(view->eventDetail()->event().title, u"customer CALL"_s);
    EXPECT_EQ(view->eventDetail()->meta().size(), 2); // no status once ended

    // The other program moves the call: a new key, and the choice falls back.
    peer({u"move"_s, u"customer"_s, QString::number(now.addSecs(3600).toSecsSinceEpoch()), u"30"_s});
    // Waits for the changed key and not just for a newer revision, which could still hold the old
    // start.
    reloadUntil([&] { return key(u"customer CALL"_s) != customer; });
    // The old choice is kept as it was and merely matches nothing any more. What is shown falls
    // back to the earliest upcoming event, which is now the moved call itself.
    EXPECT_EQ(view->selection(), eventKey(customer));
    EXPECT_EQ(view->current(), eventKey(key(u"customer CALL"_s)));
    ASSERT_TRUE(view->eventDetail());
    // The call moved to 60 minutes after now and the clock stands at 40, which leaves 20.
    EXPECT_EQ(view->eventDetail()->meta().last(), u"starts in 20 min"_s);
}

TEST_F(MeetingsScreen, DeletingTheChosenNoteFallsBackAndWithNoneLeftTheMascotSleeps)
{
    showScreen();
    view->setSpan(MeetingsSpan::past);
    ASSERT_EQ(view->meetings().size(), 2);
    EXPECT_EQ(shape(), (QStringList{u"H"_s, view->meetings().at(0).name(), view->meetings().at(1).name()}));
    // Taken by position: the notes were written moments apart, so the test does not rely on which
    // of them comes second.
    const MeetingsSelection older{MeetingsSelection::Kind::entry, view->meetings().at(1).id()};
    clickRow(older);
    EXPECT_EQ(view->current(), older);
    // Both chips: the summary and the transcript no summary links to.
    QStringList chips;
    for (const MeetingEntry &entry : view->meetings())
        chips << shownRow({MeetingsSelection::Kind::entry, entry.id()})->chip->text;
    // Sorted because either note may come first in the list.
    chips.sort();
    EXPECT_EQ(chips, (QStringList{u"Summary ready"_s, u"Transcript saved"_s}));

    ASSERT_TRUE(QFile::remove(vault.file(older.value)));
    // The file was removed directly from the disk, so the app is told to look. The list changes
    // later, hence the wait.
    app->rescan();
    ASSERT_TRUE(waitFor([&] { return view->meetings().size() == 1; }));
    // The one entry left becomes current although it was never chosen.
    EXPECT_EQ(view->current(), (MeetingsSelection{MeetingsSelection::Kind::entry, view->meetings().at(0).id()}));
    EXPECT_FALSE(view->nothingChosen());

    ASSERT_TRUE(QFile::remove(vault.file(view->meetings().at(0).id())));
    app->rescan();
    ASSERT_TRUE(waitFor([&] { return view->meetings().isEmpty(); }));
    EXPECT_FALSE(view->current());
    // With no entry to fall back to, the detail area shows its own text and the list shows
    // another.
    ASSERT_TRUE(view->nothingChosen());
    EXPECT_EQ(view->nothingText(), u"No meetings yet"_s);
    EXPECT_EQ(view->emptyText()->text(), u"Meetings you record are saved here as notes"_s);
    EXPECT_EQ(shape(), QStringList());
}

TEST_F(MeetingsScreen, TheAccessCardFollowsTheCalendarsStatus)
{
    showScreen(false);
    // Left unconnected, the agenda has not asked for access yet, and this is the state in which
    // the card offers to connect.
    ASSERT_EQ(app->agenda()->status(), CalendarAgenda::Status::notDetermined);
    EXPECT_TRUE(view->accessCard()->isVisible());
    EXPECT_EQ(view->accessText()->text(), u"See what's coming up and start listening from it. Zelk reads the calendar on this computer."_s);
    EXPECT_TRUE(view->connectButton()->isVisible());
    EXPECT_FALSE(view->current());
    EXPECT_EQ(view->nothingText(), u"Nothing coming up"_s);

    // Sets the status by hand to get the refused state. The card stays with another text and
    // without its button.
    app->agenda()->setStatus(CalendarAgenda::Status::denied);
    EXPECT_EQ(view->accessText()->text(),
              u"No calendar service answered. Zelk uses Evolution Data Server; add calendar accounts in system settings."_s);
    EXPECT_FALSE(view->connectButton()->isVisible());

    // Connected to an empty calendar.
    app->agenda()->setStatus(CalendarAgenda::Status::notDetermined);
    // This time the status comes from a real connection. It needs the undetermined state restored
    // above, in which the button is visible.
    view->connectButton()->click();
    ASSERT_TRUE(waitFor([&] { return app->agenda()->status() == CalendarAgenda::Status::fullAccess; }, 60000));
    settle();
    EXPECT_FALSE(view->accessCard()->isVisible());
    EXPECT_TRUE(view->emptyText()->isVisible());
    EXPECT_EQ(view->emptyText()->text(), u"Nothing on your calendar in the next two weeks"_s);
}

TEST_F(MeetingsScreen, WithoutCaptureThereIsNoNewMeetingAndJoinOnly)
{
    // Replaced before the screen is built, so the view never finds capture available.
    meetings->captureAvailable = [] { return false; };
    writeCalendar();
    showScreen();
    // The button does not exist at all here, unlike during a running meeting, when it exists but
    // is disabled. A notice gives the reason instead.
    EXPECT_FALSE(view->newMeetingButton());
    ASSERT_FALSE(view->notices().isEmpty());
    EXPECT_EQ(view->notices().first(), u"Meetings need on-device speech recognition, which isn't installed on this computer."_s);

    // A link without capture: join only, no divider.
    ASSERT_TRUE(card());
    EXPECT_TRUE(card()->joinButton());
    EXPECT_FALSE(card()->transcribeButton());
    EXPECT_FALSE(card()->hasDivider());
    // Neither a link nor a note: no card at all.
    view->choose(eventKey(key(u"Planning"_s)));
    ASSERT_TRUE(view->eventDetail());
    EXPECT_FALSE(card());
}

TEST_F(MeetingsScreen, TheCallCardJoinsTranscribesOrOpensTheNote)
{
    writeCalendar();
    showScreen();
    // Link and capture: join, divider, transcribe; Zoom's number grouped.
    ASSERT_TRUE(view->eventDetail());
    EXPECT_EQ(view->eventDetail()->event().title, u"Design sync"_s);
    ASSERT_TRUE(card());
    // The eleven digits 12345678901 from the link are grouped 3-4-4. The other two texts belong to
    // the transcription offer.
    EXPECT_EQ(card()->texts(), (QStringList{u"Zoom"_s, u"123 4567 8901"_s, u"Transcribe and take notes"_s,
                                            u"On this computer, saved as a note"_s}));
    EXPECT_TRUE(card()->hasDivider());
    EXPECT_TRUE(card()->transcribeButton()->isEnabled());
    EXPECT_EQ(view->eventDetail()->meta().last(), u"Happening now"_s);
    // Drawn again with nothing changed, the detail stays the same widgets.
    MeetingEventDetail *drawn = view->eventDetail();
    view->refresh();
    EXPECT_EQ(view->eventDetail(), drawn);
    // Has to exist before the click, so that the opened link lands in its list to be checked.
    OpenedLinks catcher;
    card()->joinButton()->click();
    EXPECT_EQ(catcher.opened, (QList<QUrl>{QUrl(u"https://us02web.zoom.us/j/12345678901"_s)}));

    // Capture without a link: transcribe only.
    view->choose(eventKey(key(u"Planning"_s)));
    ASSERT_TRUE(card());
    EXPECT_FALSE(card()->joinButton());
    EXPECT_TRUE(card()->transcribeButton());
    EXPECT_FALSE(card()->hasDivider());
    // The time left until tomorrow at 10:00 depends on when the test runs, so the expected text is
    // computed and not written out.
    EXPECT_EQ(view->eventDetail()->meta().last(), MeetingsText::startsIn(event(u"Planning"_s).start, now));

    // Today's note of the call, in another letter case: the note row, its chip on the row.
    const QString customer = key(u"customer CALL"_s);
    // Its note from today takes the place of the transcription offer.
    view->choose(eventKey(customer));
    ASSERT_TRUE(card());
    EXPECT_FALSE(card()->transcribeButton());
    ASSERT_TRUE(card()->noteButton());
    EXPECT_EQ(card()->texts(), (QStringList{u"Customer Call"_s, u"Meeting note"_s}));
    ASSERT_TRUE(shownRow(eventKey(customer))->chip);
    // This call is under way as well, but a finished summary takes precedence on the chip. "Design
    // sync" has no note, so it shows its status.
    EXPECT_EQ(shownRow(eventKey(customer))->chip->text, u"Summary ready"_s);
    EXPECT_EQ(shownRow(eventKey(key(u"Design sync"_s)))->chip->text, u"Happening now"_s);
    card()->noteButton()->click();
    EXPECT_EQ(app->route(), Route::noteWith(u"Resources/Meetings/Customer Call - Summary.md"_s));
}

TEST_F(MeetingsScreen, TheBriefGoesFromOfferToReadyAndBelongsToItsExactTitle)
{
    writeCalendar();
    showScreen();
    readyAssistant();
    view->choose(eventKey(key(u"Planning"_s)));
    // Good for the checks up to the click. After it the brief is asked of the view again, since
    // the detail may have been rebuilt.
    MeetingBrief *brief = view->eventDetail()->brief();
    ASSERT_EQ(brief->appearance(), BriefAppearance::offer);
    ASSERT_TRUE(brief->prepareButton());
    EXPECT_TRUE(brief->prepareButton()->isEnabled());

    // The answer is laid ready before the click, as the run begins at once.
    claude->answer(u"s-1"_s, u"They want the launch date."_s);
    brief->prepareButton()->click();
    EXPECT_EQ(view->eventDetail()->brief()->appearance(), BriefAppearance::preparing);
    // Any run under way turns "New meeting"'s brief off too.
    view->openNewMeeting();
    ASSERT_TRUE(view->form());
    // A title is filled in, so its absence cannot be what disables the button.
    view->form()->titleField()->setText(u"x"_s);
    EXPECT_FALSE(view->form()->briefButton()->isEnabled());
    view->popup()->close();
    ASSERT_TRUE(waitFor([&] { return meetings->brief().has_value(); }, 30000));
    settle();
    EXPECT_EQ(view->eventDetail()->brief()->appearance(), BriefAppearance::ready);
    ASSERT_TRUE(view->eventDetail()->brief()->card()->refreshButton());
    EXPECT_TRUE(view->eventDetail()->brief()->card()->refreshButton()->isEnabled());
    // An event carries this title, so the brief belongs in its detail and not at the bottom as a
    // loose one.
    EXPECT_FALSE(view->orphanBrief());
    // "Brief ready" on "Planning" only, not on "planning".
    EXPECT_EQ(shownRow(eventKey(key(u"Planning"_s)))->chip->text, u"Brief ready"_s);
    EXPECT_FALSE(shownRow(eventKey(key(u"planning"_s)))->chip);
    // Same letters in another case: the finished brief does not count for this event, which still
    // gets the offer.
    view->choose(eventKey(key(u"planning"_s)));
    EXPECT_EQ(view->eventDetail()->brief()->appearance(), BriefAppearance::offer);

    // A brief from the popup for a title no event carries lies at the bottom of any detail.
    claude->answer(u"s-2"_s, u"Nothing in your notes is related."_s);
    view->openNewMeeting();
    view->form()->titleField()->setText(u"Hallway chat"_s);
    ASSERT_TRUE(view->form()->briefButton()->isEnabled());
    view->form()->briefButton()->click();
    settle();
    EXPECT_FALSE(view->popup());
    // While the run is under way nothing loose is shown; the card appears only with the finished
    // text.
    EXPECT_FALSE(view->orphanBrief());
    ASSERT_TRUE(waitFor([&] { return meetings->brief().has_value(); }, 30000));
    settle();
    ASSERT_TRUE(view->orphanBrief());
    EXPECT_EQ(view->orphanBrief()->heading(), u"Brief for Hallway chat"_s);
    // The loose card can be read but not refreshed, unlike the one in an event's own detail.
    EXPECT_FALSE(view->orphanBrief()->refreshButton());
}

// Nothing probed the assistants before the screen came into view: the screen asks them itself,
// so "Prepare brief" turns on and prepares the brief.
TEST_F(MeetingsScreen, InAFreshSessionTheScreenAsksTheAssistantSoPrepareBriefPrepares)
{
    writeCalendar();
    showScreen();
    clickRow(eventKey(key(u"Planning"_s)));
    // Fetches the button anew on every call, because the detail may be rebuilt while the test
    // waits and a kept pointer would then be stale.
    const auto prepare = [&] { return view->eventDetail()->brief()->prepareButton(); };
    // The helper that readies the assistant is left out on purpose: only the screen's own question
    // can turn this button on.
    ASSERT_TRUE(waitFor([&] { return prepare() && prepare()->isEnabled(); }, 30000));

    claude->answer(u"s-1"_s, u"They want the launch date."_s);
    QTest::mouseClick(prepare(), Qt::LeftButton);
    EXPECT_EQ(view->eventDetail()->brief()->appearance(), BriefAppearance::preparing);
    ASSERT_TRUE(waitFor([&] { return meetings->brief().has_value(); }, 30000));
    settle();
    EXPECT_EQ(view->eventDetail()->brief()->appearance(), BriefAppearance::ready);
    // The brief is filed under the exact title of the event it was asked for.
    EXPECT_EQ(*meetings->briefTitle(), u"Planning"_s);
}

TEST_F(MeetingsScreen, PeopleShowTheirCountAndAnAddressItsName)
{
    writeCalendar();
    showScreen();
    MeetingPeople *people = view->eventDetail()->people();
    ASSERT_TRUE(people);
    EXPECT_EQ(people->countText(), u"2"_s);
    QStringList names;
    // Joins name and address with a bar. An attendee whose name is given has no address label, so
    // "Bea Silva|" ends at the bar; the one named by an address shows both.
    for (PersonCell *cell : people->cells())
        names << cell->name() + u"|"_s + (cell->addressLabel() ? cell->addressLabel()->text() : QString());
    // Sorting takes the order of the cells out of the check, while the sentence in the list row
    // below is compared in its order.
    names.sort();
    EXPECT_EQ(names, (QStringList{u"Bea Silva|"_s, u"First Last|first.last@x.com"_s}));
    EXPECT_EQ(shownRow(eventKey(key(u"Design sync"_s)))->people, u"Bea Silva and First Last"_s);

    view->choose(eventKey(key(u"customer CALL"_s)));
    ASSERT_TRUE(view->eventDetail()->people());
    EXPECT_EQ(view->eventDetail()->people()->countText(), u"1"_s);
    view->choose(eventKey(key(u"Planning"_s)));
    // An event without attendees has no people section at all, rather than one counting 0.
    EXPECT_FALSE(view->eventDetail()->people());
}

// The review card of the last summary's action items, over the screen.
class MeetingReviewScreen : public MeetingsScreen
{
protected:
    static constexpr auto summary = u"Resources/Meetings/Customer Call - Summary.md";
    // Puts the review into the model directly, so no meeting has to be recorded and summarised
    // first. The items count as coming from the summary note SetUp wrote.
    void review(const QStringList &tasks)
    {
        meetings->setReview(zelk::MeetingReview{QString::fromUtf16(summary), u"Resources/Meetings"_s, tasks});
        settle();
    }
    MeetingReviewCard *reviewCard() const { return view->reviewCard(); }
    // One string per box in the card's order, "x " for ticked and "_ " for unticked, so a single
    // comparison covers both state and order.
    QStringList ticked() const
    {
        QStringList out;
        for (QCheckBox *box : reviewCard()->boxes())
            out << (box->isChecked() ? u"x "_s : u"_ "_s) + box->text();
        return out;
    }
    // Reads the file anew at each call, which is what lets the tests poll it while lines are still
    // being added.
    QString tasks() const { return QString::fromUtf8(vault.read(u"Resources/Meetings/Tasks.md"_s)); }
    // The line as it stands in the file: an open task that ends in a link to the summary it came
    // from.
    static QString task(const QString &text) { return u"- [ ] "_s + text + u" [[Customer Call - Summary]]"_s; }
};

TEST_F(MeetingReviewScreen, UntickingOneOfThreeAddsTheOtherTwoInOrderAndTheCardGoes)
{
    showScreen(false);
    EXPECT_FALSE(reviewCard());
    review({u"Send the deck"_s, u"Book the room"_s, u"Ask Cy about the budget"_s});
    ASSERT_TRUE(reviewCard());
    EXPECT_EQ(ticked(), (QStringList{u"x Send the deck"_s, u"x Book the room"_s, u"x Ask Cy about the budget"_s}));
    reviewCard()->box(u"Book the room"_s)->click();
    EXPECT_EQ(ticked(), (QStringList{u"x Send the deck"_s, u"_ Book the room"_s, u"x Ask Cy about the budget"_s}));
    // The view remembers what was unticked, by text, and not what was ticked; that is why new
    // items start out ticked.
    EXPECT_EQ(view->removed(), QSet<QString>{u"Book the room"_s});
    reviewCard()->addButton()->click();
    settle();
    // The review is gone as soon as the button is pressed, while the lines reach the file later.
    EXPECT_FALSE(meetings->review());
    EXPECT_FALSE(reviewCard());
    EXPECT_TRUE(view->removed().isEmpty());
    // Waits for the last item: the lines are written in order, so the first one is there by then
    // too.
    ASSERT_TRUE(waitFor([&] { return tasks().contains(task(u"Ask Cy about the budget"_s)); })) << tasks().toStdString();
    const QString written = tasks();
    // indexOf gives -1 for a missing line, so the check against 0 below shows presence and the
    // comparison after it shows order.
    const qsizetype first = written.indexOf(task(u"Send the deck"_s));
    const qsizetype second = written.indexOf(task(u"Ask Cy about the budget"_s));
    EXPECT_GE(first, 0) << written.toStdString();
    EXPECT_GT(second, first) << written.toStdString();
    EXPECT_FALSE(written.contains(u"Book the room"_s));
}

TEST_F(MeetingReviewScreen, AnItemWithAnAmpersandIsShownAndAddedAsSaid)
{
    showScreen(false);
    review({u"Plan the R&D budget"_s});
    QCheckBox *box = reviewCard()->box(u"Plan the R&D budget"_s);
    ASSERT_TRUE(box);
    // Taken as a shortcut mark, the "&" would vanish from the label and Alt+D would tick the box.
    EXPECT_TRUE(box->shortcut().isEmpty()) << box->shortcut().toString().toStdString();
    // Unticked and ticked again: the item must be recognised by the same text both times, or it
    // would be left out below.
    box->click();
    box->click();
    EXPECT_TRUE(box->isChecked());
    reviewCard()->addButton()->click();
    settle();
    ASSERT_TRUE(waitFor([&] { return tasks().contains(task(u"Plan the R&D budget"_s)); })) << tasks().toStdString();
}

TEST_F(MeetingReviewScreen, WithEveryItemUntickedAddIsDisabledAndDismissWritesNothing)
{
    // Written before the app starts, so there is earlier content that dismissing could damage.
    vault.writeText(u"Resources/Meetings/Tasks.md"_s, u"# Tasks\n\n- [ ] Older\n"_s);
    const QByteArray before = vault.read(u"Resources/Meetings/Tasks.md"_s);
    showScreen(false);
    review({u"One"_s, u"Two"_s});
    reviewCard()->box(u"One"_s)->click();
    EXPECT_TRUE(reviewCard()->addButton()->isEnabled());
    reviewCard()->box(u"Two"_s)->click();
    EXPECT_FALSE(reviewCard()->addButton()->isEnabled());
    // A disabled button ignores click(), so the review must still be there afterwards.
    reviewCard()->addButton()->click();
    settle();
    EXPECT_TRUE(meetings->review());
    reviewCard()->dismissButton()->click();
    settle();
    EXPECT_FALSE(meetings->review());
    EXPECT_FALSE(reviewCard());
    EXPECT_TRUE(view->removed().isEmpty());
    // Compared byte for byte, so even a changed line ending would show.
    EXPECT_EQ(vault.read(u"Resources/Meetings/Tasks.md"_s), before);
}

TEST_F(MeetingReviewScreen, EqualTextsTickTogetherAndAreBothAdded)
{
    showScreen(false);
    review({u"Call Ana"_s, u"Send notes"_s, u"Call Ana"_s});
    // Reached by position, since the text names two boxes. Unticking works by text, so the first
    // box follows the third, and below the third follows the first.
    reviewCard()->boxes().at(2)->click();
    EXPECT_EQ(ticked(), (QStringList{u"_ Call Ana"_s, u"x Send notes"_s, u"_ Call Ana"_s}));
    reviewCard()->boxes().at(0)->click();
    EXPECT_EQ(ticked(), (QStringList{u"x Call Ana"_s, u"x Send notes"_s, u"x Call Ana"_s}));
    reviewCard()->addButton()->click();
    // The three lines are written one after another, away from the screen.
    ASSERT_TRUE(waitFor([&] { return tasks().count(u"- [ ] "_s) == 3; })) << tasks().toStdString();
    const QString written = tasks();
    // Equal items are not merged: two boxes give two lines.
    EXPECT_EQ(written.count(task(u"Call Ana"_s)), 2) << written.toStdString();
    EXPECT_EQ(written.count(task(u"Send notes"_s)), 1);
}

TEST_F(MeetingReviewScreen, TheCardStaysWhileOtherRowsAreChosen)
{
    writeCalendar();
    showScreen();
    review({u"Send the deck"_s, u"Book the room"_s});
    // An unticked box is the state that could get lost when the screen is redrawn for another row
    // or another span.
    reviewCard()->box(u"Book the room"_s)->click();
    clickRow(eventKey(key(u"Planning"_s)));
    ASSERT_TRUE(view->eventDetail());
    ASSERT_TRUE(reviewCard());
    EXPECT_EQ(ticked(), (QStringList{u"x Send the deck"_s, u"_ Book the room"_s}));
    view->spanSwitch()->button(MeetingsSpan::past)->click();
    settle();
    clickRow({MeetingsSelection::Kind::entry, view->meetings().at(1).id()});
    ASSERT_TRUE(view->entryDetail());
    ASSERT_TRUE(reviewCard());
    // The same ticks again, now after both an event and a recorded meeting were chosen.
    EXPECT_EQ(ticked(), (QStringList{u"x Send the deck"_s, u"_ Book the room"_s}));
    // The card stands above the chosen item.
    EXPECT_LT(reviewCard()->geometry().bottom(), view->entryDetail()->geometry().top());
}

// A recorded meeting's own detail.
class MeetingEntryDetailScreen : public MeetingsScreen
{
};

TEST_F(MeetingEntryDetailScreen, ShowsItsStateDayAndTimeAndNoteAndOpensExactlyThatNote)
{
    showScreen(false);
    view->spanSwitch()->button(MeetingsSpan::past)->click();
    settle();
    ASSERT_EQ(view->meetings().size(), 2);
    QStringList states;
    // Runs over a copy, because the clicks inside the loop redraw the screen and may replace the
    // view's own list.
    for (const MeetingEntry &entry : QList<MeetingEntry>(view->meetings())) {
        clickRow({MeetingsSelection::Kind::entry, entry.id()});
        MeetingEntryDetail *detail = view->entryDetail();
        ASSERT_TRUE(detail);
        // The two kinds of detail exclude each other.
        EXPECT_FALSE(view->eventDetail());
        EXPECT_EQ(detail->entry().id(), entry.id());
        EXPECT_EQ(detail->titleRow()->title()->text(), entry.name());
        const QDateTime created = entry.date().toLocalTime();
        // Exactly two parts, the day and the time. The day is checked by its beginning only, since
        // the real date follows.
        ASSERT_EQ(detail->meta().size(), 2);
        EXPECT_TRUE(detail->meta().at(0).startsWith(u"Today, "_s)) << detail->meta().at(0).toStdString();
        EXPECT_EQ(detail->meta().at(1), created.toString(u"HH:mm"_s));
        states << entry.name() + u": "_s + detail->chip()->text();
        EXPECT_EQ(detail->body()->text(), entry.note.body);
        detail->openButton()->click();
        // Checked for each of the two notes, so a button that opened a fixed or an earlier note
        // would fail.
        EXPECT_EQ(app->route(), Route::noteWith(entry.id()));
    }
    // The order of the two notes is not certain, so the states are sorted before comparing.
    states.sort();
    EXPECT_EQ(states, (QStringList{u"Customer Call: Summary ready"_s, u"Roadmap: Transcript saved"_s}));
}

// Runs the same fixture once for each language, so calendar, notes and clock are set up as in the
// other tests.
class MeetingsInLanguage : public InLanguage<MeetingsScreen>
{
};

// As wide as the detail area of a 1280-point window, in every language: the upcoming list with
// the first call's detail, the new-meeting form, and the past list with a recorded meeting's
// detail cut no text.
TEST_P(MeetingsInLanguage, NoTextIsCut)
{
    writeCalendar();
    showScreen();
    // showScreen() makes the view 1280 wide; it is narrowed here because text is cut first where
    // space is tight.
    view->resize(1030, 738);
    settle();
    ASSERT_TRUE(view->eventDetail());
    // Compared with an empty list and not just counted, so a failure names the texts that were
    // cut.
    EXPECT_EQ(cutTexts(view.get()), QStringList()) << "upcoming";
    view->newMeetingButton()->click();
    settle();
    ASSERT_TRUE(view->popup() && view->form());
    // The popup is checked by itself, as a window of its own, and closed before the list is used
    // again.
    EXPECT_EQ(cutTexts(view->popup()), QStringList()) << "new meeting";
    view->popup()->close();
    settle();
    view->spanSwitch()->button(MeetingsSpan::past)->click();
    settle();
    ASSERT_FALSE(view->meetings().isEmpty());
    clickRow({MeetingsSelection::Kind::entry, view->meetings().first().id()});
    settle();
    ASSERT_TRUE(view->entryDetail());
    EXPECT_EQ(cutTexts(view.get()), QStringList()) << "past";
}

// One run per entry of languages, each named by languageName, so a failure tells which language it
// happened in.
INSTANTIATE_TEST_SUITE_P(Languages, MeetingsInLanguage, ::testing::ValuesIn(languages), languageName);

} // namespace
} // namespace zelk::test
