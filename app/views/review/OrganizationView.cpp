/*
 * Builds the page once, then fills two slots in it as things change: folder roles from the model's
 * snapshot, and the plan for a switch of method. follow() runs at the start and on each
 * snapshotChanged; it moves the marks and rebuilds the roles only if the organization differs. A
 * pressed card goes through preview(), which computes a plan in the background and hands it to
 * showPlan(), and the plan's own button passes it to the model. Two counters, m_planning and
 * m_shownPlan, make sure that a late result cannot replace a newer request.
 */
#include "views/review/OrganizationView.h"

#include "design/Catalog.h"
#include "design/Controls.h"
#include "design/ElidedLabel.h"
#include "design/PageElements.h"
#include "design/PointerButton.h"
#include "design/ScrollPage.h"
#include "design/Theme.h"
#include "design/ToolTip.h"
#include "model/AppModel.h"
#include "model/Background.h"
#include "model/InterfaceLanguage.h"
#include "views/review/OrganizationChoice.h"
#include "views/shell/DetailRouting.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QVBoxLayout>
#include <variant>

namespace zelk {

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int columnWidth = 640;

// The widget at most the column's width, at the leading edge of a row across the page.
QWidget *leading(QWidget *widget, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    widget->setParent(row);
    widget->setMaximumWidth(columnWidth);
    // The widget takes the growth until it reaches its maximum, and the stretch takes the rest: on
    // a page 1000 wide, 640 go to the widget and 360 stay empty behind it.
    layout->addWidget(widget, 1);
    layout->addStretch(0);
    return row;
}

ElidedLabel *pathLine(const QString &text, const ZColor &color, const QString &name, QWidget *parent)
{
    auto *line = new ElidedLabel(text, Theme::monospaced(12), color, parent);
    line->setObjectName(name);
    // Eliding in the middle keeps both ends readable, so a long move still shows where it starts
    // and where it ends; the tooltip has the full text.
    line->setElideMode(Qt::ElideMiddle);
    line->setToolTip(ToolTip::plain(text));
    return line;
}

const QList<Bucket> &menuRoles()
{
    // The inbox is left out on purpose of this list, and roles() skips inbox places too, so this
    // screen neither gives that role nor takes it away.
    static const QList<Bucket> roles{Bucket::projects, Bucket::areas, Bucket::resources, Bucket::sources, Bucket::archive};
    return roles;
}

QString roleName(Bucket role) { return Catalog::lookup(role.rawValue()); }

} // namespace

void OrganizationView::registerRoute()
{
    DetailRegistry::shared().add(Route::organization,
                                 {[](AppModel *model, const Route &) { return new OrganizationView(model); }, {}, {}});
}

OrganizationView::OrganizationView(AppModel *model, QWidget *parent)
    : QWidget(parent), m_model(model), m_page(new ScrollPage(QMargins(40, 32, 40, 32), 20, this))
{
    setObjectName(u"OrganizationView"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_page);
    QVBoxLayout *column = m_page->column();
    column->addWidget(new PageTitle(Catalog::tr("Organization"),
                                    Catalog::tr("How your folders are arranged. You can change this at any time."), m_page->page()));

    m_methods = new QWidget(m_page->page());
    m_methods->setObjectName(u"methods"_s);
    QVBoxLayout *methods = columnLayout(m_methods, 8);
    const Organization::Method inForce = model->snapshot().organization.method;
    for (const OrganizationMethodInfo &info : OrganizationMethodInfo::all()) {
        auto *choice = new OrganizationChoice(info, info.method == inForce, false, m_methods);
        // A press only asks for a preview. The mark stays on the method in force until a snapshot
        // with another method reaches follow().
        connect(choice, &QAbstractButton::clicked, this, [this, method = info.method] { preview(method); });
        methods->addWidget(choice);
        m_choices.append(choice);
    }
    column->addWidget(leading(m_methods, m_page->page()));

    m_rolesSlot = new QWidget(m_page->page());
    columnLayout(m_rolesSlot, 0);
    // Content goes into the slot, but the row around it is what gets shown or hidden, so an empty
    // section takes no spacing in the column.
    m_rolesRow = leading(m_rolesSlot, m_page->page());
    column->addWidget(m_rolesRow);
    m_planSlot = new QWidget(m_page->page());
    columnLayout(m_planSlot, 0);
    m_planRow = leading(m_planSlot, m_page->page());
    column->addWidget(m_planRow);
    m_page->finish();

    connect(model, &AppModel::snapshotChanged, this, &OrganizationView::follow);
    follow();
    showPlan(std::nullopt);
}

SelectMenu *OrganizationView::roleMenu(const QString &folder) const
{
    if (!m_roles)
        return nullptr;
    // Menus are found by the object name and the "folder" property that roles() sets, so those
    // strings must match in both places.
    for (SelectMenu *menu : m_roles->findChildren<SelectMenu *>(u"roleMenu"_s))
        if (menu->property("folder").toString() == folder)
            return menu;
    return nullptr;
}

void OrganizationView::follow()
{
    const Organization &organization = m_model->snapshot().organization;
    for (OrganizationChoice *choice : std::as_const(m_choices))
        choice->setOn(choice->info().method == organization.method);
    // Snapshots also change for reasons that have nothing to do with the organization. Stopping
    // here keeps the existing menus in place instead of replacing them each time. m_rolesOf starts
    // empty, so the first call gets past this test.
    if (m_rolesOf == organization)
        return;
    m_rolesOf = organization;
    if (m_roles) {
        discard(m_roles);
        m_roles = nullptr;
    }
    if (organization.method == Organization::Method::custom) {
        m_roles = roles();
        m_rolesSlot->layout()->addWidget(m_roles);
    }
    m_rolesRow->setVisible(m_roles != nullptr);
}

QWidget *OrganizationView::roles()
{
    auto *section = new QWidget(m_rolesSlot);
    section->setObjectName(u"roles"_s);
    QVBoxLayout *column = columnLayout(section, 0);
    column->addWidget(new SectionLabel(Catalog::tr("What each folder is for"), section));
    for (const Organization::Place &place : m_model->snapshot().organization.places) {
        if (place.role == Bucket::inbox)
            continue;
        auto *row = new Row(48, section);
        row->setObjectName(u"roleRow"_s);
        row->setProperty("folder", place.folder);
        auto *name = new Label(place.folder, Theme::font(13, QFont::Medium), Theme::ink, row);
        name->setObjectName(u"folderName"_s);
        row->content()->addWidget(name);
        row->content()->addStretch(1);
        auto *menu = new SelectMenu(roleName(place.role), 26, false, row);
        menu->setObjectName(u"roleMenu"_s);
        menu->setProperty("folder", place.folder);
        for (const Bucket role : menuRoles()) {
            QAction *item = menu->entries()->addAction(roleName(role));
            item->setProperty("role", role.rawValue());
            // The place is copied because the loop variable refers into the snapshot, which may be
            // replaced before the user picks a role. The menu's label is not changed here: the
            // section is rebuilt when follow() sees the changed organization.
            connect(item, &QAction::triggered, this, [this, role, place] { m_model->setRole(role, place); });
        }
        row->content()->addWidget(menu);
        column->addWidget(row);
    }
    return section;
}

void OrganizationView::preview(Organization::Method method)
{
    const VaultSnapshot &snapshot = m_model->snapshot();
    // Raising both counters to the same value ends the planning state and outdates pending work.
    // If plan 3 is still running, both become 4, and its result is dropped because 3 is not 4.
    if (method == snapshot.organization.method || !m_model->vault()) {
        // Also drops a plan still being worked out.
        m_shownPlan = ++m_planning;
        showPlan(std::nullopt);
        return;
    }
    Organization target;
    // Custom keeps the folders as they are, so its target is made from the top-level names in the
    // snapshot. The other methods start from a template in the app's content language.
    if (method == Organization::Method::custom) {
        QStringList folders;
        for (const FolderNode &folder : snapshot.root.folders)
            folders.append(folder.name);
        target = Organization::custom(folders);
    } else {
        target = Organization::templateFor(method, ContentLanguage::app());
    }
    const int token = ++m_planning;
    using Outcome = std::variant<OrganizationChange, QString>;
    // The work captures its own copies of the vault and the target, so it reads neither the model
    // nor this view while it runs.
    Background::run(
        this, nullptr,
        [vault = *m_model->vault(), target]() -> Outcome {
            try {
                return Reorganize::planChange(vault, target);
            } catch (const std::exception &error) {
                // A failure travels back as text in the variant, so the callback below handles
                // both results in one place.
                return Background::describe(error);
            }
        },
        [this, token](const Outcome &outcome) {
            if (token != m_planning)
                return;
            // Set before the outcome is looked at, so a failure ends the planning state as well.
            // In that case showPlan() is not called and an earlier plan stays up.
            m_shownPlan = token;
            if (const auto *failure = std::get_if<QString>(&outcome))
                m_model->setErrorMessage(*failure);
            else
                showPlan(std::get<OrganizationChange>(outcome));
        });
}

void OrganizationView::showPlan(const std::optional<OrganizationChange> &change)
{
    m_change = change;
    if (m_plan) {
        // Both buttons are children of the card, so their pointers are cleared with it and the
        // accessors cannot return widgets that are gone.
        discard(m_plan);
        m_plan = nullptr;
        m_apply = nullptr;
        m_cancel = nullptr;
    }
    if (change) {
        m_plan = plan(*change);
        m_planSlot->layout()->addWidget(m_plan);
    }
    m_planRow->setVisible(m_plan != nullptr);
}

QWidget *OrganizationView::plan(const OrganizationChange &change)
{
    auto *card = new Card(Theme::surface(), 14, m_planSlot);
    card->setObjectName(u"planCard"_s);
    QVBoxLayout *column = columnLayout(card, 10);
    column->setContentsMargins(18, 18, 18, 18);
    column->addWidget(new Label(Catalog::tr("What will change"), Theme::font(15, QFont::Medium), Theme::ink, card));
    if (change.moves.isEmpty()) {
        auto *none = new Label(Catalog::tr("No notes need to move"), Theme::font(13), Theme::ink2, card);
        none->setObjectName(u"noMoves"_s);
        column->addWidget(none);
    }
    // With 15 moves, 12 are listed and the line below says 3 more; with exactly 12 that line is
    // left out.
    for (qsizetype i = 0; i < std::min<qsizetype>(change.moves.size(), shownMoves); ++i) {
        const OrganizationChange::Move &move = change.moves.at(i);
        column->addWidget(pathLine(move.from + u" \u2192 "_s + move.to, Theme::ink2, u"move"_s, card));
    }
    if (change.moves.size() > shownMoves) {
        auto *more = new Label(Catalog::fill(Catalog::tr("And %lld more"), {QString::number(change.moves.size() - shownMoves)}),
                               Theme::font(12), Theme::ink2, card);
        more->setObjectName(u"moreMoves"_s);
        column->addWidget(more);
    }
    if (!change.canApply()) {
        auto *notice = new Label(Catalog::tr("These names already exist, so nothing can move yet. Rename one of them first:"),
                                 Theme::font(13, QFont::Medium), Theme::amber, card);
        notice->setObjectName(u"collisionNotice"_s);
        notice->setWordWrap(true);
        column->addWidget(notice);
        for (const QString &path : change.collisions)
            column->addWidget(pathLine(path, Theme::amber, u"collision"_s, card));
    }
    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 4, 0, 0);
    buttons->setSpacing(10);
    m_apply = new PrimaryButton(Catalog::tr("Change method"), false, card);
    m_apply->setObjectName(u"applyMethod"_s);
    // canApply() alone decides whether the button works. An empty list of moves does not disable
    // it, since the method can change without a note moving.
    m_apply->setEnabled(change.canApply());
    if (!change.canApply())
        m_apply->setDrawnOpacity(0.5);
    m_cancel = new SecondaryButton(Catalog::tr("Cancel"), false, card);
    m_cancel->setObjectName(u"cancelMethod"_s);
    buttons->addWidget(m_apply);
    buttons->addWidget(m_cancel);
    buttons->addStretch(1);
    column->addLayout(buttons);
    connect(m_apply, &QAbstractButton::clicked, this, [this] {
        if (!m_change)
            return;
        // Copied first, because showPlan() resets m_change. The card is closed before the model
        // starts, so the same plan cannot be applied twice from it.
        const OrganizationChange change = *m_change;
        showPlan(std::nullopt);
        m_model->apply(change);
    });
    connect(m_cancel, &QAbstractButton::clicked, this, [this] { showPlan(std::nullopt); });
    return card;
}

} // namespace zelk
