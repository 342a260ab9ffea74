// The Today screen's meeting cards over the real calendar service, the events written by the
// other calendar program: connecting from the card, the next meeting's people, "Now", "Join"
// handed to the desktop and "Record" where capture is available; the chips of recorded meetings;
// the week list's day headings, lengths and accent bar; clicks opening a note or the Meetings
// screen. The clock stands on today's date, so that notes written now are of the events' day.
#include "CalendarFixture.h"
#include "app/ChatTools.h"
#include "app/OpenedLinks.h"
#include "TodayFixture.h"

#include "ai/MeetingNote.h"
#include "design/Chip.h"
#include "design/Controls.h"
#include "design/ElidedLabel.h"
#include "model/MeetingModel.h"
#include "views/meetings/MeetingEventDetail.h"
#include "views/meetings/MeetingsView.h"
#include "views/today/DayTimeline.h"
#include "views/today/TodayMeeting.h"
#include "views/today/TodayView.h"


namespace zelk::test {
namespace {

const QDateTime meetingNow(QDate::currentDate(), QTime(10, 30));

QDateTime at(int days, int hour, int minute) { return QDateTime(meetingNow.date().addDays(days), QTime(hour, minute)); }

class TodayMeeting : public TodayTest
{
protected:
    void SetUp() override
    {
        TodayTest::SetUp();
        model.agenda()->setClock(clock);
    }
    void start(const QString &events)
    {
        peerAdd(events);
        open(u"empty"_s, meetingNow);
    }
    void connectCalendar()
    {
        model.agenda()->connect();
        ASSERT_TRUE(waitUntil([&] { return model.agenda()->revision() > 0; }, 60000));
        settleEvents();
    }
    ManualClock clock{meetingNow};
};

const QString fivePeople = u"ATTENDEE;CN=Eve:mailto:eve@x.com\r\nATTENDEE;CN=Ann:mailto:ann@x.com\r\n"
                           "ATTENDEE;CN=Dee:mailto:dee@x.com\r\nATTENDEE;CN=Ben:mailto:ben@x.com\r\n"
                           "ATTENDEE;CN=Cy:mailto:cy@x.com\r\n"_s;

TEST_F(TodayMeeting, ConnectingFromTheCardShowsTheNextMeetingWithPeopleNowAndJoin)
{
    start(vevent(u"sync"_s, u"Design sync"_s, at(0, 10, 0), at(0, 11, 0),
                 u"URL:https://meet.google.com/abc-defg-hij\r\n"_s + fivePeople)
          + vevent(u"later"_s, u"Later"_s, at(0, 14, 0), at(0, 15, 0)));
    TodayView view(&model);
    TodayMeetingsCard *card = view.meetingsCard();
    ASSERT_TRUE(card->connectButton());
    EXPECT_TRUE(view.nextCard()->isHidden());
    QTest::mouseClick(card->connectButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return card->timeline() != nullptr; }, 60000));
    EXPECT_EQ(card->timeline()->blocks().size(), 2);
    EXPECT_FALSE(card->connectButton());

    TodayNextCard *next = view.nextCard();
    EXPECT_FALSE(next->isHidden());
    EXPECT_EQ(next->event().title, u"Design sync"_s);
    EXPECT_EQ(next->timeLabel()->text(), u"10:00"_s);
    EXPECT_EQ(next->whenLabel()->text(), u"Now"_s);
    EXPECT_EQ(next->chipText(), u"Happening now"_s);
    ASSERT_TRUE(next->peopleLabel());
    EXPECT_EQ(next->peopleLabel()->text(), u"With Ann, Ben, and Cy"_s);
    EXPECT_FALSE(next->recordButton());
    ASSERT_TRUE(next->joinButton());

    OpenedLinks catcher;
    QTest::mouseClick(next->joinButton(), Qt::LeftButton);
    EXPECT_EQ(catcher.opened, QList<QUrl>{QUrl(u"https://meet.google.com/abc-defg-hij"_s)});
}

TEST_F(TodayMeeting, RecordShowsWithoutALinkWhereCaptureIsAvailable)
{
    start(vevent(u"plan"_s, u"Planning"_s, at(0, 11, 0), at(0, 11, 45)));
    connectCalendar();
    for (const bool available : {true, false}) {
        model.meetings()->captureAvailable = [available] { return available; };
        TodayView view(&model);
        TodayNextCard *next = view.nextCard();
        ASSERT_FALSE(next->isHidden());
        EXPECT_EQ(next->whenLabel()->text(), u"in 30 min"_s);
        EXPECT_FALSE(next->peopleLabel());
        EXPECT_FALSE(next->joinButton());
        EXPECT_EQ(next->recordButton() != nullptr, available);
        EXPECT_TRUE(next->chipText().isEmpty());
        if (next->recordButton()) {
            EXPECT_TRUE(next->recordButton()->isEnabled());
        }
        EXPECT_TRUE(next->briefButton()->isEnabled());
    }
}

// The time column is 64 wide: an hour and minutes to go wrap there, whole, rather than being cut.
TEST_F(TodayMeeting, TheTimeToGoIsShownWholeInItsColumn)
{
    start(vevent(u"plan"_s, u"Planning"_s, at(0, 11, 39), at(0, 12, 0)));
    connectCalendar();
    TodayView view(&model);
    view.resize(1280, 800);
    view.show();
    settleEvents();
    const QLabel *when = view.nextCard()->whenLabel();
    EXPECT_EQ(when->text(), u"in 1 h 9 min"_s);
    const QRect needed = when->fontMetrics().boundingRect(QRect(0, 0, when->width(), 1000), Qt::TextWordWrap, when->text());
    EXPECT_LE(needed.width(), when->width());
    EXPECT_LE(needed.height(), when->height());
    EXPECT_LE(when->width(), 64);
}

// In a fresh session nothing has asked the assistant yet: "Prepare brief" asks it, prepares the
// brief and opens the Meetings screen, where it is shown.
TEST_F(TodayMeeting, PrepareBriefInAFreshSessionPreparesTheBriefAndOpensMeetings)
{
    TempFolder scenario;
    qputenv("ZELK_CHAT", scenario.path().toUtf8());
    ASSERT_TRUE(installChatTool(u"claude"_s));
    scenario.write(u"stream"_s, claudeSession("s-1") + claudeText("They want the launch date."));
    start(vevent(u"plan"_s, u"Planning"_s, at(0, 11, 0), at(0, 11, 45)));
    connectCalendar();
    model.meetings()->setApp(&model); // as the model's start does
    TodayView view(&model);
    TodayNextCard *next = view.nextCard();
    ASSERT_TRUE(next->briefButton()->isEnabled());
    QTest::mouseClick(next->briefButton(), Qt::LeftButton);
    EXPECT_EQ(model.route(), Route::meetings);
    ASSERT_TRUE(waitUntil([&] { return model.meetings()->brief().has_value(); }, 30000));
    EXPECT_EQ(*model.meetings()->brief(), u"They want the launch date."_s);
    EXPECT_EQ(*model.meetings()->briefTitle(), u"Planning"_s);
    EXPECT_TRUE(scenario.read(u"prompts"_s).contains("Planning"));
}

// The Meetings screen last left on its recorded meetings, one of them this event's summary:
// "Prepare brief" still opens it on the event, whose detail holds the brief.
TEST_F(TodayMeeting, PrepareBriefOpensMeetingsOnTheEventEvenWhenLeftOnPast)
{
    TempFolder scenario;
    qputenv("ZELK_CHAT", scenario.path().toUtf8());
    ASSERT_TRUE(installChatTool(u"claude"_s));
    scenario.write(u"stream"_s, claudeSession("s-1") + claudeText("They want the launch date."));
    vault.writeText(u"Resources/Meetings/Planning - Summary.md"_s, u"---\ntags: [meeting]\n---\n# Planning\n\nDone.\n"_s);
    userDefaults().setValue(u"meetingsSpan"_s, u"past"_s);
    start(vevent(u"plan"_s, u"Planning"_s, at(0, 11, 0), at(0, 11, 45)));
    connectCalendar();
    model.meetings()->setApp(&model);
    ASSERT_FALSE(MeetingNote::meetings(model.snapshot()).isEmpty());
    TodayView view(&model);
    QTest::mouseClick(view.nextCard()->briefButton(), Qt::LeftButton);
    EXPECT_EQ(model.route(), Route::meetings);
    MeetingsView screen(&model);
    EXPECT_EQ(screen.span(), MeetingsSpan::upcoming);
    ASSERT_TRUE(screen.current().has_value());
    EXPECT_EQ(screen.current()->kind, MeetingsSelection::Kind::event);
    ASSERT_TRUE(screen.eventDetail());
    EXPECT_EQ(screen.eventDetail()->event().title, u"Planning"_s);
    EXPECT_TRUE(screen.eventDetail()->brief());
    ASSERT_TRUE(waitUntil([&] { return model.meetings()->brief().has_value(); }, 30000));
}

TEST_F(TodayMeeting, RecordedMeetingsOfTheEventsDayGiveChipsAndOpenTheirNote)
{
    vault.writeText(u"Resources/Meetings/Standup - Summary.md"_s, u"---\ntags: [meeting]\n---\n# Standup\n\nDone.\n"_s);
    vault.writeText(u"Resources/Meetings/Roadmap - Transcript.md"_s,
                    u"---\ntags: [meeting, meeting-transcript]\n---\n**[09:05] Me:** The roadmap.\n"_s);
    start(vevent(u"standup"_s, u"STANDUP"_s, at(0, 8, 0), at(0, 8, 30))
          + vevent(u"roadmap"_s, u"Roadmap"_s, at(0, 9, 0), at(0, 9, 30))
          + vevent(u"again"_s, u"standup"_s, at(1, 8, 0), at(1, 8, 30))
          + vevent(u"other"_s, u"Stand-up"_s, at(0, 16, 0), at(0, 16, 30)));
    connectCalendar();
    TodayView view(&model);
    view.setSpan(TodaySpan::week);
    const QList<TodayMeetingRow *> rows = view.meetingsCard()->rows();
    ASSERT_EQ(rows.size(), 4);
    const auto chipOf = [](TodayMeetingRow *row) {
        auto *chip = qobject_cast<Chip *>(row->chip());
        return chip ? chip->text() : QString();
    };
    EXPECT_EQ(rows[0]->event().title, u"STANDUP"_s);
    EXPECT_EQ(chipOf(rows[0]), u"Summary ready"_s);
    EXPECT_EQ(chipOf(rows[1]), u"Transcript saved"_s);
    // Another name (a hyphen) and the note of the day before the event find nothing.
    EXPECT_EQ(rows[2]->event().title, u"Stand-up"_s);
    EXPECT_TRUE(chipOf(rows[2]).isEmpty());
    EXPECT_EQ(rows[3]->event().title, u"standup"_s);
    EXPECT_TRUE(chipOf(rows[3]).isEmpty());

    QTest::mouseClick(rows[0], Qt::LeftButton);
    EXPECT_EQ(model.route(), Route::noteWith(u"Resources/Meetings/Standup - Summary.md"_s));
    QTest::mouseClick(rows[3], Qt::LeftButton);
    EXPECT_EQ(model.route(), Route(Route::meetings));
}

TEST_F(TodayMeeting, TheWeekListGroupsDaysWithLengthsAndOneAccentBar)
{
    start(vevent(u"a"_s, u"Review"_s, at(0, 12, 0), at(0, 12, 45))
          + vevent(u"b"_s, u"Lunch"_s, at(0, 13, 0), QDateTime(at(0, 13, 59).addSecs(59)))
          + vevent(u"c"_s, u"Dentist"_s, at(1, 9, 0), at(1, 10, 0))
          + vevent(u"d"_s, u"Offsite"_s, at(3, 10, 0), at(3, 11, 30)));
    connectCalendar();
    TodayView view(&model);
    view.setSpan(TodaySpan::week);
    TodayMeetingsCard *card = view.meetingsCard();
    QStringList headings;
    for (Label *heading : card->headings())
        headings << heading->text();
    EXPECT_EQ(headings, (QStringList{u"Today"_s, u"Tomorrow"_s, TodayText::dayName(TaskDay::string(at(3, 10, 0)), meetingNow)}));
    QStringList lengths;
    QList<bool> accents;
    for (TodayMeetingRow *row : card->rows()) {
        lengths << row->lengthLabel()->text();
        accents << row->isNext();
    }
    EXPECT_EQ(lengths, (QStringList{u"45m"_s, u"59m"_s, u"1h"_s, u"1h 30m"_s}));
    EXPECT_EQ(accents, (QList<bool>{true, false, false, false}));

    // The today span shows the day's two as a timeline.
    view.setSpan(TodaySpan::today);
    ASSERT_TRUE(card->timeline());
    EXPECT_EQ(card->timeline()->blocks().size(), 2);
}

// A task planned on the hours becomes a time-block event in the calendar: the day's meetings,
// the next meeting and the summary's count leave it out, the calendar's own events stay.
TEST_F(TodayMeeting, ATimeBlockOfAPlannedTaskIsNoMeeting)
{
    vault.writeText(u"Inbox/Plan.md"_s,
                    u"- [ ] Write the brief #due/%1 #at/11:00 #dur/60 #block/1a2b3c4d\n"_s.arg(TaskDay::string(meetingNow)));
    start(vevent(u"sync"_s, u"Design sync"_s, at(0, 14, 0), at(0, 15, 0)));
    connectCalendar();
    const auto hasBlock = [&] {
        for (const AgendaEvent &event : model.agenda()->events())
            if (event.blockID == u"1a2b3c4d"_s)
                return true;
        return false;
    };
    ASSERT_TRUE(waitUntil(hasBlock, 60000)) << "the task never got its calendar event";
    settleEvents();
    ASSERT_EQ(model.agenda()->events().size(), 2);

    TodayView view(&model);
    ASSERT_TRUE(view.meetingsCard()->timeline());
    const QList<TimelineBlock *> blocks = view.meetingsCard()->timeline()->blocks();
    ASSERT_EQ(blocks.size(), 1);
    EXPECT_EQ(blocks.first()->event().title, u"Design sync"_s);
    ASSERT_FALSE(view.nextCard()->isHidden());
    EXPECT_EQ(view.nextCard()->event().title, u"Design sync"_s);
    EXPECT_TRUE(view.summary().contains(u"1 meeting"_s)) << view.summary().toStdString();

    view.setSpan(TodaySpan::week);
    ASSERT_EQ(view.meetingsCard()->rows().size(), 1);
    EXPECT_EQ(view.meetingsCard()->rows().first()->event().title, u"Design sync"_s);
}

} // namespace
} // namespace zelk::test
