/*
 * Builds the page where a user backs up the vault to a git remote or keeps it in iCloud Drive. The
 * view holds no state of its own: redraw throws the page away and builds it again from the model
 * whenever one of three model signals arrives. Clicks go back to the model, directly for a sync or
 * an interval change, and through a modal question for whatever turns a service on or off. The
 * model then reports the change by signal, and that brings the new state onto the page.
 */
#include "views/sync/SyncView.h"

#include "design/Catalog.h"
#include "design/Controls.h"
#include "design/DisplayText.h"
#include "design/ElidedLabel.h"
#include "design/PageElements.h"
#include "design/PointerButton.h"
#include "design/ScrollPage.h"
#include "design/Shapes.h"
#include "design/Theme.h"
#include "design/ToolTip.h"
#include "model/AppModel.h"
#include "services/GitSync.h"
#include "services/ICloudDrive.h"
#include "views/shell/DetailRouting.h"
#include "views/shell/MainView.h"

#include <QDir>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QVBoxLayout>

namespace zelk {

using namespace Qt::Literals::StringLiterals;

namespace {

// Shared by the card's fill and its ring, so that their corners follow the same curve.
constexpr qreal cardRadius = 14;

// A card of the surface colour; the connected one has an accent ring 1.5 wide inside its edge.
class SyncCard : public Card
{
public:
    SyncCard(bool ringed, QWidget *parent) : Card(Theme::surface(), cardRadius, parent), m_ringed(ringed) {}

protected:
    void paintEvent(QPaintEvent *event) override
    {
        // The base paints first, so the ring lies on top of the fill. It has also finished its own
        // painting before a second QPainter opens on this widget, which matters because Qt allows
        // one active painter per device.
        Card::paintEvent(event);
        if (!m_ringed)
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        Shapes::strokeInside(painter, rect(), cardRadius, Theme::accent(), 1.5);
    }

private:
    bool m_ringed;
};

// Installs the layout on the widget, which must not have one yet. The margins are zeroed because a
// Qt layout otherwise takes its margins from the style.
QHBoxLayout *rowLayout(QWidget *widget, int spacing)
{
    auto *layout = new QHBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

// The card's header, 36 high: logo, name, room for a state on the right.
QHBoxLayout *header(QWidget *card, QVBoxLayout *column, const QString &logo, const QString &name)
{
    auto *box = new QWidget(card);
    box->setFixedHeight(36);
    QHBoxLayout *layout = rowLayout(box, 10);
    layout->addWidget(new Logo(logo, 20, box));
    layout->addWidget(new Label(name, Theme::font(15, QFont::Medium), Theme::ink, box));
    layout->addStretch(1);
    column->addWidget(box);
    return layout;
}

// With an empty text only the dot is built, and no child named stateText exists. The name becomes
// the box's object name.
QWidget *dotAndText(QWidget *parent, const ZColor &color, const QString &text, const char *name)
{
    auto *box = new QWidget(parent);
    box->setObjectName(QLatin1String(name));
    QHBoxLayout *layout = rowLayout(box, 6);
    layout->addWidget(new StatusDot(color, box), 0, Qt::AlignVCenter);
    if (!text.isEmpty()) {
        auto *label = new Label(text, Theme::font(12, QFont::Medium), color, box);
        label->setObjectName(u"stateText"_s);
        layout->addWidget(label);
    }
    return box;
}

QString relative(const QDateTime &date) { return DisplayText::relativeTime(date); }

} // namespace

// The repository prompt's example and the prefixes that shortRemote strips are both built from
// this, so they change together.
const QString SyncView::host = u"github.com"_s;

void SyncView::registerRoute()
{
    // The factory ignores the route it is given, since this screen takes no parameters.
    DetailRegistry::shared().add(Route::sync, {[](AppModel *model, const Route &) { return new SyncView(model); }, {}, {}});
    // The loop belongs to the owner the main view passes in, not to a SyncView, so automatic sync
    // does not depend on this screen being open.
    MainView::addLoop([](AppModel *model, QObject *owner) { model->autoSyncLoop(owner); });
}

SyncView::SyncView(AppModel *model, QWidget *parent)
    : QWidget(parent), m_model(model), m_page(new ScrollPage(QMargins(40, 32, 40, 32), 24, this))
{
    setObjectName(u"SyncView"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_page);
    // A change of vault counts as well as a change of sync state, because the iCloud card and the
    // title depend on where the vault lies. The interval has a signal of its own. The signals only
    // announce later changes, hence the first redraw by hand below.
    connect(model, &AppModel::syncChanged, this, &SyncView::redraw);
    connect(model, &AppModel::vaultChanged, this, &SyncView::redraw);
    connect(model, &AppModel::autoSyncRevisionChanged, this, &SyncView::redraw);
    redraw();
}

// The constructor draws what the model already knows; this asks it to look again each time the
// screen appears. Qt also sends show events when a minimised window is restored.
void SyncView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_model->refreshSync();
}

// Decided by the vault's present folder and not by a stored setting, so it follows a move at once.
// Without a vault it is false.
bool SyncView::inICloud() const { return m_model->vault() && ICloudDrive::contains(m_model->vault()->root()); }

// The order of the tests decides the wording. A problem outranks the pending count, so a failed
// sync with 0 changes pending does not read as synced. iCloud is considered only when no
// repository is connected. A problem without a connection leaves the title alone and shows only in
// the banner.
QString SyncView::title() const
{
    const SyncStatus &sync = m_model->sync();
    if (sync.isConnected && sync.problem)
        return Catalog::tr("Sync needs attention");
    if (sync.isConnected && sync.pending == 0)
        return Catalog::tr("Everything is synced");
    if (sync.isConnected)
        return Catalog::tr("%n changes to sync", nullptr, int(sync.pending));
    if (inICloud())
        return Catalog::tr("Synced with iCloud");
    return Catalog::tr("Keep a safe copy");
}

// 0 stands for switched off and 60 has its own phrase; other values are put in as they are, so 15
// gives "Every 15 minutes".
QString SyncView::intervalLabel(int minutes)
{
    if (minutes == 0)
        return Catalog::tr("Off");
    if (minutes == 60)
        return Catalog::tr("Every hour");
    return Catalog::fill(Catalog::tr("Every %lld minutes"), {QString::number(minutes)});
}

QString SyncView::shortRemote(const std::optional<QString> &remote)
{
    QString text = remote.value_or(QString());
    text.remove("https://"_L1 + host + u'/');
    text.remove("git@"_L1 + host + u':');
    text.remove(".git"_L1);
    return text;
}

void SyncView::redraw()
{
    const SyncStatus &sync = m_model->sync();
    // Painting stays off from the clearing to the last section, so a half-built page is not shown.
    // An early return added in between would leave the page frozen, since updates come back only
    // at the end. Pointers to the page's widgets must not be kept across a redraw.
    m_page->setUpdatesEnabled(false);
    m_page->clear();
    QWidget *page = m_page->page();

    auto *head = new QWidget(page);
    auto *headLayout = new QVBoxLayout(head);
    headLayout->setContentsMargins(0, 0, 0, 0);
    headLayout->setSpacing(4);
    // The local label hides the method of the same name, even within its own initialiser, so the
    // call needs the explicit this.
    auto *title = new Label(this->title(), Theme::font(36, QFont::DemiBold), Theme::ink, head);
    title->setObjectName(u"title"_s);
    headLayout->addWidget(title);
    headLayout->addWidget(new Label(Catalog::tr("Your vault stays plain Markdown. Sync just keeps a copy somewhere safe."),
                                    Theme::font(13), Theme::ink2, head));
    m_page->column()->addWidget(head);

    // Does not ask whether a repository is connected, so the problem of a failed first connection
    // can be shown too.
    if (sync.problem) {
        auto *banner = new QWidget(page);
        banner->setObjectName(u"problem"_s);
        QHBoxLayout *layout = rowLayout(banner, 8);
        auto *dotBox = new QWidget(banner);
        auto *dotLayout = new QVBoxLayout(dotBox);
        // The margin at the top lowers the dot towards the middle of the first text line; centring
        // it would let it sink as the text wraps.
        dotLayout->setContentsMargins(0, 5, 0, 0);
        dotLayout->addWidget(new StatusDot(Theme::amber, dotBox));
        dotLayout->addStretch(1);
        layout->addWidget(dotBox, 0, Qt::AlignTop);
        // Selectable, so the text git gave can be copied; at most four lines of it.
        auto *text = new Label(*sync.problem, Theme::font(13), Theme::ink, banner);
        text->setObjectName(u"problemText"_s);
        text->setWordWrap(true);
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        text->setMaximumHeight(4 * QFontMetrics(text->font()).lineSpacing());
        // Aligned to the top so that a text longer than the height limit loses its end and not its
        // beginning.
        text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        layout->addWidget(text, 1, Qt::AlignTop);
        m_page->column()->addWidget(banner);
    }

    auto *cards = new QWidget(page);
    QHBoxLayout *cardsLayout = rowLayout(cards, 16);
    // The GitHub card takes the width the fixed iCloud card leaves: in a row 1000 wide that is
    // 1000 - 388 - 16 = 596.
    cardsLayout->addWidget(github(cards), 1);
    QWidget *cloud = icloud(cards);
    cloud->setFixedWidth(388);
    cardsLayout->addWidget(cloud);
    m_page->column()->addWidget(cards);

    auto *note = new Label(Catalog::tr("Use one at a time. iCloud can damage a Git repository while syncing it."),
                           Theme::font(12), Theme::ink3, page);
    m_page->column()->addWidget(note);
    if (!sync.history.isEmpty())
        m_page->column()->addWidget(history());
    m_page->finish();
    m_page->setUpdatesEnabled(true);
}

// Takes over a value made without a parent by giving it to the row. A null value leaves a row with
// its label alone. The value gets no stretch here, so it sits at the right at its own width unless
// the caller raises its factor.
QWidget *SyncView::fact(QWidget *card, const QString &label, QWidget *value)
{
    auto *row = new Row(40, card);
    row->content()->addWidget(new Label(label, Theme::font(13), Theme::ink2, row));
    row->content()->addStretch(1);
    if (value) {
        value->setParent(row);
        row->content()->addWidget(value, 0);
    }
    return row;
}

QWidget *SyncView::github(QWidget *parent)
{
    const SyncStatus &sync = m_model->sync();
    auto *card = new SyncCard(sync.isConnected, parent);
    card->setObjectName(u"githubCard"_s);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(0);
    QHBoxLayout *top = header(card, column, u"github"_s, u"GitHub"_s);
    if (sync.isConnected) {
        // Colour and text are chosen separately. The colour looks only at the problem, while the
        // text puts a running sync first, so a retry after a failure shows "Syncing" beside an
        // amber dot. Connected but without a last sync time, the text stays empty and only the dot
        // appears.
        const ZColor color = sync.problem ? Theme::amber : Theme::green;
        QString text;
        if (sync.isSyncing)
            text = Catalog::tr("Syncing");
        else if (sync.problem)
            text = Catalog::tr("Not synced");
        else if (const std::optional<QDateTime> last = m_model->lastSync())
            text = Catalog::fill(Catalog::tr("Synced %@"), {relative(*last)});
        top->addWidget(dotAndText(card, color, text, "syncState"));

        auto *repository = new ElidedLabel(shortRemote(sync.remote), Theme::font(13, QFont::Medium), Theme::ink);
        repository->setObjectName(u"repository"_s);
        // Cutting in the middle keeps both the owner at the start and the end of the repository's
        // name; the tooltip has the full remote.
        repository->setElideMode(Qt::ElideMiddle);
        repository->setAlignment(Qt::AlignRight);
        repository->setToolTip(ToolTip::plain(sync.remote.value_or(QString())));
        QWidget *repositoryRow = fact(card, Catalog::tr("Repository"), repository);
        // Gives the label a share of the free width, which the row's spacer would otherwise claim
        // whole. The cast holds only as long as fact returns a Row.
        static_cast<Row *>(repositoryRow)->content()->setStretchFactor(repository, 1);
        column->addWidget(repositoryRow);

        // The label comes from the model's value, not from the entries, so a setting of 30 would
        // still read "Every 30 minutes". Choosing an entry only tells the model; the label changes
        // with the next redraw.
        auto *menu = new SelectMenu(intervalLabel(m_model->autoSyncMinutes()), 26, false);
        menu->setObjectName(u"intervalMenu"_s);
        for (const int minutes : {15, 60, 0}) {
            QAction *action = menu->entries()->addAction(intervalLabel(minutes));
            action->setData(minutes);
            connect(action, &QAction::triggered, this, [this, minutes] { m_model->setAutoSyncMinutes(minutes); });
        }
        column->addWidget(fact(card, Catalog::tr("Auto-commit"), menu));

        // Stays null without commits, and the row is still added so the card keeps its three
        // facts.
        QWidget *lastCommit = nullptr;
        if (!sync.history.isEmpty()) {
            // Relies on the history being ordered newest first.
            const GitCommit &newest = sync.history.first();
            const QString text = newest.subject + ", "_L1 + relative(newest.date);
            auto *label = new ElidedLabel(text, Theme::font(13, QFont::Medium), Theme::ink);
            label->setObjectName(u"lastCommit"_s);
            label->setAlignment(Qt::AlignRight);
            label->setToolTip(ToolTip::plain(text));
            lastCommit = label;
        }
        QWidget *lastCommitRow = fact(card, Catalog::tr("Last commit"), lastCommit);
        if (lastCommit)
            static_cast<Row *>(lastCommitRow)->content()->setStretchFactor(lastCommit, 1);
        column->addWidget(lastCommitRow);

        column->addSpacing(12);
        auto *buttons = new QWidget(card);
        QHBoxLayout *buttonsLayout = rowLayout(buttons, 8);
        buttonsLayout->addStretch(1);
        auto *turnOff = new SecondaryButton(Catalog::tr("Turn off"), true, buttons);
        turnOff->setObjectName(u"turnOffGitHub"_s);
        connect(turnOff, &Button::clicked, this, &SyncView::askToStopGitHub);
        buttonsLayout->addWidget(turnOff);
        auto *now = new SecondaryButton(Catalog::tr("Sync now"), true, buttons);
        now->setObjectName(u"syncNow"_s);
        // Blocks a second start from here while a sync runs. The button is enabled again by being
        // rebuilt, not by a call on this one.
        now->setEnabled(!sync.isSyncing);
        connect(now, &Button::clicked, this, [model = m_model] { model->syncNow(); });
        buttonsLayout->addWidget(now);
        column->addWidget(buttons);
        column->addStretch(1);
    } else {
        column->addSpacing(6);
        auto *text = new Label(Catalog::tr("Back up to a repository of yours, with a history of every change."),
                               Theme::font(13), Theme::ink2, card);
        text->setWordWrap(true);
        column->addWidget(text);
        column->addSpacing(20);
        // The stretch pushes the button to the card's bottom edge, level with the iCloud card's
        // button even when the two texts wrap to different heights.
        column->addStretch(1);
        // Syncing without being connected means the first connection is still under way, hence the
        // other label and the disabled button.
        auto *connectButton = new SecondaryButton(sync.isSyncing ? Catalog::tr("Connecting") : Catalog::tr("Connect GitHub"),
                                                  false, card);
        connectButton->setObjectName(u"connectGitHub"_s);
        connectButton->setEnabled(!sync.isSyncing);
        connect(connectButton, &Button::clicked, this, &SyncView::askForRepository);
        column->addWidget(connectButton, 0, Qt::AlignLeft);
    }
    return card;
}

QWidget *SyncView::icloud(QWidget *parent)
{
    const bool on = inICloud();
    auto *card = new SyncCard(false, parent);
    card->setObjectName(u"icloudCard"_s);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(6);
    QHBoxLayout *top = header(card, column, u"icloud"_s, u"iCloud"_s);
    if (on)
        top->addWidget(dotAndText(card, Theme::green, Catalog::tr("On"), "icloudState"));
    auto *text = new Label(on ? Catalog::tr("This vault is in iCloud Drive, so it reaches your iPhone and iPad.")
                              : Catalog::tr("Keep the vault in iCloud Drive to reach it on your iPhone and iPad."),
                           Theme::font(13), Theme::ink2, card);
    text->setWordWrap(true);
    column->addWidget(text);
    column->addSpacing(20);
    column->addStretch(1);
    auto *button = new SecondaryButton(on ? Catalog::tr("Turn off") : Catalog::tr("Turn on iCloud"), false, card);
    button->setObjectName(u"icloudButton"_s);
    // The slot is picked when the card is built, together with the button's text, so the two
    // agree. After a move the vault's signal rebuilds the card with the opposite pair.
    connect(button, &Button::clicked, this, on ? &SyncView::askToLeaveICloud : &SyncView::askToMove);
    column->addWidget(button, 0, Qt::AlignLeft);
    return card;
}

QWidget *SyncView::history()
{
    auto *box = new QWidget(m_page->page());
    box->setObjectName(u"history"_s);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new SectionLabel(Catalog::tr("History"), box));
    const QFont mono = Theme::monospaced(12);
    // Takes the first 8 commits at most: 20 commits give 8 rows, 3 give 3.
    for (const GitCommit &commit : m_model->sync().history.mid(0, 8)) {
        auto *row = new Row(42, box);
        row->setObjectName(u"historyRow"_s);
        row->setProperty("hash", commit.hash);
        auto *hash = new Label(commit.hash, mono, Theme::ink2, row);
        // A fixed width makes the subjects start at the same place in each row.
        hash->setFixedWidth(88);
        row->content()->addWidget(hash);
        auto *subject = new ElidedLabel(commit.subject, Theme::font(13), Theme::ink, row);
        row->content()->addWidget(subject, 1);
        row->content()->addWidget(new Label(relative(commit.date), Theme::font(12), Theme::ink2, row));
        column->addWidget(row);
    }
    return box;
}

void SyncView::askToStopGitHub()
{
    ModalRequest request;
    request.title = Catalog::tr("Turn off GitHub sync?");
    request.message = Catalog::tr("Zelk stops sending changes. Your notes and the copy on GitHub stay as they are.");
    request.pose = Mascot::Pose::think;
    // Captures the model and not the view, as the other questions here do, so the answer still
    // works if the screen has been closed meanwhile. The model has to outlive the modal.
    request.kind = ModalRequest::Confirm{u"Turn off"_s, [model = m_model] { model->stopSync(); }};
    m_model->setModal(request);
}

// Outside iCloud Drive the prompt opens at once. Inside it, the steps are a confirmation, the move
// out, and then the prompt from the move's callback.
void SyncView::askForRepository()
{
    if (!inICloud()) {
        showRepositoryPrompt(m_model);
        return;
    }
    ModalRequest request;
    request.title = Catalog::tr("Switch to GitHub?");
    request.message = Catalog::tr("Only one can be on at a time, so the vault moves from iCloud Drive to your Documents "
                                  "folder first.");
    request.pose = Mascot::Pose::idea;
    // The prompt follows only a vault that left iCloud Drive: a failed move shows its notice.
    request.kind = ModalRequest::Confirm{u"Switch"_s, [model = m_model] {
        model->turnOffICloud([model] {
            // The vault is fetched from the model again because the move changes its root; a path
            // remembered from before would still point into iCloud Drive.
            if (model->vault() && !ICloudDrive::contains(model->vault()->root()))
                showRepositoryPrompt(model);
        });
    }};
    m_model->setModal(request);
}

// Static and given the model, so that the callback of a finished move can open the prompt without
// needing a SyncView.
void SyncView::showRepositoryPrompt(AppModel *model)
{
    ModalRequest request;
    request.title = Catalog::tr("Connect GitHub");
    request.message = Catalog::tr("Your notes will be sent to this repository, so make it a private one. Zelk uses the "
                                  "Git login already on this Mac.");
    request.pose = Mascot::Pose::idea;
    request.kind = ModalRequest::Prompt{"git@"_L1 + host + ":you/notes.git"_L1, u"Connect"_s, QString(),
                                        [model](const QString &remote) { model->connectGitHub(remote); }};
    model->setModal(request);
}

void SyncView::askToLeaveICloud()
{
    ModalRequest request;
    request.title = Catalog::tr("Turn off iCloud?");
    request.message = Catalog::tr("The vault moves from iCloud Drive to your Documents folder, on this Mac only. It "
                                  "stops reaching your iPhone and iPad.");
    request.pose = Mascot::Pose::think;
    request.kind = ModalRequest::Confirm{u"Turn off"_s, [model = m_model] { model->turnOffICloud(); }};
    m_model->setModal(request);
}

void SyncView::askToMove()
{
    // Without a vault there is nothing to move, so no question appears.
    if (!m_model->vault())
        return;
    const QString root = m_model->vault()->root();
    ModalRequest request;
    // Availability is tested first, because neither of the other two questions can be carried out
    // without iCloud Drive. The second test looks for a repository in the vault's folder and not
    // at the sync status, so a vault under git with no connected remote also gets the question
    // that warns about its local history.
    if (!ICloudDrive::isAvailable()) {
        request = ModalRequest::notice(Catalog::tr("iCloud Drive is off"),
                                       Catalog::tr("Turn on iCloud Drive in System Settings, then try again."),
                                       Mascot::Pose::think);
    } else if (GitSync(root).isRepository()) {
        request.title = Catalog::tr("Switch to iCloud?");
        request.message = Catalog::tr("Only one can be on at a time. GitHub sync turns off and this Mac's Git history goes "
                                      "to the Trash. The copy on GitHub stays.");
        request.pose = Mascot::Pose::idea;
        request.kind = ModalRequest::Confirm{u"Switch"_s, [model = m_model] { model->switchToICloud(); }};
    } else {
        request.title = Catalog::tr("Move vault to iCloud?");
        // Only the folder's own name is shown: a root ending in "Documents/Notes" gives "Notes".
        request.message = Catalog::fill(Catalog::tr("%@ moves to iCloud Drive. If Obsidian uses this vault, you'll need to "
                                                    "reopen it from the new place."),
                                        {QDir(root).dirName()});
        request.pose = Mascot::Pose::idea;
        request.kind = ModalRequest::Confirm{u"Move to iCloud"_s, [model = m_model] { model->turnOnICloud(); }};
    }
    // The three branches only fill in the request, and this one call shows whichever was chosen.
    m_model->setModal(request);
}

} // namespace zelk
