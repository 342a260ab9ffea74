/*
 * Shows the model's unsorted notes as a paged list and passes links and mail dropped on the screen
 * to one process-wide import function. A snapshot change, a skip or a request to show skipped
 * notes leads to build(), which filters the notes into m_visible and shows either the list page or
 * the empty screen. The list asks back by index for widgets and heights, so m_visible and the
 * height caches must be ready before the list's model changes. Drops take their own path:
 * receive() hands links over at once, and mail after a pool thread has saved it to a temporary
 * file.
 */
#include "views/browse/InboxView.h"

#include "design/Catalog.h"
#include "design/Controls.h"
#include "design/DisplayText.h"
#include "design/Mascot.h"
#include "design/Paged.h"
#include "design/PageElements.h"
#include "design/PointerButton.h"
#include "design/ScrollPage.h"
#include "model/AppModel.h"
#include "support/FileSystem.h"
#include "views/browse/BrowseLabel.h"
#include "views/browse/NoteList.h"
#include "views/shell/DetailRouting.h"

#include <QCoreApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QFile>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QThreadPool>
#include <QUuid>
#include <QVBoxLayout>
#include <algorithm>
#include <fcntl.h>
#include <memory>

namespace zelk {

namespace {

const QString uriList = QStringLiteral("text/uri-list");
const QString mozUrl = QStringLiteral("text/x-moz-url");
const QString mail = QStringLiteral("message/rfc822");

// A function-local static, made on first use and shared by all views, so the import can be set
// before any InboxView exists.
InboxView::DropImport &dropImport()
{
    static InboxView::DropImport import;
    return import;
}

// The accent outline over the screen while a drag it takes is over it; clicks go through.
class DropOutline : public QWidget
{
public:
    explicit DropOutline(QWidget *parent) : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setObjectName(QStringLiteral("dropOutline"));
        hide();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // A pen 2 wide reaches 1 to each side of its path, so a path 11 in from the edge paints
        // from 10 to 12 in.
        QPen pen(Theme::accent(), 2, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
        pen.setMiterLimit(10);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        // Stroked inside the rectangle 10 in from the screen's edges.
        painter.drawRoundedRect(QRectF(rect()).adjusted(11, 11, -11, -11), 13, 13);
    }
};

// Firefox's link: the address, a line break, the title, in UTF-16.
QUrl mozLink(const QByteArray &data)
{
    // The length is counted in 16-bit units, not bytes: 40 bytes of data are 20 units.
    const QString text = QString::fromUtf16(reinterpret_cast<const char16_t *>(data.constData()), data.size() / 2);
    // Section 0 is the text before the first line break, or the whole text when there is none;
    // trimming also takes off a carriage return left before the break.
    return QUrl(text.section(QLatin1Char('\n'), 0, 0).trimmed());
}

} // namespace

InboxView::InboxView(AppModel *model, QWidget *parent) : QWidget(parent), m_model(model)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    setAcceptDrops(true);
    // Made before the first build(), which raises it above the content.
    m_outline = new DropOutline(this);
    // The rows and their destinations follow every snapshot (the unsorted notes are set before).
    connect(model, &AppModel::snapshotChanged, this, &InboxView::build);
    // The notes the model already holds are shown now, without waiting for the next snapshot.
    build();
}

InboxView::~InboxView() = default;

void InboxView::registerRoute()
{
    // The factory makes the view without a parent, so placing and owning it falls to whoever calls
    // the factory.
    DetailRegistry::shared().add(Route::inbox, {[](AppModel *model, const Route &) { return new InboxView(model); }, {}, {}});
}

void InboxView::setDropImport(DropImport import)
{
    dropImport() = std::move(import);
}

// Hides one note from this view's list and leaves the model alone. skipped() reports the id at
// once; the rows follow when the event loop runs the queued build.
void InboxView::skip(const QString &id)
{
    m_skipped.insert(id);
    // The row that asked is still in its click.
    QMetaObject::invokeMethod(this, &InboxView::build, Qt::QueuedConnection);
}

void InboxView::showSkipped()
{
    m_skipped.clear();
    // The button being clicked sits in the header that build() throws away, so the rebuild has to
    // wait until the click is over.
    QMetaObject::invokeMethod(this, &InboxView::build, Qt::QueuedConnection);
}

// Filters the notes, resets the height caches, then brings the content in line. The page and its
// list are kept from one build to the next while notes wait; the header is what gets remade. The
// test for the empty screen looks at all unsorted notes, so with every note skipped the page
// stays, with no rows but with its button to show them again.
void InboxView::build()
{
    const QList<Note> &unsorted = m_model->unsorted();
    m_visible.clear();
    for (const Note &note : unsorted)
        if (m_skipped.isEmpty() || !m_skipped.contains(note.id))
            m_visible.append(note);
    // Heights are measured again: the notes and the look may have changed.
    m_kinds = QList<qint8>(m_visible.size(), -1);
    m_kindHeights.fill(-1);

    if (unsorted.isEmpty()) {
        // A null m_page with m_content set means the empty screen is already up, and it is kept.
        // It is made on the first build, or when the last waiting note has gone and the page must
        // make way.
        if (m_page || !m_content) {
            if (m_content)
                discard(m_content);
            // The list, its model and the header's button all live under the page just discarded,
            // so their pointers are cleared with it; list() and showSkippedButton() hand them out.
            m_page = nullptr;
            m_list = nullptr;
            m_rows = nullptr;
            m_showSkipped = nullptr;
            auto *zero = new QWidget(this);
            zero->setObjectName(QStringLiteral("inboxZero"));
            auto *stack = new QVBoxLayout(zero);
            stack->setSpacing(8);
            stack->addStretch(1);
            stack->addWidget(new Mascot(Mascot::Pose::happy, 160, zero), 0, Qt::AlignHCenter);
            stack->addWidget(browseLabel(Catalog::tr("Inbox zero"), Theme::font(38, QFont::DemiBold), Theme::ink, zero, "inboxZeroTitle"), 0,
                             Qt::AlignHCenter);
            stack->addWidget(browseLabel(Catalog::tr("Everything has a home. New captures will land here."), Theme::font(14), Theme::ink2,
                                  zero, "inboxZeroLine"),
                             0, Qt::AlignHCenter);
            stack->addStretch(1);
            m_content = zero;
            layout()->addWidget(zero);
        }
        // Widgets added later are stacked above earlier ones, so the outline has to be raised
        // again over new content.
        m_outline->raise();
        return;
    }

    if (!m_page) {
        if (m_content)
            discard(m_content);
        // Coming from the empty screen or from nothing, the page is built once and then reused;
        // the callbacks given to the list read m_visible at the time they are called, not a copy
        // from now.
        m_page = new ScrollPage(QMargins(40, 32, 40, 32), 20, this);
        m_content = m_page;
        layout()->addWidget(m_page);
        m_rows = new NoteListModel(m_page);
        m_list = new Paged(m_rows, pageSize, 0, nullptr, m_page->page());
        m_list->setObjectName(QStringLiteral("inboxList"));
        m_list->setRowWidgets(
            [this](const QModelIndex &index) -> QWidget * {
                // m_visible is replaced before the model is told, so the list may still ask for a
                // row past the new end; it gets a blank widget instead of a read out of range.
                return index.row() < m_visible.size() ? row(m_visible.at(index.row())) : new QWidget;
            },
            [this](const QModelIndex &index, int) { return rowHeight(index.row()); });
        // An empty widget holds place 0 of the column, so the code below can swap in the header
        // the same way on the first build as on later ones.
        m_page->column()->addWidget(new QWidget(m_page->page()));
        m_page->column()->addWidget(m_list);
        m_page->finish();
    }

    // The header, made anew: the count is of every unsorted note, skipped ones too.
    auto *header = new QWidget(m_page->page());
    header->setObjectName(QStringLiteral("inboxHeader"));
    auto *top = new QHBoxLayout(header);
    top->setContentsMargins(0, 0, 0, 0);
    const qsizetype count = unsorted.size();
    const QString title = Catalog::tr("%n notes to sort", nullptr, int(count));
    top->addWidget(new PageTitle(title, Catalog::tr("Pick a home for each note. Nothing moves until you say so."), header), 0, Qt::AlignVCenter);
    top->addStretch(1);
    m_showSkipped = nullptr;
    if (!m_skipped.isEmpty()) {
        m_showSkipped = new SecondaryButton(Catalog::tr("Show %n skipped", nullptr, int(m_skipped.size())), false, header);
        m_showSkipped->setObjectName(QStringLiteral("showSkipped"));
        connect(m_showSkipped, &QAbstractButton::clicked, this, &InboxView::showSkipped);
        top->addWidget(m_showSkipped, 0, Qt::AlignVCenter);
    }
    // Taken while it is still in place 0. replaceWidget() removes this item from the layout
    // without deleting it, which leaves both the old widget and the item to be disposed of here.
    QLayoutItem *old = m_page->column()->itemAt(0);
    m_page->column()->replaceWidget(old->widget(), header);
    discard(old->widget());
    delete old;

    // Comes after m_visible, m_kinds and m_kindHeights are renewed, since the list may ask for
    // rows and heights as soon as its notes change.
    m_rows->setNotes(m_visible);
    m_outline->raise();
}

// Sorts the note into a kind and returns the height measured for that kind, so a long list needs
// at most four shared measurements between builds, plus those for previews that go beyond plain
// letters. An index outside m_visible has height 0.
int InboxView::rowHeight(int index)
{
    if (index < 0 || index >= m_visible.size())
        return 0;
    const Note &note = m_visible.at(index);
    // A row is as tall as its parts: a preview line or none, tag chips or none; a preview that
    // may need another font for some of its letters is measured on its own.
    qint8 &kind = m_kinds[index];
    if (kind < 0) {
        const QString preview = note.preview();
        // Plain means every UTF-16 unit is below U+0100; an empty preview counts as plain too.
        const bool plain = std::all_of(preview.cbegin(), preview.cend(), [](QChar c) { return c.unicode() < 0x100; });
        // Bit 1 stands for a preview and bit 2 for tags: a note with both is kind 3, one with tags
        // alone is kind 2. Kind 4 lies past the end of m_kindHeights and marks a row measured for
        // itself.
        kind = !plain ? qint8(kindHeights) : qint8((preview.isEmpty() ? 0 : 1) | (note.tags.isEmpty() ? 0 : 2));
    }
    // Kind 4 binds the reference to this local, so its height is measured on each request and is
    // not kept for other rows.
    int unknown = -1;
    int &height = kind < kindHeights ? m_kindHeights[kind] : unknown;
    if (height < 0) {
        // Measured as the list would measure the row's widget in its place.
        QWidget *viewport = m_list->view()->viewport();
        // The sample is never shown. Its deletion at the end of the block also takes it out of the
        // viewport.
        const std::unique_ptr<QWidget> sample(row(note));
        sample->setParent(viewport);
        // Applies the style and fonts that a widget normally gets when first shown; without it the
        // size hint could be that of an unstyled row.
        sample->ensurePolished();
        height = sample->sizeHint().height();
    }
    return height;
}

// Builds the full widget of one row, both for the list and as the sample in rowHeight(). The
// caller owns the result. The note is a reference into m_visible, which the next build replaces,
// so the handlers below keep copies of what they need.
QWidget *InboxView::row(const Note &note)
{
    auto *row = new Row(0);
    row->setObjectName(QStringLiteral("inboxRow"));
    row->setAccessibleName(note.title);
    QHBoxLayout *line = row->content();
    line->setContentsMargins(0, 12, 0, 12);
    line->setSpacing(12);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto *titleLine = new QHBoxLayout;
    titleLine->setSpacing(8);
    auto *open = new SurfaceButton(false, 6, row);
    open->setObjectName(QStringLiteral("rowTitle"));
    open->setAccessibleName(note.title);
    open->setFixedHeight(24);
    auto *inside = new QHBoxLayout(open);
    // The left padding hangs out of the row, where nothing is drawn: the text starts where the
    // preview's does.
    inside->setContentsMargins(0, 0, 4, 0);
    Label *title = browseLabel(note.title, Theme::font(14, QFont::Medium), Theme::ink, open, "rowTitleText");
    title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // A title 300 wide keeps at least 300, one 900 wide at least 420; the ignored size policy lets
    // the layout go below the text's full width down to that.
    title->setMinimumWidth(std::min(Button::textWidth(title->font(), note.title), 420));
    inside->addWidget(title);
    connect(open, &QAbstractButton::clicked, m_model, [model = m_model, id = note.id] { model->setRoute(Route::noteWith(id)); });
    titleLine->addWidget(open);
    for (qsizetype i = 0; i < std::min<qsizetype>(3, note.tags.size()); ++i) {
        auto *chip = new TagChip(note.tags.at(i), false, row);
        chip->setObjectName(QStringLiteral("rowTag"));
        titleLine->addWidget(chip, 0, Qt::AlignVCenter);
    }
    titleLine->addStretch(1);
    texts->addLayout(titleLine);
    const QString preview = note.preview();
    if (!preview.isEmpty()) {
        Label *first = browseLabel(preview, Theme::font(13), Theme::ink2, row, "rowPreview");
        // A long preview must not set the width of the row, so its size hint is ignored and it
        // takes the width that is left.
        first->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        texts->addWidget(first);
    }
    line->addLayout(texts, 1);
    line->addSpacing(12);

    line->addWidget(browseLabel(DisplayText::relativeLabel(note.modified, m_model->now()), Theme::font(12), Theme::ink3, row, "rowAge"), 0,
                    Qt::AlignVCenter);

    auto *choose = new SelectMenu(Catalog::tr("Choose"), 26, false, row);
    choose->setObjectName(QStringLiteral("rowChoose"));
    // A few screens of rows each hold every folder: their entries wait for the menu.
    choose->fillLater([model = m_model, note](QMenu *menu) {
        for (const QString &path : model->destinations()) {
            QAction *action = menu->addAction(DisplayText::menuLabel(DisplayText::breadcrumb(path)));
            action->setData(path);
            // The connection holds its own note and path and has the model as its context, so it
            // does not depend on the row or on m_visible.
            QObject::connect(action, &QAction::triggered, model, [model, note, path] { model->file(note, path); });
        }
    });
    line->addWidget(choose, 0, Qt::AlignVCenter);

    auto *later = new SurfaceButton(false, 6, row);
    later->setObjectName(QStringLiteral("rowSkip"));
    later->setAccessibleName(Catalog::tr("Skip"));
    later->setFixedHeight(26);
    auto *skipRow = new QHBoxLayout(later);
    skipRow->setContentsMargins(8, 0, 8, 0);
    skipRow->addWidget(browseLabel(Catalog::tr("Skip"), Theme::font(12, QFont::Medium), Theme::ink2, later, "rowSkipText"));
    connect(later, &QAbstractButton::clicked, this, [this, id = note.id] { skip(id); });
    line->addWidget(later, 0, Qt::AlignVCenter);
    return row;
}

// --- Drops ---

bool InboxView::accepts(const QMimeData &data)
{
    return data.hasFormat(uriList) || data.hasFormat(mozUrl) || data.hasFormat(mail);
}

// Touches no member, which lets receive() call it from a pool thread.
std::optional<QString> InboxView::copyMail(const QByteArray &message)
{
    const QString path = QDir(QDir::tempPath()).filePath(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(".eml"));
    // open() takes bytes, so the path is first put into the encoding used for file names.
    const QByteArray location = QFile::encodeName(path);
    // A new file only (nothing there, not even a link) and the user's alone: the temporary
    // folder is shared with every other user.
    UniqueFd fd(::open(location.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!fd)
        return std::nullopt;
    // A copy that could not be written in full is closed and removed, so no partial mail reaches
    // the import.
    if (!FileSystem::tryWriteAll(fd.get(), message.constData(), message.size())) {
        fd.reset();
        QFile::remove(path);
        return std::nullopt;
    }
    return path;
}

bool InboxView::receive(const QMimeData &data)
{
    // A copy of the function, so a mail still being saved goes to the import that was set at the
    // time of the drop.
    const DropImport import = dropImport();
    if (!import)
        return false;
    QList<QUrl> links;
    for (const QUrl &url : data.urls())
        if (url.isValid() && !url.isEmpty())
            links.append(url);
    // The fallback for a drag whose URL list gave nothing usable; when it gave a link, this one is
    // not added as well.
    if (links.isEmpty() && data.hasFormat(mozUrl)) {
        const QUrl link = mozLink(data.data(mozUrl));
        if (link.isValid() && !link.isEmpty())
            links.append(link);
    }
    // Links have no temporary copy behind them, so there is nothing to do once the import is
    // finished.
    for (const QUrl &link : links)
        import(link, [] {});
    if (!links.isEmpty())
        return true;
    if (!data.hasFormat(mail))
        return false;
    // Written off the main thread; the import runs back on it, and the copy goes after.
    QThreadPool::globalInstance()->start([message = data.data(mail), import, context = QPointer<AppModel>(m_model)] {
        // The message was copied out of the mime data before the thread began, because that data
        // lasts no longer than the drop event.
        const std::optional<QString> copy = copyMail(message);
        if (!copy)
            return;
        // Posted to the application object and not to the view, which may be closed before the
        // file is written.
        QMetaObject::invokeMethod(
            qApp,
            [copy = *copy, import, context] {
                // The model's guard is read here on the main thread; if the model is gone, no
                // import runs and the copy is removed at once.
                if (!context) {
                    QFile::remove(copy);
                    return;
                }
                import(QUrl::fromLocalFile(copy), [copy] { QFile::remove(copy); });
            },
            Qt::QueuedConnection);
    });
    return true;
}

void InboxView::setTargeted(bool targeted)
{
    if (m_targeted == targeted)
        return;
    m_targeted = targeted;
    m_outline->setGeometry(rect());
    m_outline->setVisible(targeted);
    m_outline->raise();
}

void InboxView::dragEnterEvent(QDragEnterEvent *event)
{
    if (!dropImport() || !event->mimeData() || !accepts(*event->mimeData())) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    setTargeted(true);
}

// Relies on the answer given when the drag entered, without looking through its data again on each
// move.
void InboxView::dragMoveEvent(QDragMoveEvent *event)
{
    if (m_targeted)
        event->acceptProposedAction();
    else
        event->ignore();
}

void InboxView::dragLeaveEvent(QDragLeaveEvent *event)
{
    QWidget::dragLeaveEvent(event);
    setTargeted(false);
}

void InboxView::dropEvent(QDropEvent *event)
{
    // Comes before the checks because a drop ends the drag without a leave event; otherwise the
    // outline would stay on the screen.
    setTargeted(false);
    if (!dropImport() || !event->mimeData() || !accepts(*event->mimeData())) {
        event->ignore();
        return;
    }
    receive(*event->mimeData());
    event->acceptProposedAction();
}

// The outline is in no layout, so its size is kept equal to the view's by hand.
void InboxView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_outline->setGeometry(rect());
}

} // namespace zelk
