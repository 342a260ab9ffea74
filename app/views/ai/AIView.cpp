/*
 * Builds the page for connecting AI apps and setting what they may do, and keeps its list of
 * recent actions current. The sections are made once in the constructor; later only the connection
 * controls, the action rows, the rule count and the chosen card are redrawn. The first show asks
 * for the connection status, and its end starts a timer that calls reload(). Each reload reads in
 * the background and hands the result to apply(). Cards and switches all go through change(),
 * which updates m_access and saves it.
 */
#include "views/ai/AIView.h"

#include "ai/AIActionFeed.h"
#include "ai/AIRules.h"
#include "ai/ClaudeDesktopConfig.h"
#include "design/Catalog.h"
#include "design/Controls.h"
#include "design/CopyRow.h"
#include "design/DisplayText.h"
#include "design/PageElements.h"
#include "design/PointerButton.h"
#include "design/ScrollPage.h"
#include "design/Shapes.h"
#include "design/Toggle.h"
#include "design/UrlOpener.h"
#include "model/AppModel.h"
#include "model/Background.h"
#include "support/Errors.h"
#include "views/shell/DetailRouting.h"

#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace zelk {

using namespace Qt::Literals::StringLiterals;

namespace {

// The layout belongs to `widget` from here on. Its margins are cleared because a new layout
// otherwise takes the style's own.
QVBoxLayout *columnOf(QWidget *widget, int spacing = 0)
{
    auto *layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

// Title and detail, 2 apart, as a switch row and the rules line show them.
QWidget *titled(const QString &title, const QString &detail, QWidget *parent, Label **detailLabel = nullptr)
{
    auto *column = new QWidget(parent);
    QVBoxLayout *layout = columnOf(column, 2);
    auto *titleLabel = new Label(title, Theme::font(13, QFont::Medium), Theme::ink, column);
    titleLabel->setObjectName(u"rowTitle"_s);
    layout->addWidget(titleLabel);
    auto *detailText = new Label(detail, Theme::font(12), Theme::ink2, column);
    detailText->setObjectName(u"rowDetail"_s);
    layout->addWidget(detailText);
    // Callers that change the detail later ask for its label, as the rules line does for its
    // count.
    if (detailLabel)
        *detailLabel = detailText;
    return column;
}

// One approval level: a card that is the whole click target, filled and ringed when chosen.
class ApprovalCard : public Button
{
public:
    ApprovalCard(const QString &title, const QString &detail, QWidget *parent) : Button(QString(), parent)
    {
        setMinimumHeight(78);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        QVBoxLayout *layout = columnOf(this, 4);
        // Replaces the zero margins that columnOf() set with the card's padding.
        layout->setContentsMargins(12, 12, 12, 12);
        auto *titleLabel = new Label(title, Theme::font(13, QFont::Medium), Theme::ink, this);
        titleLabel->setObjectName(u"cardTitle"_s);
        layout->addWidget(titleLabel);
        auto *detailLabel = new Label(detail, Theme::font(12), Theme::ink2, this);
        detailLabel->setWordWrap(true);
        layout->addWidget(detailLabel);
        layout->addStretch(1);
        // The labels cover most of the card, so the mouse has to pass through them for a click to
        // reach the button.
        for (QWidget *child : {static_cast<QWidget *>(titleLabel), static_cast<QWidget *>(detailLabel)})
            child->setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    void setSelected(bool selected)
    {
        m_selected = selected;
        // The property mirrors m_selected, so the state can also be read by name from outside the
        // class.
        setProperty("selected", selected);
        update();
    }
    bool isSelected() const { return m_selected; }
    // The sizes come from the layout, since the button's own text is empty and the words sit in
    // child labels. Each has a floor of 78, the minimum height set above.
    QSize sizeHint() const override { return layout()->sizeHint().expandedTo({0, 78}); }
    QSize minimumSizeHint() const override { return layout()->minimumSize().expandedTo({0, 78}); }
    bool hasHeightForWidth() const override { return true; }
    // The detail wraps, so a narrower card needs more height.
    int heightForWidth(int width) const override { return std::max(78, layout()->heightForWidth(width)); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect());
        const QPainterPath shape = Shapes::roundedRect(box, 10);
        painter.fillPath(shape, m_selected ? Theme::accentSoft().color() : Theme::surface().color());
        if (m_selected) {
            QPen pen(Theme::accent(), 1);
            // A pen of width 1 is centred on its path. Moving the path in by 0.5 keeps the whole
            // ring inside the card, and the radius shrinks with it from 10 to 9.5.
            painter.setPen(pen);
            painter.setBrush(Qt::NoBrush);
            painter.drawPath(Shapes::roundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 9.5));
        }
    }

private:
    bool m_selected = false;
};

// One switch row. `flag` points to the member of AIAccess that the switch reads and writes, so one
// loop can serve every row, and `name` becomes the switch's object name.
struct Ability
{
    QString title;
    QString detail;
    bool AIAccess::*flag;
    const char *name;
};

// The order here is the order on the page. The texts are translated on each call, not once at
// program start. A new ability needs its member in AIAccess and a line here.
QList<Ability> abilityRows()
{
    const QString read = Catalog::tr("Read access");
    const QString write = Catalog::tr("Write access");
    return {
        {Catalog::tr("Read notes"), read, &AIAccess::canRead, "canRead"},
        {Catalog::tr("Search the vault"), read, &AIAccess::canSearch, "canSearch"},
        {Catalog::tr("Create notes"), write, &AIAccess::canCreateNotes, "canCreateNotes"},
        {Catalog::tr("Create projects, areas and topics"), write, &AIAccess::canCreateFolders, "canCreateFolders"},
        {Catalog::tr("Add to existing notes"), write, &AIAccess::canAppend, "canAppend"},
        {Catalog::tr("Move notes"), write, &AIAccess::canFile, "canFile"},
        {Catalog::tr("Edit and rename notes"), write, &AIAccess::canEditNotes, "canEditNotes"},
        {Catalog::tr("Manage tasks"), write, &AIAccess::canManageTasks, "canManageTasks"},
        {Catalog::tr("Create and edit diagrams"), write, &AIAccess::canEditDiagrams, "canEditDiagrams"},
        {Catalog::tr("Rename and move folders"), write, &AIAccess::canManageFolders, "canManageFolders"},
        {Catalog::tr("Move to Trash"), write, &AIAccess::canTrash, "canTrash"},
        {Catalog::tr("Sync the vault"), Catalog::tr("Sends your vault to its repository"), &AIAccess::canSync, "canSync"},
        {Catalog::tr("Read email"), Catalog::tr("Read access to your stored mail"), &AIAccess::canReadEmail, "canReadEmail"},
        {Catalog::tr("Write email drafts"), Catalog::tr("Only you can send them"), &AIAccess::canDraftEmail, "canDraftEmail"},
        {Catalog::tr("Organize email"), Catalog::tr("Mark, archive and delete"), &AIAccess::canManageEmail, "canManageEmail"},
    };
}

// How a row ends: Undo, "Undone" or nothing.
enum class RowEnd { nothing, undo, undone };

} // namespace

void AIView::registerRoute()
{
    DetailRegistry::shared().add(Route::ai, {[](AppModel *model, const Route &) { return new AIView(model); }, {}, {}});
}

// The access settings are read once, here, and m_access is the page's copy from then on. The feed
// is held by a shared pointer so that a background read can keep it alive after the page has gone.
AIView::AIView(AppModel *model, QWidget *parent)
    : QWidget(parent),
      m_model(model),
      m_access(AIAccess::load(AIAccess::defaultDirectory())),
      m_feed(std::make_shared<AIActionFeed>(AIActionLog(AIAccess::defaultDirectory()).path))
{
    setObjectName(u"AIView"_s);
    auto *layout = columnOf(this);
    m_page = new ScrollPage(QMargins(40, 32, 40, 32), 28, this);
    m_page->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    layout->addWidget(m_page);

    // The order of these calls is the order on the page. banner() and recent() also create the
    // widgets that drawControls() and drawActions() fill later.
    QVBoxLayout *column = m_page->column();
    column->addWidget(banner());
    column->addWidget(otherApps());
    column->addWidget(approval());
    auto *columns = new QWidget(m_page->page());
    auto *row = new QHBoxLayout(columns);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(40);
    // Both columns get the same share of the width, and the shorter one stays at the top instead
    // of being spread over the height of the other.
    row->addWidget(abilities(), 1, Qt::AlignTop);
    row->addWidget(recent(), 1, Qt::AlignTop);
    column->addWidget(columns);
    m_page->finish();

    m_loop.setInterval(intervalMs);
    // The exact moment doesn't matter here, so the system may shift the timer a little to wake up
    // less often. It is only set up here; the first show starts it.
    m_loop.setTimerType(Qt::CoarseTimer);
    connect(&m_loop, &QTimer::timeout, this, &AIView::reload);
    // Connected after banner() has made the line and the controls that the slot draws into.
    connect(model, &AppModel::claudeChanged, this, &AIView::drawControls);
}

AIView::~AIView() = default;

void AIView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A page that is hidden and shown again keeps its loop, so the status check and the start
    // happen once.
    if (m_started)
        return;
    m_started = true;
    // The loop starts once the first status check has ended; the list stays empty until then.
    QPointer<AIView> self(this);
    m_model->refreshClaude([self] {
        // The check can end after the page was closed.
        if (!self)
            return;
        self->reload();
        self->m_loop.start();
    });
}

// --- Banner ---

QString AIView::connectionLine(bool desktop, bool code, bool isOutdated)
{
    // Goes before the other cases, because a connection that points to the old place has to be
    // renewed whichever app it belongs to.
    if (isOutdated)
        return Catalog::tr("Zelk moved. Reconnect so Claude can find it.");
    // Tested before the single cases, which would otherwise name one app when both are connected.
    if (code && desktop)
        return Catalog::tr("Claude Desktop and Claude Code can use your vault.");
    if (code)
        return Catalog::tr("Claude Code can use your vault.");
    if (desktop)
        return Catalog::tr("Claude Desktop can use your vault.");
    return Catalog::tr("Zelk's MCP server gives Claude access to your vault. Installed in one click.");
}

QWidget *AIView::banner()
{
    auto *box = new Card(Theme::accentSoft(), 14, m_page->page());
    box->setObjectName(u"banner"_s);
    // With margins of 24 above and below, 58 is left for the two lines of text and the tile of 52.
    box->setFixedHeight(106);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(24, 24, 24, 24);
    row->setSpacing(16);

    auto *tile = new Card(Theme::panel, 12, box);
    // A logo of 32 with 10 on each side makes 52.
    tile->setFixedSize(52, 52);
    auto *tileLayout = new QHBoxLayout(tile);
    tileLayout->setContentsMargins(10, 10, 10, 10);
    tileLayout->addWidget(new Logo(u"claude"_s, 32, tile), 0, Qt::AlignCenter);
    row->addWidget(tile);

    auto *text = new QWidget(box);
    QVBoxLayout *lines = columnOf(text, 4);
    lines->addWidget(new Label(Catalog::tr("Connect to Claude"), Theme::font(30, QFont::DemiBold), Theme::ink, text));
    // Empty for now; drawControls() writes the line at the end of this method.
    m_line = new Label(QString(), Theme::font(13), Theme::ink2, text);
    m_line->setObjectName(u"connectionLine"_s);
    lines->addWidget(m_line);
    row->addWidget(text);
    row->addStretch(1);

    m_controls = new QWidget(box);
    auto *controls = new QHBoxLayout(m_controls);
    controls->setContentsMargins(0, 0, 0, 0);
    controls->setSpacing(8);
    row->addWidget(m_controls);
    // Needs m_line and m_controls with its layout, which exist from here on.
    drawControls();
    return box;
}

// Shows the model's current connection status. The controls are thrown away and built anew on each
// call, so nothing of an earlier state can remain: a connected app gets a chip and a menu,
// otherwise there is a single Connect button.
void AIView::drawControls()
{
    const AppModel::ClaudeStatus &status = m_model->claude();
    m_line->setText(connectionLine(status.desktop, status.code, status.isOutdated));
    QLayout *layout = m_controls->layout();
    // takeAt() gives up the item, and deleting a layout item leaves its widget alive, so the two
    // are disposed of separately.
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *widget = item->widget())
            discard(widget);
        delete item;
    }
    if (status.desktop || status.code) {
        // One colour serves both the dot and the text: amber when the connection must be renewed,
        // green otherwise.
        const ZColor colour = status.isOutdated ? Theme::amber : Theme::green;
        auto *chip = new Card(Theme::panel, 7, m_controls);
        chip->setObjectName(u"chip"_s);
        chip->setFixedHeight(30);
        auto *chipRow = new QHBoxLayout(chip);
        chipRow->setContentsMargins(12, 0, 12, 0);
        chipRow->setSpacing(6);
        chipRow->addWidget(new StatusDot(colour, chip), 0, Qt::AlignVCenter);
        auto *chipText = new Label(status.isOutdated ? Catalog::tr("Needs reconnecting") : Catalog::tr("Connected"),
                                   Theme::font(13, QFont::Medium), colour, chip);
        chipText->setObjectName(u"chipText"_s);
        chipRow->addWidget(chipText, 0, Qt::AlignVCenter);
        layout->addWidget(chip);

        auto *menu = new SelectMenu(Catalog::tr("Manage"), 30, false, m_controls);
        menu->setObjectName(u"manage"_s);
        // Read on each rebuild, so a status change that arrives during an action doesn't bring
        // back an active menu.
        menu->setEnabled(!m_working);
        QAction *reconnect = menu->entries()->addAction(Catalog::tr("Reconnect"));
        reconnect->setObjectName(u"reconnect"_s);
        // Reconnecting is the same call as connecting.
        connect(reconnect, &QAction::triggered, this,
                [this] { work([this](std::function<void()> done) { m_model->connectClaude(std::move(done)); }); });
        QAction *disconnect = menu->entries()->addAction(Catalog::tr("Disconnect"));
        disconnect->setObjectName(u"disconnect"_s);
        connect(disconnect, &QAction::triggered, this,
                [this] { work([this](std::function<void()> done) { m_model->disconnectClaude(std::move(done)); }); });
        layout->addWidget(menu);
    } else {
        auto *button = new PrimaryButton(Catalog::tr("Connect"), false, m_controls);
        button->setObjectName(u"connect"_s);
        button->setEnabled(!m_working);
        connect(button, &QAbstractButton::clicked, this,
                [this] { work([this](std::function<void()> done) { m_model->connectClaude(std::move(done)); }); });
        layout->addWidget(button);
    }
}

// Runs a connect or disconnect with the controls switched off, so a second one can't be started
// from here meanwhile. The action has to call the function it is given when it ends, after a
// failure too, or the controls stay off.
void AIView::work(const std::function<void(std::function<void()>)> &action)
{
    m_working = true;
    drawControls();
    // The action may end after the page has gone, and then there is nothing left to redraw.
    QPointer<AIView> self(this);
    action([self] {
        if (!self)
            return;
        self->m_working = false;
        self->drawControls();
    });
}

// --- Other MCP clients ---

QWidget *AIView::otherApps()
{
    auto *section = new QWidget(m_page->page());
    section->setObjectName(u"otherApps"_s);
    QVBoxLayout *layout = columnOf(section);
    layout->addWidget(new SectionLabel(Catalog::tr("Connect another AI app"), section));
    auto *text = new Label(
        Catalog::tr("In the app's MCP settings, add a STDIO server with these values. It needs to run on this Mac."),
        Theme::font(13), Theme::ink2, section);
    text->setWordWrap(true);
    layout->addWidget(text);
    layout->addSpacing(10);

    auto *box = new Card(Theme::surface(), 10, section);
    QVBoxLayout *rows = columnOf(box);
    // Taken when the page is built; the rows are not refreshed afterwards.
    const QString path = m_model->mcpServerPath;
    const QList<CopyRow *> copyRows{
        new CopyRow(Catalog::tr("Name"), ClaudeDesktopConfig::serverName.toString(), std::nullopt, box),
        new CopyRow(Catalog::tr("Command"), path, std::nullopt, box),
        new CopyRow(Catalog::tr("JSON"), ClaudeDesktopConfig::snippet(path),
                    Catalog::tr("For apps that take a settings file"), box),
    };
    // Matched to copyRows by position, so a row added there needs its name at the same place here.
    const char *names[] = {"nameRow", "commandRow", "jsonRow"};
    for (int i = 0; i < copyRows.size(); ++i) {
        // Lines go between the rows, so the first has none above it.
        if (i > 0)
            rows->addWidget(new DividerLine(Qt::Horizontal, box));
        copyRows[i]->setObjectName(QLatin1StringView(names[i]));
        rows->addWidget(copyRows[i]);
    }
    layout->addWidget(box);
    return section;
}

// --- Approval and capabilities ---

QWidget *AIView::approval()
{
    auto *section = new QWidget(m_page->page());
    QVBoxLayout *layout = columnOf(section, 8);
    layout->addWidget(new SectionLabel(Catalog::tr("How much the AI asks first"), section));
    auto *cards = new QWidget(section);
    auto *row = new QHBoxLayout(cards);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    // Local to this method, which is why the functions below capture a copy of the level and not a
    // reference to the entry.
    const struct
    {
        ApprovalLevel level;
        QString title;
        QString detail;
    } levels[] = {
        {ApprovalLevel::always, Catalog::tr("Ask for everything"), Catalog::tr("Every change waits for you.")},
        {ApprovalLevel::important, Catalog::tr("Ask for important changes"),
         Catalog::tr("New notes go through. Changes to what exists wait.")},
        {ApprovalLevel::trusted, Catalog::tr("Act and let me undo"), Catalog::tr("Nothing waits. You can undo here.")},
    };
    for (const auto &level : levels) {
        auto *card = new ApprovalCard(level.title, level.detail, cards);
        // The stored value of the level doubles as the card's object name.
        card->setObjectName(level.level.rawValue());
        card->setSelected(m_access.approval == level.level);
        // Each card compares the current level with its own, so running all refreshers marks the
        // new choice and clears the old one.
        m_approvalRefreshers.append([this, card, value = level.level] { card->setSelected(m_access.approval == value); });
        // The click doesn't mark the card itself. change() does that through the refreshers, so
        // the cards follow m_access.
        connect(card, &QAbstractButton::clicked, this, [this, value = level.level] {
            change([value](AIAccess &access) { access.approval = value; });
        });
        row->addWidget(card, 1);
    }
    layout->addWidget(cards);
    return section;
}

// The way from a click to the settings file: `edit` works on a copy, which is compared with the
// current settings and then takes their place.
void AIView::change(const std::function<void(AIAccess &)> &edit)
{
    AIAccess changed = m_access;
    edit(changed);
    // Choosing what is already chosen writes nothing.
    if (changed == m_access)
        return;
    // Stored before the refreshers run, since they read m_access, and before save(), which writes
    // from it.
    m_access = changed;
    for (const auto &refresh : m_approvalRefreshers)
        refresh();
    save();
}

void AIView::save()
{
    // Only what this screen edits: a vault path or an assistant allowed elsewhere since the
    // screen loaded stays, and a file that does not read as an object is left alone.
    m_model->patchAIAccess(m_access.capabilityMembers());
}

QWidget *AIView::abilities()
{
    auto *section = new QWidget(m_page->page());
    section->setObjectName(u"abilities"_s);
    QVBoxLayout *layout = columnOf(section);
    layout->addWidget(new SectionLabel(Catalog::tr("What the AI can do"), section));
    // The row's entry is gone after its turn of the loop, so the switch's handler captures the
    // member pointer by value.
    for (const Ability &ability : abilityRows()) {
        auto *row = new Row(58, section);
        row->setObjectName(u"abilityRow"_s);
        row->content()->addWidget(titled(ability.title, ability.detail, row));
        row->content()->addStretch(1);
        // Reads the member that the row stands for, so the switch starts in the stored state.
        auto *toggle = new ZelkToggle(m_access.*ability.flag, row);
        toggle->setObjectName(QLatin1StringView(ability.name));
        // The switch already shows the new state when it reports it, so unlike the cards it has no
        // refresher.
        connect(toggle, &ZelkToggle::switched, this, [this, flag = ability.flag](bool on) {
            change([flag, on](AIAccess &access) { access.*flag = on; });
        });
        row->content()->addWidget(toggle);
        layout->addWidget(row);
    }
    // The count in this line is the one known now. apply() replaces the text through m_rulesText
    // when a count has been read.
    auto *rules = new Row(58, section);
    rules->setObjectName(u"rulesLine"_s);
    rules->content()->addWidget(titled(Catalog::tr("Rules for the AI"),
                                       Catalog::tr("AGENTS.md, %n rules", nullptr, int(m_rules)),
                                       rules, &m_rulesText));
    rules->content()->addStretch(1);
    auto *edit = new SecondaryButton(Catalog::tr("Edit"), true, rules);
    edit->setObjectName(u"editRules"_s);
    connect(edit, &QAbstractButton::clicked, this, &AIView::editRules);
    rules->content()->addWidget(edit);
    layout->addWidget(rules);
    return section;
}

QString AIView::defaultRules()
{
    return Catalog::tr("# Rules for the AI\n\n- Ask before filing anything into Archive.\n");
}

// Opens the vault's rules file in the user's editor and creates it with the default text when it
// is missing. The file work runs in the background, and opening waits for it, so the editor finds
// a complete file.
void AIView::editRules()
{
    if (!m_model->vault())
        return;
    const QString path = AIRules::url(m_model->vault()->root());
    // Fetched before the background work starts, so that work needs nothing but two copied
    // strings.
    const QString text = defaultRules();
    QPointer<AIView> self(this);
    Background::run(
        this, nullptr,
        [path, text] {
            return Background::failureOf([&] {
                // Made only when missing, and never over a file that appeared meanwhile.
                QFile file(path);
                // NewOnly makes the check and the creation one step: an existing file fails to
                // open here and keeps its content. That failure counts as success, because the
                // file is there to be opened.
                if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
                    if (file.exists())
                        return;
                    throw FileError(path, file.errorString());
                }
                const QByteArray bytes = text.toUtf8();
                // A short write counts as a failure, and the flush brings out errors that
                // buffering would still hide, such as a full disk.
                if (file.write(bytes) != bytes.size() || !file.flush()) {
                    // Kept before the removal, which resets the file's error.
                    const QString why = file.errorString();
                    // Half a file left behind would pass for the user's own rules the next time.
                    file.remove();
                    throw FileError(path, why);
                }
            });
        },
        [this, path](const std::optional<QString> &failure) {
            if (failure) {
                m_model->setErrorMessage(*failure);
                return;
            }
            // Reached for a new file and for one that already existed.
            UrlOpener::open(QUrl::fromLocalFile(path));
        });
}

// --- Recent actions ---

QWidget *AIView::recent()
{
    auto *section = new QWidget(m_page->page());
    section->setObjectName(u"recent"_s);
    QVBoxLayout *layout = columnOf(section);
    layout->addWidget(new SectionLabel(Catalog::tr("Recent AI actions"), section));
    m_actionRows = new QWidget(section);
    // Gives the widget the layout that drawActions() empties and fills.
    columnOf(m_actionRows);
    layout->addWidget(m_actionRows);
    // Nothing has been read yet, so this puts up the line for an empty list.
    drawActions();
    return section;
}

// The verb depends on the kind of action, and the title goes in after translation, so a language
// can place it where it likes: an edit of "Plan" reads Edited “Plan”.
QString AIView::headline(const AIAction &action)
{
    using Kind = AIAction::Kind;
    QString key;
    // There is no default case, so the compiler can warn when a new kind has no text here.
    switch (action.kind) {
    case Kind::read: key = Catalog::tr("Read “%@”"); break;
    case Kind::search: key = Catalog::tr("Searched “%@”"); break;
    case Kind::file: key = Catalog::tr("Filed “%@”"); break;
    case Kind::createNote:
    case Kind::createFolder: key = Catalog::tr("Created “%@”"); break;
    case Kind::append: key = Catalog::tr("Added to “%@”"); break;
    case Kind::edit: key = Catalog::tr("Edited “%@”"); break;
    case Kind::rename: key = Catalog::tr("Renamed “%@”"); break;
    case Kind::moveFolder: key = Catalog::tr("Moved “%@”"); break;
    case Kind::trash: key = Catalog::tr("Moved “%@” to Trash"); break;
    case Kind::sync: key = Catalog::tr("Synced “%@”"); break;
    case Kind::draftEmail: key = Catalog::tr("Drafted the email “%@”"); break;
    case Kind::updateEmail: key = Catalog::tr("Changed the email “%@”"); break;
    }
    return Catalog::fill(key, {action.title});
}

// The second line of a row: the time for every kind, with the number of results for a search and
// the folder for filing, moving and creating. The caller passes `now`, so all rows of one drawing
// are measured from the same moment.
QString AIView::detail(const AIAction &action, const QDateTime &now)
{
    using Kind = AIAction::Kind;
    const QString time = DisplayText::relativeTime(action.date, now);
    // An action without a target folder is treated like one with an empty path.
    const QString folder = DisplayText::breadcrumb(action.toFolder.value_or(QString()));
    switch (action.kind) {
    case Kind::search:
        // Filled in two steps: the translation puts the number in for %n and picks the plural,
        // then fill() puts in the time. A missing count reads as 0.
        return Catalog::fill(Catalog::tr("%n results, %@", nullptr, int(action.resultCount.value_or(0))), {time});
    case Kind::file:
    case Kind::moveFolder:
        return Catalog::fill(Catalog::tr("To %@, %@"), {folder, time});
    case Kind::createNote:
    case Kind::createFolder:
        return Catalog::fill(Catalog::tr("In %@, %@"), {folder, time});
    default:
        return time;
    }
}

// Works out what each row would show and rebuilds the rows only if that differs from what is on
// the page. The timer comes here again and again, and a needless rebuild would replace the Undo
// button under the user's pointer.
void AIView::drawActions()
{
    const std::optional<Vault> &vault = m_model->vault();
    const QDateTime now = QDateTime::currentDateTime();
    struct Drawn
    {
        // Points into m_actions, which must not change while the rows are being drawn.
        const AIAction *action;
        QString headline;
        QString detail;
        RowEnd end;
    };
    QList<Drawn> rows;
    QStringList signature;
    // With fewer actions than shownActions the list is simply shorter.
    const std::size_t count = std::min<std::size_t>(m_actions.size(), shownActions);
    for (std::size_t i = 0; i < count; ++i) {
        const AIAction &action = m_actions[i];
        // Undo only what was done in the open vault: the entry's paths mean nothing elsewhere.
        RowEnd end = RowEnd::nothing;
        if (action.canUndo() && vault && action.belongsTo(vault->root()))
            end = RowEnd::undo;
        else if (action.isUndone)
            end = RowEnd::undone;
        rows.append({&action, headline(action), detail(action, now), end});
        // The detail holds the relative time, so a row is also redrawn when the words for its age
        // change.
        signature << action.id.toString() << rows.last().headline << rows.last().detail << QString::number(int(end));
    }
    // An empty signature equals the initial empty m_drawnRows, yet the line for an empty list
    // still has to be drawn. The second test lets that case through.
    if (signature == m_drawnRows && !m_drawnRows.isEmpty())
        return;
    m_drawnRows = signature;

    QLayout *layout = m_actionRows->layout();
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *widget = item->widget())
            discard(widget);
        delete item;
    }
    if (rows.isEmpty()) {
        auto *row = new Row(58, m_actionRows);
        row->setObjectName(u"emptyActions"_s);
        row->content()->addWidget(new Label(Catalog::tr("Nothing yet. What Claude does in your vault shows up here."),
                                            Theme::font(13), Theme::ink2, row));
        row->content()->addStretch(1);
        layout->addWidget(row);
        return;
    }
    for (const Drawn &drawn : rows) {
        auto *row = new Row(58, m_actionRows);
        row->setObjectName(u"actionRow"_s);
        auto *texts = new QWidget(row);
        QVBoxLayout *lines = columnOf(texts, 2);
        auto *head = new Label(drawn.headline, Theme::font(13, QFont::Medium), Theme::ink, texts);
        head->setObjectName(u"actionHeadline"_s);
        auto *second = new Label(drawn.detail, Theme::font(12), Theme::ink2, texts);
        second->setObjectName(u"actionDetail"_s);
        for (Label *label : {head, second}) {
            // A long title takes the room it gets and does not widen the column.
            label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            lines->addWidget(label);
        }
        // The stretch gives the texts all spare width, which puts Undo or Undone at the right
        // edge.
        row->content()->addWidget(texts, 1);
        if (drawn.end == RowEnd::undo) {
            auto *undoButton = new QuietButton(Catalog::tr("Undo"), 12, Theme::accentText(), row);
            undoButton->setObjectName(u"undo"_s);
            // Holds a copy of the action, because the next apply() replaces the list that the
            // pointer leads into.
            connect(undoButton, &QAbstractButton::clicked, this, [this, action = *drawn.action] { undo(action); });
            row->content()->addWidget(undoButton);
        } else if (drawn.end == RowEnd::undone) {
            auto *undone = new Label(Catalog::tr("Undone"), Theme::font(12), Theme::ink3, row);
            undone->setObjectName(u"undone"_s);
            row->content()->addWidget(undone);
        }
        layout->addWidget(row);
    }
}

// Reads the recent actions and the number of rules in the background and passes them to apply().
// Calls that come during a read are folded into one more read after it, so the latest change is
// seen without a queue building up.
void AIView::reload()
{
    if (m_reading) {
        m_readAgain = true;
        return;
    }
    m_reading = true;
    // The folder is copied before the work starts, so the background part doesn't touch the model.
    std::optional<QString> root;
    if (m_model->vault())
        root = m_model->vault()->root();
    // The feed is only ever used by one pass at a time.
    Background::run(
        this, nullptr,
        [feed = m_feed, root] {
            // The second value stays empty without an open vault, which tells apply() to keep the
            // count it has.
            std::pair<std::vector<AIAction>, std::optional<int>> read{feed->recent(actionLimit), std::nullopt};
            if (root)
                read.second = AIRules::count(*root);
            return read;
        },
        [this](const std::pair<std::vector<AIAction>, std::optional<int>> &read) {
            // Cleared before the call to reload() below, which would otherwise only ask for
            // another read and return.
            m_reading = false;
            apply(read.first, read.second);
            // The request is cleared as it is read, so it leads to a single further pass.
            if (std::exchange(m_readAgain, false))
                reload();
        });
}

// Takes the result of a read into the page. The vault is rescanned when the newest action is a
// different one and changed files; the first read counts as different, because there is nothing to
// compare it with.
void AIView::apply(const std::vector<AIAction> &actions, std::optional<int> rules)
{
    // One rescan for a new newest action that changed something, however many arrived.
    if (!actions.empty() && (m_actions.empty() || actions.front().id != m_actions.front().id)
        && actions.front().changesVault())
        m_model->reload(true);
    // Replaced after the comparison above, which needs the old list, and before drawActions(),
    // which shows the new one.
    m_actions = actions;
    if (rules) {
        m_rules = *rules;
        m_rulesText->setText(Catalog::tr("AGENTS.md, %n rules", nullptr, int(m_rules)));
    }
    drawActions();
    // Sent when the rows already show what was read.
    Q_EMIT reloaded();
}

// Reverses one action in the background, then rescans the vault if that worked. Without an open
// vault there is nothing to reverse in, so only the list is read again.
void AIView::undo(const AIAction &action)
{
    if (!m_model->vault()) {
        reload();
        return;
    }
    // A copy, so the work goes on with the vault that was open at the click even if the model
    // changes to another.
    const Vault vault = *m_model->vault();
    const QString directory = AIAccess::defaultDirectory();
    Background::run(
        this, nullptr,
        [action, vault, directory] {
            // Uses a log object of its own and not m_feed, which a running reload() may be using
            // at the same time.
            return Background::failureOf([&] { AIActionLog(directory).undo(action, vault); });
        },
        [this](const std::optional<QString> &failure) {
            if (failure)
                m_model->setErrorMessage(*failure);
            else
                m_model->reload(true);
            // Read again after a failure too, since the row may no longer match the log. If a read
            // is running, this asks for another one after it.
            reload();
            // Tells that the undo itself has ended; the read just asked for may still be under
            // way.
            Q_EMIT undoEnded();
        });
}

} // namespace zelk
