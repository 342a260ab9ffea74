/*
 * Builds the Today screen's meeting cards and decides where a click on a meeting leads. Each card
 * has a lasting body widget whose layout is emptied and refilled when show() finds that its data
 * or the minute changed. The next-meeting card also listens to the meeting model, whose signals go
 * to follow(), which switches buttons without a rebuild. The meetings card fills its body with a
 * connect prompt, an empty line, a timeline or rows under day headings, in that order of
 * precedence. Its status and click callbacks read the stored m_shown, so that has to be set before
 * content is built.
 */
#include "views/today/TodayMeeting.h"

#include "design/Catalog.h"
#include "design/Chip.h"
#include "design/Controls.h"
#include "design/DisplayText.h"
#include "design/ElidedLabel.h"
#include "design/Shapes.h"
#include "design/UrlOpener.h"
#include "model/AppModel.h"
#include "model/MeetingModel.h"
#include "views/meetings/MeetingsText.h"
#include "views/meetings/MeetingsView.h"
#include "views/today/DayTimeline.h"

#include <QPainter>

namespace zelk {

using namespace Qt::Literals::StringLiterals;

namespace {

// Plain text is set explicitly because a Qt label otherwise guesses the format and would render a
// text that looks like HTML as markup.
Label *plainLabel(const QString &text, const QFont &font, const ZColor &color, QWidget *parent)
{
    auto *label = new Label(text, font, color, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// A rounded bar of a fixed width, as tall as it is given (or `height` when that is set).
class Bar : public QWidget
{
public:
    // A height of 0 lets the bar stretch with its row; a positive one fixes it. The colour comes
    // as a function so that it is asked for at each paint, and a repaint is enough to pick up a
    // changed theme colour.
    Bar(int width, int height, qreal radius, std::function<QColor()> color, QWidget *parent)
        : QWidget(parent), m_radius(radius), m_color(std::move(color))
    {
        setFixedWidth(width);
        if (height > 0)
            setFixedHeight(height);
        else
            setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(Shapes::roundedRect(rect(), m_radius), m_color());
    }

private:
    qreal m_radius;
    std::function<QColor()> m_color;
};

// Empties the body's layout but keeps the body and the layout, which the next build fills again.
// The body must already have a layout.
void clearChildren(QWidget *body) { TodayCard::clearLayout(body->layout()); }

// Installs the new layout on the body, so it is for widgets that have none yet: Qt refuses a
// second layout on the same widget.
QVBoxLayout *bodyLayout(QWidget *body, int spacing)
{
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

} // namespace

// --- TodayMeetings ---

void TodayMeetings::open(AppModel *model, const AgendaEvent &event, const QList<MeetingEntry> &entries)
{
    // The note is opened only when an entry matches the event; an event that was never recorded
    // leads to the Meetings screen.
    if (const std::optional<MeetingEntry> entry = TodayText::entryFor(event, entries))
        model->setRoute(Route::noteWith(entry->id()));
    else
        model->setRoute(Route::meetings);
}

QString TodayMeetings::with(const QStringList &people, const QLocale &locale)
{
    if (people.isEmpty())
        return {};
    // mid(0, 3) takes fewer when there are fewer. Of five people the first three are named and the
    // other two are left out without a count.
    return Catalog::tr("With %1").arg(MeetingsText::people(people.mid(0, 3), locale));
}

// --- TodayNextCard ---

TodayNextCard::TodayNextCard(AppModel *model, QWidget *parent) : TodayCard(parent), m_model(model), m_body(new QWidget(this))
{
    setObjectName(u"TodayNextCard"_s);
    auto *row = new QHBoxLayout(m_body);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(14);
    content()->addWidget(m_body);
    // Both signals can arrive before the first show(), when the buttons are still null; follow()
    // checks for that.
    connect(model->meetings(), &MeetingModel::phaseChanged, this, &TodayNextCard::follow);
    connect(model->meetings(), &MeetingModel::isAgentRunningChanged, this, &TodayNextCard::follow);
}

void TodayNextCard::show(const AgendaEvent &event, const QList<MeetingEntry> &entries, const QDateTime &now)
{
    // Cut to the whole minute, so 10:04:10 and 10:04:50 give the same value and "in 5 min" is
    // worked out again at most once a minute if nothing else changes.
    const QDateTime minute = now.addSecs(-now.time().second()).addMSecs(-now.time().msec());
    const std::optional<StatusChip> chip = TodayText::status(event, entries, now);
    // The entries are not compared themselves: this card uses them just for the chip, so a change
    // in them matters only when it changes the chip. m_built forces the first build, when the
    // stored event is merely a default one.
    if (m_built && event == m_event && chip == m_chip && minute == m_minute)
        return;
    m_built = true;
    m_event = event;
    m_chip = chip;
    m_minute = minute;
    clearChildren(m_body);
    // These three are created only under a condition, so they must not keep pointing at the old
    // widgets. The other pointers get a new widget in every build.
    m_people = nullptr;
    m_join = nullptr;
    m_record = nullptr;
    // The cast relies on the constructor having given m_body a QHBoxLayout, which clearChildren()
    // leaves in place.
    auto *row = static_cast<QHBoxLayout *>(m_body->layout());

    auto *times = new QWidget(m_body);
    times->setFixedWidth(64);
    auto *timesColumn = bodyLayout(times, 2);
    m_time = plainLabel(DisplayText::clock(event.start), Theme::font(15, QFont::DemiBold), Theme::ink, times);
    // The start itself counts as started: a 10:00 meeting reads "Now" from 10:00:00 on.
    const bool started = event.start <= now;
    m_when = plainLabel(started ? Catalog::tr("Now") : TodayText::startsIn(event.start, now), Theme::font(12),
                        started ? Theme::accentText() : Theme::ink3, times);
    // "in 1 h 9 min" is wider than the column: it takes a second line rather than being cut.
    m_when->setWordWrap(true);
    timesColumn->addWidget(m_time);
    timesColumn->addWidget(m_when);
    row->addWidget(times, 0, Qt::AlignVCenter);
    row->addWidget(new Bar(3, 38, 1.5, [] { return Theme::accent(); }, m_body), 0, Qt::AlignVCenter);

    auto *details = new QWidget(m_body);
    auto *detailsColumn = bodyLayout(details, 4);
    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    m_title = new ElidedLabel(event.title, Theme::font(14, QFont::DemiBold), Theme::ink, details);
    titleRow->addWidget(m_title, 1);
    if (chip)
        titleRow->addWidget(new Chip(chip->text, chip->dot, details), 0, Qt::AlignVCenter);
    detailsColumn->addLayout(titleRow);
    if (!event.people.isEmpty()) {
        m_people = new ElidedLabel(TodayMeetings::with(event.people), Theme::font(12), Theme::ink2, details);
        detailsColumn->addWidget(m_people);
    }
    details->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    row->addWidget(details, 1, Qt::AlignVCenter);
    row->addSpacing(12);

    MeetingModel *meetings = m_model->meetings();
    m_brief = new SecondaryButton(Catalog::tr("Prepare brief"), true, m_body);
    // The title is captured by value, so the handler uses the one this button was built for.
    connect(m_brief, &QAbstractButton::clicked, this, [this, title = event.title] {
        m_model->meetings()->prepareBrief(title);
        // The brief shows under the event, in the coming events' list.
        MeetingsView::storeSpan(MeetingsSpan::upcoming);
        m_model->setRoute(Route::meetings);
    });
    row->addWidget(m_brief, 0, Qt::AlignVCenter);
    // A link takes precedence, so an event gets "Join" or "Record" but not both, and neither when
    // it has no link and capture is not available.
    if (event.joinURL) {
        m_join = new PrimaryButton(Catalog::tr("Join"), false, m_body);
        connect(m_join, &QAbstractButton::clicked, this, [link = QUrl(*event.joinURL)] { UrlOpener::open(link); });
        row->addWidget(m_join, 0, Qt::AlignVCenter);
    } else if (meetings->captureAvailable && meetings->captureAvailable()) {
        m_record = new PrimaryButton(Catalog::tr("Record"), false, m_body);
        connect(m_record, &QAbstractButton::clicked, this, [this, title = event.title] {
            m_model->meetings()->start(title, MeetingModel::meetingLocale());
            m_model->setRoute(Route::meetings);
        });
        row->addWidget(m_record, 0, Qt::AlignVCenter);
    }
    // The new buttons have not seen any earlier signal, so the model's current state is applied to
    // them once here.
    follow();
}

// Brings the buttons in line with the meeting model: no second brief while the agent runs, and no
// recording unless the phase is idle. Called on the model's signals and after each build.
void TodayNextCard::follow()
{
    const MeetingModel *meetings = m_model->meetings();
    if (m_brief)
        m_brief->setEnabled(!meetings->isAgentRunning());
    // Null when the event has a link or capture is not available.
    if (m_record)
        m_record->setEnabled(meetings->phase() == MeetingModel::Phase::idle);
}

// --- TodayMeetingRow ---

TodayMeetingRow::TodayMeetingRow(const AgendaEvent &event, bool isNext, const std::optional<StatusChip> &chip,
                                 const QDateTime &now, QWidget *parent)
    : Button({}, parent), m_event(event), m_next(isNext)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 6, 0, 6);
    row->setSpacing(10);
    auto *times = new QWidget(this);
    times->setFixedWidth(44);
    auto *timesColumn = bodyLayout(times, 1);
    timesColumn->addWidget(plainLabel(DisplayText::clock(event.start), Theme::font(13, QFont::Medium), Theme::ink, times));
    m_length = plainLabel(MeetingsText::length(event.start, event.end), Theme::font(11), Theme::ink3, times);
    timesColumn->addWidget(m_length);
    timesColumn->addStretch(1);
    row->addWidget(times, 0, Qt::AlignTop);
    // Height 0 makes the bar as tall as the row, whose title can take one or two lines.
    m_bar = new Bar(2, 0, 1, [isNext] { return isNext ? Theme::accent() : Theme::line.color(); }, this);
    row->addWidget(m_bar);

    auto *details = new QWidget(this);
    auto *detailsColumn = bodyLayout(details, 5);
    // An event that ends exactly now already counts as ended.
    m_title = new ElidedLabel(event.title, Theme::font(13, QFont::Medium), event.end <= now ? Theme::ink2 : Theme::ink, details);
    m_title->setMaximumLines(2);
    detailsColumn->addWidget(m_title);
    if (chip) {
        m_chip = new Chip(chip->text, chip->dot, details);
        detailsColumn->addWidget(m_chip, 0, Qt::AlignLeft);
    }
    details->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    row->addWidget(details, 1, Qt::AlignTop);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// --- TodayMeetingsCard ---

TodayMeetingsCard::TodayMeetingsCard(AppModel *model, QWidget *parent)
    : TodayCard(parent), m_model(model), m_body(new QWidget(this))
{
    setObjectName(u"TodayMeetingsCard"_s);
    // The header goes into content() beside m_body, not inside it, so clear() leaves it alone and
    // it is built once.
    content()->addWidget(new CardHeader(Catalog::tr("Meetings"), std::nullopt,
                                        headerLink(model, Catalog::tr("See all"), Route::meetings), this));
    bodyLayout(m_body, 0);
    content()->addWidget(m_body);
}

// Empties the body and resets each pointer into it, since a build sets only those of the branch it
// takes. show() has to look at m_timeline before calling this.
void TodayMeetingsCard::clear()
{
    clearChildren(m_body);
    m_timeline = nullptr;
    m_empty = nullptr;
    m_connect = nullptr;
    m_connectText = nullptr;
    m_headings.clear();
    m_rows.clear();
}

void TodayMeetingsCard::show(const TodayLists &lists, TodaySpan span, const QList<MeetingEntry> &entries, const QDateTime &now)
{
    Shown shown;
    shown.access = m_model->agenda()->status() == CalendarAgenda::Status::fullAccess;
    shown.span = span;
    shown.meetings = lists.meetings;
    if (lists.nextMeeting)
        shown.nextID = lists.nextMeeting->id;
    shown.entries = entries;
    // The timeline follows the clock itself; the rows' dimming and chips are built with the minute.
    shown.minute = now.addSecs(-now.time().second()).addMSecs(-now.time().msec());
    // A timeline moves on by itself: a new minute alone needs no new card.
    Shown sameMinute = shown;
    if (m_shown)
        sameMinute.minute = m_shown->minute;
    // Without a timeline the minute counts: going from 10:04 to 10:05 rebuilds the week's rows.
    // With one, the same step matches sameMinute, so the timeline is kept and just given the new
    // time. A change of access, span, meetings, next meeting or entries fails both comparisons and
    // rebuilds in either case.
    if (m_shown && (*m_shown == shown || (m_timeline && *m_shown == sameMinute))) {
        if (m_timeline)
            m_timeline->show(shown.meetings, now);
        // Takes over the new minute, so the next call compares with this one and not with the last
        // build.
        m_shown = shown;
        return;
    }
    // Must come before the content is built: the status callback below dereferences m_shown while
    // the rows are made, and on the first call it would still be empty.
    m_shown = shown;
    ++m_builds;
    clear();
    auto *body = static_cast<QVBoxLayout *>(m_body->layout());

    // Comes first because without access an empty list does not mean that there are no meetings.
    if (!shown.access) {
        auto *prompt = new QWidget(m_body);
        auto *column = bodyLayout(prompt, 10);
        m_connectText = plainLabel(Catalog::tr("See your appointments here too"), Theme::font(13), Theme::ink2, prompt);
        m_connectText->setWordWrap(true);
        column->addWidget(m_connectText);
        m_connect = new SecondaryButton(Catalog::tr("Connect your calendar"), true, prompt);
        connect(m_connect, &QAbstractButton::clicked, this, [this] { m_model->agenda()->connect(); });
        column->addWidget(m_connect, 0, Qt::AlignLeft);
        body->addWidget(prompt);
        return;
    }
    if (shown.meetings.isEmpty()) {
        m_empty = new Empty(span == TodaySpan::week ? Catalog::tr("No meetings this week") : Catalog::tr("No meetings today"),
                            m_body);
        body->addWidget(m_empty);
        return;
    }
    // Looks up the entries and the time when it is called instead of capturing them, because a
    // timeline can outlive the build that made it by many minutes.
    const auto status = [this](const AgendaEvent &event) {
        return TodayText::status(event, m_shown->entries, m_model->now());
    };
    if (span == TodaySpan::today) {
        body->addSpacing(4);
        m_timeline = new DayTimeline(
            status, [this](const AgendaEvent &event) { TodayMeetings::open(m_model, event, m_shown->entries); }, 48, 40, m_body);
        body->addWidget(m_timeline);
        m_timeline->show(shown.meetings, now);
        return;
    }
    body->setSpacing(4);
    // Starts as a null date, which differs from any real day, so the first event gets a heading. A
    // heading is added whenever the day changes from one event to the next: Tuesday, Tuesday,
    // Wednesday gives two. That is one per day only while the events come in order of their start.
    QDate day;
    for (const AgendaEvent &event : std::as_const(shown.meetings)) {
        const QDate eventDay = event.start.toLocalTime().date();
        if (eventDay != day) {
            day = eventDay;
            Label *heading = plainLabel(TodayText::dayName(TaskDay::string(event.start), now), Theme::font(12, QFont::Medium),
                                        Theme::ink3, m_body);
            heading->setContentsMargins(0, 6, 0, 2);
            m_headings << heading;
            body->addWidget(heading);
        }
        // Without a next meeting nextID is empty and no row is marked.
        auto *row = new TodayMeetingRow(event, shown.nextID && event.id == *shown.nextID, status(event), now, m_body);
        // The event is copied, as the list it comes from is local to this call, while the entries
        // are read from m_shown at the click.
        connect(row, &QAbstractButton::clicked, this, [this, event] { TodayMeetings::open(m_model, event, m_shown->entries); });
        m_rows << row;
        body->addWidget(row);
    }
}

} // namespace zelk
