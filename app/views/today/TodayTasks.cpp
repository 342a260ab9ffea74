/*
 * Lays out the task lists of the Today screen and handles input on their rows. `show` discards the
 * previous headings and lists and builds new ones from the lists it is given, while the add field
 * sits outside the rebuilt part and survives. The card derives nothing itself: a row's click and
 * menu, and the field's submitted text, go to the model or the task menu with the row's own copy
 * of its task. A new task therefore appears only when the card's owner calls `show` again.
 */
#include "views/today/TodayTasks.h"

#include "design/Catalog.h"
#include "design/Chip.h"
#include "design/Controls.h"
#include "design/ElidedLabel.h"
#include "design/Paged.h"
#include "model/AppModel.h"
#include "support/Text.h"
#include "views/tasks/TaskMenu.h"
#include "views/tasks/TaskPages.h"
#include "views/tasks/TaskViews.h"

#include <QMouseEvent>
#include <limits>

namespace zelk {

using namespace Qt::Literals::StringLiterals;

namespace {

Label *sectionHeading(const QString &text, const ZColor &color, QWidget *parent)
{
    auto *label = new Label(text, Theme::font(12, QFont::Medium), color, parent);
    label->setTextFormat(Qt::PlainText);
    label->setContentsMargins(0, 6, 0, 2);
    return label;
}

} // namespace

// --- TodayTaskRow ---

TodayTaskRow::TodayTaskRow(AppModel *model, const TaskItem &task, const QDateTime &now, QWidget *parent)
    : QWidget(parent), m_model(model), m_task(task), m_check(new TaskCheck(model, task, this))
{
    const bool done = task.status == TaskStatus::done;
    setFixedHeight(rowHeight);
    usePointerCursor(this);
    // The row's keys are its check's: Space completes or reopens the task.
    setFocusProxy(m_check);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addWidget(m_check, 0, Qt::AlignVCenter);

    QFont font = Theme::font(13);
    font.setStrikeOut(done);
    m_title = new ElidedLabel(task.title, font, done ? Theme::ink3 : Theme::ink, this);
    row->addWidget(m_title, 1);

    if (!task.noteTitle.isEmpty() && task.noteTitle != Catalog::tr("Tasks")) {
        m_chip = Chip::plain(task.noteTitle, chipWidth, this);
        row->addWidget(m_chip, 0, Qt::AlignVCenter | Qt::AlignRight);
    }
    // Day keys are compared as strings, which relies on them sorting in date order. A task due
    // today is not late, and neither is a done one.
    if (!done && task.due && *task.due < TaskDay::string(now)) {
        m_late = new Label(TodayText::late(*task.due, now), Theme::font(12, QFont::Medium), Theme::amber, this);
        m_late->setTextFormat(Qt::PlainText);
        m_late->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
        row->addWidget(m_late, 0, Qt::AlignVCenter);
    }
}

void TodayTaskRow::mousePressEvent(QMouseEvent *event)
{
    // Accepting the left press brings the matching release to this row; a press of another button
    // is ignored and passes on to the parent.
    m_pressed = event->button() == Qt::LeftButton;
    event->setAccepted(m_pressed);
}

void TodayTaskRow::mouseReleaseEvent(QMouseEvent *event)
{
    // A click needs a left press that began on this row and a release inside it, so dragging off
    // the row cancels it. The flag is cleared at each release, so one press cannot count twice.
    const bool click = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_pressed = false;
    if (click)
        m_model->open(m_task);
}

void TodayTaskRow::contextMenuEvent(QContextMenuEvent *event) { TaskMenu::popUp(m_model, m_task, event->globalPos()); }

// --- TodayTasksCard ---

TodayTasksCard::TodayTasksCard(AppModel *model, QWidget *parent)
    : TodayCard(parent), m_model(model), m_body(new QWidget(this)),
      m_field(new ZelkField(Catalog::tr("Add a task for today"), 32, Theme::surface(), this))
{
    setObjectName(u"TodayTasksCard"_s);
    content()->addWidget(new CardHeader(Catalog::tr("Your tasks"), std::nullopt,
                                        headerLink(model, Catalog::tr("Open Tasks"), Route::tasks), this));
    // The lists go into `m_body` and the field into a separate widget below, so `show` can empty
    // the body without touching what is being typed.
    auto *body = new QVBoxLayout(m_body);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    content()->addWidget(m_body);
    auto *fieldRow = new QWidget(this);
    auto *fieldLayout = new QVBoxLayout(fieldRow);
    fieldLayout->setContentsMargins(0, 6, 0, 0);
    fieldLayout->addWidget(m_field);
    content()->addWidget(fieldRow);
    connect(m_field, &ZelkField::submitted, this, &TodayTasksCard::add);
}

void TodayTasksCard::show(const TodayLists &lists, TodaySpan span, const QDateTime &now)
{
    // Direct children only: widgets inside a list belong to that list. The result is a separate
    // list, so discarding widgets does not disturb the loop.
    const QList<QWidget *> old = m_body->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
    for (QWidget *widget : old)
        discard(widget);
    m_headings.clear();
    m_empty = nullptr;
    m_overdue = nullptr;
    auto *body = static_cast<QVBoxLayout *>(m_body->layout());

    // `now` is captured by value because the lists make rows as they come into sight, which can be
    // after `show` has returned.
    const auto row = [this, now](const TaskItem &task) { return new TodayTaskRow(m_model, task, now); };
    if (!lists.overdue.isEmpty()) {
        body->addWidget(sectionHeading(Catalog::tr("Overdue"), Theme::amber, m_body));
        m_overdue = stampedTasks(lists.overdue, 0, row, TodayTaskRow::rowHeight, m_body, overduePage);
        body->addWidget(m_overdue);
    }
    m_dayLists.clear();
    for (const TodayDayGroup &group : lists.groups) {
        Label *heading = sectionHeading(TodayText::dayName(group.key, now), Theme::ink3, m_body);
        m_headings << heading;
        body->addWidget(heading);
        // A day's list is never paged; only the rows in sight are drawn.
        Paged *tasks = stampedTasks(TaskRows::every(group.tasks), 0, row, TodayTaskRow::rowHeight, m_body,
                                    std::numeric_limits<int>::max());
        m_dayLists << tasks;
        body->addWidget(tasks);
    }
    // Overdue tasks alone also suppress the empty line: with two overdue and none due, the card
    // shows just the overdue section.
    if (lists.due.isEmpty() && lists.overdue.isEmpty()) {
        m_empty = new Empty(span == TodaySpan::week ? Catalog::tr("Nothing due this week") : Catalog::tr("Nothing due today"),
                            m_body);
        body->addWidget(m_empty);
    }
}

Paged *TodayTasksCard::overdueList() const { return m_overdue; }

void TodayTasksCard::add()
{
    // The trimmed text becomes the task, while the raw text is kept for a failed write to put
    // back. A field of only spaces and tabs adds nothing and stays as it is.
    const QString typed = m_field->text();
    const QString text = Text::trimSpacesAndTabs(typed);
    if (text.isEmpty())
        return;
    // The write may finish after the field is gone, hence the guarded pointer. The callback
    // restores the text only into an empty field, so anything typed meanwhile is kept.
    const QPointer<ZelkField> field = m_field;
    const bool taken = m_model->addTask(text, TaskDay::string(m_model->now()), std::nullopt,
                                        [field, typed](bool written) {
                                            // What was typed is not lost to a failed write.
                                            if (!written && field && field->text().isEmpty())
                                                field->setText(typed);
                                        });
    // When the model refuses the task, the text stays in the field.
    if (taken)
        m_field->setText({});
}

} // namespace zelk
