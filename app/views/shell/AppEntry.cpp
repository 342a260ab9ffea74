/*
 * Wires one model to the desktop: the constructor makes the main window, its two commands, the
 * drop handler and, where allowed, the tray icon, and the other methods steer what it made. The
 * model is borrowed and has to outlive the entry, whose destructor still calls it. Requests to
 * show something go through the model's route and search text, which the window's views follow
 * through signals. The screens need registering before a window looks up a route, because a case
 * looked up too early gets a bare title.
 */
#include "views/shell/AppEntry.h"

#include "design/Catalog.h"
#include "design/DesignResources.h"
#include "model/AppModel.h"
#include "model/MailModel.h"
#include "model/MeetingModel.h"
#include "views/ai/AIView.h"
#include "views/browse/AllNotesView.h"
#include "views/browse/ArchiveView.h"
#include "views/browse/CollectionDetailView.h"
#include "views/browse/CollectionsView.h"
#include "views/browse/InboxView.h"
#include "views/browse/MapView.h"
#include "views/browse/TagsView.h"
#include "views/capture/QuickCaptureView.h"
#include "views/chat/ChatView.h"
#include "views/diagram/DiagramEditorView.h"
#include "views/diagram/DiagramsView.h"
#include "views/editor/NewNoteView.h"
#include "views/editor/NoteEditorView.h"
#include "views/guides/GuideLessonView.h"
#include "views/guides/GuidesView.h"
#include "views/home/HomeView.h"
#include "views/mail/MailHtmlView.h"
#include "views/mail/MailView.h"
#include "views/marketplace/MarketplaceView.h"
#include "views/meetings/MeetingPanel.h"
#include "views/meetings/MeetingsView.h"
#include "views/review/ContextHealthView.h"
#include "views/review/OrganizationView.h"
#include "views/review/ProposalsView.h"
#include "views/review/ReviewView.h"
#include "views/settings/SettingsView.h"
#include "views/shell/RootView.h"
#include "views/sources/SourcesView.h"
#include "views/sync/SyncView.h"
#include "views/tasks/TasksView.h"
#include "views/today/TodayView.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QPointer>
#include <QSystemTrayIcon>
#include <cstdio>
#include <unistd.h>

namespace zelk {

// Runs once, ahead of the first detail view: that view asks the registry for its entry when it is
// made and keeps the screen while the identity stays the same, so a late registration does not by
// itself replace what is already showing.
void AppEntry::registerScreens()
{
    HomeView::registerRoute();
    GuidesView::registerRoute();
    GuideLessonView::registerRoute();
    SettingsView::registerRoute();
    ChatView::registerScreen();
    TasksView::registerRoute();
    MapView::registerRoute();
    DiagramsView::registerRoute();
    DiagramEditorView::registerRoute();
    NoteEditorView::registerRoute();
    NewNoteView::registerRoute();
    TodayView::registerRoute();
    AIView::registerRoute();
    MeetingsView::registerRoute();
    AllNotesView::registerRoute();
    TagsView::registerRoute();
    SyncView::registerRoute();
    SourcesView::registerRoute();
    InboxView::registerRoute();
    CollectionsView::registerRoutes();
    CollectionDetailView::registerRoute();
    ArchiveView::registerRoute();
    MailView::registerRoute();
    ContextHealthView::registerRoute();
    ReviewView::registerRoute();
    MarketplaceView::registerRoute();
    ProposalsView::registerRoute();
    OrganizationView::registerRoute();
}

// Blocks the caller until the writes are through. A null `model` is accepted and skips only the
// model's part; the two editors are waited for either way.
void AppEntry::end(AppModel *model, int code)
{
    NoteEditorView::waitForWrites();
    DiagramEditorView::waitForWrites();
    if (model) {
        model->writes()->waitForDone();
        if (model->mail())
            model->mail()->waitForStore();
    }
    // `_exit` runs no destructors or exit handlers and leaves stdio buffers unwritten, so they are
    // flushed by hand just before it.
    std::fflush(nullptr);
    ::_exit(code);
}

AppEntry::AppEntry(AppModel *model, bool withTray, QObject *parent)
    : QObject(parent), m_model(model), m_window(std::make_unique<RootView>(model))
{
    m_window->setWindowTitle(Catalog::tr("Zelk"));
    m_window->resize(1280, 800);
    MailHtmlView::prepareWindow(m_window.get());
    // The floating panel of the meetings, for the model's life.
    MeetingPanelController::attach(model->meetings());
    // A meeting that ends brings the window forward, where its summary opens.
    model->meetings()->activateApplication = [this] { showWindow(); };

    // The window's own commands: there is no menu bar, so they live on the window.
    m_newNote = new QAction(Catalog::tr("New Note"), this);
    // The shortcut works in the main window alone, while Quit below answers in whichever window of
    // the application has the focus.
    m_newNote->setShortcut(QKeySequence::New);
    m_newNote->setShortcutContext(Qt::WindowShortcut);
    // The tray menu shares this action, so it can fire while the window is hidden or minimised;
    // the window is shown before the route changes.
    connect(m_newNote, &QAction::triggered, this, [this] {
        showWindow();
        newNote();
    });
    m_window->addAction(m_newNote);
    m_quit = new QAction(Catalog::tr("Quit"), this);
    m_quit->setShortcut(QKeySequence::Quit);
    m_quit->setShortcutContext(Qt::ApplicationShortcut);
    // Queued, so that the menu or shortcut handler that fired the action returns before the event
    // loop is told to quit.
    connect(m_quit, &QAction::triggered, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    m_window->addAction(m_quit);
    connect(model, &AppModel::vaultChanged, this, &AppEntry::followVault);
    // The signal reports later changes only; this call sets the state for the vault that is open,
    // or absent, right now.
    followVault();
    // Mail and links dropped on the Inbox screen, for as long as this entry lives.
    InboxView::setDropImport([model = QPointer<AppModel>(model)](const QUrl &url, std::function<void()> done) {
        // `done` has to be called on both paths, since the caller counts on it to learn that the
        // drop is over. The QPointer turns null if the model goes first.
        if (model)
            model->importDropped(url, std::move(done));
        else
            done();
    });

    if (withTray && QSystemTrayIcon::isSystemTrayAvailable()) {
        m_tray = new QSystemTrayIcon(DesignResources::menuBarIcon(), this);
        m_tray->setToolTip(Catalog::tr("Zelk"));
        // QSystemTrayIcon does not take ownership of its context menu, so the entry holds the menu
        // itself. The two shared actions belong to the entry, not to the menu.
        m_trayMenu = std::make_unique<QMenu>();
        QAction *open = m_trayMenu->addAction(Catalog::tr("Open Zelk"));
        connect(open, &QAction::triggered, this, &AppEntry::showWindow);
        m_trayMenu->addAction(m_newNote);
        m_trayMenu->addSeparator();
        m_trayMenu->addAction(m_quit);
        m_tray->setContextMenu(m_trayMenu.get());
        // Only a plain click toggles the capture. A right click arrives with another reason and is
        // left to the context menu.
        connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            if (reason == QSystemTrayIcon::Trigger)
                toggleCapture(m_tray->geometry());
        });
        m_tray->show();
    }
    // Comes after `show()`, because the decision reads whether the icon is visible.
    followTray();
}

AppEntry::~AppEntry()
{
    // Both handlers are dropped first: the model's one captures this entry and would otherwise be
    // called on a destroyed object, as the model lives on.
    InboxView::setDropImport({});
    if (m_model && m_model->meetings())
        m_model->meetings()->activateApplication = nullptr;
    // The popup and the window go before the tray and the actions they name.
    m_capture.reset();
    m_window.reset();
}

QuickCapturePopup *AppEntry::capture()
{
    if (!m_capture)
        m_capture = std::make_unique<QuickCapturePopup>(m_model);
    return m_capture.get();
}

void AppEntry::showWindow()
{
    // `show()` alone would leave a minimised window minimised, hence the separate branch.
    if (m_window->isMinimized())
        m_window->showNormal();
    else
        m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

// Does nothing without a vault. The folder is set ahead of the route, so that it is in place when
// the route change builds the screen, and the search is cleared because a typed search would keep
// its results in front of that screen.
void AppEntry::newNote()
{
    if (!m_model->vault())
        return;
    m_model->setNewNoteFolder(QStringLiteral("Inbox"));
    m_model->setSearchText(QString());
    m_model->setRoute(Route::newNote);
}

void AppEntry::toggleCapture(const QRect &anchor)
{
    QuickCapturePopup *popup = capture();
    if (popup->isVisible()) {
        popup->hide();
        return;
    }
    popup->popUp(anchor);
}

// Paths are compared in canonical form, so a link to the open vault does not open it again: with
// the vault at /data/notes, a request for /home/notes linking there resolves to the same path. A
// missing folder or a plain file fails `isDir()` and only brings the window forward.
void AppEntry::openRequested(const QString &folder)
{
    if (!folder.isEmpty()) {
        const QFileInfo info(folder);
        const QString path = info.canonicalFilePath();
        if (info.isDir() && (!m_model->vault() || QFileInfo(m_model->vault()->root()).canonicalFilePath() != path))
            m_model->open(path);
    }
    showWindow();
}

void AppEntry::followVault()
{
    // One QAction serves the shortcut and the tray menu, so disabling it here turns off both.
    m_newNote->setEnabled(m_model->vault().has_value());
}

void AppEntry::followTray()
{
    // Without an icon to come back through, closing the window ends the program.
    QApplication::setQuitOnLastWindowClosed(!m_tray || !m_tray->isVisible());
}

} // namespace zelk
