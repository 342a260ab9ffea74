/*
 * Guides a new user from picking a notes folder to an opened vault, through welcome, context,
 * assistants, sync and preview pages. The choices live in members, and a page is thrown away and
 * built again from them whenever a choice changes its look, so a handler stores its value first
 * and then calls redraw(). Folder scans and the final creation run in the background and report
 * back to the view; a scan's answer is dropped if a newer request has replaced it. create() ends
 * the flow: it prepares the folder, opens it in the model, then hands over the assistant and sync
 * choices.
 */
#include "views/onboarding/OnboardingView.h"

#include "design/Catalog.h"
#include "design/Controls.h"
#include "design/FileChooser.h"
#include "design/DesignResources.h"
#include "design/Mascot.h"
#include "design/PageElements.h"
#include "design/PointerButton.h"
#include "design/Theme.h"
#include "model/AppModel.h"
#include "model/Background.h"
#include "model/ChatModel.h"
#include "model/InterfaceLanguage.h"
#include "services/GitSync.h"
#include "support/FileMove.h"
#include "services/ICloudDrive.h"
#include "vault/Reorganize.h"
#include "vault/Vault.h"
#include "views/onboarding/OnboardingParts_p.h"

#include <QtMath>
#include <QDir>
#include <QPainter>
#include <QSettings>
#include <QShortcut>
#include <QVBoxLayout>

namespace zelk {

using namespace Qt::StringLiterals;

// Replaces the built-in panels when set; while it is empty, chooseFolder() and chooseNewLocation()
// fall back to showPanel().
OnboardingView::Chooser OnboardingView::chooser;

namespace {

// What a scan of a chosen folder tells the flow.
struct FolderRead
{
    // Names of the top-level folders only, not paths and not deeper levels.
    QStringList folders;
    int notes = 0;
};

// Scans the whole vault to answer both questions at once. It touches no widget or member, so it
// can run off the main thread.
FolderRead readFolder(const QString &folder)
{
    try {
        const VaultSnapshot snapshot = Vault(folder).scan();
        FolderRead read;
        for (const FolderNode &child : snapshot.root.folders)
            read.folders << child.name;
        read.notes = int(snapshot.notes.size());
        return read;
    } catch (const std::exception &) {
        // A folder that cannot be scanned reads as empty: no folder names and zero notes. The flow
        // then goes on as it would for an empty folder instead of stopping with an error.
        return {};
    }
}

// The default panels: window-modal, answering through `chosen` once confirmed.
void showPanel(QWidget *over, OnboardingView::Panel panel, std::function<void(const QString &)> chosen)
{
    FileRequest request;
    if (panel == OnboardingView::Panel::existingFolder) {
        request.kind = FileRequest::Kind::folder;
        request.acceptLabel = Catalog::tr("Use this folder");
    } else {
        request.kind = FileRequest::Kind::saveFile;
        // The vault folder may exist already: adopting it is fine, there is nothing to replace.
        request.confirmOverwrite = false;
        request.acceptLabel = u"Create"_s;
        request.proposedName = u"Zelk"_s;
    }
    // Cancelling gives no usable path, so `chosen` is not called and the flow stays on the step it
    // was on.
    FileChooser::ask(request, over, [chosen = std::move(chosen)](const QStringList &paths) {
        if (!paths.isEmpty() && !paths.first().isEmpty())
            chosen(paths.first());
    });
}

} // namespace

// The stored step is read before any page is built, so the view opens directly on it. The scale is
// also set first, because showStep() sizes margins, fonts and the mascot by it.
OnboardingView::OnboardingView(AppModel *model, QWidget *parent)
    : QWidget(parent), m_model(model),
      m_step(firstStep(QSettings(u"Zelk"_s, u"Zelk"_s).value(u"onboardingStep"_s)))
{
    setObjectName(u"onboarding"_s);
    m_scale = scaleFor(width());
    // The badges follow the probes while step 3 is shown.
    connect(model->chat(), &ChatModel::statusesChanged, this, [this] {
        if (m_step == Step::assistants)
            refreshAssistants();
    });
    // The default action of every step: Return presses the step's Continue (or Create) button.
    for (const QKeySequence &key : {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)}) {
        auto *shortcut = new QShortcut(key, this);
        // Limits Return to when the focus is in this view or one of its children, so other parts
        // of the window keep their own use of the key.
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, [this] {
            if (!m_page)
                return;
            // Buttons are found by object name on the current page, so renaming "continue" or
            // "createVault" would silently disconnect the Return key. A disabled or hidden button
            // is passed over.
            for (auto *button : m_page->findChildren<QAbstractButton *>())
                if ((button->objectName() == "continue"_L1 || button->objectName() == "createVault"_L1) && button->isVisible()
                    && button->isEnabled()) {
                    // The click can replace the page and its buttons, so the loop must end here
                    // and not go on through the list it has collected.
                    button->click();
                    return;
                }
        });
    }
    // setStep() would return early, since m_step already holds the first step. These two calls do
    // its work without emitting stepChanged().
    showStep();
    stepEntered();
}

// Turns the stored setting into a step. A missing value, one of another type such as a number, or
// text that names no step all lead to the welcome step.
OnboardingView::Step OnboardingView::firstStep(const QVariant &stored)
{
    if (stored.typeId() != QMetaType::QString && stored.typeId() != QMetaType::QByteArray)
        return Step::welcome;
    return Step::fromRawValue(stored.toString()).value_or(Step::welcome);
}

// Picks the method cards to offer, in the order of OrganizationMethodInfo::all(). With "other
// ways" closed and PARA selected, a fresh start shows Zelk and PARA; an existing folder shows the
// custom method as well.
QList<OrganizationMethodInfo> OnboardingView::visibleMethods(bool startFresh, bool showsOtherMethods, Organization::Method method)
{
    QList<OrganizationMethodInfo> shown;
    for (const OrganizationMethodInfo &info : OrganizationMethodInfo::all()) {
        // The custom method keeps the folders already there, so it makes no sense for a fresh
        // start. The selected method stays listed even when the others are hidden, or the
        // selection would have no card.
        const bool keep = info.method == Organization::Method::custom
                              ? !startFresh
                              : showsOtherMethods || info.method == Organization::Method::zelk || info.method == method;
        if (keep)
            shown << info;
    }
    return shown;
}

// Maps the chosen uses to area folders. Personal alone gives Health and Finances, while side alone
// gives an empty list.
QStringList OnboardingView::suggestedAreas(const QSet<Life> &life)
{
    QStringList areas;
    // Walking allCases() rather than the set gives a stable order, as a QSet has none.
    for (const Life each : Life::allCases()) {
        if (!life.contains(each))
            continue;
        switch (each.value) {
        case Life::work: areas << Catalog::tr("Work"); break;
        case Life::study: areas << Catalog::tr("Learning"); break;
        case Life::personal: areas << Catalog::tr("Health"); break;
        case Life::side: break;
        }
    }
    // Added after the loop so that Finances comes last, behind the areas of the other uses.
    if (life.contains(Life::personal))
        areas << Catalog::tr("Finances");
    return areas;
}

// Shrinks the layout below a width of 1280 and never enlarges it: 960 gives 0.75, while 1280 and
// 1600 both give 1.
qreal OnboardingView::scaleFor(int width) { return std::min(qreal(width) / 1280, qreal(1)); }

// Moves to another step. The page is built before stepEntered() starts its probe and before
// listeners hear of the change, so both find the new step in place. Setting the current step again
// does nothing, and so starts no second probe.
void OnboardingView::setStep(Step step)
{
    if (m_step == step)
        return;
    m_step = step;
    showStep();
    stepEntered();
    Q_EMIT stepChanged();
}

void OnboardingView::stepEntered()
{
    if (m_step != Step::assistants)
        return;
    // Each visit probes again; afterwards the ready ones are switched on unless one already is.
    // A probe that has started runs on when the step is left.
    m_model->chat()->refreshStatus([self = QPointer(this)] {
        // The answer may come after the view is gone, hence the guarded pointer. A non-empty set
        // means an assistant is already switched on, and that choice must not be widened by the
        // probe.
        if (!self || !self->m_allowed.isEmpty())
            return;
        for (const AssistantProvider provider : AssistantProvider::allCases())
            if (self->m_model->chat()->statuses().value(provider, AssistantStatus::unknown) == AssistantStatus::ready)
                self->m_allowed.insert(provider);
        // The user may have moved on while the probe ran; the set is still filled then, but there
        // is no assistants page to refresh.
        if (self->m_step == Step::assistants)
            self->refreshAssistants();
    });
}

void OnboardingView::toggleLife(Life life)
{
    // remove() reports whether the use was in the set, so one call both tests and switches off;
    // only an absent use is inserted.
    if (!m_life.remove(life))
        m_life.insert(life);
    redraw();
}

void OnboardingView::setMethod(Organization::Method method)
{
    m_method = method;
    redraw();
}

// Unlike the other setters this one refreshes the assistants page in place and does not rebuild
// it. On another step only the set changes.
void OnboardingView::setAllowed(AssistantProvider provider, bool on)
{
    if (on)
        m_allowed.insert(provider);
    else
        m_allowed.remove(provider);
    if (m_step == Step::assistants)
        refreshAssistants();
}

void OnboardingView::setSyncChoice(SyncChoice choice)
{
    // Without iCloud Drive the request is ignored and the earlier choice stands.
    if (choice == SyncChoice::icloud && !ICloudDrive::isAvailable())
        return;
    m_syncChoice = choice;
    redraw();
}

// Updates only the Continue button. A redraw() would discard the page's widgets on each change of
// the text. GitHub sync needs a remote before Continue is enabled; the other choices do not.
void OnboardingView::setRemote(const QString &remote)
{
    m_remote = remote;
    if (m_page)
        if (auto *next = m_page->findChild<QAbstractButton *>(u"continue"_s); next && m_step == Step::sync)
            next->setEnabled(m_syncChoice != SyncChoice::github || !m_remote.isEmpty());
}

QList<OrganizationMethodInfo> OnboardingView::visibleMethods() const
{
    return visibleMethods(m_startFresh, m_showsOtherMethods, m_method);
}

// Builds the structure that tree() previews and create() applies, so both come from the same
// choices. The custom method is made from the top-level folders read in useExistingFolder().
Organization OnboardingView::organization() const
{
    if (m_method == Organization::Method::custom)
        return Organization::custom(m_existingFolders);
    return Organization::templateFor(m_method, ContentLanguage::app());
}

QStringList OnboardingView::suggestedAreas() const { return suggestedAreas(m_life); }

// Lists the rows of the folder preview: a header for each place, with the suggested areas as items
// under the areas place.
QList<OnboardingView::TreeRow> OnboardingView::tree() const
{
    QList<TreeRow> rows;
    const QStringList areas = suggestedAreas();
    const Organization chosen = organization();
    // PARA names its places by their roles, as the sidebar will; every other method shows the
    // folders as they will be made (the Inbox keeps its English name in every language).
    const bool byRole = m_method == Organization::Method::para;
    for (const Organization::Place &place : chosen.places) {
        // The Inbox is held back here and appended after the loop, so it is the last row wherever
        // the method lists it.
        if (place.role == Bucket::inbox)
            continue;
        rows.append({TreeRow::header, byRole ? Catalog::lookup(place.role.rawValue()) : place.folder});
        if (place.role == Bucket::areas)
            for (const QString &area : areas)
                rows.append({TreeRow::item, area});
    }
    const std::optional<Organization::Place> inbox = chosen.place(Bucket::inbox);
    // A method without an inbox place still gets an Inbox row, with the catalog's name for it.
    rows.append({TreeRow::inbox, byRole || !inbox ? Catalog::tr("Inbox") : inbox->folder});
    return rows;
}

void OnboardingView::chooseFolder()
{
    // The const reference keeps the temporary alive to the end of the function, so the fallback
    // can be called on the next line.
    const Chooser &choose = chooser ? chooser : Chooser(showPanel);
    // The panel can be answered after the view is gone, so the callback checks the guarded pointer
    // before using it.
    choose(this, Panel::existingFolder, [self = QPointer(this)](const QString &folder) {
        if (self)
            self->useExistingFolder(folder);
    });
}

void OnboardingView::chooseNewLocation()
{
    const Chooser &choose = chooser ? chooser : Chooser(showPanel);
    choose(this, Panel::newLocation, [self = QPointer(this)](const QString &folder) {
        if (self)
            self->useNewLocation(folder);
    });
}

// Takes a folder that already holds notes. The step changes only after the scan has answered;
// until then the list of existing folders is empty.
void OnboardingView::useExistingFolder(const QString &folder)
{
    m_chosenFolder = folder;
    m_startFresh = false;
    m_existingFolders.clear();
    // Each choice of a folder takes a new number, and useNewLocation() takes one too. If folder A
    // gets 1 and B gets 2, a late answer for A finds 1 against 2 and is dropped, so it cannot
    // overwrite B's folders.
    const quint64 choice = ++m_choice;
    // The top level is read once for this folder, off the main thread; the context step follows.
    Background::run(this, nullptr, [folder] { return readFolder(folder); }, [this, choice](const FolderRead &read) {
        if (choice != m_choice)
            return;
        m_existingFolders = read.folders;
        int matching = 0;
        for (const QString &name : m_existingFolders)
            if (Bucket::matching(name))
                ++matching;
        // Two or more top-level folders that match a bucket suggest the folder already follows
        // PARA, so it is preselected. With one match or none, the selected method stays.
        if (matching >= 2)
            m_method = Organization::Method::para;
        Q_EMIT folderRead();
        if (m_step == Step::welcome)
            setStep(Step::context);
        else
            redraw();
    });
}

void OnboardingView::useNewLocation(const QString &folder)
{
    // No scan is needed here, but the number still has to move on, or a scan still running for an
    // earlier folder would bring its folders back.
    ++m_choice;
    m_chosenFolder = folder;
    m_startFresh = true;
    m_existingFolders.clear();
    // Custom is not offered for a fresh start and there are no existing folders to build it from,
    // so the selection falls back to Zelk.
    if (m_method == Organization::Method::custom)
        m_method = Organization::Method::zelk;
    if (m_step == Step::welcome)
        setStep(Step::context);
    else
        redraw();
}

// Continue on the context step lands here. The note count starts in the background and the flow
// moves on without waiting for it; for a fresh start the count stays zero.
void OnboardingView::prepareOverview()
{
    // Leaving the context step again starts a new count, and this number makes the answer of the
    // older one fall away.
    const quint64 count = ++m_count;
    m_existingNotes = 0;
    if (m_chosenFolder && !m_startFresh) {
        const QString folder = *m_chosenFolder;
        Background::run(this, nullptr, [folder] { return readFolder(folder).notes; }, [this, count](int notes) {
            if (count != m_count)
                return;
            m_existingNotes = notes;
            if (m_step == Step::preview)
                redraw();
            Q_EMIT notesCounted();
        });
    }
    setStep(Step::assistants);
}

// Makes the vault on disk and then opens it. Without a chosen folder, or while an earlier call is
// still working, it does nothing, so a second click or Return cannot start it twice.
void OnboardingView::create()
{
    if (!m_chosenFolder || m_creating)
        return;
    m_creating = true;
    redraw();
    // The worker gets copies of the folder, structure and areas, so later changes in the view
    // cannot reach it while it runs.
    const QString folder = *m_chosenFolder;
    const Organization organization = this->organization();
    const QStringList areas = suggestedAreas();
    Background::run(this, nullptr,
        [folder, organization, areas] {
            return Background::failureOf([&] {
                // A new location may not exist yet, so its folders are made before the vault in it
                // is adopted.
                FileMove::makeFolders(folder);
                Reorganize::adopt(Vault(folder), organization, areas);
            });
        },
        [this, folder](const std::optional<QString> &failure) {
            // Cleared before the redraw, so that after a failure the page is rebuilt as not
            // creating and create() can be tried again.
            m_creating = false;
            if (failure) {
                redraw();
                m_model->setErrorMessage(*failure);
                Q_EMIT createFailed();
                return;
            }
            // Everything the hand-off needs is read before the window replaces this view.
            const QSet<AssistantProvider> allowed = m_allowed;
            AppModel *model = m_model;
            const SyncChoice sync = m_syncChoice;
            const QString remote = m_remote;
            model->open(folder);
            // Goes through every provider, not just the chosen ones, so that those left off are
            // switched off explicitly.
            for (const AssistantProvider provider : AssistantProvider::allCases())
                model->chat()->setAllowed(provider, allowed.contains(provider));
            applySync(model, sync, remote, folder);
        });
}

void OnboardingView::applySync(const QString &folder) { applySync(m_model, m_syncChoice, m_remote, folder); }

// Carries out the sync choice for the opened vault. It takes everything as arguments because
// create() calls it when the view may already be replaced.
void OnboardingView::applySync(AppModel *model, SyncChoice choice, const QString &remote, const QString &folder)
{
    switch (choice) {
    case SyncChoice::local: return;
    case SyncChoice::icloud:
        // A folder already inside iCloud Drive needs nothing more. A Git repository outside it is
        // sent to the sync page and iCloud is not turned on; only a folder that is neither reaches
        // turnOnICloud().
        if (ICloudDrive::contains(folder))
            return;
        if (GitSync(folder).isRepository()) {
            model->setRoute(Route::sync);
            return;
        }
        model->turnOnICloud();
        return;
    case SyncChoice::github: model->connectGitHub(remote.trimmed()); return;
    }
}

void OnboardingView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const qreal scale = scaleFor(width());
    // Sizes are fixed when a page is built, so a new scale needs a rebuild. From 1280 to 1600 the
    // scale stays 1 and only the geometry below changes; from 1280 to 960 the page is built again.
    if (!qFuzzyCompare(scale, m_scale)) {
        m_scale = scale;
        showStep();
    }
    if (m_page)
        m_page->setGeometry(rect());
    placeMascot();
}

void OnboardingView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Theme::panel.color());
}

void OnboardingView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_page)
        m_page->setGeometry(rect());
    placeMascot();
}

void OnboardingView::redraw() { showStep(); }

// Replaces the page and mascot with new ones for the current step. Whatever must survive has to be
// in a member, because state held only by a widget is lost here.
void OnboardingView::showStep()
{
    if (m_page)
        discard(m_page);
    if (m_mascot)
        discard(m_mascot);
    // The preview step sets no mascot, so the pointer must be cleared or the code below would use
    // the discarded one.
    m_mascot = nullptr;
    const auto mascot = [this](Mascot::Pose pose, QPointF centre) {
        m_mascot = new Mascot(pose, int(165 * m_scale), this);
        // The mascot lies above the page, so it lets mouse events through to the controls beneath
        // it.
        m_mascot->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_mascotCentre = centre;
    };
    switch (m_step.value) {
    case Step::welcome:
        m_page = welcome(this);
        mascot(Mascot::Pose::hello, {0.84, 0.36});
        break;
    case Step::context:
        m_page = context(this);
        mascot(Mascot::Pose::think, {0.73, 0.4});
        break;
    case Step::assistants:
        m_page = framed(assistantsForm(nullptr), 560, 48, this);
        mascot(Mascot::Pose::idea, {0.8, 0.4});
        // Runs after the form is built, so the new page shows the present state without waiting
        // for the next status change.
        refreshAssistants();
        break;
    case Step::sync:
        m_page = framed(syncForm(nullptr), 560, 48, this);
        mascot(Mascot::Pose::happy, {0.8, 0.4});
        break;
    case Step::preview: m_page = preview(this); break;
    }
    m_page->setGeometry(rect());
    m_page->show();
    if (m_mascot) {
        m_mascot->show();
        m_mascot->raise();
    }
    placeMascot();
}

// The stored centre is a fraction of the view, which keeps the mascot in place at any size. At
// 1280 by 800 the welcome centre (0.84, 0.36) is 1075.2, 288; a size hint of 165 by 165 then puts
// the top left corner at 992, 205.
void OnboardingView::placeMascot()
{
    if (!m_mascot)
        return;
    const QSize size = m_mascot->sizeHint();
    const QPointF centre(m_mascotCentre.x() * width(), m_mascotCentre.y() * height());
    m_mascot->setGeometry(QRect(QPoint(int(centre.x() - size.width() / 2.0), int(centre.y() - size.height() / 2.0)), size));
}

// Centres the content vertically between two stretches and takes it over as a child, which is why
// callers can build their form without a parent. A maxWidth of 0 means no limit: the content keeps
// its own width at the left.
QWidget *OnboardingView::framed(QWidget *content, int maxWidth, int top, QWidget *parent)
{
    auto *page = new QWidget(parent);
    auto *layout = new QVBoxLayout(page);
    const int side = int(160 * m_scale);
    layout->setContentsMargins(side, top, side, 0);
    layout->addStretch(1);
    content->setParent(page);
    if (maxWidth > 0) {
        // As wide as the limit allows, leading.
        content->setMaximumWidth(maxWidth);
        auto *row = new QHBoxLayout;
        row->addWidget(content, 1);
        row->addStretch(0);
        layout->addLayout(row);
    } else {
        layout->addWidget(content, 0, Qt::AlignLeft);
    }
    layout->addStretch(1);
    return page;
}

QWidget *OnboardingView::stepHeader(const QString &eyebrow, const QString &title, const QString &detail, QWidget *parent)
{
    auto *header = new QWidget(parent);
    auto *layout = columnLayout(header, 10);
    layout->addWidget(new Label(eyebrow, Theme::font(13, QFont::Medium), Theme::ink2, header));
    // A headline wraps in a longer language rather than run past the column.
    auto *titleLabel = new WrappingLabel(title, Theme::font(44, QFont::DemiBold), Theme::ink, header);
    titleLabel->setObjectName(u"stepTitle"_s);
    layout->addWidget(titleLabel);
    if (!detail.isEmpty()) {
        auto *detailLabel = new WrappingLabel(detail, Theme::font(15), Theme::ink2, header);
        layout->addWidget(detailLabel);
    }
    return header;
}

// Builds the Back and Continue row. When onContinue is given it replaces the move to `next`, so it
// must change the step itself, as prepareOverview() does.
QWidget *OnboardingView::stepButtons(Step back, Step next, bool canContinue, QWidget *parent, std::function<void()> onContinue)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 12, 0, 0);
    auto *backButton = new QuietButton(Catalog::tr("Back"), 13, Theme::ink2, row);
    backButton->setObjectName(u"back"_s);
    connect(backButton, &Button::clicked, this, [this, back] { setStep(back); });
    layout->addWidget(backButton, 0, Qt::AlignVCenter);
    layout->addStretch(1);
    auto *continueButton = new PrimaryButton(Catalog::tr("Continue"), false, row);
    // This name is how the Return shortcut and setRemote() find the button.
    continueButton->setObjectName(u"continue"_s);
    continueButton->setEnabled(canContinue);
    connect(continueButton, &Button::clicked, this, [this, next, onContinue = std::move(onContinue)] {
        if (onContinue)
            onContinue();
        else
            setStep(next);
    });
    layout->addWidget(continueButton, 0, Qt::AlignVCenter);
    // Room for Continue's ring, which lies beside it.
    const int ring = qCeil(continueButton->hoverBorder()->outset());
    layout->setContentsMargins(0, 12, ring, ring);
    return row;
}

QWidget *OnboardingView::welcome(QWidget *parent)
{
    auto *page = new QWidget(parent);
    auto *layout = new QVBoxLayout(page);
    const int side = int(160 * m_scale);
    layout->setContentsMargins(side, 0, side, 0);
    layout->setSpacing(44);
    layout->addStretch(1);
    auto *texts = new QWidget(page);
    auto *column = columnLayout(texts, 14);
    column->addWidget(new Label(Catalog::tr("Zelk"), Theme::font(22, QFont::DemiBold), Theme::accentText(), texts));
    auto *title = new WrappingLabel(Catalog::tr("Your AI's context.\nClear to it, clear to you."),
                                    Theme::font(60 * m_scale, QFont::DemiBold), Theme::ink, texts);
    title->setObjectName(u"welcomeTitle"_s);
    // A longer language wraps the headline before the mascot (centred at 0.84 of the width).
    title->setMaximumWidth(std::max(200, int(0.84 * width() - 165 * m_scale / 2) - side - 16));
    column->addWidget(title);
    auto *detail = new WrappingLabel(Catalog::tr("Zelk organizes your notes in a folder of Markdown files. Write here, in "
                                                 "Obsidian, or in any editor you like."),
                                     Theme::font(16), Theme::ink2, texts);
    detail->setMaximumWidth(520);
    column->addWidget(detail);
    layout->addWidget(texts);
    auto *cards = new QWidget(page);
    auto *row = new QHBoxLayout(cards);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);
    QWidget *obsidian = nullptr;
    if (const std::optional<QImage> image = DesignResources::image(u"obsidian"_s, u"Logos"_s)) {
        auto *picture = new QLabel(cards);
        const qreal ratio = devicePixelRatioF();
        // Scaled to device pixels and then marked with the ratio, so it stays sharp: at a ratio of
        // 2 the image has 52 pixels but still takes up 26.
        QPixmap pixmap = QPixmap::fromImage(image->scaled(QSize(26, 26) * ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        pixmap.setDevicePixelRatio(ratio);
        picture->setPixmap(pixmap);
        picture->setFixedSize(26, 26);
        obsidian = picture;
    }
    QWidget *existing = choice(Catalog::tr("Use existing folder / Obsidian vault"), Catalog::tr("Your notes stay where they are."), true,
                               [this] { chooseFolder(); }, obsidian, cards);
    existing->setObjectName(u"chooseFolder"_s);
    row->addWidget(existing, 1);
    QWidget *fresh = choice(Catalog::tr("Start fresh"), Catalog::tr("Zelk creates a new vault for you."), false, [this] { chooseNewLocation(); },
                            new Icon(u"plus"_s, 26, Theme::ink2, cards), cards);
    fresh->setObjectName(u"startFresh"_s);
    row->addWidget(fresh, 1);
    layout->addWidget(cards);
    layout->addStretch(1);
    return page;
}

QWidget *OnboardingView::choice(const QString &title, const QString &detail, bool soft, std::function<void()> action, QWidget *icon,
                                QWidget *parent)
{
    auto *card = new ShapeButton(14, parent);
    // The fill is a function and not a fixed colour, so the theme is asked when the card calls it.
    // Neither lambda captures anything, which lets both become the same function pointer type for
    // the conditional.
    card->fill = soft ? [] { return Theme::accentSoft().color(); } : [] { return Theme::surface().color(); };
    card->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    cardLabel(card, icon, 26, 16, QMargins(20, 20, 20, 20), title, detail, 13);
    new HoverBorder(card, 14, 0);
    connect(card, &Button::clicked, this, std::move(action));
    return card;
}

// Builds the step that asks for uses and method. Chips and cards only change a member and redraw,
// so what they show as selected comes from m_life and m_method at build time.
QWidget *OnboardingView::context(QWidget *parent)
{
    auto *form = new QWidget;
    auto *layout = columnLayout(form, 36);

    auto *header = new QWidget(form);
    auto *headerColumn = columnLayout(header, 10);
    headerColumn->addWidget(new Label(Catalog::tr("Step 2 of 5"), Theme::font(13, QFont::Medium), Theme::ink2, header));
    auto *title = new WrappingLabel(Catalog::tr("What's on your plate?"), Theme::font(44, QFont::DemiBold), Theme::ink, header);
    title->setObjectName(u"stepTitle"_s);
    headerColumn->addWidget(title);
    layout->addWidget(header);

    auto *uses = new QWidget(form);
    auto *usesColumn = columnLayout(uses, 12);
    usesColumn->addWidget(new Label(Catalog::tr("What should Zelk make room for?"), Theme::font(14, QFont::Medium), Theme::ink, uses));
    auto *chips = new QWidget(uses);
    auto *chipRow = new QHBoxLayout(chips);
    chipRow->setContentsMargins(0, 0, 0, 0);
    chipRow->setSpacing(8);
    for (const Life life : Life::allCases()) {
        Button *chipButton = chip(Catalog::lookup(life.rawValue()), m_life.contains(life), [this, life] { toggleLife(life); }, chips);
        chipButton->setProperty("life", life.rawValue());
        chipRow->addWidget(chipButton, 0, Qt::AlignVCenter);
    }
    chipRow->addStretch(1);
    usesColumn->addWidget(chips);
    layout->addWidget(uses);

    auto *methods = new QWidget(form);
    methods->setFixedWidth(520);
    auto *methodColumn = columnLayout(methods, 8);
    methodColumn->addWidget(new Label(Catalog::tr("How do you want to organize?"), Theme::font(14, QFont::Medium), Theme::ink, methods));
    for (const OrganizationMethodInfo &info : visibleMethods()) {
        auto *card = new OrganizationChoice(info, info.method == m_method, info.method == Organization::Method::zelk, methods);
        card->setObjectName(u"methodChoice"_s);
        // Copied because `info` refers into a temporary list that is gone when the loop ends,
        // while the click comes later.
        const Organization::Method method = info.method;
        connect(card, &Button::clicked, this, [this, method] { setMethod(method); });
        methodColumn->addWidget(card);
    }
    if (!m_showsOtherMethods) {
        auto *others = new QuietButton(Catalog::tr("See other ways"), 13, Theme::ink2, methods);
        others->setObjectName(u"seeOtherWays"_s);
        connect(others, &Button::clicked, this, [this] {
            // Opening the list removes this button on the redraw, as it is built only while the
            // other methods are hidden.
            m_showsOtherMethods = true;
            redraw();
        });
        methodColumn->addWidget(others, 0, Qt::AlignLeft);
    }
    layout->addWidget(methods, 0, Qt::AlignLeft);
    layout->addWidget(stepButtons(Step::welcome, Step::assistants, true, form, [this] { prepareOverview(); }));
    return framed(form, 0, 48, parent);
}

// Builds one pill whose look is fixed by `on`. A click does not restyle it; the action changes the
// state and the rebuilt page brings a new chip.
Button *OnboardingView::chip(const QString &label, bool on, std::function<void()> action, QWidget *parent)
{
    auto *button = new ShapeButton(-1, parent);
    button->setObjectName(u"chip"_s);
    button->setText(label);
    button->setProperty("on", on);
    button->fill = on ? [] { return Theme::accentSoft().color(); } : [] { return Theme::panel.color(); };
    button->outline = on ? [] { return Theme::accent(); } : [] { return Theme::line.color(); };
    button->outlineWidth = on ? 1.5 : 1;
    button->setFixedHeight(36);
    auto *row = new QHBoxLayout(button);
    row->setContentsMargins(16, 0, 16, 0);
    row->addWidget(new Label(label, Theme::font(14, QFont::Medium), on ? Theme::accentText() : Theme::ink, button));
    new HoverBorder(button, 18, 0);
    connect(button, &Button::clicked, this, std::move(action));
    return button;
}

} // namespace zelk
