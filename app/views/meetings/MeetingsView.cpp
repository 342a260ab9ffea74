/*
 * Shows the span switch and the list of meetings in one pane and the current item's detail in the
 * other, with a popover for starting a new meeting. Changes in the models, a click in the list and
 * a change of span all end in `refresh`, which fills the list and then the detail. Both read the
 * meetings and the index that `takeSnapshot` derives, so it has to run first when the snapshot
 * changes. The detail is rebuilt only when the values it is drawn from differ from the last ones.
 * The span and the meeting language are kept in the settings.
 */
#include "views/meetings/MeetingsView.h"

#include "design/Catalog.h"
#include "design/ChatBlocks.h"
#include "design/Controls.h"
#include "design/Mascot.h"
#include "design/PageElements.h"
#include "design/Popups.h"
#include "design/ScrollPage.h"
#include "design/Shapes.h"
#include "model/AppModel.h"
#include "model/MeetingModel.h"
#include "views/meetings/MeetingBrief.h"
#include "views/meetings/MeetingEntryDetail.h"
#include "views/meetings/MeetingEventDetail.h"
#include "views/meetings/MeetingReview.h"
#include "views/meetings/MeetingsListView.h"
#include "views/meetings/MeetingsText.h"
#include "views/meetings/NewMeetingForm.h"
#include "views/shell/DetailRouting.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScreen>
#include <QSettings>
#include <QVBoxLayout>

namespace zelk {

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int listWidth = 340;
constexpr int detailWidth = 800;

// Each call makes a short-lived object on the same store, and its destruction writes out what was
// set. `QSettings` cannot be copied; returning it works because it is built directly in the
// caller's place.
QSettings defaults() { return QSettings(u"Zelk"_s, u"Zelk"_s); }

// A span of the switch: 12 medium, 24 high, 10 either side.
class MeetingsSpanButton : public SpanButton
{
public:
    using SpanButton::SpanButton;
    QSize sizeHint() const override { return {10 + textWidth(font(), text()) + 10, 24}; }
};

// "New meeting": the plus at 15 in ink2 in a 28-point circle of the shade at 6 %.
class NewMeetingButton : public Button
{
public:
    explicit NewMeetingButton(QWidget *parent) : Button({}, parent)
    {
        setFixedSize(28, 28);
        setToolTip(Catalog::tr("New meeting"));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Applies to the circle and the plus alike, multiplying their own opacity: disabled, the
        // circle's 0.06 comes down to 0.024.
        painter.setOpacity(isEnabled() ? (isDown() ? 0.6 : 1.0) : 0.4);
        // A copy, so that changing its opacity leaves the theme's colour as it is.
        ZColor well = Theme::shade;
        well.opacity = 0.06;
        painter.fillPath(Shapes::capsule(rect()), well.color());
        // 6.5 on both sides of 15 fills the 28 points, which centres the plus.
        Icon::paint(painter, u"plus"_s, QRectF(6.5, 6.5, 15, 15), Theme::ink2.color());
    }
};

// The new-meeting popover: the form on a card with the popups' hairline and, where a compositor
// shows what lies beneath, a soft shadow below it; square and without a shadow elsewhere.
class NewMeetingPopup : public QWidget
{
public:
    static constexpr int shadow = 12;
    static constexpr qreal corner = 10;

    explicit NewMeetingPopup(QWidget *parent) : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint)
    {
        Popups::prepare(this);
        // Closing also destroys the popup and the form in it, so `openNewMeeting` builds both
        // afresh each time.
        setAttribute(Qt::WA_DeleteOnClose);
        auto *layout = new QVBoxLayout(this);
        // The form paints a square ground: inside the rounded corners, clear of the hairline.
        const int inset = radius() > 0 ? 4 : 1;
        // Read once, here, while painting asks `soft` each time: the window's translucency has to
        // be settled before this line and stay so, or the form and the painted card part ways.
        const QMargins room = shadowRoom();
        // With the shadow and rounded corners this leaves 16 at the sides, 12 above and 20 below.
        layout->setContentsMargins(room.left() + inset, room.top() + inset, room.right() + inset, room.bottom() + inset);
    }
    // Where the card lies in the window.
    QRectF card() const { return QRectF(rect()).marginsRemoved(shadowRoom().toMarginsF()); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF ground = card();
        if (soft()) {
            painter.setPen(Qt::NoPen);
            // The widest ring comes first and the narrower ones lie over it, so the faint layers
            // add up towards the card and the shadow darkens there.
            for (int ring = shadow; ring > 0; --ring) {
                const qreal fade = 1.0 - qreal(ring) / shadow;
                // The added 1 keeps the outermost ring visible: ring 12 has an alpha of 1, ring 6
                // of 3 and ring 1 of 8, out of 255.
                painter.setBrush(QColor(0, 0, 0, int(9 * fade * fade) + 1));
                // Ring 12 reaches 8 above the card and 16 below it, just the room that
                // `shadowRoom` leaves. A wider spread or a larger drop needs both changed, or the
                // window cuts the shadow off.
                painter.drawRoundedRect(ground.adjusted(-ring, -ring + 4, ring, ring + 4), corner + ring, corner + ring);
            }
        }
        // Painted after the rings, which also cover the card's own area.
        Shapes::fill(painter, ground, radius(), Theme::surface().color());
        Shapes::strokeInside(painter, ground, radius(), Theme::line.color());
    }

private:
    bool soft() const { return testAttribute(Qt::WA_TranslucentBackground); }
    // The shadow falls 4 lower than it spreads.
    QMargins shadowRoom() const { return soft() ? QMargins(shadow, shadow - 4, shadow, shadow + 4) : QMargins(); }
    qreal radius() const { return Popups::radius(this, corner); }
};

} // namespace

// --- MeetingsSpanSwitch ---

MeetingsSpanSwitch::MeetingsSpanSwitch(QWidget *parent)
    : QWidget(parent), m_upcoming(new MeetingsSpanButton(Catalog::tr("Upcoming"), this)),
      m_past(new MeetingsSpanButton(Catalog::tr("Past"), this))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(2, 2, 2, 2);
    row->setSpacing(2);
    row->addWidget(m_upcoming);
    row->addWidget(m_past);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    for (const MeetingsSpan span : {MeetingsSpan::upcoming, MeetingsSpan::past})
        connect(button(span), &QAbstractButton::clicked, this, [this, span] {
            // Whatever the click did to the button's own checked state, this sets both, so a click
            // on the span already shown leaves it checked. The switch is right before anyone hears
            // of the choice.
            setSpan(span);
            Q_EMIT chosen(span);
        });
}

void MeetingsSpanSwitch::setSpan(MeetingsSpan span)
{
    // Emits nothing itself, so the view can call it from its own `setSpan` without starting a
    // loop.
    m_upcoming->setChecked(span == MeetingsSpan::upcoming);
    m_past->setChecked(span == MeetingsSpan::past);
}

void MeetingsSpanSwitch::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    ZColor well = Theme::shade;
    well.opacity = 0.06;
    painter.fillPath(Shapes::capsule(rect()), well.color());
}

// --- MeetingsView ---

void MeetingsView::registerRoute()
{
    DetailRegistry::shared().add(Route::meetings, {[](AppModel *model, const Route &) { return new MeetingsView(model); }, {}, {}});
}

MeetingsView::MeetingsView(AppModel *model, QWidget *parent)
    : QWidget(parent), m_model(model), m_language(defaults().value(u"meetingLanguage"_s).toString()),
      m_span(MeetingsSpans::fromText(defaults().value(u"meetingsSpan"_s).toString()))
{
    setObjectName(u"MeetingsView"_s);
    auto *frame = new QHBoxLayout(this);
    frame->setContentsMargins(12, 12, 12, 12);
    frame->setSpacing(12);

    // The list pane.
    auto *listPane = new PaneCard(true, this);
    listPane->setFixedWidth(listWidth);
    auto *listColumn = new QVBoxLayout(listPane);
    listColumn->setContentsMargins(0, 0, 0, 0);
    listColumn->setSpacing(0);
    auto *header = new QHBoxLayout;
    header->setContentsMargins(16, 18, 16, 10);
    header->setSpacing(8);
    m_switch = new MeetingsSpanSwitch(listPane);
    // Happens before the switch is connected, and stores nothing: it only shows the span read from
    // the settings.
    m_switch->setSpan(m_span);
    header->addWidget(m_switch);
    header->addStretch(1);
    // Where meetings cannot be captured there is no button, so `refresh` and `openNewMeeting` test
    // the pointer first.
    if (model->meetings()->captureAvailable()) {
        m_newMeeting = new NewMeetingButton(listPane);
        connect(m_newMeeting, &QAbstractButton::clicked, this, &MeetingsView::openNewMeeting);
        header->addWidget(m_newMeeting);
    }
    listColumn->addLayout(header);

    // Like the empty-list label below, it gets its text and its visibility from `drawList`, at the
    // first `refresh` at the end of this constructor.
    m_access = new QWidget(listPane);
    auto *access = new QVBoxLayout(m_access);
    access->setContentsMargins(16, 8, 16, 8);
    access->setSpacing(10);
    m_accessText = new Label({}, Theme::font(13), Theme::ink2, m_access);
    m_accessText->setWordWrap(true);
    access->addWidget(m_accessText);
    m_connect = new SecondaryButton(Catalog::tr("Connect your calendar"), true, m_access);
    // This `connect` takes no arguments and is the agenda's own method, not the one of `QObject`.
    connect(m_connect, &QAbstractButton::clicked, this, [this] { m_model->agenda()->connect(); });
    access->addWidget(m_connect, 0, Qt::AlignLeft);
    listColumn->addWidget(m_access);
    m_empty = new Label({}, Theme::font(13), Theme::ink3, listPane);
    m_empty->setWordWrap(true);
    m_empty->setContentsMargins(16, 8, 16, 8);
    listColumn->addWidget(m_empty);
    m_list = new MeetingsListView(listPane);
    auto *listHolder = new QHBoxLayout;
    listHolder->setContentsMargins(8, 0, 8, 16);
    listHolder->addWidget(m_list);
    // The list takes all height left over, so the switch and the messages above keep their natural
    // size.
    listColumn->addLayout(listHolder, 1);
    connect(m_list, &MeetingsListView::chosen, this, &MeetingsView::choose);
    connect(m_switch, &MeetingsSpanSwitch::chosen, this, &MeetingsView::setSpan);
    frame->addWidget(listPane);

    // The detail pane: one column at most 800 wide at the leading edge.
    auto *detailPane = new PaneCard(true, this);
    auto *detailLayout = new QVBoxLayout(detailPane);
    detailLayout->setContentsMargins(0, 0, 0, 0);
    m_page = new ScrollPage(QMargins(40, 32, 40, 32), 0, detailPane);
    m_column = new QWidget(m_page->page());
    m_column->setMaximumWidth(detailWidth);
    // This is the layout that `detailItem` adds to and `clearDetail` empties; only what belongs to
    // the detail may go in it.
    auto *items = new QVBoxLayout(m_column);
    items->setContentsMargins(0, 0, 0, 0);
    items->setSpacing(28);
    m_page->column()->addWidget(m_column);
    m_page->finish();
    detailLayout->addWidget(m_page);
    frame->addWidget(detailPane, 1);

    // Only here are the meetings derived again, as they come from the snapshot alone; the other
    // signals just redraw. The order matters, since `refresh` would otherwise draw the old
    // meetings.
    connect(model, &AppModel::snapshotChanged, this, [this] {
        takeSnapshot();
        refresh();
    });
    connect(model, &AppModel::claudeChanged, this, &MeetingsView::refresh);
    CalendarAgenda *agenda = model->agenda();
    connect(agenda, &CalendarAgenda::eventsChanged, this, &MeetingsView::refresh);
    connect(agenda, &CalendarAgenda::statusChanged, this, &MeetingsView::refresh);
    MeetingModel *meetings = model->meetings();
    // The loop works because these signals share one type; a signal with other arguments needs a
    // `connect` of its own.
    for (auto changed : {&MeetingModel::phaseChanged, &MeetingModel::errorMessageChanged, &MeetingModel::isSummarizingChanged,
                         &MeetingModel::reviewChanged, &MeetingModel::briefChanged, &MeetingModel::briefTitleChanged,
                         &MeetingModel::isPreparingBriefChanged, &MeetingModel::isAgentRunningChanged})
        connect(meetings, changed, this, &MeetingsView::refresh);
    // Whether a brief can be asked for follows the assistants' readiness.
    ChatModel *chat = model->chat();
    for (auto changed : {&ChatModel::statusesChanged, &ChatModel::allowedChanged, &ChatModel::providerChanged,
                         &ChatModel::choicesChanged})
        connect(chat, changed, this, &MeetingsView::refresh);
    // The connections only report changes, so the first filling is done by hand, in the same order
    // as for a new snapshot.
    takeSnapshot();
    refresh();
}

MeetingsView::~MeetingsView()
{
    // Deleted here rather than left to the base class as a child, because the form's callbacks use
    // this view's members, which are gone by the time the base class clears its children.
    if (m_popup)
        delete m_popup.data();
}

void MeetingsView::storeSpan(MeetingsSpan span) { defaults().setValue(u"meetingsSpan"_s, MeetingsSpans::text(span)); }

void MeetingsView::setSpan(MeetingsSpan span)
{
    storeSpan(span);
    m_switch->setSpan(span);
    m_span = span;
    // Without this the old choice would stay current, since `current` keeps any stored item that
    // still exists, whatever the span. Cleared, it lets the new list's first item be shown.
    m_selection.reset();
    refresh();
}

void MeetingsView::setLanguage(const QString &code)
{
    // Nothing is redrawn: the start actions ask for `locale()` when clicked, so a detail already
    // on screen uses the new language too.
    m_language = code;
    defaults().setValue(u"meetingLanguage"_s, code);
}

QLocale MeetingsView::locale() const { return MeetingModel::localeFor(m_language); }

void MeetingsView::choose(const MeetingsSelection &selection)
{
    // Stored as it comes; `current` checks at each use whether the item still exists and falls
    // back if not.
    m_selection = selection;
    refresh();
}

std::optional<MeetingsSelection> MeetingsView::current() const
{
    const CalendarAgenda *agenda = m_model->agenda();
    // The stored choice is looked for among all loaded events, and only the fallback comes from
    // the upcoming ones. An event that was clicked therefore stays current after it has ended.
    return MeetingsLists::current(m_selection, m_span, agenda->events(), upcomingMeetings(), m_meetings);
}

QList<AgendaEvent> MeetingsView::upcomingMeetings() const
{
    // Zelk's own time blocks are planned tasks, not meetings.
    QList<AgendaEvent> events = m_model->agenda()->upcoming();
    // Works on a local list, so the agenda keeps its blocks.
    events.removeIf([](const AgendaEvent &event) { return event.blockID.has_value(); });
    return events;
}

void MeetingsView::takeSnapshot()
{
    m_meetings = MeetingNote::meetings(m_model->snapshot());
    // Built from the list just taken; renewing one without the other would let an event point to a
    // meeting the list no longer has.
    m_recorded = MeetingsLists::recordedIndex(m_meetings);
}

bool MeetingsView::isIdle() const { return m_model->meetings()->phase() == MeetingModel::Phase::idle; }

void MeetingsView::refresh()
{
    if (m_newMeeting)
        m_newMeeting->setEnabled(isIdle());
    // Both work out the current item from the same state, so the highlighted row and the detail
    // agree.
    drawList();
    drawDetail();
}

void MeetingsView::drawList()
{
    const CalendarAgenda *agenda = m_model->agenda();
    const MeetingModel *meetings = m_model->meetings();
    // Taken once, so that the day names and the status chips of one drawing cannot fall on two
    // sides of midnight.
    const QDateTime now = agenda->clock().now();
    QString empty;
    QList<MeetingsRow> rows;
    bool access = false;
    // Recorded meetings need no calendar, so the hint about access never shows under this span.
    if (m_span == MeetingsSpan::past) {
        if (m_meetings.isEmpty())
            empty = Catalog::tr("Meetings you record are saved here as notes");
        rows = MeetingsLists::past(m_meetings, now);
    } else {
        const QList<AgendaEvent> upcoming = upcomingMeetings();
        const CalendarAgenda::Status status = agenda->status();
        // The hint takes the place of the empty-list message: without access, an empty list says
        // nothing about the calendar.
        if (status != CalendarAgenda::Status::fullAccess) {
            access = true;
            // Only before the first answer can the app still ask, so the button shows then;
            // afterwards the text points to System Settings instead.
            const bool asked = status != CalendarAgenda::Status::notDetermined;
            m_accessText->setText(
                asked ? Catalog::tr("Calendar access is off. Turn it on in System Settings, under Privacy & Security.")
                      : Catalog::tr("See what's coming up and start listening from it. Zelk reads the Calendar app on this Mac."));
            m_connect->setVisible(!asked);
        } else if (upcoming.isEmpty()) {
            empty = Catalog::tr("Nothing on your calendar in the next two weeks");
        }
        rows = MeetingsLists::upcoming(upcoming, now);
    }
    m_access->setVisible(access);
    m_empty->setText(empty);
    // Hidden when there is no text, so that its margins take no room above the list.
    m_empty->setVisible(!empty.isEmpty());
    // Called at every refresh; the list model compares the rows and, when they are equal, only
    // moves the highlight.
    m_list->show(rows, current(), m_recorded, meetings->briefTitle(), meetings->brief(), now);
}

void MeetingsView::clearDetail()
{
    QLayout *items = m_column->layout();
    // `takeAt` hands the layout item over, so it has to be deleted here. That does not delete the
    // widget in it, which is why the widget is dealt with separately.
    while (QLayoutItem *item = items->takeAt(0)) {
        // The click that asked for this drawing may come from inside the old detail.
        if (QWidget *widget = item->widget())
            discard(widget);
        delete item;
    }
    // These pointers only note what is on screen and are cleared with it; the drawing that follows
    // sets just those it needs.
    m_notices.clear();
    m_nothing = nullptr;
    m_nothingLabel = nullptr;
    m_eventDetail = nullptr;
    m_reviewCard = nullptr;
    m_entryDetail = nullptr;
    m_orphan = nullptr;
}

QWidget *MeetingsView::detailItem(QWidget *item)
{
    item->setParent(m_column);
    // The order of the calls is the order on screen, from top to bottom.
    m_column->layout()->addWidget(item);
    return item;
}

QString MeetingsView::nothingText() const { return m_nothingLabel ? m_nothingLabel->text() : QString(); }

void MeetingsView::drawDetail()
{
    MeetingModel *meetings = m_model->meetings();
    const CalendarAgenda *agenda = m_model->agenda();
    const QDateTime now = agenda->clock().now();
    // Whatever changes the look of the detail has to go in here, or a change of it is not drawn.
    // The time itself stays out, as it differs at every call and would force a rebuild each time;
    // the event's status and the day stand in for it.
    DetailInputs inputs;
    inputs.canCapture = meetings->captureAvailable();
    if (!inputs.canCapture)
        inputs.notices << Catalog::tr("Meetings need macOS 26 or later, which transcribes on the Mac.");
    if (meetings->errorMessage())
        inputs.notices << *meetings->errorMessage();
    if (meetings->isSummarizing())
        inputs.notices << Catalog::tr("Writing the summary…");
    inputs.span = m_span;
    inputs.shown = current();
    if (inputs.shown && inputs.shown->kind == MeetingsSelection::Kind::event) {
        // Searches all loaded events, as `current` may return one that has already ended.
        for (const AgendaEvent &event : agenda->events())
            if (MeetingsText::selectionKey(event) == inputs.shown->value) {
                inputs.event = event;
                inputs.recorded = MeetingsLists::recordedFor(event, m_recorded);
                inputs.status = MeetingEventDetail::status(event, now);
                break;
            }
    } else if (inputs.shown) {
        // `std::as_const` keeps the loop from detaching the list, which would copy it if it is
        // shared.
        for (const MeetingEntry &entry : std::as_const(m_meetings))
            if (entry.id() == inputs.shown->value) {
                inputs.entry = entry;
                break;
            }
    }
    if (meetings->review())
        inputs.review = meetings->review()->tasks;
    // Has the detail drawn again once the day changes, even if nothing else did.
    inputs.today = now.toLocalTime().date();
    inputs.isIdle = isIdle();
    inputs.briefTitle = meetings->briefTitle();
    inputs.brief = meetings->brief();
    inputs.isPreparingBrief = meetings->isPreparingBrief();
    inputs.canBrief = meetings->canBrief();
    // A brief belongs to an event by its exact title. If no loaded event has that title, the brief
    // gets a card of its own at the end, so it can still be read.
    if (inputs.briefTitle && inputs.brief) {
        const QList<AgendaEvent> &events = agenda->events();
        inputs.orphan = std::none_of(events.begin(), events.end(),
                                     [&](const AgendaEvent &event) { return event.title == *inputs.briefTitle; });
    }
    // Part of the comparison so that a new accent colour rebuilds the detail.
    inputs.accent = Theme::palette().accent;
    // Many signals lead here without changing anything shown; equal inputs leave the widgets as
    // they are.
    if (m_drawn == inputs)
        return;
    m_drawn = inputs;

    clearDetail();
    // In their order: the missing transcription, the model's failure in amber, the summary.
    qsizetype next = 0;
    // Takes the next text at each call, so the three tests below must repeat those that filled the
    // list, in the same order. With an error and a summary under way, index 0 is the error in
    // amber and index 1 the summary. A test that differs would colour the wrong text or read past
    // the end.
    const auto notice = [&](const ZColor &color) {
        auto *label = new Label(inputs.notices.at(next++), Theme::font(13), color);
        label->setWordWrap(true);
        detailItem(label);
    };
    if (!inputs.canCapture)
        notice(Theme::ink2);
    if (meetings->errorMessage())
        notice(Theme::amber);
    if (meetings->isSummarizing())
        notice(Theme::ink2);
    m_notices = inputs.notices;

    if (inputs.review) {
        MeetingReviewCard::Actions actions;
        actions.add = [this](const QStringList &items) {
            // Cleared before the model acts, because its signals run `refresh`, and a card built
            // then starts from `m_removed` as it stands.
            m_removed.clear();
            m_model->meetings()->addTasks(items);
        };
        actions.dismiss = [this] {
            m_removed.clear();
            m_model->meetings()->setReview(std::nullopt);
        };
        // Kept in the view because the card is replaced whenever any input changes, and the new
        // one has to know what was already removed. It is not among the inputs, so removing an
        // item does not rebuild the card being used.
        actions.removedChanged = [this](const QSet<QString> &removed) { m_removed = removed; };
        m_reviewCard = new MeetingReviewCard(*inputs.review, m_removed, std::move(actions));
        detailItem(m_reviewCard);
    }

    if (!inputs.shown) {
        m_nothing = new QWidget;
        auto *column = new QVBoxLayout(m_nothing);
        column->setContentsMargins(0, 48, 0, 0);
        column->setSpacing(10);
        column->addWidget(new Mascot(Mascot::Pose::sleep, 92, m_nothing), 0, Qt::AlignHCenter);
        // The span picks the words, as there is no item to go by.
        m_nothingLabel = new Label(m_span == MeetingsSpan::past ? Catalog::tr("No meetings yet") : Catalog::tr("Nothing coming up"),
                                   Theme::font(13), Theme::ink2, m_nothing);
        column->addWidget(m_nothingLabel, 0, Qt::AlignHCenter);
        detailItem(m_nothing);
    } else if (inputs.event) {
        // Filled by position, so the order has to follow the members of `State`. The brief goes in
        // whatever its title is, along with that title.
        MeetingEventDetail::State state{now,
                                        QLocale(),
                                        inputs.recorded,
                                        inputs.canCapture,
                                        inputs.isIdle,
                                        {inputs.briefTitle, inputs.brief, inputs.isPreparingBrief, inputs.canBrief}};
        // The callbacks outlive this call, so they hold the view rather than `inputs`, and look up
        // the models and the language when clicked.
        MeetingEventDetail::Actions actions{
            {[this](const QString &id) { m_model->setRoute(Route::noteWith(id)); },
             [this](const QString &title) { m_model->meetings()->start(title, locale()); }},
            [this](const QString &title) { m_model->meetings()->prepareBrief(title); }};
        m_eventDetail = new MeetingEventDetail(*inputs.event, state, actions);
        detailItem(m_eventDetail);
    } else if (inputs.entry) {
        m_entryDetail = new MeetingEntryDetail(*inputs.entry, now, QLocale(),
                                               [this](const QString &id) { m_model->setRoute(Route::noteWith(id)); });
        detailItem(m_entryDetail);
    }

    // Comes last, below the item or the sleeping mascot. It is set only when title and text are
    // both there, so both can be read without a test.
    if (inputs.orphan) {
        m_orphan = new BriefCard(*inputs.briefTitle, {}, inputs.canBrief, new ChatBlocksView(*inputs.brief, Theme::ink));
        detailItem(m_orphan);
    }
}

void MeetingsView::openNewMeeting()
{
    // One popover at a time, and none while a meeting is under way; the button may also be missing
    // altogether.
    if (!m_newMeeting || !isIdle() || m_popup)
        return;
    auto *popup = new NewMeetingPopup(this);
    // Holds because the popup's constructor installs a `QVBoxLayout`.
    auto *layout = static_cast<QVBoxLayout *>(popup->layout());
    // Goes through `m_popup` rather than the local pointer, so a popup that is already gone is
    // left alone. The member is set further down, before any button of the form can be clicked.
    const auto close = [this] {
        if (m_popup)
            m_popup->close();
    };
    auto *form = new NewMeetingForm(
        m_language, m_model->meetings()->canBrief(),
        [this, close](const QString &title) {
            // Qt deletes a closed window later, from the event loop, so the title and this
            // callback are still there for the next line.
            close();
            m_model->meetings()->prepareBrief(title);
        },
        [this, close](const QString &title) {
            close();
            // A language picked in the form has already reached `m_language` through
            // `languageChosen`, so the recording starts with it.
            m_model->meetings()->start(title, locale());
        },
        popup);
    // Stored as soon as it is picked, even if the popover is then closed without starting
    // anything.
    connect(form, &NewMeetingForm::languageChosen, this, &MeetingsView::setLanguage);
    layout->addWidget(form);
    // Needed before the placing below, which reads the popup's final width and the card's
    // position.
    popup->adjustSize();
    // Under the button, its middle on the button's middle, kept on the screen; the card, not
    // its shadow, 6 below the button.
    QPoint at = m_newMeeting->mapToGlobal(QPoint(m_newMeeting->width() / 2, m_newMeeting->height() + 6));
    // With the shadow the card lies 8 down in the window, so the window starts 2 above the
    // button's lower edge and the card 6 below it. Without the shadow nothing is taken off.
    at.ry() -= int(popup->card().top());
    // The shadow is equally wide left and right, so the window's middle is the card's.
    at.rx() -= popup->width() / 2;
    if (const QScreen *screen = m_newMeeting->screen()) {
        const QRect room = screen->availableGeometry();
        // With room from 0 to 1439 and a width of 300, x stays between 0 and 1139. The inner `max`
        // keeps the upper bound from falling below the lower, which `std::clamp` does not allow; a
        // popup wider than the screen starts at its left edge.
        at.setX(std::clamp(at.x(), room.left(), std::max(room.left(), room.right() - popup->width())));
    }
    popup->move(at);
    m_popup = popup;
    m_form = form;
    popup->show();
}

void MeetingsView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Asked at each showing, since the calendar may have changed meanwhile; what comes of it
    // arrives through the signals connected in the constructor, which redraw.
    m_model->agenda()->refresh();
    // The briefs need the assistants' readiness as it is now, also before anything else asked.
    m_model->chat()->refreshStatus();
}

void MeetingsView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Theme::surface().color());
}

} // namespace zelk
