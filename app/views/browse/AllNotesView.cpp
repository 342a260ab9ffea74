/*
 * Turns model snapshots, typed filter text and tree selections into a folder tree, a line of tag
 * chips and a read-only preview page. Each snapshot goes through followSnapshot, which hands on
 * the folders and tag names, repeats a filter in use and refreshes the preview. Filter text goes
 * to the model's search, and the answer comes back as the tree's matches. The tree holds the
 * selection, so a note link in the preview changes it there, and the page follows through the same
 * signal as a click in the tree.
 */
#include "views/browse/AllNotesView.h"

#include "design/Catalog.h"
#include "design/Controls.h"
#include "design/DiagramSnapshot.h"
#include "design/DisplayText.h"
#include "design/Mascot.h"
#include "design/PageElements.h"
#include "design/PointerButton.h"
#include "design/Theme.h"
#include "model/AppModel.h"
#include "model/SearchCall.h"
#include "vault/MarkdownFile.h"
#include "views/browse/NotePreview.h"
#include "views/browse/VaultTree.h"
#include "views/editor/EditorController.h"
#include "views/editor/Obsidian.h"
#include "views/editor/RichEditor.h"
#include "views/shell/DetailRouting.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace zelk {

// --- The tags strip ---

TagStrip::TagStrip(AppModel *model, QWidget *parent) : QWidget(parent), m_line(new QWidget(this))
{
    auto *layout = new QVBoxLayout(this);
    // The divider is painted in the first pixel row.
    layout->setContentsMargins(8, 9, 12, 0);
    layout->setSpacing(8);
    auto *heading = new QHBoxLayout;
    heading->setContentsMargins(0, 0, 0, 0);
    auto *title = new Label(Catalog::tr("Tags"), Theme::font(12), Theme::ink3, this);
    title->setObjectName(QStringLiteral("tagsHeading"));
    heading->addWidget(title);
    heading->addStretch(1);
    auto *viewAll = new QuietButton(Catalog::tr("View all"), 12, Theme::accentText(), this);
    viewAll->setObjectName(QStringLiteral("viewAllTags"));
    connect(viewAll, &QAbstractButton::clicked, model, [model] { model->setRoute(Route::tags); });
    heading->addWidget(viewAll);
    layout->addLayout(heading);
    m_line->setFixedHeight(22);
    layout->addWidget(m_line);
}

// The order of `names` decides which tags appear, since only the first four become chips. Chips
// are rebuilt only when those four names or their order change, so a snapshot with the same
// leading tags leaves the widgets alone.
void TagStrip::setTags(const QStringList &names)
{
    const QStringList first = names.mid(0, 4);
    QStringList current;
    for (const TagChip *chip : std::as_const(m_chips))
        current << chip->name();
    if (current == first)
        return;
    qDeleteAll(m_chips);
    m_chips.clear();
    for (const QString &name : first) {
        auto *chip = new TagChip(name, false, m_line);
        m_chips << chip;
    }
    // New children of a parent that is already visible stay hidden until shown, so this call both
    // places the chips and makes them appear.
    placeChips();
}

QList<TagChip *> TagStrip::shownChips() const
{
    QList<TagChip *> shown;
    // isHidden tells what placeChips decided for each chip. isVisible would also be false for
    // every chip while the window itself is not on screen.
    for (TagChip *chip : m_chips)
        if (!chip->isHidden())
            shown << chip;
    return shown;
}

// Tries the largest count first and drops one chip from the end each time. With widths 60, 50, 70,
// 40 and room 200, four need 60 + 56 + 76 + 46 = 238 and fail, three need 192 and fit, so the
// answer is 3. The loop stops above 1 because a single chip is accepted without measuring it.
int TagStrip::fitting(const QList<int> &widths, int room)
{
    for (int n = std::min<int>(4, int(widths.size())); n > 1; --n) {
        int width = 0;
        for (int i = 0; i < n; ++i)
            width += widths[i] + (i > 0 ? 6 : 0);
        if (width <= room)
            return n;
    }
    return widths.isEmpty() ? 0 : 1;
}

// Chips are positioned by hand inside m_line, which has no layout, so this must run after every
// change of the chips or of the width. Those that do not fit stay in m_chips, hidden, and return
// when the strip grows.
void TagStrip::placeChips()
{
    QList<int> widths;
    for (const TagChip *chip : std::as_const(m_chips))
        widths << chip->sizeHint().width();
    const int shown = fitting(widths, m_line->width());
    int x = 0;
    for (int i = 0; i < m_chips.size(); ++i) {
        TagChip *chip = m_chips[i];
        chip->setVisible(i < shown);
        if (i >= shown)
            continue;
        // Only the first chip can be wider than the line, because fitting accepts it unmeasured,
        // so only that one is cut to the line's width. A chip of 300 in a line of 288 gets 288.
        const int width = std::min(widths[i], i == 0 ? m_line->width() : widths[i]);
        chip->setGeometry(x, 0, width, chip->sizeHint().height());
        x += width + 6;
    }
}

void TagStrip::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeChips();
}

void TagStrip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(QRectF(0, 0, width(), 1), Theme::line.color());
}

// --- The screen ---

AllNotesView::AllNotesView(AppModel *model, QWidget *parent)
    : QWidget(parent), m_model(model), m_filter(new ZelkField(QString(), 28, Theme::surface())),
      m_tree(new VaultTreeView(model)), m_tags(new TagStrip(model)), m_previewPane(new PaneCard(true)),
      m_previewController(new EditorController(this))
{
    // The panes are built first, then the signals are connected, and the closing followSnapshot
    // call fills the screen from the snapshot the model already has, since the signal reports only
    // later changes.
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);

    auto *treePane = new PaneCard(true, this);
    treePane->setFixedWidth(treeWidth);
    auto *column = new QVBoxLayout(treePane);
    column->setContentsMargins(12, 16, 12, 16);
    column->setSpacing(12);
    m_filter->setObjectName(QStringLiteral("notesFilter"));
    column->addWidget(m_filter);
    m_tree->setParent(treePane);
    column->addWidget(m_tree, 1);
    m_tags->setParent(treePane);
    column->addWidget(m_tags);
    layout->addWidget(treePane);

    m_previewPane->setParent(this);
    auto *previewLayout = new QVBoxLayout(m_previewPane);
    previewLayout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_previewPane, 1);

    connect(m_filter, &ZelkField::textChanged, this, &AllNotesView::filterChanged);
    connect(m_tree->tree(), &VaultTreeModel::selectionChanged, this, &AllNotesView::showPreview);
    connect(model, &AppModel::snapshotChanged, this, &AllNotesView::followSnapshot);
    followSnapshot();
}

void AllNotesView::registerRoute()
{
    DetailRegistry::shared().add(Route::allNotes, {[](AppModel *model, const Route &) { return new AllNotesView(model); }, {}, {}});
}

void AllNotesView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Fills the whole widget, so the gap of 12 between the two panes has the surface colour too.
    painter.fillRect(rect(), Theme::surface().color());
}

void AllNotesView::followSnapshot()
{
    const VaultSnapshot &snapshot = m_model->snapshot();
    m_filter->lineEdit()->setPlaceholderText(
        Catalog::tr("Filter %n notes", nullptr, int(snapshot.notes.size())));
    VaultTreeModel *tree = m_tree->tree();
    // The first level opens by default, and again only once the tree was closed by hand and
    // the number of top-level folders changed.
    const qsizetype topFolders = snapshot.root.folders.size();
    // m_topFolders starts without a value, which differs from any count, so the first snapshot
    // always enters here. The new count is stored even when nothing is opened: going from 4 to 5
    // folders while one is open keeps the user's state, and closing them all later opens nothing
    // until the count changes again.
    if (topFolders != m_topFolders) {
        m_topFolders = topFolders;
        if (tree->expanded().isEmpty()) {
            QSet<QString> first;
            for (const FolderNode &folder : snapshot.root.folders)
                first.insert(folder.id);
            tree->setExpanded(first);
        }
    }
    tree->setTree(snapshot.root);
    QStringList names;
    for (const TagCount &tag : snapshot.tags())
        names << tag.name;
    m_tags->setTags(names);
    // Matches shown now were found in an earlier snapshot, so the same text is searched again. The
    // old matches stay on screen until the new answer arrives.
    if (!m_filter->text().isEmpty())
        filterChanged();
    // The selected note may have been edited or removed by this snapshot even though the selection
    // itself did not change.
    showPreview();
}

void AllNotesView::filterChanged()
{
    const QString filter = m_filter->text();
    // A search still waiting for its text gives way to this one; a running one is ignored.
    if (m_search && m_search->isWaiting())
        delete m_search.data();
    // An empty filter takes the matches away without starting a search. An answer still on its way
    // is dropped by the text comparison in the callback below.
    if (filter.isEmpty()) {
        m_tree->tree()->setMatches(std::nullopt);
        return;
    }
    // The first typed character switches the tree to an empty match list while the search runs.
    // Later characters keep the previous matches until they are replaced, so the list does not
    // blink empty at each key.
    if (!m_tree->tree()->showsMatches())
        m_tree->tree()->setMatches(QList<Note>());
    QPointer<AllNotesView> self(this);
    // The answer may come after the view is gone or the text has moved on. If "a" is still being
    // searched when the field already reads "ab", its result no longer equals the text and is
    // ignored.
    m_search = m_model->search(filter, [self, filter](const QList<Note> &notes) {
        if (self && self->m_filter->text() == filter)
            self->m_tree->tree()->setMatches(notes);
    });
}

// A selection whose id the model no longer knows counts as no selection and leads to the empty
// page.
void AllNotesView::showPreview()
{
    const std::optional<QString> &selection = m_tree->tree()->selection();
    const std::optional<Note> note = selection ? m_model->note(*selection) : std::nullopt;
    // On the first call with nothing selected, `note` and m_shown are both empty and compare
    // equal. m_hasPage keeps that case from returning before the empty page has been built.
    if (m_hasPage && note == m_shown)
        return;
    m_hasPage = true;
    m_shown = note;
    // A note link inside the page can lead here through the tree's selection, so the page being
    // replaced may be the one whose click is still being handled.
    if (m_page)
        discard(m_page);
    m_page = note ? notePage(*note) : emptyPage();
    m_previewPane->layout()->addWidget(m_page);
}

QWidget *AllNotesView::emptyPage()
{
    auto *page = new QWidget(m_previewPane);
    page->setObjectName(QStringLiteral("emptyPreview"));
    auto *layout = new QVBoxLayout(page);
    layout->setSpacing(8);
    layout->addStretch(1);
    layout->addWidget(new Mascot(Mascot::Pose::idea, 128, page), 0, Qt::AlignHCenter);
    auto *text = new Label(Catalog::tr("Pick a note to read it here"), Theme::font(14), Theme::ink2, page);
    text->setObjectName(QStringLiteral("previewEmptyText"));
    layout->addWidget(text, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    return page;
}

// Builds a fresh page for one note. `note` is a reference that ends with the caller, so the
// handlers below copy what they need from it, and they hold the model rather than this view.
QWidget *AllNotesView::notePage(const Note &note)
{
    auto *page = new QWidget(m_previewPane);
    page->setObjectName(QStringLiteral("notePreview"));
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(40, 28, 40, 28);
    layout->setSpacing(12);
    layout->addWidget(new Breadcrumbs(note.folderPath(), [model = m_model](const QString &path) { model->setRoute(model->folderRoute(path)); }, page));
    auto *title = new Label(note.title, Theme::font(28, QFont::DemiBold), Theme::ink, page);
    title->setObjectName(QStringLiteral("previewTitle"));
    layout->addWidget(title);

    auto *facts = new QHBoxLayout;
    facts->setSpacing(6);
    AppModel *model = m_model;
    for (const QString &tag : note.tags) {
        auto *button = new Button(QString(), page);
        button->setObjectName(QStringLiteral("previewTag"));
        auto *inside = new QHBoxLayout(button);
        inside->setContentsMargins(0, 0, 0, 0);
        inside->addWidget(new TagChip(tag, true, button));
        connect(button, &QAbstractButton::clicked, model, [model, tag] { model->openTag(tag); });
        facts->addWidget(button);
    }
    facts->addSpacing(6);
    auto *edited = new Label(Catalog::fill(Catalog::tr("Edited %@"), {DisplayText::relativeLabel(note.modified)}),
                             Theme::font(12), Theme::ink2, page);
    edited->setObjectName(QStringLiteral("previewEdited"));
    facts->addWidget(edited);
    facts->addStretch(1);
    layout->addLayout(facts);

    layout->addSpacing(8);
    // The title has its own label above, so only the text after the heading goes into the body.
    const QString text = MarkdownFile::splitHeading(note.body).rest;
    PreviewLinks links;
    QPointer<AllNotesView> self(this);
    // Selecting in the tree keeps the reader on this screen and lets showPreview swap the page.
    // `self` is tested after the model call, so a view destroyed during that call is not touched.
    links.openNote = [self, model](const QString &title) {
        if (const std::optional<QString> id = model->ensureNote(title); id && self)
            self->m_tree->tree()->setSelection(*id);
    };
    links.openTag = [model](const QString &tag) { model->openTag(tag); };
    // A name that matches no diagram file is left alone.
    links.openDiagram = [model](const QString &name) {
        if (const std::optional<DiagramFile> file = DiagramSnapshot::file(name))
            model->setRoute(Route::diagramAt(file->id));
    };
    QWidget *body = makePreviewText(text, m_previewController, links, page);
    body->setObjectName(QStringLiteral("previewText"));
    layout->addWidget(body, 1);

    auto *actions = new QHBoxLayout;
    actions->setSpacing(8);
    auto *edit = new PrimaryButton(Catalog::tr("Edit note"), false, page);
    edit->setObjectName(QStringLiteral("editNote"));
    connect(edit, &QAbstractButton::clicked, model, [model, id = note.id] { model->setRoute(Route::noteWith(id)); });
    actions->addWidget(edit);
    auto *obsidian = new SecondaryButton(QString(), false, page);
    obsidian->setObjectName(QStringLiteral("openInObsidian"));
    auto *label = new QHBoxLayout(obsidian);
    label->setContentsMargins(14, 0, 14, 0);
    label->setSpacing(6);
    label->addWidget(new Logo(QStringLiteral("obsidian"), 14, obsidian));
    label->addWidget(new Label(Catalog::tr("Open in Obsidian"), Theme::font(13, QFont::Medium), Theme::ink, obsidian));
    // The style's height, the width of the logo and the text.
    obsidian->setFixedSize(label->sizeHint().width(), obsidian->sizeHint().height());
    // Copies the whole note, while the vault is asked for at the moment of the click.
    connect(obsidian, &QAbstractButton::clicked, model, [model, note] {
        Obsidian::open(note.id, note.url, model->vault());
    });
    actions->addWidget(obsidian);
    actions->addStretch(1);
    layout->addLayout(actions);
    return page;
}

} // namespace zelk
