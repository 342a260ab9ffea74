// Draws what is built of the Meetings screen, light and dark: the new-meeting form as its
// popover shows it, with a title typed and English chosen, and the upcoming list of three days
// with a chosen Zoom event, people, and a brief ready for another event; an event's brief, ready,
// above its people.
// Usage: meetings_screenshots [output folder]; build/screenshots/meetings by default.
#include "ScreenshotSupport.h"
#include "design/Controls.h"
#include "design/PageElements.h"
#include "views/meetings/MeetingBrief.h"
#include "views/meetings/MeetingPeople.h"
#include "views/meetings/MeetingsListView.h"
#include "views/meetings/NewMeetingForm.h"

#include <QApplication>
#include <QVBoxLayout>

using namespace zelk;
using namespace zelk::screenshots;

namespace {

const QDateTime now(QDate(2027, 1, 11), QTime(9, 0));

AgendaEvent event(const QString &id, const QString &title, const QDateTime &start, int minutes)
{
    AgendaEvent made;
    made.id = id;
    made.title = title;
    made.start = start;
    made.end = start.addSecs(minutes * 60);
    return made;
}

} // namespace

int main(int argc, char **argv)
{
    OwnHome home;
    QApplication app(argc, argv);
    useOutput(argc, argv);
    for (const bool dark : {false, true}) {
        useAppearance(dark);
        NewMeetingForm form(QStringLiteral("en-US"), true, [](const QString &) {}, [](const QString &) {});
        form.titleField()->setText(QStringLiteral("Budget review"));
        form.adjustSize();
        form.show();
        settle();
        save(form.grab().toImage(), QStringLiteral("meetings-popover") + (dark ? QStringLiteral("-dark") : QStringLiteral("-light")));

        AgendaEvent zoom = event(QStringLiteral("zoom"), QStringLiteral("Design sync"), now.addSecs(1800), 45);
        zoom.joinURL = QStringLiteral("https://us02web.zoom.us/j/12345678901");
        zoom.people = {QStringLiteral("first.last@x.com"), QStringLiteral("Bea Silva"), QStringLiteral("Cy"), QStringLiteral("Dee")};
        AgendaEvent meet = event(QStringLiteral("meet"), QStringLiteral("Weekly planning with the whole product and design team"),
                                 now.addSecs(5 * 3600), 60);
        meet.joinURL = QStringLiteral("https://meet.google.com/abc-defg-hij");
        AgendaEvent plain = event(QStringLiteral("plain"), QStringLiteral("Dentist"), now.addDays(1).addSecs(3600), 30);
        plain.color = QColor(0x8E44AD);
        AgendaEvent teams = event(QStringLiteral("teams"), QStringLiteral("Quarterly review"), now.addDays(3), 90);
        teams.joinURL = QStringLiteral("https://teams.microsoft.com/l/meetup-join/19%3ameeting");
        const QList<AgendaEvent> events{zoom, meet, plain, teams};
        PaneCard pane(true);
        pane.resize(340, 560);
        auto *layout = new QVBoxLayout(&pane);
        layout->setContentsMargins(8, 8, 8, 16);
        auto *list = new MeetingsListView(&pane);
        layout->addWidget(list);
        list->show(MeetingsLists::upcoming(events, now), MeetingsLists::current(std::nullopt, MeetingsSpan::upcoming, events, events, {}),
                   {}, QStringLiteral("Quarterly review"), QStringLiteral("Ask about the budget"), now);
        pane.show();
        settle();
        save(pane.grab().toImage(), QStringLiteral("meetings-upcoming-list") + (dark ? QStringLiteral("-dark") : QStringLiteral("-light")));

        PaneCard sections(true);
        sections.resize(720, 520);
        auto *column = new QVBoxLayout(&sections);
        column->setContentsMargins(40, 32, 40, 32);
        column->setSpacing(28);
        auto *brief = new MeetingBrief(QStringLiteral("Design sync"), [](const QString &) {}, &sections);
        brief->show(BriefState{QStringLiteral("Design sync"),
                               QStringLiteral("**What they want:** a date for the launch.\n\n- You owe Bea the copy deck.\n- Ask Cy about the budget."),
                               false, true});
        column->addWidget(brief);
        column->addWidget(MeetingPeople::make(zoom.people, &sections));
        column->addStretch(1);
        sections.show();
        settle();
        save(sections.grab().toImage(), QStringLiteral("meetings-brief-people") + (dark ? QStringLiteral("-dark") : QStringLiteral("-light")));
    }
    return failed ? 1 : 0;
}
