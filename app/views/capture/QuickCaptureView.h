// Quick capture from the system tray: a 340-wide window where a thought is typed and sent
// (Ctrl+Return) into a new note in the vault's "Inbox" folder, titled after its first line. The
// typed text stays until it is sent; a send that fails keeps it and the window open and shows
// why. Without a vault it only says to open Zelk first. Main thread only.
#pragma once

#include <QWidget>

class QPlainTextEdit;

namespace zelk {

class AppModel;
class Label;
class PrimaryButton;

class QuickCaptureView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int width = 340;
    static constexpr int titleLimit = 60;

    explicit QuickCaptureView(AppModel *model, QWidget *parent = nullptr);

    QPlainTextEdit *editor() const { return m_editor; }
    PrimaryButton *sendButton() const { return m_send; }
    // The footer's line: where the note goes, or why the last send failed.
    Label *footnote() const { return m_footnote; }
    Label *noVaultMessage() const { return m_noVault; }
    // Whether the text holds more than white space and line breaks.
    bool canSend() const;

    // Turns the text into a note in "Inbox" and reloads: then the text is cleared and the
    // window dismissed, as also without a vault. A failure goes to the model's error notice
    // and is shown here, and the text stays. Returns whether a note was made.
    bool send();

Q_SIGNALS:
    // The window should close.
    void dismissed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void followVault();
    void followText();
    void showFootnote(const QString &text, bool isProblem);

    AppModel *m_model;
    QWidget *m_compose;
    QPlainTextEdit *m_editor;
    PrimaryButton *m_send;
    Label *m_footnote;
    Label *m_noVault;
};

// The frameless window the tray opens, holding the capture view; it closes when it loses
// the focus or the view is done.
class QuickCapturePopup : public QWidget
{
    Q_OBJECT

public:
    explicit QuickCapturePopup(AppModel *model, QWidget *parent = nullptr);
    QuickCaptureView *view() const { return m_view; }
    // Shows it beside `anchor` (the tray icon's place; the cursor when the tray has none),
    // kept on that screen, with the text field focused.
    void popUp(const QRect &anchor);

protected:
    bool event(QEvent *event) override;

private:
    QuickCaptureView *m_view;
};

} // namespace zelk
