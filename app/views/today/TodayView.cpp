/*
 * Assembles the Today screen and keeps it in step with the model. Signals from the model, the
 * agenda and the mail, a change of span and a timer on the minute all end in `refresh`, which
 * reads the clock once, derives the lists, updates the title and summary and hands the results to
 * the cards. `m_lists` holds the last result and is what the next refresh compares against, so the
 * tasks card is rebuilt only when its tasks, day or span differ. The recorded meetings in
 * `m_entries` are read apart from that and must be current before `refresh` runs.
 */
#include "views/today/TodayView.h"

#include "design/Catalog.h"
#include "design/PageElements.h"
#include "design/ScrollPage.h"
#include "design/Shapes.h"
#include "model/AppModel.h"
#include "model/MailModel.h"
#include "views/shell/DetailRouting.h"
#include "views/today/TodayColumns.h"
#include "views/today/TodayMail.h"
#include "views/today/TodayMeeting.h"
#include "views/today/TodaySide.h"
#include "views/today/TodayTasks.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QTimer>

namespace zelk {

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int spanHeight = 26;
constexpr int spanPadding = 3;

} // namespace

// --- SpanButton ---

SpanButton::SpanButton(const QString &text, QWidget *parent) : Button(text, parent)
{
    setCheckable(true);
    setFont(Theme::font(12, QFont::Medium));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize SpanButton::sizeHint() const { return {12 + textWidth(font(), text()) + 12, spanHeight}; }

void SpanButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0, 0, 0, -1);
    if (isChecked())
        Shapes::raisedCapsule(painter, box, Theme::panel.color());
    paintText(painter, box, (isChecked() ? Theme::ink : Theme::ink2).color());
}

// --- SpanPicker ---

SpanPicker::SpanPicker(QWidget *parent)
    : QWidget(parent), m_today(new SpanButton(Catalog::tr("Today"), this)), m_week(new SpanButton(Catalog::tr("This week"), this))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(spanPadding, spanPadding, spanPadding, spanPadding);
    row->setSpacing(2);
    row->addWidget(m_today);
    row->addWidget(m_week);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // A checkable button unchecks itself when clicked while checked; `setSpan` checks it again, so
    // one span stays chosen. It also runs before `chosen`, so listeners see the picker already
    // updated. Since `setChecked` does not emit `clicked`, calling `setSpan` from outside does not
    // emit `chosen` and cannot loop.
    for (const TodaySpan span : {TodaySpan::today, TodaySpan::week})
        connect(button(span), &QAbstractButton::clicked, this, [this, span] {
            setSpan(span);
            Q_EMIT chosen(span);
        });
}

void SpanPicker::setSpan(TodaySpan span)
{
    m_today->setChecked(span == TodaySpan::today);
    m_week->setChecked(span == TodaySpan::week);
}

void SpanPicker::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A local copy, so the lowered opacity does not reach the shared theme colour.
    ZColor well = Theme::shade;
    well.opacity = 0.06;
    painter.fillPath(Shapes::capsule(rect()), well.color());
}

// --- TodayView ---

void TodayView::registerRoute()
{
    DetailRegistry::shared().add(Route::today, {[](AppModel *model, const Route &) { return new TodayView(model); }, {}, {}});
}

// The order matters: `refresh` uses the labels and cards without null checks and passes
// `m_entries` on, so it runs after all of them are set up.
TodayView::TodayView(AppModel *model, QWidget *parent)
    : QWidget(parent), m_model(model), m_span(TodaySpans::stored()), m_page(new ScrollPage(QMargins(28, 24, 28, 24), 20, this)),
      m_minute(new QTimer(this))
{
    setObjectName(u"TodayView"_s);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_page);

    auto *header = new QWidget(m_page->page());
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(0, 0, 0, 0);
    headerRow->setSpacing(16);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(6);
    m_titleLabel = new Label({}, Theme::font(28, QFont::DemiBold), Theme::ink, header);
    m_summaryLabel = new Label({}, Theme::font(13), Theme::ink2, header);
    m_summaryLabel->setTextFormat(Qt::PlainText);
    m_titleLabel->setTextFormat(Qt::PlainText);
    texts->addWidget(m_titleLabel);
    texts->addWidget(m_summaryLabel);
    headerRow->addLayout(texts, 1);
    headerRow->addSpacing(12);
    m_picker = new SpanPicker(header);
    m_picker->setSpan(m_span);
    headerRow->addWidget(m_picker, 0, Qt::AlignTop);
    m_page->column()->addWidget(header);

    m_columns = new TodayColumns(m_page->page());
    m_next = new TodayNextCard(model, m_columns);
    m_mail = new TodayMailCard(model, m_columns);
    m_suggestions = new TodaySuggestionsCard(model, m_columns);
    m_tasks = new TodayTasksCard(model, m_columns);
    m_columns->main()->addWidget(m_next);
    m_columns->main()->addWidget(m_mail);
    m_columns->main()->addWidget(m_suggestions);
    m_columns->main()->addWidget(m_tasks);
    m_meetings = new TodayMeetingsCard(model, m_columns);
    m_inbox = new TodayInboxCard(model, m_columns);
    m_daily = new TodayDailyNote(model, m_columns);
    m_columns->side()->addWidget(m_meetings);
    m_columns->side()->addWidget(m_inbox);
    m_columns->side()->addWidget(m_daily);
    m_page->column()->addWidget(m_columns);
    m_page->finish();

    connect(m_picker, &SpanPicker::chosen, this, &TodayView::setSpan);
    // The meetings are read before the refresh, or the cards would show those of the previous
    // snapshot.
    connect(model, &AppModel::snapshotChanged, this, [this] {
        m_entries = MeetingNote::meetings(m_model->snapshot());
        refresh();
    });
    connect(model, &AppModel::tasksChanged, this, &TodayView::refresh);
    connect(model, &AppModel::proposalsChanged, this, &TodayView::refresh);
    connect(model, &AppModel::unsortedChanged, this, &TodayView::refresh);
    connect(model->agenda(), &CalendarAgenda::eventsChanged, this, &TodayView::refresh);
    connect(model->agenda(), &CalendarAgenda::statusChanged, this, &TodayView::refresh);
    MailModel *mail = model->mail();
    connect(mail, &MailModel::accountsChanged, this, &TodayView::refresh);
    connect(mail, &MailModel::waitingChanged, this, &TodayView::refresh);
    connect(mail, &MailModel::stepsChanged, this, &TodayView::refresh);
    m_entries = MeetingNote::meetings(model->snapshot());
    // Single shot, because each timeout works out the next wait from the clock again; delays do
    // not add up as they would with a fixed interval.
    m_minute->setSingleShot(true);
    connect(m_minute, &QTimer::timeout, this, [this] {
        refresh();
        armMinute();
    });
    refresh();
    armMinute();
}

void TodayView::setSpan(TodaySpan span)
{
    // Storing and updating the picker happen even for an unchanged span; only the refresh is
    // skipped.
    TodaySpans::store(span);
    m_picker->setSpan(span);
    if (span == m_span)
        return;
    // Set before the refresh, which reads `m_span` to derive the lists.
    m_span = span;
    refresh();
}

void TodayView::refresh()
{
    // One reading serves the whole pass, so the title, lists and cards agree even if midnight
    // falls during it.
    const QDateTime now = m_model->now();
    // The model's tasks come sorted by day from the pool thread that derived them.
    const TaskDays &days = m_model->taskDays().isFor(m_model->tasks()) ? m_model->taskDays() : TaskDays(m_model->tasks());
    // The task lists stay as they are while the tasks, the day and the span do: a refresh for
    // anything else (events, proposals, mail) works out only the rest.
    const bool sameTasks = m_drawn && m_lists.overdue.all.isSharedWith(m_model->tasks())
                           && m_lists.todayKey == TaskDay::string(now)
                           && m_lists.lastKey == TaskDay::string(now.addDays(m_span == TodaySpan::week ? 6 : 0));
    // With the same tasks, an empty task list goes in, so only the meetings and day keys are
    // worked out anew. The last key is today for the day span and today plus 6 for the week: on
    // the 10th, the week ends on the 16th.
    TodayLists lists = TodayLists::derive(sameTasks ? TaskDays(TaskList()) : days, m_model->agenda()->events(), m_span, now);
    if (sameTasks) {
        // Puts back the task results that the empty input left out. Anything else in the lists
        // that is derived from tasks must be copied here too, or it would be lost on a refresh
        // caused by mail or events.
        lists.overdue = m_lists.overdue;
        lists.due = m_lists.due;
        lists.groups = m_lists.groups;
        lists.toDo = m_lists.toDo;
    }
    // Counted after the copy above; before it, the to-do and overdue numbers would be zero on a
    // refresh with the same tasks.
    const TodayCounts counts{m_model->mail()->waiting().size(), m_model->proposals().size(), lists.toDo, lists.overdue.size(), lists.meetings.size()};
    const QString title = TodayText::title(now);
    const QString summary = TodayText::summary(counts);
    if (title != m_title)
        m_titleLabel->setText(m_title = title);
    if (summary != m_summary)
        m_summaryLabel->setText(m_summary = summary);

    // Overdue rows of another task list are laid out again without reading them: the card
    // shows a page of them, and comparing them all would cost as much as the whole list.
    const bool tasksChanged = !m_drawn || lists.todayKey != m_lists.todayKey || !lists.overdue.isSameAs(m_lists.overdue)
                              || lists.groups != m_lists.groups;
    // Needed beside the group comparison: with nothing due, both spans have equal groups, yet the
    // empty line is worded differently for each.
    const bool spanChanged = !m_drawn || lists.lastKey != m_lists.lastKey;
    // Moved only after the comparisons, which need the old lists. From here on `lists` must not be
    // read.
    m_lists = std::move(lists);
    if (tasksChanged || spanChanged) {
        m_tasks->show(m_lists, m_span, now);
        ++m_taskBuilds;
    }
    // The card is filled before it is made visible, and the meeting is dereferenced only when
    // there is one.
    if (m_lists.nextMeeting)
        m_next->show(*m_lists.nextMeeting, m_entries, now);
    m_next->setVisible(m_lists.nextMeeting.has_value());
    m_mail->show(now);
    if (!m_model->proposals().isEmpty())
        m_suggestions->show(now);
    m_suggestions->setVisible(!m_model->proposals().isEmpty());
    m_meetings->show(m_lists, m_span, m_entries, now);
    m_inbox->show(now);
    // Until this is set, `m_lists` holds only its defaults, so the checks above treat everything
    // as changed.
    m_drawn = true;
}

void TodayView::armMinute()
{
    const QDateTime now = m_model->now();
    // At 12:34:56.700 the remainder is 56,700, so the wait is 3,300 ms; exactly on the minute it
    // is 60,000. If the timer fires slightly early, it is armed again for the short rest, and the
    // lower bound of 20 ms keeps that from becoming a tight loop.
    const qint64 intoMinute = now.time().msecsSinceStartOfDay() % 60000;
    m_minute->start(int(std::clamp<qint64>(60000 - intoMinute, 20, 60000)));
}

void TodayView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Asks the agenda for fresh events each time the view is shown; changes come back through the
    // agenda signals connected in the constructor.
    m_model->agenda()->refresh();
}

void TodayView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Theme::surface().color());
}

} // namespace zelk
