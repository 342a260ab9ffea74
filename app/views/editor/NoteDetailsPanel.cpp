/*
 * Builds the column's widgets once, in the constructor, and afterwards only refills them through
 * four show functions. A new model snapshot redraws details, tasks and links, and a task change
 * redraws the tasks alone. The outline instead follows the editor: its applied text, the end of a
 * long fill, and its tally's heading changes, which a timer thins out. Tasks and outline remember
 * what they last showed and stop early when nothing differs, while details and links are rebuilt
 * on each call. Menu and button actions ask the editor for its note ID when clicked, so they act
 * on the note it holds at that moment.
 */
#include "views/editor/NoteDetailsPanel.h"

#include "views/editor/NoteEditorView.h"
#include "views/editor/Obsidian.h"
#include "views/editor/RichEditor.h"
#include "views/editor/TagEditor.h"
#include "views/tasks/TaskMenu.h"
#include "views/tasks/TaskViews.h"

#include "design/Catalog.h"
#include "design/Controls.h"
#include "design/DisplayText.h"
#include "design/PageElements.h"
#include "design/Theme.h"
#include "model/AppModel.h"
#include "model/NoteExport.h"

#include <QHBoxLayout>
#include <QListView>
#include <QStringListModel>
#include <QStyledItemDelegate>
#include <QMenu>
#include <QPainter>
#include <QVBoxLayout>
#include <utility>

namespace zelk {

namespace {

// Removes a block's rows; later, as the click being handled may come from one of them.
void clear(QLayout *layout)
{
    // takeAt() unhooks the item and hands it to the caller, so the loop ends once the layout is
    // empty and each item has to be deleted here.
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            // Deferred deletion runs only back in the event loop; until then an unhidden old row
            // would still be drawn among the new ones.
            widget->hide();
            widget->deleteLater();
        } else if (QLayout *inner = item->layout()) {
            // Widgets in a nested layout belong to the surrounding widget, not to that layout, so
            // deleting the layout alone would leave them on screen.
            clear(inner);
        }
        delete item;
    }
}

// The facts line of a task, painted as the task lists paint it.
class FactsLine : public QWidget
{
public:
    // The facts are taken from the task once and the size is fixed from them, so a changed task
    // needs a new line; showTasks() builds one.
    FactsLine(const TaskItem &task, QWidget *parent) : QWidget(parent), m_facts(task)
    {
        setFixedSize(m_facts.size());
        // Painted text is invisible to screen readers, so the same facts are given as the
        // accessible name.
        setAccessibleName(m_facts.spoken().join(QStringLiteral(", ")));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        m_facts.paint(painter, QPoint(0, 0));
    }

private:
    TaskFacts m_facts;
};

QString statusText(TaskStatus status)
{
    switch (status) {
    case TaskStatus::doing:
        return Catalog::tr("Doing");
    case TaskStatus::done:
        return Catalog::tr("Done");
    case TaskStatus::todo:
        break;
    }
    return Catalog::tr("To do");
}

// A row of the details block: the name in ink2, then what it holds at the trailing edge.
Row *detailRow(const QString &name, QWidget *trailing, QWidget *parent)
{
    auto *row = new Row(36, parent);
    row->content()->addWidget(new Label(name, Theme::font(12), Theme::ink2, row));
    row->content()->addStretch(1);
    // Callers may pass a widget made without a parent; from here the row owns it, and the panel's
    // own pointer to it is valid only as long as the row lives.
    trailing->setParent(row);
    row->content()->addWidget(trailing);
    return row;
}

} // namespace

namespace {

constexpr int headingRole = Qt::UserRole + 1;

// The headings: each row's text is the heading's name, its whole line under `headingRole`.
class OutlineModel : public QStringListModel
{
public:
    using QStringListModel::QStringListModel;
    // Stores the whole heading lines and derives the name on request: "### Next steps" reads "Next
    // steps" for display and stays whole under `headingRole`. The base class is called by name
    // because asking this override for the display text would call itself without end. Other roles
    // get an empty value, so the view falls back to its defaults.
    QVariant data(const QModelIndex &index, int role) const override
    {
        const QString line = QStringListModel::data(index, Qt::DisplayRole).toString();
        switch (role) {
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole: return NoteDetailsPanel::headingName(line);
        case headingRole: return line;
        default: return {};
        }
    }
};

// An outline row: the heading's name at 13 points in ink2, cut to the column, a "###" heading
// 12 further in; each row 26 high. Painted, so that a note of thousands of headings costs only
// the rows in sight.
class OutlineRow : public QStyledItemDelegate
{
public:
    static constexpr int height = 26;
    using QStyledItemDelegate::QStyledItemDelegate;

    // The column less the 20 margin on either side: 260 - 40 = 220. The size depends on neither
    // index nor text, which the list's uniform item sizes rely on.
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override { return {NoteDetailsPanel::width - 40, height}; }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const QString heading = index.data(headingRole).toString();
        const int indent = NoteDetailsPanel::headingIndent(heading);
        const QFont font = Theme::font(13);
        // The indent is taken from the left edge and from the text's room alike: a "###" heading
        // starts 12 in and is fitted to 220 - 12 = 208.
        const QRectF room = QRectF(option.rect).adjusted(indent, 0, 0, 0);
        // The view paints its rows with one painter, so the font and pen set here are put back for
        // whatever is drawn next.
        painter->save();
        painter->setFont(font);
        painter->setPen(Theme::ink2.color());
        painter->drawText(room, Qt::AlignLeft | Qt::AlignVCenter,
                          Button::fitted(font, NoteDetailsPanel::headingName(heading), NoteDetailsPanel::width - 40 - indent));
        painter->restore();
    }
};

} // namespace

// The editor must already have its RichEditor and its tally, as both are connected to below, and
// it is kept as a plain pointer that has to stay valid while the panel is in use. The model may be
// null or go away first: it is held in a QPointer and tested before use.
NoteDetailsPanel::NoteDetailsPanel(AppModel *model, NoteEditorView *editor, QWidget *parent)
    : QScrollArea(parent), m_model(model), m_editor(editor)
{
    setObjectName(QStringLiteral("noteDetails"));
    setFixedWidth(width);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(true);
    viewport()->setAutoFillBackground(false);

    auto *content = new QWidget(this);
    auto *blocks = new QVBoxLayout(content);
    blocks->setContentsMargins(20, 20, 20, 20);
    blocks->setSpacing(20);

    auto *details = new QWidget(content);
    auto *detailRows = columnLayout(details, 0);
    detailRows->addWidget(new SectionLabel(Catalog::tr("Details"), details));
    m_location = new SelectMenu(QString(), 26, false);
    m_location->setObjectName(QStringLiteral("noteLocation"));
    detailRows->addWidget(detailRow(Catalog::tr("Location"), m_location, details));
    m_export = new SelectMenu(Catalog::tr("Choose"), 26, false);
    m_export->setObjectName(QStringLiteral("noteExport"));
    // Looks the note up at the click rather than keeping a copy, so the export starts from the
    // model's present state; an ID the model doesn't know does nothing.
    const auto exportAs = [this](NoteExporter::Format format) {
        if (!m_model)
            return;
        if (const std::optional<Note> note = m_model->note(m_editor->noteID()))
            m_model->exportNote(*note, format);
    };
    // The helper is captured by value because it is local to the constructor and gone by the time
    // an entry is chosen.
    connect(m_export->entries()->addAction(Catalog::tr("PDF")), &QAction::triggered, this, [exportAs] { exportAs(NoteExporter::Format::pdf); });
    connect(m_export->entries()->addAction(Catalog::tr("Word")), &QAction::triggered, this, [exportAs] { exportAs(NoteExporter::Format::docx); });
    detailRows->addWidget(detailRow(Catalog::tr("Export"), m_export, details));
    m_edited = new Label(QString(), Theme::font(12), Theme::ink);
    m_edited->setObjectName(QStringLiteral("noteEdited"));
    detailRows->addWidget(detailRow(Catalog::tr("Edited"), m_edited, details));
    blocks->addWidget(details);

    m_tasksBlock = new QWidget(content);
    m_tasksBlock->setObjectName(QStringLiteral("noteTasks"));
    m_tasks = columnLayout(m_tasksBlock, 20);
    blocks->addWidget(m_tasksBlock);

    auto *tags = new QWidget(content);
    auto *tagRows = columnLayout(tags, 8);
    tagRows->addWidget(new Label(Catalog::tr("Tags"), Theme::font(13, QFont::Medium), Theme::ink, tags));
    m_tags = new TagEditor(30, tags);
    tagRows->addWidget(m_tags);
    blocks->addWidget(tags);
    connect(m_tags, &TagEditor::tagsEdited, editor, &NoteEditorView::setTags);

    m_outlineBlock = new QWidget(content);
    m_outlineBlock->setObjectName(QStringLiteral("noteOutline"));
    auto *outline = columnLayout(m_outlineBlock, 0);
    outline->addWidget(new SectionLabel(Catalog::tr("Outline"), m_outlineBlock));
    m_outlineRows = new OutlineModel(this);
    m_outlineList = new QListView(m_outlineBlock);
    m_outlineList->setObjectName(QStringLiteral("outlineRows"));
    m_outlineList->setModel(m_outlineRows);
    m_outlineList->setItemDelegate(new OutlineRow(m_outlineList));
    // Lets the list measure one row instead of each of them, which matters for notes with very
    // many headings.
    m_outlineList->setUniformItemSizes(true);
    m_outlineList->setFrameShape(QFrame::NoFrame);
    m_outlineList->setSelectionMode(QAbstractItemView::NoSelection);
    m_outlineList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_outlineList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The list never scrolls by itself: showOutline() makes it as tall as its rows, and the panel
    // around it scrolls.
    m_outlineList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_outlineList->setFocusPolicy(Qt::NoFocus);
    m_outlineList->viewport()->setAutoFillBackground(false);
    m_outlineList->setAutoFillBackground(false);
    m_outlineList->viewport()->setCursor(Qt::PointingHandCursor);
    connect(m_outlineList, &QListView::clicked, this, [this](const QModelIndex &index) {
        // The jump gets the whole line with its marks, not the shown name, so "## Plan" and "###
        // Plan" stay distinct.
        m_editor->jumpTo(index.data(headingRole).toString());
    });
    outline->addWidget(m_outlineList);
    blocks->addWidget(m_outlineBlock);

    m_linksBlock = new QWidget(content);
    m_linksBlock->setObjectName(QStringLiteral("noteLinks"));
    auto *links = columnLayout(m_linksBlock, 0);
    links->addWidget(new SectionLabel(Catalog::tr("Linked notes"), m_linksBlock));
    // The rows have a layout of their own, so that clearing them in showLinks() leaves the section
    // label above in place.
    m_links = new QVBoxLayout;
    m_links->setSpacing(0);
    links->addLayout(m_links);
    blocks->addWidget(m_linksBlock);

    auto *obsidian = new SecondaryButton(QString(), false, content);
    obsidian->setObjectName(QStringLiteral("openInObsidian"));
    obsidian->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *label = new QHBoxLayout(obsidian);
    label->setContentsMargins(14, 0, 14, 0);
    label->setSpacing(6);
    label->addStretch(1);
    label->addWidget(new Logo(QStringLiteral("obsidian"), 14, obsidian));
    label->addWidget(new Label(Catalog::tr("Open in Obsidian"), Theme::font(13, QFont::Medium), Theme::ink, obsidian));
    label->addStretch(1);
    connect(obsidian, &QAbstractButton::clicked, this, [this] {
        if (!m_model)
            return;
        if (const std::optional<Note> note = m_model->note(m_editor->noteID()))
            Obsidian::open(note->id, note->url, m_model->vault());
    });
    blocks->addWidget(obsidian);
    blocks->addStretch(1);
    setWidget(content);
    // On the screen's own background (the scroll area would fill its content).
    content->setAutoFillBackground(false);

    m_outlineWait.setSingleShot(true);
    m_outlineWait.setInterval(150);
    // Runs once at the end of a wait and redraws only if a change came in meanwhile; the exchange
    // resets the flag in the same step, so one change isn't shown twice.
    connect(&m_outlineWait, &QTimer::timeout, this, [this] {
        if (std::exchange(m_outlinePending, false))
            showOutline();
    });
    connect(editor, &NoteEditorView::shownChanged, this, [this] { m_tags->setTags(m_editor->tags()); });
    connect(editor, &NoteEditorView::textApplied, this, &NoteDetailsPanel::showOutline);
    // A long text going in tells of its headings once it is all in, not a slice at a time.
    connect(editor->editor(), &RichEditor::filled, this, &NoteDetailsPanel::showOutline);
    connect(editor->tally(), &TextTally::headingsChanged, this, [this] {
        if (m_editor->editor()->isFilling())
            return;
        // At once, then at most once a wait while the typing goes on.
        if (m_outlineWait.isActive()) {
            // With heading changes at 0, 40 and 90 ms, the first is shown at once, the other two
            // only set this flag, and a single redraw at 150 ms shows them both.
            m_outlinePending = true;
            return;
        }
        showOutline();
        m_outlineWait.start();
    });
    if (model) {
        connect(model, &AppModel::snapshotChanged, this, [this] {
            showDetails();
            showTasks();
            showLinks();
        });
        connect(model, &AppModel::tasksChanged, this, &NoteDetailsPanel::showTasks);
    }
    // The signals above tell only of later changes, so each block is filled once by hand. Without
    // a model, the tasks and links blocks end up hidden.
    showDetails();
    showTasks();
    m_tags->setTags(editor->tags());
    showOutline();
    showLinks();
}

QStringList NoteDetailsPanel::headings(const QString &text)
{
    // The space after the marks is part of the test, so "# Title", "#### Deep" and "##Plan" are
    // left out. Splitting into views copies only the lines that are kept.
    QStringList found;
    for (QStringView line : QStringView(text).split(QLatin1Char('\n')))
        if (line.startsWith(u"## ") || line.startsWith(u"### "))
            found.append(line.toString());
    return found;
}

QString NoteDetailsPanel::locationTitle(const QString &folderPath)
{
    // Skipping empty pieces makes "Work/Clients/" give "Clients", and leaves an empty path or a
    // lone "/" with no piece at all, which is the root.
    const QStringList pieces = folderPath.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    return pieces.isEmpty() ? Catalog::tr("Vault root") : Catalog::lookup(pieces.last());
}

void NoteDetailsPanel::showDetails()
{
    if (!m_model)
        return;
    const std::optional<Note> note = m_model->note(m_editor->noteID());
    // A note the model doesn't have leaves the title, menu and date as they were.
    if (!note)
        return;
    m_location->setTitle(locationTitle(note->folderPath()));
    QMenu *menu = m_location->entries();
    // Clearing deletes the actions the menu owns along with their connections, so repeated
    // snapshots don't pile up entries or moves.
    menu->clear();
    QStringList places{QStringLiteral("Inbox")};
    places += m_model->destinations();
    // Each entry shows a readable breadcrumb but captures the plain folder path, which is what the
    // move needs.
    for (const QString &place : places)
        connect(menu->addAction(DisplayText::menuLabel(DisplayText::breadcrumb(place))), &QAction::triggered, this,
                [this, place] { m_editor->move(place); });
    m_edited->setText(DisplayText::relativeLabel(note->modified));
}

void NoteDetailsPanel::showTasks()
{
    // A task names its note by title, so the title is first resolved to a note and then compared
    // by ID; a title that resolves to another note, or to none, is passed over. Without a model
    // the list stays empty and the block is hidden.
    QList<TaskItem> linkedTasks;
    if (m_model) {
        const QString own = m_editor->noteID();
        for (const TaskItem &task : m_model->tasks()) {
            if (!task.linkedNote)
                continue;
            const std::optional<Note> linked = m_model->noteTitled(*task.linkedNote);
            if (linked && linked->id == own)
                linkedTasks.append(task);
        }
    }
    // Unchanged (every save reloads): an open task menu stays.
    if (m_tasksShown && linkedTasks == m_linkedTasks)
        return;
    // Without this flag a first call that finds no tasks would match the initially empty list and
    // return before the block is hidden.
    m_tasksShown = true;
    m_linkedTasks = linkedTasks;
    clear(m_tasks);
    for (const TaskItem &task : std::as_const(m_linkedTasks)) {
        auto *block = new QWidget(m_tasksBlock);
        block->setObjectName(QStringLiteral("linkedTask"));
        block->setAccessibleName(task.id());
        auto *lines = columnLayout(block, 8);
        lines->addWidget(new Label(Catalog::tr("Task"), Theme::font(13, QFont::Medium), Theme::ink, block));
        auto *line = new QHBoxLayout;
        line->setSpacing(8);
        line->addWidget(new TaskCheck(m_model, task, block), 0, Qt::AlignVCenter);
        auto *status = new Label(statusText(task.status), Theme::font(12), Theme::ink2, block);
        status->setObjectName(QStringLiteral("taskStatus"));
        line->addWidget(status, 0, Qt::AlignVCenter);
        line->addStretch(1);
        auto *edit = new SelectMenu(Catalog::tr("Edit"), 26, false, block);
        edit->setObjectName(QStringLiteral("taskEdit"));
        edit->setMenu(new TaskMenu(m_model, task, edit));
        line->addWidget(edit, 0, Qt::AlignVCenter);
        lines->addLayout(line);
        // The line is a child of the block from the start, so when there are no facts it must be
        // hidden explicitly; being left out of the layout would not keep it from showing.
        auto *facts = new FactsLine(task, block);
        if (!TaskFacts(task).isEmpty())
            lines->addWidget(facts);
        else
            facts->hide();
        m_tasks->addWidget(block);
    }
    // clear() has already taken the old blocks out of the layout, even though their widgets are
    // deleted later, so the count covers the new ones only.
    m_tasksBlock->setVisible(m_tasks->count() > 0);
}

QString NoteDetailsPanel::headingName(const QString &heading)
{
    // Skips any leading run of marks and spaces: "### Next steps" has 4 such characters and gives
    // "Next steps". A line of nothing but marks gives an empty name.
    qsizetype marks = 0;
    while (marks < heading.size() && (heading[marks] == QLatin1Char('#') || heading[marks] == QLatin1Char(' ')))
        ++marks;
    return heading.mid(marks);
}

int NoteDetailsPanel::headingIndent(const QString &heading) { return heading.startsWith(u"### ") ? 12 : 0; }

void NoteDetailsPanel::showOutline()
{
    // The tally keeps the headings block by block: nothing reads the whole text.
    QStringList found = m_editor->tally()->headings();
    if (m_outlineShown && found == m_headings)
        return;
    // As with the tasks, the flag lets the first call through even when there are no headings, so
    // that the block gets hidden.
    m_outlineShown = true;
    m_headings = std::move(found);
    // A single heading is no outline: the block hides and the list is emptied, yet `m_headings`
    // keeps that heading for the comparison on the next call.
    m_outlineBlock->setVisible(m_headings.size() >= 2);
    m_outlineRows->setStringList(m_headings.size() >= 2 ? m_headings : QStringList());
    // Five headings give 5 * 26 = 130. The height must follow the row count, since the list has no
    // scroll bar to reach rows beyond it.
    m_outlineList->setFixedHeight(int(m_outlineRows->rowCount()) * OutlineRow::height);
}

void NoteDetailsPanel::showLinks()
{
    // Rebuilt on every call without comparing, so a renamed or removed linking note is picked up
    // with each snapshot.
    clear(m_links);
    QList<Note> linking;
    if (m_model)
        if (const std::optional<Note> note = m_model->note(m_editor->noteID()))
            linking = m_model->snapshot().backlinks(*note);
    for (const Note &other : linking) {
        auto *row = new Button(QString(), m_linksBlock);
        row->setObjectName(QStringLiteral("linkingNote"));
        // The full title goes here because the visible label may be cut to the column's 220.
        row->setAccessibleName(other.title);
        row->setFixedHeight(36);
        row->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        auto *label = new QHBoxLayout(row);
        label->setContentsMargins(0, 0, 0, 0);
        const QFont font = Theme::font(13);
        label->addWidget(new Label(Button::fitted(font, other.title, width - 40), font, Theme::ink, row));
        label->addStretch(1);
        // The ID and the guarded model pointer are copied, since `other` ends with the loop and
        // the model may be gone by the time of the click.
        connect(row, &QAbstractButton::clicked, this, [model = m_model, id = other.id] {
            if (model)
                model->setRoute(Route::noteWith(id));
        });
        m_links->addWidget(row);
    }
    m_linksBlock->setVisible(!linking.isEmpty());
}

} // namespace zelk
