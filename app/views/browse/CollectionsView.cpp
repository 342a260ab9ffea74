/*
 * Builds the page for the projects, the areas or the resources from the summaries of that bucket,
 * and does so again on every snapshot signal. A build takes the time and the summaries once and
 * passes them to the header and to one content widget: a folder grid, a table, area cards or topic
 * lists. The static text and colour functions turn a summary and that moment into what the widgets
 * show, which keeps the wording alike across layouts. Picking a layout stores the choice and
 * queues another build, and clicks on a collection or a note set a route in the model.
 */
#include "views/browse/CollectionsView.h"

#include "design/Catalog.h"
#include "design/Controls.h"
#include "design/DisplayText.h"
#include "design/PageElements.h"
#include "design/Paged.h"
#include "design/PointerButton.h"
#include "design/ScrollPage.h"
#include "model/AppModel.h"
#include "views/browse/BrowseLabel.h"
#include "views/browse/CollectionMenu.h"
#include "views/shell/DetailRouting.h"

#include <QAbstractListModel>
#include <QGridLayout>
#include <QMenu>
#include <QPainter>
#include <QSettings>
#include <QVBoxLayout>
#include <algorithm>
#include <limits>

namespace zelk {

namespace {

QString number(qint64 value) { return QString::number(value); }

// One line, cut by the room it gets.
Label *oneLine(const QString &shown, const QFont &font, const ZColor &color, QWidget *parent, const char *name = nullptr)
{
    Label *label = browseLabel(shown, font, color, parent, name);
    // The label's size hint is ignored, so a long name cannot widen its column, and with a minimum
    // of 0 the layout may shrink it as far as needed.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    label->setMinimumWidth(0);
    return label;
}

// The projects of the table, one row each.
class ProjectRows : public QAbstractListModel
{
public:
    // Keeps its own copy of the summaries and sends no change signals: a new snapshot makes a new
    // table with a new model.
    ProjectRows(const QList<CollectionSummary> &items, QObject *parent) : QAbstractListModel(parent), m_items(items) {}

    const CollectionSummary &at(int row) const { return m_items.at(row); }
    // The list is flat, so a valid parent, which would be one of the rows, has no children.
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_items.size()); }
    QVariant data(const QModelIndex &index, int role) const override
    {
        // Only the name is offered, for display and for accessibility. The row widgets need the
        // whole summary and read it through at(), which expects a row in range.
        if (!index.isValid() || index.row() >= m_items.size() || (role != Qt::DisplayRole && role != Qt::AccessibleTextRole))
            return {};
        return m_items.at(index.row()).name();
    }

private:
    QList<CollectionSummary> m_items;
};

// Every bucket other than projects gets the areas key. The resources page has no layout picker, so
// it does not write to that key.
const QString settingsKey(Bucket bucket)
{
    return bucket == Bucket::projects ? QStringLiteral("projectsLayout") : QStringLiteral("areasLayout");
}

} // namespace

// The scroll page is made once and kept; each build empties and refills it. The first build is
// called directly, since the signal reports only later changes.
CollectionsView::CollectionsView(AppModel *model, Bucket bucket, QWidget *parent)
    : QWidget(parent), m_model(model), m_bucket(bucket), m_page(new ScrollPage(QMargins(40, 32, 40, 32), 20, this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_page);
    connect(model, &AppModel::snapshotChanged, this, &CollectionsView::build);
    build();
}

// One class serves three routes. The bucket is captured by value because the factory runs long
// after the loop has ended.
void CollectionsView::registerRoutes()
{
    for (const Bucket bucket : {Bucket::projects, Bucket::areas, Bucket::resources}) {
        const Route::Kind kind = bucket == Bucket::projects ? Route::projects
                                 : bucket == Bucket::areas  ? Route::areas
                                                            : Route::resources;
        DetailRegistry::shared().add(kind, {[bucket](AppModel *model, const Route &) { return new CollectionsView(model, bucket); }, {}, {}});
    }
}

// When the stored text names no layout, projects fall back to folders and the other buckets to the
// list.
CollectionLayout CollectionsView::storedLayout(Bucket bucket)
{
    const QString stored = QSettings(QStringLiteral("Zelk"), QStringLiteral("Zelk")).value(settingsKey(bucket)).toString();
    return collectionLayoutFromRawValue(stored).value_or(bucket == Bucket::projects ? CollectionLayout::folders
                                                                                    : CollectionLayout::list);
}

// Organisation, application and key must stay the same as in storedLayout, or a choice would not
// be found again.
void CollectionsView::storeLayout(Bucket bucket, CollectionLayout layout)
{
    QSettings(QStringLiteral("Zelk"), QStringLiteral("Zelk")).setValue(settingsKey(bucket), rawValue(layout));
}

// --- Texts ---

bool CollectionsView::isQuiet(const CollectionSummary &item, const QDateTime &now)
{
    // A collection without any activity is quiet at once, and its days are not asked for. The
    // limit is inclusive: exactly quietAfterDays days already count as quiet.
    return !item.lastActivity || item.daysQuiet(now) >= quietAfterDays;
}

// Projects and areas are counted as collections, resources by the notes in them: three topics with
// 4, 0 and 6 notes give 10. That number is called "resources" under the para method and "notes"
// under any other.
QString CollectionsView::title(Bucket bucket, const QList<CollectionSummary> &items, Organization::Method method)
{
    const qint64 n = items.size();
    if (bucket == Bucket::projects)
        return Catalog::tr("%n projects", nullptr, int(n));
    if (bucket == Bucket::areas)
        return Catalog::tr("%n areas", nullptr, int(n));
    qint64 notes = 0;
    for (const CollectionSummary &item : items)
        notes += item.noteCount();
    if (method != Organization::Method::para)
        return Catalog::tr("%n notes", nullptr, int(notes));
    return Catalog::tr("%n resources", nullptr, int(notes));
}

// Only the resources line is fixed; the other two are counted anew from the summaries at the
// moment given.
QString CollectionsView::subtitle(Bucket bucket, const QList<CollectionSummary> &items, const QDateTime &now)
{
    if (bucket == Bucket::projects) {
        // One slot per status, indexed by the enum's value, so the statuses have to run from 0 to
        // 2. Another status needs another slot.
        qint64 counts[3] = {0, 0, 0};
        for (const CollectionSummary &item : items)
            ++counts[int(item.status(now))];
        return Catalog::fill(Catalog::tr("Things with an end. %lld active, %lld stalled, %lld done."),
                             {number(counts[int(ProjectStatus::active)]), number(counts[int(ProjectStatus::stalled)]),
                              number(counts[int(ProjectStatus::done)])});
    }
    if (bucket == Bucket::areas) {
        const QString first = Catalog::tr("Things you keep up, with no finish line.");
        // Uses the same test as the cards' dots, so the number here matches the dots on the page.
        // None adds nothing, one has a sentence of its own, and from two on the number is written
        // out.
        const qint64 quiet = std::count_if(items.begin(), items.end(), [&](const CollectionSummary &item) { return isQuiet(item, now); });
        if (quiet == 0)
            return first;
        if (quiet == 1)
            return first + QLatin1Char(' ') + Catalog::tr("One has gone quiet.");
        return first + QLatin1Char(' ') + Catalog::fill(Catalog::tr("%lld have gone quiet."), {number(quiet)});
    }
    return Catalog::tr("Reference for later, grouped by topic");
}

// The status's raw value is also its key in the catalogue, so renaming one means changing the
// other.
QString CollectionsView::statusWord(ProjectStatus status)
{
    return Catalog::lookup(rawValue(status));
}

ZColor CollectionsView::statusColor(ProjectStatus status)
{
    // There is no default case, so a compiler can warn when a status is added. Done leaves the
    // switch and takes the muted colour below.
    switch (status) {
    case ProjectStatus::active: return Theme::green;
    case ProjectStatus::stalled: return Theme::amber;
    case ProjectStatus::done: break;
    }
    return Theme::ink3;
}

// Joins the status word and the note count with a middle dot; the count goes through the
// catalogue's plural forms.
QString CollectionsView::projectDetail(const CollectionSummary &item, const QDateTime &now)
{
    const qint64 count = item.noteCount();
    const QString notes = Catalog::tr("%n notes", nullptr, int(count));
    return statusWord(item.status(now)) + QStringLiteral(" \u00B7 ") + notes;
}

// detail() starts with the noun and leaves the number out, so it is put in front here: "5" and
// "notes, touched today" become "5 notes, touched today".
QString CollectionsView::areaDetail(const CollectionSummary &item, const QDateTime &now)
{
    return number(item.noteCount()) + QLatin1Char(' ') + detail(item, isQuiet(item, now), now);
}

// Gives the words that follow a note count, which the area cards show separately in large type.
// The caller passes in `quiet`, so that the wording and the dot beside it rest on one decision.
// One note, quiet for 40 days, reads "note, quiet for 40 days".
QString CollectionsView::detail(const CollectionSummary &item, bool quiet, const QDateTime &now)
{
    const QString noun = item.noteCount() == 1 ? Catalog::tr("note") : Catalog::tr("notes");
    // Tested first, because without a last activity there are no days to count.
    if (!item.lastActivity)
        return Catalog::fill(Catalog::tr("%@, none yet"), {noun});
    const qint64 days = item.daysQuiet(now);
    // Comes before the quiet test, so a collection changed today is never called quiet.
    if (days == 0)
        return Catalog::fill(Catalog::tr("%@, touched today"), {noun});
    if (quiet)
        return Catalog::fill(Catalog::tr("%@, quiet for %n days", nullptr, int(days)), {noun});
    return Catalog::fill(Catalog::tr("%@, touched %n days ago", nullptr, int(days)), {noun});
}

// --- A project row ---

ProjectRow::ProjectRow(const CollectionSummary &item, const QDateTime &now, QWidget *parent)
    : Button(QString(), parent), m_name(item.name()), m_status(item.status(now)), m_hasSteps(item.totalTasks() >= 1),
      m_notes(number(item.noteCount())),
      m_last(item.lastActivity ? DisplayText::relativeLabel(*item.lastActivity, now) : Catalog::tr("Never"))
{
    // The texts are settled once, in the constructor. A row does not follow later changes; the
    // rebuild of the page replaces it.
    setObjectName(QStringLiteral("projectRow"));
    setAccessibleName(m_name);
    m_steps = m_hasSteps ? Catalog::fill(Catalog::tr("%lld of %lld"), {number(item.doneTasks), number(item.totalTasks())})
                         : Catalog::tr("No steps");
    // The meter is made only when there are tasks, which is why resizeEvent and paintEvent test
    // for it. Three of five tasks done gives "3 of 5" beside the meter; without tasks there is
    // just "No steps".
    if (m_hasSteps) {
        m_meter = new DotMeter(int(item.doneTasks), int(item.totalTasks()), 10, Theme::line, this);
        m_meter->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

// The five texts in column order and at full length, whereas paintEvent cuts them to their cells.
QStringList ProjectRow::cells() const
{
    return {m_name, CollectionsView::statusWord(m_status), m_steps, m_notes, m_last};
}

// Walks in from the right edge, as the last columns have fixed widths and the name, column 0,
// takes the rest. If the widths were 100, 80, 60 and 90 with a spacing of 10, a row 800 wide would
// put column 4 at 710, column 3 at 640, column 2 at 550 and column 1 at 440, leaving 430 for the
// name.
QRectF ProjectRow::cell(int column) const
{
    // The first pixel row belongs to the divider, so the cells begin below it.
    const qreal top = 1;
    qreal right = width();
    for (int i = int(widths.size()) - 1; i >= 0; --i) {
        const QRectF rect(right - widths[i], top, widths[i], rowHeight);
        if (i + 1 == column)
            return rect;
        right -= widths[i] + spacing;
    }
    // Clamped at 0 for a row narrower than its fixed columns.
    return {0, top, std::max<qreal>(0, right), rowHeight};
}

// The meter is a child widget, not part of the painting, and no layout holds it. It is therefore
// placed here, at the left of the steps cell and centred in its height.
void ProjectRow::resizeEvent(QResizeEvent *event)
{
    Button::resizeEvent(event);
    if (m_meter) {
        const QRectF steps = cell(2);
        const QSize size = m_meter->sizeHint();
        m_meter->setGeometry(QRect(QPoint(int(steps.left()), int(steps.center().y() - size.height() / 2.0)), size));
    }
}

void ProjectRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(QRectF(0, 0, width(), 1), Theme::line.color());
    // Cuts each text to the width of its cell, so long names do not run into the next column.
    const auto draw = [&](const QRectF &rect, const QString &shown, const QFont &font, const ZColor &color, Qt::Alignment align) {
        painter.setFont(font);
        painter.setPen(color.color());
        painter.drawText(rect, align | Qt::AlignVCenter, Button::fitted(font, shown, rect.width()));
    };
    draw(cell(0), m_name, Theme::font(14, QFont::Medium), Theme::ink, Qt::AlignLeft);
    const QRectF status = cell(1);
    StatusDot::paint(painter, QPointF(status.left(), status.center().y() - 3.5), CollectionsView::statusColor(m_status).color());
    // The word starts 15 in from the cell's left edge, leaving room for the dot painted there.
    draw(status.adjusted(15, 0, 0, 0), CollectionsView::statusWord(m_status), Theme::font(12), Theme::ink2, Qt::AlignLeft);
    QRectF steps = cell(2);
    // QRect::right() is one less than the true edge, hence the 1; the 8 is the gap. A meter at 500
    // and 40 wide has right() at 539, so the text starts at 548.
    if (m_meter)
        steps.setLeft(m_meter->geometry().right() + 1 + 8);
    draw(steps, m_steps, Theme::font(12), m_hasSteps ? Theme::ink2 : Theme::ink3, Qt::AlignLeft);
    draw(cell(3), m_notes, Theme::font(12), Theme::ink2, Qt::AlignRight);
    draw(cell(4), m_last, Theme::font(12), Theme::ink2, Qt::AlignRight);
}

// --- The screen ---

QMenu *CollectionsView::menuFor(const FolderNode &folder) const
{
    // The menu has no parent, so it belongs to the caller, who must delete it.
    auto *menu = new QMenu;
    CollectionMenu::fill(*menu, m_model, folder);
    return menu;
}

// The lambda keeps its own copy of the folder, as the summary it came from may be gone by the time
// of a click.
void CollectionsView::offerMenu(QWidget *widget, const FolderNode &folder)
{
    widget->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(widget, &QWidget::customContextMenuRequested, this, [this, widget, folder](const QPoint &at) {
        // Built at the click, so the "Move to" entries follow the places of that moment. exec()
        // returns once the menu has closed, and the pointer then deletes it.
        std::unique_ptr<QMenu> menu(menuFor(folder));
        menu->exec(widget->mapToGlobal(at));
    });
}

void CollectionsView::build()
{
    // Clearing the page takes the old header and content with it, so the pointers to the picker
    // and the grid are reset at once. They stay null on pages that have neither.
    m_page->clear();
    m_picker = nullptr;
    m_grid = nullptr;
    // One moment for the whole build, so a status in the subtitle cannot differ from the one on a
    // row or card.
    const QDateTime now = m_model->now();
    const QList<CollectionSummary> items = Insights::collections(m_bucket, m_model->snapshot());
    m_page->column()->addWidget(header(items, now));
    QWidget *content = nullptr;
    // The order of the tests matters: an empty bucket shows the same line in any layout, and
    // resources get their topics without the layout being asked.
    if (items.isEmpty()) {
        content = browseLabel(Catalog::tr("Nothing here yet"), Theme::font(14), Theme::ink2, m_page->page(), "nothingYet");
    } else if (m_bucket == Bucket::resources) {
        content = topics(items);
    } else if (layout() == CollectionLayout::folders) {
        const bool projects = m_bucket == Bucket::projects;
        // The grid receives functions for the text and the dot, with `projects` and `now` captured
        // by value so that they stay valid after this build has returned.
        m_grid = new FolderGrid(
            m_model, items,
            [projects, now](const CollectionSummary &item) { return projects ? projectDetail(item, now) : areaDetail(item, now); },
            [projects, now](const CollectionSummary &item) -> std::optional<ZColor> {
                // A project has a dot for any status, an area only when it has gone quiet; no
                // value means no dot.
                if (projects)
                    return statusColor(item.status(now));
                return isQuiet(item, now) ? std::optional<ZColor>(Theme::amber) : std::nullopt;
            },
            m_page->page());
        content = m_grid;
    } else {
        content = m_bucket == Bucket::projects ? table(items, now) : areaCards(items, now);
    }
    m_page->column()->addWidget(content);
    m_page->finish();
}

// Needs the page already cleared, since it sets m_picker anew. Resources get no picker, because
// their content does not depend on a layout.
QWidget *CollectionsView::header(const QList<CollectionSummary> &items, const QDateTime &now)
{
    auto *header = new QWidget(m_page->page());
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    auto *pageTitle = new PageTitle(title(m_bucket, items, m_model->snapshot().organization.method),
                                    subtitle(m_bucket, items, now), header);
    row->addWidget(pageTitle, 0, Qt::AlignBottom);
    row->addStretch(1);
    if (m_bucket != Bucket::resources) {
        m_picker = new CollectionLayoutPicker(layout(), header);
        // The rebuild clears this header along with the picker, so it must not run while the
        // picker is still sending its signal.
        connect(m_picker, &CollectionLayoutPicker::chosen, this, [this](CollectionLayout chosen) {
            storeLayout(m_bucket, chosen);
            // Rebuilt once the click that asked for it has returned.
            QMetaObject::invokeMethod(this, &CollectionsView::build, Qt::QueuedConnection);
        });
        row->addWidget(m_picker, 0, Qt::AlignBottom);
        row->addSpacing(8);
    }
    // Held as the common base class, because projects get the primary button and the other two
    // buckets a secondary one, while the name, the click and the placing are shared.
    QAbstractButton *create = nullptr;
    if (m_bucket == Bucket::projects)
        create = new PrimaryButton(Catalog::tr("New project"), false, header);
    else
        create = new SecondaryButton(m_bucket == Bucket::areas ? Catalog::tr("New area") : Catalog::tr("New topic"), false, header);
    create->setObjectName(QStringLiteral("newCollection"));
    connect(create, &QAbstractButton::clicked, m_model, [model = m_model, bucket = m_bucket] { model->askForNewCollection(bucket); });
    row->addWidget(create, 0, Qt::AlignBottom);
    return header;
}

// The head is set out by a layout while the rows paint their cells themselves. They line up only
// because both use ProjectRow::widths and ProjectRow::spacing.
QWidget *CollectionsView::table(const QList<CollectionSummary> &items, const QDateTime &now)
{
    auto *table = new QWidget(m_page->page());
    table->setObjectName(QStringLiteral("projectsTable"));
    auto *column = new QVBoxLayout(table);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The five columns: the name takes what the fixed ones leave.
    const auto cells = [](QHBoxLayout *row, QWidget *name, QWidget *status, QWidget *steps, QWidget *notes, QWidget *last) {
        row->setSpacing(ProjectRow::spacing);
        row->addWidget(name, 1);
        const std::array<QWidget *, 4> fixed{status, steps, notes, last};
        // Entry i is column i + 1, the same numbering as in ProjectRow::cell, with the name as
        // column 0.
        for (std::size_t i = 0; i < fixed.size(); ++i) {
            fixed[i]->setFixedWidth(ProjectRow::widths[i]);
            row->addWidget(fixed[i]);
        }
    };
    auto *head = new QWidget(table);
    head->setFixedHeight(32);
    auto *headRow = new QHBoxLayout(head);
    headRow->setContentsMargins(0, 0, 0, 0);
    const QFont headFont = Theme::font(12);
    QList<Label *> titles;
    for (const QString &name : {Catalog::tr("Name"), Catalog::tr("Status"), Catalog::tr("Next steps"), Catalog::tr("Notes"),
                                Catalog::tr("Last activity")})
        titles << (titles.isEmpty() ? oneLine(name, headFont, Theme::ink3, head) : browseLabel(name, headFont, Theme::ink3, head));
    // The notes and the last activity are painted to the right in the rows, so their titles are
    // aligned to match.
    titles[3]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    titles[4]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    cells(headRow, titles[0], titles[1], titles[2], titles[3], titles[4]);
    column->addWidget(head);

    // Every project in one list, a row widget only for those near sight.
    auto *projects = new ProjectRows(items, table);
    auto *rows = new Paged(projects, std::numeric_limits<int>::max(), 0, nullptr, table);
    rows->setObjectName(QStringLiteral("projectRows"));
    // The model had to exist before the list that takes it. Handing it over afterwards ties its
    // life to the list that reads it.
    projects->setParent(rows);
    // The list calls these functions after table() has returned, so they read the summaries from
    // the model's copy and not from `items`. The height is the row's cells plus 1 for the divider
    // painted at its top.
    rows->setRowWidgets(
        [this, projects, now](const QModelIndex &index) -> QWidget * {
            const CollectionSummary &item = projects->at(index.row());
            auto *row = new ProjectRow(item, now);
            new HoverSurface(row, 8);
            // The id is copied, because `item` is only a reference into the model.
            connect(row, &QAbstractButton::clicked, m_model, [model = m_model, id = item.id()] { model->setRoute(Route::folder(id)); });
            offerMenu(row, item.folder);
            return row;
        },
        [](const QModelIndex &, int) { return ProjectRow::rowHeight + 1; });
    column->addWidget(rows);
    // Each row draws its line at the top, so the last one needs this one beneath it.
    auto *divider = new Row(0, table);
    divider->setFixedHeight(1);
    column->addWidget(divider);
    return table;
}

// Lays the cards out three across in the order of the summaries.
QWidget *CollectionsView::areaCards(const QList<CollectionSummary> &items, const QDateTime &now)
{
    auto *grid = new QWidget(m_page->page());
    grid->setObjectName(QStringLiteral("areaCards"));
    auto *cells = new QGridLayout(grid);
    cells->setContentsMargins(0, 0, 0, 0);
    cells->setHorizontalSpacing(16);
    cells->setVerticalSpacing(16);
    // With equal stretch a column keeps its third of the width even when there are only one or two
    // cards.
    for (int column = 0; column < 3; ++column)
        cells->setColumnStretch(column, 1);
    const QMap<QString, QString> &icons = m_model->snapshot().appearance.folderIcons;
    for (qsizetype i = 0; i < items.size(); ++i) {
        const CollectionSummary &item = items.at(i);
        // Decided once per card, for both the amber dot and the wording of the detail line.
        const bool quiet = isQuiet(item, now);
        auto *button = new Button(QString(), grid);
        button->setObjectName(QStringLiteral("areaCard"));
        button->setAccessibleName(item.name());
        auto *fill = new QVBoxLayout(button);
        fill->setContentsMargins(0, 0, 0, 0);
        auto *card = new Card(Theme::surface(), 14, button);
        // The card covers the button completely; letting the mouse through, for its labels too, is
        // what makes the button clickable.
        card->setAttribute(Qt::WA_TransparentForMouseEvents);
        fill->addWidget(card);
        auto *stack = new QVBoxLayout(card);
        stack->setContentsMargins(20, 20, 20, 20);
        stack->setSpacing(18);
        auto *top = new QHBoxLayout;
        top->setSpacing(8);
        if (quiet) {
            auto *dot = new StatusDot(Theme::amber, card);
            dot->setObjectName(QStringLiteral("quietDot"));
            top->addWidget(dot, 0, Qt::AlignVCenter);
        }
        if (const auto icon = icons.constFind(item.id()); icon != icons.constEnd())
            top->addWidget(browseLabel(*icon, Theme::font(16), Theme::ink, card, "areaIcon"), 0, Qt::AlignVCenter);
        top->addWidget(oneLine(item.name(), Theme::font(16, QFont::DemiBold), Theme::ink, card, "areaName"), 1);
        stack->addLayout(top);
        auto *numbers = new QVBoxLayout;
        numbers->setSpacing(6);
        // The number stands alone, and the line below continues it: "5" over "notes, touched
        // today".
        numbers->addWidget(browseLabel(number(item.noteCount()), Theme::font(34, QFont::DemiBold), Theme::ink, card, "areaCount"));
        numbers->addWidget(oneLine(detail(item, quiet, now), Theme::font(12), Theme::ink2, card, "areaDetail"));
        stack->addLayout(numbers);
        new HoverBorder(button, 14, 0);
        connect(button, &QAbstractButton::clicked, m_model, [model = m_model, id = item.id()] { model->setRoute(Route::folder(id)); });
        offerMenu(button, item.folder);
        // Fills row by row: the fifth card, i = 4, lands in row 1, column 1, both counted from 0.
        cells->addWidget(button, int(i / 3), int(i % 3));
    }
    return grid;
}

// Each topic is a column of its own: a header with the count, a rule, up to three notes and, where
// there are more, a link to the whole folder.
QWidget *CollectionsView::topics(const QList<CollectionSummary> &items)
{
    auto *grid = new QWidget(m_page->page());
    grid->setObjectName(QStringLiteral("topics"));
    auto *cells = new QGridLayout(grid);
    cells->setContentsMargins(0, 12, 0, 0);
    cells->setHorizontalSpacing(40);
    cells->setVerticalSpacing(32);
    for (int column = 0; column < 3; ++column)
        cells->setColumnStretch(column, 1);

    // A row of a topic: the text in one line, 8 in from either side, 32 high.
    const auto topicRow = [](QWidget *parent, const QString &shown, const ZColor &color, const char *name) {
        auto *button = new SurfaceButton(false, 8, parent);
        button->setObjectName(QString::fromLatin1(name));
        // The full text, since the label inside may be cut to the width of the column.
        button->setAccessibleName(shown);
        button->setFixedHeight(32);
        auto *row = new QHBoxLayout(button);
        row->setContentsMargins(8, 0, 8, 0);
        row->addWidget(oneLine(shown, Theme::font(13), color, button), 1);
        return button;
    };

    for (qsizetype i = 0; i < items.size(); ++i) {
        const CollectionSummary &item = items.at(i);
        auto *topic = new QWidget(grid);
        topic->setObjectName(QStringLiteral("topic"));
        topic->setAccessibleName(item.name());
        auto *stack = new QVBoxLayout(topic);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(0);

        auto *head = new SurfaceButton(false, 8, topic);
        head->setObjectName(QStringLiteral("topicHeader"));
        head->setAccessibleName(item.name());
        head->setFixedHeight(32);
        auto *headRow = new QHBoxLayout(head);
        headRow->setContentsMargins(8, 0, 8, 0);
        headRow->setSpacing(8);
        headRow->addWidget(oneLine(item.name(), Theme::font(13, QFont::Medium), Theme::ink, head), 1);
        headRow->addWidget(browseLabel(number(item.noteCount()), Theme::font(12), Theme::ink3, head, "topicCount"));
        // The header leads to the folder's own page, as does "View all" at the end of a longer
        // list.
        connect(head, &QAbstractButton::clicked, m_model, [model = m_model, id = item.id()] { model->setRoute(Route::folder(id)); });
        offerMenu(head, item.folder);
        stack->addWidget(head);

        auto *ruleRow = new QHBoxLayout;
        // Inset by 8 like the texts above and below, so the rule lines up with them.
        ruleRow->setContentsMargins(8, 0, 8, 0);
        auto *line = new Card(Theme::line, 0, topic);
        line->setFixedHeight(1);
        ruleRow->addWidget(line);
        stack->addLayout(ruleRow);
        stack->addSpacing(4);

        if (item.noteCount() == 0) {
            auto *none = browseLabel(Catalog::tr("Nothing here yet"), Theme::font(13), Theme::ink3, topic, "topicEmpty");
            none->setFixedHeight(32);
            none->setContentsMargins(8, 0, 8, 0);
            stack->addWidget(none);
        }
        const QList<Note> newest = FolderCard::newestNotes(item.folder);
        // Bounded by the list's size as well as by 3, so a topic with fewer notes is not read past
        // its end.
        for (qsizetype n = 0; n < std::min<qsizetype>(3, newest.size()); ++n) {
            const Note &note = newest.at(n);
            auto *row = topicRow(topic, note.title, Theme::ink, "topicNote");
            connect(row, &QAbstractButton::clicked, m_model, [model = m_model, id = note.id] { model->setRoute(Route::noteWith(id)); });
            stack->addWidget(row);
        }
        // With three notes everything is already in sight and no link is needed; with four, three
        // are listed and "View all 4" follows.
        if (item.noteCount() >= 4) {
            auto *all = topicRow(topic, Catalog::fill(Catalog::tr("View all %lld"), {number(item.noteCount())}), Theme::ink2, "topicAll");
            connect(all, &QAbstractButton::clicked, m_model, [model = m_model, id = item.id()] { model->setRoute(Route::folder(id)); });
            stack->addWidget(all);
        }
        stack->addStretch(1);
        // Aligned to the top, so topics of different length in one grid row begin at the same
        // height.
        cells->addWidget(topic, int(i / 3), int(i % 3), Qt::AlignTop);
    }
    return grid;
}

} // namespace zelk
