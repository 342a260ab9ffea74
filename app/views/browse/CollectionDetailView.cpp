/*
 * Builds the page of one folder and builds it again from the model's current snapshot on every
 * change signal. A build looks the folder up by id, derives a single sorted note list from it, and
 * hands that same list to the header, the notes column and the next steps panel, so their count,
 * date and tasks agree. The page object has to exist before the header and the panel, because both
 * parent their widgets to it. Clicks do not alter the page directly: they set a route or call the
 * model.
 */
#include "views/browse/CollectionDetailView.h"

#include "design/Catalog.h"
#include "design/Controls.h"
#include "design/DisplayText.h"
#include "design/Paged.h"
#include "design/PageElements.h"
#include "design/PointerButton.h"
#include "design/ScrollPage.h"
#include "design/Shapes.h"
#include "model/AppModel.h"
#include "services/Insights.h"
#include "services/ProjectContext.h"
#include "views/browse/BrowseLabel.h"
#include "views/browse/CollectionMenu.h"
#include "views/browse/CollectionsView.h"
#include "views/browse/NoteList.h"
#include "views/editor/Obsidian.h"
#include "views/review/ProjectContextCard.h"
#include "views/shell/DetailRouting.h"

#include <QDir>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <algorithm>

namespace zelk {

namespace {

// Searches depth first, the node itself before its subfolders, and stops at the first match. The
// result points into the tree that was passed in, so it is good only as long as that tree; null
// means that no node has the id.
const FolderNode *findFolder(const FolderNode &node, const QString &id)
{
    if (node.id == id)
        return &node;
    for (const FolderNode &child : node.folders)
        if (const FolderNode *found = findFolder(child, id))
            return found;
    return nullptr;
}

// A note row: the title 13 in ink, the day of the last change 12 in ink2 at the right, 48 high
// under a divider; the faint fill under the pointer.
class DetailNoteDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The date is measured and drawn first, because the title gets what is left of the row. In a
    // row 600 wide with a date of 60, the title has 600 - 60 - 12 = 528.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const QString title = index.data(NoteListModel::TitleRole).toString();
        const QString date = DisplayText::relativeLabel(index.data(NoteListModel::ModifiedRole).toDateTime());
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const QRectF rect = option.rect;
        // The fill starts 1 below the top, so it stays clear of the divider drawn there.
        if (option.state & QStyle::State_MouseOver)
            Shapes::fill(*painter, rect.adjusted(0, 1, 0, 0), 8, ZColor{Theme::shade.light, Theme::shade.dark, 0.04});
        painter->fillRect(QRectF(rect.left(), rect.top(), rect.width(), 1), Theme::line.color());
        const QFont dateFont = Theme::font(12);
        const int dateWidth = Button::textWidth(dateFont, date);
        painter->setFont(dateFont);
        painter->setPen(Theme::ink2.color());
        painter->drawText(QRectF(rect.right() - dateWidth, rect.top(), dateWidth, rect.height()), Qt::AlignRight | Qt::AlignVCenter, date);
        const QFont titleFont = Theme::font(13);
        // Clamped at 0, since a row narrower than the date and its gap would otherwise give the
        // title a negative width.
        const qreal room = std::max<qreal>(0, rect.width() - dateWidth - 12);
        painter->setFont(titleFont);
        painter->setPen(Theme::ink.color());
        painter->drawText(QRectF(rect.left(), rect.top(), room, rect.height()), Qt::AlignLeft | Qt::AlignVCenter,
                          Button::fitted(titleFont, title, room));
        painter->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override { return {0, 48}; }
};

// The empty check box of a next step: 15 square, radius 4, ink3 at 1.5 inside its edge.
class CheckBox : public QWidget
{
public:
    using QWidget::QWidget;
    QSize sizeHint() const override { return {15, 15}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Theme::ink3.color(), 1.5));
        // The pen is centred on the path, so half its width, 0.75, lies outside it. From 0.75 the
        // path spans 13.5 to 14.25, and the stroke ends at exactly 15, uncut by the widget's edge.
        painter.drawRoundedRect(QRectF(0.75, 0.75, 13.5, 13.5), 4, 4);
    }
};

} // namespace

// The layout must be in place before the first build, which adds its content to it. That build is
// called directly because the signal reports only later changes.
CollectionDetailView::CollectionDetailView(AppModel *model, const QString &folderID, QWidget *parent)
    : QWidget(parent), m_model(model), m_folderID(folderID)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    connect(model, &AppModel::snapshotChanged, this, &CollectionDetailView::build);
    build();
}

// The route's payload is the folder id: the first function passes it to the new view, the second
// returns it as it is.
void CollectionDetailView::registerRoute()
{
    DetailRegistry::shared().add(Route::collection, {[](AppModel *model, const Route &route) { return new CollectionDetailView(model, route.payload); },
                                                     [](const Route &route) { return route.payload; }, {}});
}

// Project context notes are dropped here, so they count neither towards the number of notes nor
// the last edit nor the next steps. statusLine relies on the order and reads the first note as the
// newest.
QList<Note> CollectionDetailView::notesOf(const FolderNode &folder)
{
    QList<Note> notes = folder.allNotes();
    notes.removeIf([](const Note &note) { return ProjectContext::isProjectContext(note); });
    // A stable sort, so notes with the same date do not trade places from one rebuild to the next.
    std::stable_sort(notes.begin(), notes.end(), [](const Note &a, const Note &b) { return a.modified > b.modified; });
    return notes;
}

// Walks the notes in the given order and takes all tasks of one before going to the next. With a
// limit of 8 and notes holding 5, 2 and 4 tasks, the result has 5, 2 and 1 of them.
QList<std::pair<QString, Note>> CollectionDetailView::nextSteps(const QList<Note> &notes, qsizetype limit)
{
    QList<std::pair<QString, Note>> steps;
    for (const Note &note : notes)
        for (const QString &task : note.openTasks) {
            // Tested before the append, so a limit of 0 gives an empty list.
            if (steps.size() >= limit)
                return steps;
            steps.append({task, note});
        }
    return steps;
}

// Counts the parts of the id, a path with slashes: "Projects/Garden" has two and passes, while
// "Projects" with one and "Projects/Garden/Plans" with three do not. Empty parts are skipped, so a
// slash at either end makes no difference.
bool CollectionDetailView::isProject(const FolderNode &folder)
{
    return folder.bucket == Bucket::projects && folder.id.split(QLatin1Char('/'), Qt::SkipEmptyParts).size() == 2;
}

// Replaces the whole content. Either the "gone" label or a new page becomes m_content, which the
// next build then discards.
void CollectionDetailView::build()
{
    if (m_content)
        discard(m_content);
    // These pointed into the content just discarded. They are cleared before the lookup so that
    // they stay null when the folder is gone and the build returns early.
    m_page = nullptr;
    m_notes = nullptr;
    m_edit = nullptr;
    const FolderNode *found = findFolder(m_model->snapshot().root, m_folderID);
    if (!found) {
        auto *gone = browseLabel(Catalog::tr("This folder is gone"), Theme::font(14), Theme::ink2, this, "folderGone");
        gone->setAlignment(Qt::AlignCenter);
        m_content = gone;
        layout()->addWidget(gone);
        return;
    }
    // Copied, so the rest of the build does not depend on a pointer into the snapshot's tree.
    const FolderNode folder = *found;
    const QList<Note> notes = notesOf(folder);
    // Set before header() and nextStepsPanel() are called, since both take their parent from
    // m_page.
    m_page = new ScrollPage(QMargins(40, 32, 40, 32), 24, this);
    m_content = m_page;
    layout()->addWidget(m_page);
    QVBoxLayout *column = m_page->column();
    column->addWidget(header(folder, notes));

    if (isProject(folder))
        column->addWidget(new ProjectContextCard(m_model, folder, m_page->page()));

    auto *lower = new QWidget(m_page->page());
    auto *row = new QHBoxLayout(lower);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(40);
    auto *notesColumn = new QWidget(lower);
    auto *stack = new QVBoxLayout(notesColumn);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    auto *label = new SectionLabel(Catalog::fill(Catalog::tr("Notes (%lld)"), {QString::number(notes.size())}), notesColumn);
    label->setObjectName(QStringLiteral("notesCount"));
    stack->addWidget(label);
    // The model and the delegate belong to the notes column and go with it when the content is
    // discarded.
    auto *rows = new NoteListModel(notesColumn);
    rows->setNotes(notes);
    m_notes = new Paged(rows, NoteList::pageSize, 0, new DetailNoteDelegate(notesColumn), notesColumn);
    m_notes->view()->viewport()->setCursor(Qt::PointingHandCursor);
    // The lambda holds the model and not this view, so it does not touch the view should the new
    // route take it off the screen.
    connect(m_notes->view(), &QListView::clicked, m_model, [model = m_model](const QModelIndex &index) {
        model->setRoute(Route::noteWith(index.data(NoteListModel::IDRole).toString()));
    });
    stack->addWidget(m_notes);
    stack->addStretch(1);
    // The notes take all the width that the panel's fixed 340 leaves. Both are aligned to the top,
    // so the shorter one is not centred against the longer.
    row->addWidget(notesColumn, 1, Qt::AlignTop);
    row->addWidget(nextStepsPanel(notes), 0, Qt::AlignTop);
    column->addWidget(lower);
    m_page->finish();
}

// Names, path and status stand at the left, the three buttons at the right along the bottom edge.
// Also sets m_edit, so the accessor is valid once this has run.
QWidget *CollectionDetailView::header(const FolderNode &folder, const QList<Note> &notes)
{
    auto *header = new QWidget(m_page->page());
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    auto *stack = new QVBoxLayout;
    stack->setSpacing(6);
    // The breadcrumbs show the parent's path, without the folder itself: "Projects/Garden" has its
    // last slash at 8 and gives "Projects". An id without a slash gives an empty path.
    const qsizetype slash = folder.id.lastIndexOf(QLatin1Char('/'));
    stack->addWidget(new Breadcrumbs(slash < 0 ? QString() : folder.id.left(slash), [model = m_model](const QString &path) { model->setRoute(model->folderRoute(path)); }, header));
    auto *nameRow = new QHBoxLayout;
    nameRow->setSpacing(10);
    const QMap<QString, QString> &icons = m_model->snapshot().appearance.folderIcons;
    if (const auto icon = icons.constFind(folder.id); icon != icons.constEnd())
        nameRow->addWidget(browseLabel(*icon, Theme::font(30), Theme::ink, header, "folderIcon"));
    nameRow->addWidget(browseLabel(folder.name, Theme::font(36, QFont::DemiBold), Theme::ink, header, "folderName"));
    nameRow->addStretch(1);
    stack->addLayout(nameRow);
    // Null for a folder without notes, in which case the header simply has no such line.
    if (QWidget *status = statusLine(notes))
        stack->addWidget(status);
    // The status line is created without a parent; joining the stack to the header's layout gives
    // it one.
    row->addLayout(stack, 1);

    // The button's own text is empty because a logo and a label are laid out inside it. That is
    // why the accessible name is set by hand and the minimum width is taken from the inner layout.
    auto *obsidian = new SecondaryButton(QString(), false, header);
    obsidian->setObjectName(QStringLiteral("openInObsidian"));
    obsidian->setAccessibleName(Catalog::tr("Open in Obsidian"));
    auto *inside = new QHBoxLayout(obsidian);
    inside->setContentsMargins(14, 0, 14, 0);
    inside->setSpacing(6);
    auto *logo = new Logo(QStringLiteral("obsidian"), 14, obsidian);
    logo->setAttribute(Qt::WA_TransparentForMouseEvents);
    inside->addWidget(logo);
    inside->addWidget(browseLabel(Catalog::tr("Open in Obsidian"), Theme::font(13, QFont::Medium), Theme::ink, obsidian, "obsidianLabel"));
    obsidian->setMinimumWidth(inside->sizeHint().width());
    // The vault is looked up at the click, not at the build, and without one the click does
    // nothing. The folder id doubles as the path below the vault's root.
    connect(obsidian, &QAbstractButton::clicked, m_model, [model = m_model, id = folder.id] {
        if (const std::optional<Vault> &vault = model->vault())
            Obsidian::open(id, QDir(vault->root()).filePath(id), vault);
    });
    row->addWidget(obsidian, 0, Qt::AlignBottom);

    m_edit = new SelectMenu(Catalog::tr("Edit"), 30, false, header);
    m_edit->setObjectName(QStringLiteral("editMenu"));
    // Filled now and not on opening; the entries keep up with the model because every snapshot
    // signal rebuilds this header.
    CollectionMenu::fill(*m_edit->entries(), m_model, folder);
    row->addWidget(m_edit, 0, Qt::AlignBottom);

    auto *create = new PrimaryButton(Catalog::tr("New note"), false, header);
    create->setObjectName(QStringLiteral("newNote"));
    // The route comes last, so whatever reacts to it finds the target folder and the emptied
    // search already set.
    connect(create, &QAbstractButton::clicked, m_model, [model = m_model, id = folder.id] {
        model->setNewNoteFolder(id);
        model->setSearchText(QString());
        model->setRoute(Route::newNote);
    });
    row->addWidget(create, 0, Qt::AlignBottom);
    return header;
}

// Expects the notes newest first, as notesOf returns them, and returns a widget without a parent,
// or null when there are no notes.
QWidget *CollectionDetailView::statusLine(const QList<Note> &notes)
{
    if (notes.isEmpty())
        return nullptr;
    // Taken once, so the date label and the project's status are judged at the same moment.
    const QDateTime now = m_model->now();
    const QString edited = DisplayText::relativeLabel(notes.first().modified, now);
    const QList<CollectionSummary> projects = Insights::collections(Bucket::projects, m_model->snapshot());
    // Looked up among the project summaries, since the status comes from there. A folder that is
    // not among them gets the plain "Last edited" wording without a dot.
    const auto project = std::find_if(projects.begin(), projects.end(), [this](const CollectionSummary &item) { return item.id() == m_folderID; });
    auto *line = new QWidget;
    auto *row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    QString shown;
    if (project != projects.end()) {
        const ProjectStatus status = project->status(now);
        auto *dot = new StatusDot(CollectionsView::statusColor(status), line);
        dot->setObjectName(QStringLiteral("statusDot"));
        row->addWidget(dot, 0, Qt::AlignVCenter);
        shown = Catalog::fill(Catalog::tr("%@, last edited %@"), {CollectionsView::statusWord(status), edited});
    } else {
        shown = Catalog::fill(Catalog::tr("Last edited %@"), {edited});
    }
    row->addWidget(browseLabel(shown, Theme::font(13), Theme::ink2, line, "statusLine"));
    row->addStretch(1);
    return line;
}

// Returns a panel even when there are no open tasks; it then says "None right now".
QWidget *CollectionDetailView::nextStepsPanel(const QList<Note> &notes)
{
    auto *panel = new Card(Theme::surface(), 14, m_page->page());
    panel->setObjectName(QStringLiteral("nextSteps"));
    panel->setFixedWidth(340);
    auto *stack = new QVBoxLayout(panel);
    stack->setContentsMargins(20, 20, 20, 20);
    stack->setSpacing(14);
    auto *heading = new QVBoxLayout;
    heading->setSpacing(2);
    heading->addWidget(browseLabel(Catalog::tr("Next steps"), Theme::font(13, QFont::DemiBold), Theme::ink, panel, "nextStepsTitle"));
    heading->addWidget(browseLabel(Catalog::tr("Open tasks from your notes"), Theme::font(12), Theme::accentText(), panel, "nextStepsSubtitle"));
    stack->addLayout(heading);
    const QList<std::pair<QString, Note>> steps = nextSteps(notes, nextStepCount);
    if (steps.isEmpty())
        stack->addWidget(browseLabel(Catalog::tr("None right now"), Theme::font(13), Theme::ink2, panel, "noSteps"));
    for (const auto &[task, note] : steps) {
        // The whole step is one button: its children let the mouse through, and the task serves as
        // its accessible name because the button has no text of its own.
        auto *button = new Button(QString(), panel);
        button->setObjectName(QStringLiteral("nextStep"));
        button->setAccessibleName(task);
        auto *row = new QHBoxLayout(button);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(10);
        // Only a picture of a check box. A click on it goes to the button and opens the note; the
        // task is not ticked.
        auto *box = new CheckBox(button);
        box->setFixedSize(15, 15);
        box->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(box, 0, Qt::AlignTop);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        Label *taskText = browseLabel(task, Theme::font(13), Theme::ink, button, "stepTask");
        taskText->setWordWrap(true);
        texts->addWidget(taskText);
        texts->addWidget(browseLabel(note.title, Theme::font(12), Theme::ink2, button, "stepNote"));
        row->addLayout(texts, 1);
        // The note's id is copied into the lambda, because the list of steps ends with this
        // function.
        connect(button, &QAbstractButton::clicked, m_model, [model = m_model, id = note.id] { model->setRoute(Route::noteWith(id)); });
        stack->addWidget(button);
    }
    return panel;
}

} // namespace zelk
