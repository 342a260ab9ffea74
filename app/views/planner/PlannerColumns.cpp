/*
 * Builds and fills the planner's day and backlog columns. A refresh copies the model's task list
 * on the main thread, picks and sorts the column's share on a pool thread, then hands the answer
 * to showTasks, which empties the scrolling list and builds it anew. A counter, raised at every
 * refresh, lets a late answer be recognised and dropped. Headings and entry fields are made once
 * in the constructors and outlive those rebuilds. Drops and typed entries change the model rather
 * than the lists held here, so a column shows them after a later refresh.
 */
#include "views/planner/PlannerColumns.h"

#include "design/Catalog.h"
#include "design/Controls.h"
#include "design/DisplayText.h"
#include "design/PageElements.h"
#include "design/Paged.h"
#include "design/PointerButton.h"
#include "design/ScrollPage.h"
#include "design/Shapes.h"
#include "model/AppModel.h"
#include "model/Background.h"
#include "model/PlannerDuration.h"
#include "support/Text.h"
#include "views/planner/PlannerCards.h"

#include <QPainter>
#include <QVBoxLayout>

namespace zelk {

namespace {

// Installs the layout on the band itself, so the band must not have one yet. The result is typed
// as a plain QLayout, but it is a QVBoxLayout, and PlannerDay casts it back to that.
QLayout *bandRow(QWidget *band)
{
    auto *stack = new QVBoxLayout(band);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(8);
    return stack;
}

// Today's accent-derived colour of a day number.
ZColor todayColor() { return Theme::accentText(); }

} // namespace

// --- PlannerColumn ---

PlannerColumn::PlannerColumn(AppModel *model, std::function<void(TaskEdit &)> change, QWidget *parent)
    : TaskDropArea(model, std::move(change), parent), m_model(model), m_scroll(new ScrollPage(QMargins(), 8, this)),
      m_field(new ZelkField(QString(), 32, Theme::panel, this))
{
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

// Read both by the column's own painting and by the card list's backdrop, so the two change
// together when a drag enters or leaves.
QColor PlannerColumn::fillColor() const { return (isTargeted() ? Theme::accentSoft() : Theme::surface()).color(); }

void PlannerColumn::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    Shapes::fill(painter, rect(), radius, fillColor());
}

Paged *PlannerColumn::cardList(const TaskList &tasks, int pageSize, bool namingDays)
{
    // Cards are as tall as their titles wrap: each row is measured, never made, to lay the list out.
    auto *items = new TaskListModel(TaskRows{tasks, {}});
    // The callbacks below keep a bare pointer to the row model, which is then parented to this
    // list so that it lives as long as the list does.
    auto *paged = new Paged(items, pageSize, 8, nullptr, m_scroll->page());
    items->setParent(paged);
    AppModel *model = m_model;
    // With namingDays set, a card names the day its task was due, and an undated task still gets
    // nothing. Making and measuring a card both go through this one function: if they disagreed, a
    // row would be laid out at a height its card does not have.
    const auto leftFrom = [namingDays](const TaskItem &task) { return namingDays ? task.due : std::nullopt; };
    paged->setRowStamps(
        [items, model, leftFrom](const QModelIndex &index) -> QWidget * {
            const TaskItem &task = items->task(index.row());
            return new PlannerCard(model, task, leftFrom(task));
        },
        [items, leftFrom](const QModelIndex &index, int width) {
            const TaskItem &task = items->task(index.row());
            return PlannerCard::heightFor(task, leftFrom(task), width);
        });
    // Passed as a function rather than a colour, because the fill depends on whether a drag is
    // over the column at the time it is asked for.
    paged->setStampBackdrop([this] { return fillColor(); });
    items->setTasks(TaskRows::every(tasks), 0);
    return paged;
}

// Null until the first answer has built a list, and also when the row's widget is not a planner
// card.
PlannerCard *PlannerColumn::card(const QModelIndex &index) const
{
    return m_cards ? qobject_cast<PlannerCard *>(m_cards->rowStamp(index)) : nullptr;
}

void PlannerColumn::add(const std::optional<QString> &due)
{
    // The entry is what Planner::entry makes of the typed text. When that is empty nothing is
    // added and the field keeps what was typed.
    const QString entry = Planner::entry(m_field->text());
    if (entry.isEmpty())
        return;
    m_field->setText(QString());
    m_model->addTask(entry, due);
}

// --- PlannerDay ---

PlannerDay::PlannerDay(AppModel *model, const QDate &day, QWidget *parent)
    : PlannerColumn(model, [text = TaskDay::string(day.startOfDay())](TaskEdit &edit) { edit.due = text; }, parent), m_day(day),
      m_heading(new Button(QString(), this))
{
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(inset, inset, inset, inset);
    stack->setSpacing(8);
    m_heading->setFixedHeight(bandHeight);
    m_heading->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *band = static_cast<QVBoxLayout *>(bandRow(m_heading));
    auto *top = new QHBoxLayout;
    top->setSpacing(6);
    m_weekday = new Label(weekday(m_day), Theme::font(12), Theme::ink2, m_heading);
    m_number = new Label(QString::number(m_day.day()), Theme::font(15, QFont::DemiBold), Theme::ink, m_heading);
    m_usedLabel = new Label(QString(), Theme::font(12), Theme::ink3, m_heading);
    // The labels let the mouse through, so a press on the text reaches the heading button beneath
    // and the whole band acts as one target.
    for (Label *label : {m_weekday, m_number, m_usedLabel}) {
        label->setFixedHeight(20);
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    top->addWidget(m_weekday, 0, Qt::AlignVCenter);
    top->addWidget(m_number, 0, Qt::AlignVCenter);
    top->addStretch(1);
    top->addWidget(m_usedLabel, 0, Qt::AlignVCenter);
    band->addLayout(top);
    // The stretch holds the top row up. The meter is later inserted at index 1, between that row
    // and this stretch, so the order here matters to showTasks.
    band->addStretch(1);
    connect(m_heading, &QAbstractButton::clicked, this, [this] { Q_EMIT focusRequested(m_day); });
    stack->addWidget(m_heading);
    stack->addWidget(m_scroll, 1);
    m_field->lineEdit()->setPlaceholderText(Catalog::tr("New task"));
    stack->addWidget(m_field);
    connect(m_field, &ZelkField::submitted, this, [this] { add(dayText()); });
}

QString PlannerDay::dayText() const { return TaskDay::string(m_day.startOfDay()); }

QString PlannerDay::weekday(const QDate &day, const QLocale &locale)
{
    // The dots go first, then letters are cased one by one: "qui." becomes "qui", then "Qui".
    // Anything that is not a letter starts a new word, so the letter after a space or hyphen is
    // raised as well.
    QString name = DisplayText::formatted(day.startOfDay(), QStringLiteral("E"), locale).remove(u'.');
    bool wordStart = true;
    for (QChar &c : name) {
        c = wordStart ? c.toUpper() : c.toLower();
        wordStart = !c.isLetter();
    }
    return name;
}

qint64 PlannerDay::usedMinutes(const QList<AgendaEvent> &events, const QList<TaskItem> &tasks)
{
    // Seconds are cut off event by event, not from the sum: two events of 90 seconds add 1 minute
    // each, 2 in all rather than 3.
    qint64 minutes = Planner::minutes(tasks);
    for (const AgendaEvent &event : events)
        minutes += event.start.secsTo(event.end) / 60;
    return minutes;
}

void PlannerDay::refresh(const QString &today, bool isFocused, const QList<AgendaEvent> &events, int workHours)
{
    const QString text = dayText();
    m_focused = isFocused;
    // The days are compared as text here and for the field below, which relies on TaskDay::string
    // giving strings that sort in date order.
    m_number->setColor(text == today ? todayColor() : Theme::ink);
    // Past days take no new tasks.
    m_field->setVisible(!(text < today));
    update();

    // Choosing the day's tasks among every task and sorting them would hold the window: it runs
    // on a pool thread, and only the answer to the last refresh is shown.
    const quint64 asked = ++m_asked;
    // In minutes, to match the planned time: 8 work hours give 480.
    const qint64 capacity = qint64(workHours) * 60;
    Background::run(
        this, nullptr,
        [tasks = m_model->tasks(), text, today, events] {
            // The tasks must be chosen before the time is added up, since the sum covers this
            // day's tasks and not the whole list. The worker touches its own captured copies and
            // no member of the column.
            Chosen chosen{Planner::tasks(tasks, text, today), 0};
            chosen.used = usedMinutes(events, chosen.tasks);
            return chosen;
        },
        [this, asked, events, capacity](Chosen chosen) {
            if (asked == m_asked)
                showTasks(std::move(chosen), events, capacity);
            else
                releaseTasks(std::move(chosen.tasks), this);
        });
}

void PlannerDay::showTasks(Chosen &&chosen, const QList<AgendaEvent> &events, qint64 capacity)
{
    // The new list is in place before the old one is handed to releaseTasks, and the card list
    // below is built from the member.
    releaseTasks(std::exchange(m_tasks, std::move(chosen.tasks)), this);
    m_used = chosen.used;
    m_capacity = capacity;

    m_usedLabel->setVisible(m_used > 0);
    m_usedLabel->setText(PlannerDuration::label(m_used));
    // Amber starts past the capacity: 480 minutes planned against 480 keep the quiet colour, 481
    // turn it.
    m_usedLabel->setColor(m_used > m_capacity ? Theme::amber : Theme::ink3);
    // The meter shows one value; a new one takes the old one's place.
    auto *meter = new DotMeter(int(std::min(m_used, m_capacity)), int(m_capacity), dots, Theme::line, m_heading);
    meter->setAttribute(Qt::WA_TransparentForMouseEvents);
    if (m_meter) {
        // replaceWidget hands back the old layout item, which the caller must delete. The old
        // meter widget is not part of that item and is disposed of separately.
        delete m_heading->layout()->replaceWidget(m_meter, meter);
        m_meter->hide();
        m_meter->deleteLater();
    } else {
        static_cast<QVBoxLayout *>(m_heading->layout())->insertWidget(1, meter);
    }
    m_meter = meter;

    // The page is emptied before the member lists are refilled, so meetings() and cards() describe
    // the new content once this method returns. Meetings go in ahead of the tasks and so stand
    // above them.
    m_scroll->clear();
    m_meetings.clear();
    for (const AgendaEvent &event : events) {
        auto *meeting = new PlannerMeeting(event, m_scroll->page());
        m_meetings << meeting;
        m_scroll->column()->addWidget(meeting);
    }
    m_cards = cardList(m_tasks, pageSize, false);
    m_scroll->column()->addWidget(m_cards);
    m_scroll->finish();
    update();
}

void PlannerDay::paintEvent(QPaintEvent *event)
{
    // The base class fills the column first; the border has to come after it or the fill would
    // cover it.
    PlannerColumn::paintEvent(event);
    if (!m_focused)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor border = Theme::accent();
    border.setAlphaF(0.35);
    Shapes::strokeInside(painter, rect(), radius, border);
}

// --- PlannerBacklog ---

PlannerBacklog::PlannerBacklog(AppModel *model, QWidget *parent)
    : PlannerColumn(model, [](TaskEdit &edit) { edit.due.reset(); }, parent)
{
    // The drop change given to the base clears the due day, and the field below adds with no day,
    // so both ways in leave a task undated.
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(inset, inset, inset, inset);
    stack->setSpacing(8);
    auto *band = new QWidget(this);
    band->setFixedHeight(bandHeight);
    auto *bandStack = new QVBoxLayout(band);
    bandStack->setContentsMargins(0, 0, 0, 0);
    auto *header = new QHBoxLayout;
    auto *title = new Label(Catalog::tr("Backlog"), Theme::font(13, QFont::DemiBold), Theme::ink, band);
    title->setFixedHeight(20);
    m_count = new Label(QStringLiteral("0"), Theme::font(12), Theme::ink3, band);
    header->addWidget(title, 0, Qt::AlignVCenter);
    header->addStretch(1);
    header->addWidget(m_count, 0, Qt::AlignVCenter);
    bandStack->addLayout(header);
    bandStack->addStretch(1);
    stack->addWidget(band);
    stack->addWidget(m_scroll, 1);
    m_field->lineEdit()->setPlaceholderText(Catalog::tr("Add to backlog"));
    stack->addWidget(m_field);
    connect(m_field, &ZelkField::submitted, this, [this] { add(std::nullopt); });
}

void PlannerBacklog::refresh(const QString &today)
{
    // Choosing and sorting every task would hold the window: it runs on a pool thread, and
    // only the answer to the last refresh is shown.
    const quint64 asked = ++m_asked;
    // The task list is captured here, on the main thread, so the worker never reads the model.
    Background::run(
        this, nullptr, [tasks = m_model->tasks(), today] { return Planner::backlog(tasks, today); },
        [this, asked](TaskList tasks) {
            if (asked == m_asked)
                showTasks(std::move(tasks));
            else
                releaseTasks(std::move(tasks), this);
        });
}

void PlannerBacklog::showTasks(TaskList &&tasks)
{
    releaseTasks(std::exchange(m_tasks, std::move(tasks)), this);
    m_count->setText(QString::number(m_tasks.size()));
    m_scroll->clear();
    // The old label went with the page's content, so the pointer is reset before an empty backlog
    // makes a new one. The card list is built even when there are no tasks, below the label.
    m_empty = nullptr;
    if (m_tasks.isEmpty()) {
        m_empty = new Label(Catalog::tr("Tasks without a day land here, along with what wasn't finished."), Theme::font(13),
                            Theme::ink2, m_scroll->page());
        m_empty->setWordWrap(true);
        m_scroll->column()->addWidget(m_empty);
    }
    m_cards = cardList(m_tasks, pageSize, true);
    m_scroll->column()->addWidget(m_cards);
    m_scroll->finish();
}

} // namespace zelk
