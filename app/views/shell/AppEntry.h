// The application as the user starts it: the one model's main window "Zelk" (1280 by 800, no
// menu bar) with New Note on Ctrl+N (idle without a vault) and Quit on Ctrl+Q, the tray icon
// whose click opens the quick capture and whose menu offers Open Zelk, New Note and Quit, and
// the answer to a later start of the program, which hands its folder over. Closing the window
// keeps Zelk running only while the tray icon shows. Main thread only.
#pragma once

#include <QObject>
#include <QPointer>
#include <memory>

class QAction;
class QMenu;
class QRect;
class QSystemTrayIcon;

namespace zelk {

class AppModel;
class QuickCapturePopup;
class RootView;

class AppEntry : public QObject
{
    Q_OBJECT

public:
    // The screens the detail area knows, each registered once.
    static void registerScreens();
    // Ends the process with `code` once the screens' and the model's own writes have ended. A
    // scan, a search or a styling under way is left to end with the process, never waited for,
    // and nothing is torn down piece by piece; the one-instance lock goes with the process.
    [[noreturn]] static void end(AppModel *model, int code);

    // `withTray` false leaves the tray out even where the desktop has one.
    explicit AppEntry(AppModel *model, bool withTray = true, QObject *parent = nullptr);
    ~AppEntry() override;

    RootView *window() const { return m_window.get(); }
    QAction *newNoteAction() const { return m_newNote; }
    QAction *quitAction() const { return m_quit; }
    // Null where the desktop shows no tray.
    QSystemTrayIcon *tray() const { return m_tray; }
    // Made the first time it is asked for; it keeps its text between openings.
    QuickCapturePopup *capture();

    // The main window shown and brought forward.
    void showWindow();
    // New Note: "Inbox" as the destination, the search cleared, the new-note screen.
    void newNote();
    // Opens the capture beside `anchor` (the tray icon), or puts it away when it is open.
    void toggleCapture(const QRect &anchor);
    // Another start of the program asked for this one: a folder other than the open vault is
    // opened; the window comes forward either way.
    void openRequested(const QString &folder);

private:
    void followVault();
    void followTray();

    AppModel *m_model;
    std::unique_ptr<RootView> m_window;
    QAction *m_newNote;
    QAction *m_quit;
    QSystemTrayIcon *m_tray = nullptr;
    std::unique_ptr<QMenu> m_trayMenu;
    std::unique_ptr<QuickCapturePopup> m_capture;
};

} // namespace zelk
