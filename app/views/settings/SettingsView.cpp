/*
 * Builds the settings page as two columns side by side and keeps its values current without
 * rebuilding it. Row builders create the widgets once and, where a value can change, append a
 * closure to m_refreshers that reads the current value again; redraw runs them all. Model signals,
 * showing the page and some menu picks trigger redraw, and showing also starts a fresh check of
 * the connections and tools. The closures are added while the constructor builds the columns, so
 * its own redraw has to come last. They point at child widgets of the view and live as long as it
 * does.
 */
#include "views/settings/SettingsView.h"

#include "design/Appearance.h"
#include "design/Catalog.h"
#include "design/Controls.h"
#include "design/ElidedLabel.h"
#include "design/PageElements.h"
#include "design/ScrollPage.h"
#include "design/Toggle.h"
#include "model/AppLanguage.h"
#include "model/AppModel.h"
#include "model/AppUpdater.h"
#include "services/ICloudDrive.h"
#include "views/editor/Obsidian.h"
#include "views/settings/AssistantSettings.h"
#include "views/settings/SettingsRows_p.h"
#include "views/shell/DetailRouting.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMenu>
#include <QPointer>
#include <QSettings>
#include <QSystemTrayIcon>
#include <QUrl>
#include <QVBoxLayout>

namespace zelk {

namespace {

using namespace Qt::Literals::StringLiterals;

// A new object on each call, all on the same store, so a value written by one call is seen by the
// next. QSettings can't be copied; returning the temporary directly builds it in the caller.
QSettings defaults()
{
    return QSettings(u"Zelk"_s, u"Zelk"_s);
}

const QString startScreenKey = u"startScreen"_s;
const QString linkTitlesKey = u"fetchLinkTitles"_s;
const QString appearanceKey = u"appearance"_s;

// A stretching column of rows, top-aligned.
QVBoxLayout *columnOf(QWidget *widget)
{
    auto *layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return layout;
}

// A row whose text is fixed when it is built, so it adds no refresher. The column must already
// have its layout, since the row is added through column->layout().
void addFact(QWidget *column, const QString &title, const QString &value)
{
    Row *row = SettingsRows::row(column, "factRow");
    row->content()->addWidget(SettingsRows::title(title, row));
    row->content()->addStretch(1);
    row->content()->addWidget(SettingsRows::secondary(value, row));
    column->layout()->addWidget(row);
}

} // namespace

// Held in a variable so it can be replaced. general() calls it once while the view is built, so a
// later replacement does not alter an existing page.
std::function<bool()> SettingsView::hasSystemTray = [] { return QSystemTrayIcon::isSystemTrayAvailable(); };

// Runs the three checks one after another: each starts in the callback of the one before. The
// guarded pointer is tested at both callbacks, so the chain stops if the model was destroyed in
// between.
void SettingsView::refreshInOrder(AppModel *model)
{
    QPointer<AppModel> self(model);
    model->refreshClaude([self] {
        if (!self)
            return;
        self->refreshSync([self] {
            if (self)
                self->chat()->refreshStatus();
        });
    });
}

std::function<void(AppModel *)> SettingsView::refresh = &SettingsView::refreshInOrder;

void SettingsView::registerRoute()
{
    DetailRegistry::shared().add(Route::settings, {[](AppModel *model, const Route &) { return new SettingsView(model); }, {}, {}});
}

// Anything but "home" and "inbox" reads as Today, including the empty string of a key never
// stored. So "home" gives Overview, and both "today" and "" give Today.
QString SettingsView::startScreenTitle(const QString &stored)
{
    if (stored == "home"_L1)
        return Catalog::tr("Overview");
    if (stored == "inbox"_L1)
        return Catalog::tr("Inbox");
    return Catalog::tr("Today");
}

// Without a vault the right side is not evaluated and the answer is false. Otherwise the presence
// of .obsidian in the vault's root decides; its content is not looked at.
bool SettingsView::hasObsidian(const std::optional<Vault> &vault)
{
    return vault && QFileInfo::exists(QDir(vault->root()).filePath(u".obsidian"_s));
}

SettingsView::SettingsView(AppModel *model, QWidget *parent)
    : QWidget(parent), m_model(model), m_page(new ScrollPage(QMargins(40, 32, 40, 32), 24, this))
{
    setObjectName(u"SettingsView"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_page);

    m_page->column()->addWidget(new Label(Catalog::tr("Settings"), Theme::font(30, QFont::DemiBold), Theme::ink, m_page->page()));
    auto *columns = new QWidget(m_page->page());
    auto *row = new QHBoxLayout(columns);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(40);
    row->addWidget(general(), 1, Qt::AlignTop);
    row->addWidget(connections(), 1, Qt::AlignTop);
    m_page->column()->addWidget(columns);
    m_page->finish();

    // Each of these signals reruns all refreshers, whichever row it concerns, so a refresher has
    // to be cheap and give the same result when repeated.
    connect(model, &AppModel::vaultChanged, this, &SettingsView::redraw);
    connect(model, &AppModel::claudeChanged, this, &SettingsView::redraw);
    connect(model, &AppModel::syncChanged, this, &SettingsView::redraw);
    ChatModel *chat = model->chat();
    connect(chat, &ChatModel::allowedChanged, this, &SettingsView::redraw);
    connect(chat, &ChatModel::statusesChanged, this, &SettingsView::redraw);
    connect(chat, &ChatModel::choicesChanged, this, &SettingsView::redraw);
    connect(chat, &ChatModel::providerChanged, this, &SettingsView::redraw);
    redraw();
}

void SettingsView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Values stored elsewhere while the page was away show at once.
    redraw();
    // The redraw above shows what is already known; what these checks find reaches the page
    // through the signals connected in the constructor.
    if (refresh)
        refresh(m_model);
}

// The const view keeps the loop from detaching the list. A refresher must not append to the list
// while it runs, as that could invalidate the loop's iterators.
void SettingsView::redraw()
{
    for (const auto &refresher : std::as_const(m_refreshers))
        refresher();
}

QWidget *SettingsView::general()
{
    auto *column = new QWidget(m_page->page());
    column->setObjectName(u"general"_s);
    QVBoxLayout *layout = columnOf(column);
    layout->addWidget(SettingsRows::heading(Catalog::tr("General"), 0, column));

    {
        Row *row = SettingsRows::row(column, "vaultRow");
        auto *path = new ElidedLabel(QString(), Theme::font(12), Theme::ink2, row);
        path->setObjectName(u"vaultPath"_s);
        path->setElideMode(Qt::ElideMiddle);
        auto *titled = SettingsRows::titled(Catalog::tr("Vault"), path, row);
        row->content()->addLayout(titled, 1);
        auto *show = new SecondaryButton(Catalog::tr("Show"), true, row);
        show->setObjectName(u"showVault"_s);
        // The vault is checked at the click because it can be closed while the page exists.
        connect(show, &Button::clicked, this, [this] {
            if (!m_model->vault())
                return;
            const QString root = m_model->vault()->root();
            // The callback for a failed reveal has its own copy of the root and a guarded model
            // pointer, so it can still name the folder after the vault is closed and does nothing
            // once the model is gone.
            Obsidian::reveal(root, [model = QPointer<AppModel>(m_model), root] {
                if (model)
                    model->setModal(ModalRequest::notice(
                        Catalog::tr("No file manager answered"),
                        Catalog::fill(Catalog::tr("Nothing on this computer shows folders, so the vault can't be shown. It is in %@."), {root}),
                        Mascot::Pose::think));
            });
        });
        row->content()->addWidget(show);
        auto *change = new SecondaryButton(Catalog::tr("Change"), true, row);
        change->setObjectName(u"changeVault"_s);
        connect(change, &Button::clicked, this, [this] { m_model->closeVault(); });
        row->content()->addWidget(change);
        m_refreshers.append([this, path] { path->setText(m_model->vault() ? m_model->vault()->root() : QString()); });
        layout->addWidget(row);
    }
    {
        Row *row = SettingsRows::row(column, "organizationRow");
        row->content()->addWidget(SettingsRows::title(Catalog::tr("Organization"), row));
        row->content()->addStretch(1);
        auto *change = new SecondaryButton(Catalog::tr("Change"), true, row);
        connect(change, &Button::clicked, this, [this] { m_model->setRoute(Route::organization); });
        row->content()->addWidget(change);
        layout->addWidget(row);
    }
    {
        Row *row = SettingsRows::row(column, "startScreenRow");
        row->content()->addWidget(SettingsRows::title(Catalog::tr("Start screen"), row));
        row->content()->addStretch(1);
        auto *menu = new SelectMenu(QString(), 26, false, row);
        menu->setObjectName(u"startScreenMenu"_s);
        // The first text of each pair is shown and the second is stored; they must agree with
        // startScreenTitle. Picking Overview stores "home", which the refresher turns back into
        // Overview.
        for (const auto &[text, stored] : {std::pair{"Today", "today"}, std::pair{"Overview", "home"}, std::pair{"Inbox", "inbox"}}) {
            QAction *item = menu->entries()->addAction(Catalog::tr(text));
            connect(item, &QAction::triggered, this, [this, value = QString::fromLatin1(stored)] {
                defaults().setValue(startScreenKey, value);
                redraw();
            });
        }
        row->content()->addWidget(menu);
        m_refreshers.append([menu] { menu->setTitle(startScreenTitle(defaults().value(startScreenKey).toString())); });
        layout->addWidget(row);
    }
    {
        Row *row = SettingsRows::row(column, "linkTitlesRow");
        row->content()->addLayout(SettingsRows::titled(Catalog::tr("Fetch titles of pasted links"),
                                                       Catalog::tr("Zelk opens the page to read its title."), row));
        row->content()->addStretch(1);
        auto *toggle = new ZelkToggle(true, row);
        toggle->setObjectName(u"linkTitlesSwitch"_s);
        connect(toggle, &ZelkToggle::switched, this, [](bool on) { defaults().setValue(linkTitlesKey, on); });
        row->content()->addWidget(toggle);
        // A missing key counts as on, so the setting is on until the user switches it off.
        m_refreshers.append([toggle] { toggle->setOn(defaults().value(linkTitlesKey, true).toBool()); });
        layout->addWidget(row);
    }
    // Flagged mail comes from the Mail application of another system: no row for it here.
    if (UpdateCheck *check = m_model->updater() ? m_model->updater()->controller() : nullptr) {
        // The row exists only if an update controller was there when the page was built. The
        // controller is the connection's context, so the button goes quiet if it is destroyed.
        Row *row = SettingsRows::row(column, "updatesRow");
        row->content()->addWidget(SettingsRows::title(Catalog::tr("Updates"), row));
        row->content()->addStretch(1);
        auto *button = new SecondaryButton(Catalog::tr("Check for updates"), true, row);
        connect(button, &Button::clicked, check, [check] { check->checkForUpdates(true); });
        row->content()->addWidget(button);
        layout->addWidget(row);
    }
    addFact(column, Catalog::tr("Weekly review"), Catalog::tr("Sunday"));
    // Without a tray there is no icon to capture from; a new note is the window's Ctrl+N.
    addFact(column, Catalog::tr("Quick capture"),
            hasSystemTray() ? Catalog::tr("Menu bar") : Catalog::tr("No system tray here: New Note, Ctrl+N"));
    {
        Row *row = SettingsRows::row(column, "appearanceRow");
        row->content()->addWidget(SettingsRows::title(Catalog::tr("Appearance"), row));
        row->content()->addStretch(1);
        auto *menu = new SelectMenu(QString(), 26, false, row);
        menu->setObjectName(u"appearanceMenu"_s);
        for (const AppearanceMode mode : AppearanceMode::allCases()) {
            QAction *item = menu->entries()->addAction(mode.label());
            connect(item, &QAction::triggered, this, [this, mode] {
                defaults().setValue(appearanceKey, mode.rawValue());
                // A choice that keeps the same look rebuilds nothing: the title follows here.
                redraw();
                Appearance::shared().refresh();
            });
        }
        row->content()->addWidget(menu);
        m_refreshers.append([menu] { menu->setTitle(AppearanceMode::current().label()); });
        layout->addWidget(row);
    }
    {
        Row *row = SettingsRows::row(column, "languageRow");
        row->content()->addWidget(SettingsRows::title(Catalog::tr("Language"), row));
        row->content()->addStretch(1);
        auto *menu = new SelectMenu(QString(), 26, false, row);
        menu->setObjectName(u"languageMenu"_s);
        for (const AppLanguage language : AppLanguage::allCases()) {
            QAction *item = menu->entries()->addAction(language.label());
            connect(item, &QAction::triggered, this, [language] { language.apply(); });
        }
        row->content()->addWidget(menu);
        m_refreshers.append([menu] { menu->setTitle(AppLanguage::current().label()); });
        layout->addWidget(row);
    }
    // The section adds its refreshers to the same list, so redraw covers its switches and badges
    // too.
    layout->addWidget(AssistantSettings::aiUse(m_model, m_refreshers, column));
    return column;
}

// Adds the connection rows, evens out their status widths, then adds the AI models section. The
// widths can be set only after the rows exist.
QWidget *SettingsView::connections()
{
    auto *column = new QWidget(m_page->page());
    column->setObjectName(u"connections"_s);
    QVBoxLayout *layout = columnOf(column);
    layout->addWidget(SettingsRows::heading(Catalog::tr("Connections"), 0, column));
    // The test is passed as a function, not a result, so each redraw asks the model and the disk
    // again. Without a route the row is not clickable.
    connection(column, "obsidianRow", u"Obsidian"_s, u"obsidian"_s, [this] { return hasObsidian(m_model->vault()); },
               Catalog::tr("Vault found"), Catalog::tr("Not a vault"), std::nullopt);
    connection(column, "claudeRow", u"Claude"_s, u"claude"_s,
               [this] { return m_model->claude().desktop || m_model->claude().code; }, Catalog::tr("Connected"),
               Catalog::tr("Not connected"), Route::ai);
    connection(column, "githubRow", u"GitHub"_s, u"github"_s, [this] { return m_model->sync().isConnected; }, Catalog::tr("Connected"),
               Catalog::tr("Not connected"), Route::sync);
    connection(column, "icloudRow", u"iCloud"_s, u"icloud"_s,
               [this] { return m_model->vault() && ICloudDrive::contains(m_model->vault()->root()); }, Catalog::tr("On"),
               Catalog::tr("Off"), Route::sync);
    // The statuses share one column, 92 wide or as wide as the longest of them in a longer
    // language, so none is cut.
    int statusWidth = 92;
    // The search goes down through nested children, so it also finds the labels inside the
    // clickable rows' buttons.
    const QList<Label *> statuses = column->findChildren<Label *>(u"status"_s);
    // With text widths of 60, 110 and 85 every status becomes 110 wide; with 60, 70 and 85 they
    // stay at 92.
    for (Label *status : statuses)
        statusWidth = std::max(statusWidth, status->property("textWidth").toInt());
    for (Label *status : statuses)
        status->setFixedWidth(statusWidth);
    layout->addWidget(AssistantSettings::aiModels(m_model, m_refreshers, column));
    return column;
}

// Builds one connection row and the refresher that colours its dot and text. Green and onText show
// when the test is true, the ink tones and offText otherwise.
void SettingsView::connection(QWidget *column, const char *name, const QString &title, const QString &logo,
                              std::function<bool()> on, const QString &onText, const QString &offText,
                              std::optional<Route::Kind> opens)
{
    // A clickable connection is the whole row as a plain button.
    QWidget *holder = column;
    Button *button = nullptr;
    if (opens) {
        button = new Button(QString(), column);
        auto *inside = new QVBoxLayout(button);
        inside->setContentsMargins(0, 0, 0, 0);
        holder = button;
        connect(button, &Button::clicked, this, [this, kind = *opens] { m_model->setRoute(Route(kind)); });
    }
    Row *row = SettingsRows::row(holder, name);
    row->content()->addWidget(new Logo(logo, 20, row));
    row->content()->addWidget(SettingsRows::title(title, row));
    row->content()->addStretch(1);
    auto *dot = new StatusDot(Theme::ink3, row);
    row->content()->addWidget(dot);
    auto *status = new Label(QString(), Theme::font(12, QFont::Medium), Theme::ink2, row);
    status->setObjectName(u"status"_s);
    status->setFixedWidth(92);
    // Both texts are measured, so the width that connections() derives from this property still
    // fits when the state flips.
    status->setProperty("textWidth", std::max(Button::textWidth(status->font(), onText), Button::textWidth(status->font(), offText)));
    row->content()->addWidget(status);
    if (button) {
        button->layout()->addWidget(row);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        column->layout()->addWidget(button);
    } else {
        column->layout()->addWidget(row);
    }
    // The last use of the test, so it is moved into the closure, which then owns it along with
    // copies of both texts.
    m_refreshers.append([dot, status, on = std::move(on), onText, offText] {
        const bool isOn = on();
        dot->setColor(isOn ? Theme::green : Theme::ink3);
        status->setText(isOn ? onText : offText);
        status->setColor(isOn ? Theme::green : Theme::ink2);
    });
}

} // namespace zelk
