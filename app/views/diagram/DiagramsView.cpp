/*
 * Lists the vault's diagrams as cards and reads their files off the main thread. readList() passes
 * its result to showFiles(), which replaces the cards; the grid then places them and emits
 * laidOut(). That signal, scrolling and resizing lead to readShownCards(), which reads the files
 * of cards in view, once per card. A counter drops list results that a newer read has overtaken.
 * Creating, renaming and removing go through modal requests, whose callbacks hold guarded pointers
 * because the screen may be gone by the time they run.
 */
#include "views/diagram/DiagramsView.h"

#include "views/shell/DetailRouting.h"

#include "design/Appearance.h"
#include "design/Catalog.h"
#include "design/DiagramThumbnail.h"
#include "design/DisplayText.h"
#include "design/ModalRequest.h"
#include "design/PageElements.h"
#include "design/Shapes.h"
#include "design/Theme.h"
#include "model/AppModel.h"
#include "model/Background.h"

#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>
#include <functional>

namespace zelk {

// --- DiagramCard ---

DiagramCard::DiagramCard(const DiagramFile &file, QWidget *parent) : Button(QString(), parent), m_file(file)
{
    setObjectName(QStringLiteral("diagramCard"));
    setFocusPolicy(Qt::NoFocus);
    // The button itself has no text, so the title is given to screen readers here.
    setAccessibleName(file.title);
}

void DiagramCard::setDiagram(const Diagram &diagram)
{
    m_diagram = diagram;
    update();
}

void DiagramCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool dark = Appearance::isDark();
    const QRectF miniature = miniatureRect();
    Shapes::fill(painter, miniature, 10, Theme::surface().resolved(dark));
    // Until the file is read, the card shows just the filled surface.
    if (m_diagram)
        DiagramThumbnail::paint(painter, *m_diagram, miniature, false, dark);
    const QFont titleFont = Theme::font(13, QFont::Medium);
    painter.setFont(titleFont);
    painter.setPen(Theme::ink.resolved(dark));
    const QRectF title(0, miniatureHeight + 8, width(), 18);
    painter.drawText(title, Qt::AlignLeft | Qt::AlignVCenter, Button::fitted(titleFont, m_file.title, width()));
    painter.setFont(Theme::font(12));
    painter.setPen(Theme::ink2.resolved(dark));
    // QRectF's bottom() is top plus height: the title runs from 138 to 156, so the date runs from
    // 164 to 180, the card's full height.
    painter.drawText(QRectF(0, title.bottom() + 8, width(), 16), Qt::AlignLeft | Qt::AlignVCenter,
                     DisplayText::relativeLabel(m_file.modified.toLocalTime()));
}

void DiagramCard::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu menu;
    menu.addAction(Catalog::tr("Rename"), this, &DiagramCard::renameAsked);
    menu.addAction(Catalog::tr("Remove diagram"), this, &DiagramCard::removeAsked);
    // Blocks until the menu closes; a choice is passed on as one of the card's signals, which the
    // screen answers with a modal request.
    menu.exec(event->globalPos());
}

// --- DiagramGrid ---

DiagramGrid::DiagramGrid(QWidget *parent) : QWidget(parent)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

std::pair<int, int> DiagramGrid::columns(int width)
{
    // n cards need n * 240 + (n - 1) * 16 points, so one spacing is added before dividing by 256.
    // A width of 800 gives 816 / 256 = 3 columns, and a width of 200 still gives one.
    const int count = std::max(1, (width + spacing) / (smallest + spacing));
    // At 800 wide the three cards share 800 - 32 and get 256 each. At 480 there is one column,
    // held to 340 with the rest left free; below 240 the single card shrinks with the grid, down
    // to 1.
    const int cardWidth = std::clamp((width - spacing * (count - 1)) / count, 1, largest);
    return {count, cardWidth};
}

void DiagramGrid::setCards(const QList<DiagramCard *> &cards)
{
    // The old cards go from the event loop, so a call that began in one of their signals can
    // finish. The new list must therefore hold none of the old cards.
    for (DiagramCard *card : std::as_const(m_cards))
        card->deleteLater();
    m_cards = cards;
    for (DiagramCard *card : cards) {
        card->setParent(this);
        // A child added to a parent that is already visible stays hidden until it is shown.
        card->show();
    }
    updateGeometry();
    // Called directly because the grid may keep its size, and then no resize event comes.
    place();
}

int DiagramGrid::heightForWidth(int width) const
{
    // Without this, no rows would give a height of minus one spacing.
    if (m_cards.isEmpty())
        return 0;
    const int count = columns(width).first;
    // Rounded up: 7 cards in 3 columns make 3 rows, which are 3 * 180 + 2 * 16 = 572 high.
    const int rows = int((m_cards.size() + count - 1) / count);
    return rows * DiagramCard::height + (rows - 1) * spacing;
}

QSize DiagramGrid::sizeHint() const
{
    // The smallest width gives exactly one column, so this is the grid at its narrowest and
    // tallest.
    return QSize(smallest, heightForWidth(smallest));
}

void DiagramGrid::resizeEvent(QResizeEvent *)
{
    place();
}

void DiagramGrid::place()
{
    const auto [count, cardWidth] = columns(width());
    for (qsizetype i = 0; i < m_cards.size(); ++i) {
        const int column = int(i % count);
        const int row = int(i / count);
        // With 3 columns of 256, card 4 is in column 1 of row 1, at x 272 and y 196.
        m_cards[i]->setGeometry(column * (cardWidth + spacing), row * (DiagramCard::height + spacing), cardWidth, DiagramCard::height);
    }
    Q_EMIT laidOut();
}

// --- DiagramsView ---

DiagramsView::DiagramsView(AppModel *model, QWidget *parent)
    : ScrollPage(QMargins(40, 32, 40, 32), 20, parent), m_model(model)
{
    setObjectName(QStringLiteral("diagramsView"));
    auto *header = new QWidget(page());
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new PageTitle(Catalog::tr("Diagrams"), Catalog::tr("Flows and maps saved as .canvas files, which also open in Obsidian."), header),
                   0, Qt::AlignBottom);
    row->addStretch();
    m_new = new PrimaryButton(Catalog::tr("New diagram"), false, header);
    row->addWidget(m_new, 0, Qt::AlignBottom);
    column()->addWidget(header);
    m_empty = new Label(Catalog::tr("No diagrams yet"), Theme::font(14), Theme::ink2, page());
    m_empty->setObjectName(QStringLiteral("diagramsEmpty"));
    m_empty->hide();
    column()->addWidget(m_empty);
    m_grid = new DiagramGrid(page());
    column()->addWidget(m_grid);
    finish();

    connect(m_new, &QAbstractButton::clicked, this, &DiagramsView::askToCreate);
    // Queued because the grid emits this in the middle of showFiles(), before the page has taken
    // its new size; the cards in view are worked out after that.
    connect(m_grid, &DiagramGrid::laidOut, this, &DiagramsView::readShownCards, Qt::QueuedConnection);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &DiagramsView::readShownCards);
    connect(model, &AppModel::snapshotChanged, this, [this] {
        // Only a changed number of notes counts, so editing a note's text starts no read. A hidden
        // screen skips it too, since showEvent() reads the list anyway.
        if (m_model && m_model->snapshot().notes.size() != m_noteCount && isVisible())
            readList();
    });
}

void DiagramsView::registerRoute()
{
    DetailRegistry::shared().add(Route::diagrams, {[](AppModel *model, const Route &) { return new DiagramsView(model); }, {}, {}});
}

QString DiagramsView::folder(const AppModel &model)
{
    const std::optional<FolderNode> resources = model.snapshot().bucket(Bucket::resources);
    // Without a resources folder, or with an empty id for it, the path still gets a first part, as
    // in "Resources/Diagrams".
    const QString base = resources && !resources->id.isEmpty() ? resources->id : QStringLiteral("Resources");
    return base + QLatin1Char('/') + Catalog::tr("Diagrams");
}

void DiagramsView::showEvent(QShowEvent *event)
{
    ScrollPage::showEvent(event);
    readList();
}

void DiagramsView::resizeEvent(QResizeEvent *event)
{
    ScrollPage::resizeEvent(event);
    // A taller window can uncover cards without changing the grid's size, so laidOut() alone would
    // miss them.
    readShownCards();
}

void DiagramsView::readList()
{
    if (!m_model)
        return;
    m_noteCount = m_model->snapshot().notes.size();
    // Counted before the vault is looked at, so that a read still running for a vault since closed
    // is dropped as well. If reads 4 and 5 overlap, the result of 4 is ignored even when it
    // arrives last.
    const quint64 read = ++m_listRead;
    if (!m_model->vault()) {
        showFiles({});
        return;
    }
    // The work on the pool thread gets its own copy of the vault and touches nothing of the
    // screen.
    const Vault vault = *m_model->vault();
    Background::run(this, nullptr, [vault] { return DiagramFiles::diagrams(vault); }, [this, read](std::vector<DiagramFile> files) {
        // Only the newest read is shown.
        if (read == m_listRead)
            showFiles(std::move(files));
    });
}

void DiagramsView::showFiles(std::vector<DiagramFile> files)
{
    m_files = std::move(files);
    m_empty->setVisible(m_files.empty());
    QList<DiagramCard *> cards;
    for (const DiagramFile &file : m_files) {
        auto *card = new DiagramCard(file, m_grid);
        connect(card, &QAbstractButton::clicked, this, [this, id = file.id] {
            if (m_model)
                m_model->setRoute(Route::diagramAt(id));
        });
        // The file is captured by copy, as a new list read replaces m_files.
        connect(card, &DiagramCard::renameAsked, this, [this, file] { askToRename(file); });
        connect(card, &DiagramCard::removeAsked, this, [this, file] { askToRemove(file); });
        cards.append(card);
    }
    // These cards are all new and unread, so each list read also makes the miniatures be read
    // again as they come into view.
    m_grid->setCards(cards);
    page()->adjustSize();
}

void DiagramsView::readShownCards()
{
    // The grid is still null while the constructor builds the page. A hidden screen reads nothing;
    // showing it reads the list and lays the cards out anew.
    if (!m_grid || !m_model || !m_model->vault() || !isVisible())
        return;
    // The visible area in the grid's coordinates, to compare with card geometry: when the grid's
    // top is 300 above the viewport's, the area starts at y 300.
    const QRect shown(m_grid->mapFrom(viewport(), QPoint(0, 0)), viewport()->size());
    const Vault vault = *m_model->vault();
    for (DiagramCard *card : m_grid->cards()) {
        if (card->isRead() || !card->geometry().intersects(shown))
            continue;
        // Set before the read starts, so scrolling meanwhile does not start a second one. A file
        // that fails is not tried again until the next list read makes a new card.
        card->markReading();
        // A list read may replace the card before its result arrives.
        QPointer<DiagramCard> target(card);
        const QString id = card->file().id;
        // A file that cannot be read or parsed shows a blank miniature.
        Background::run(card, nullptr, [vault, id] {
            try {
                return DiagramFiles::readDiagram(vault, id).diagram;
            } catch (const std::exception &) {
                return Diagram();
            }
        }, [target](const Diagram &diagram) {
            if (target)
                target->setDiagram(diagram);
        });
    }
}

namespace {

// A rename or a removal: a rescan after a success, the notice after a failure, and the list
// read again either way.
void changeFile(const QPointer<DiagramsView> &view, const QPointer<AppModel> &model, const std::function<void(const Vault &)> &change)
{
    if (!model || !model->vault())
        return;
    try {
        change(*model->vault());
        // Skipped when the change throws, so a failure leaves the snapshot as it was.
        model->reload(true);
    } catch (const std::exception &error) {
        model->setErrorMessage(Background::describe(error));
    }
    // The change needs only the model and goes ahead when the screen is gone. The list is asked
    // for here because a rename need not alter the number of notes, which is all the snapshot
    // handler compares.
    if (view)
        view->readList();
}

} // namespace

void DiagramsView::askToCreate()
{
    if (!m_model)
        return;
    ModalRequest request;
    request.title = Catalog::tr("New diagram");
    request.pose = Mascot::Pose::idea;
    QPointer<DiagramsView> self(this);
    QPointer<AppModel> model = m_model;
    request.kind = ModalRequest::Prompt{QStringLiteral("Name"), QStringLiteral("Create"), QString(), [model](const QString &name) {
        if (!model || !model->vault())
            return;
        try {
            // The folder is worked out when the prompt is confirmed, not when it opens. The route
            // follows the path returned, and a failure leaves the route alone.
            const QString path = DiagramFiles::createDiagram(*model->vault(), name, folder(*model));
            model->setRoute(Route::diagramAt(path));
        } catch (const std::exception &error) {
            model->setErrorMessage(Background::describe(error));
        }
    }};
    m_model->setModal(request);
}

void DiagramsView::askToRename(const DiagramFile &file)
{
    if (!m_model)
        return;
    ModalRequest request;
    request.title = Catalog::fill(Catalog::tr("Rename “%@”"), {file.title});
    request.pose = Mascot::Pose::idea;
    QPointer<DiagramsView> self(this);
    QPointer<AppModel> model = m_model;
    // The id is copied, since the card that asked and its file may be gone when the name is
    // confirmed.
    request.kind = ModalRequest::Prompt{QStringLiteral("Name"), QStringLiteral("Rename"), file.title, [self, model, id = file.id](const QString &name) {
        // The prompt starts with the title: confirming the file's own name leaves it in place.
        changeFile(self, model, [&](const Vault &vault) {
            if (!DiagramFiles::isOwnName(id, name))
                DiagramFiles::renameDiagram(vault, id, name);
        });
    }};
    m_model->setModal(request);
}

void DiagramsView::askToRemove(const DiagramFile &file)
{
    if (!m_model)
        return;
    ModalRequest request;
    request.title = Catalog::tr("Remove diagram?");
    request.message = Catalog::fill(Catalog::tr("“%@” goes to the Trash, so you can still get it back."), {file.title});
    request.pose = Mascot::Pose::think;
    QPointer<DiagramsView> self(this);
    QPointer<AppModel> model = m_model;
    request.kind = ModalRequest::Confirm{QStringLiteral("Move to Trash"), [self, model, id = file.id] {
        // Nothing is removed before the confirmation. If the move throws, changeFile() shows the
        // notice and reads the list again, so the card stays as long as the file does.
        changeFile(self, model, [&](const Vault &vault) { vault.moveToTrash(id); });
    }};
    m_model->setModal(request);
}

} // namespace zelk
