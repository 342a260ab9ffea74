// The inline reply card under the open mail: who it goes to, the AI's writing strip or its card
// (review with Try again, Undo and Keep; the instruction row with ready-made asks), the text
// bound to the model's reply, the files and the problem, and Write with AI, Discard, Attach,
// Open in a window and Send. Every piece of the reply lives in the mail model, whether it is
// being sent too; the pane keeps only the instruction being typed. While an AI change waits, an event
// filter gives Ctrl+Return (Keep) and Ctrl+Z (the AI's undo) precedence over the editor's own
// keys; otherwise Ctrl+Return sends. Main thread only.
#pragma once

#include "design/Controls.h"
#include "design/PointerButton.h"

#include <QStringList>
#include <functional>

class QGraphicsOpacityEffect;
class QLineEdit;
class QPlainTextEdit;

namespace zelk {

class AppModel;
class Card;
class KeepButton;
class Label;
class MailModel;
class SendShortcut;

// An icon-only button: the named icon at `iconSize` in a `frame` square that takes clicks,
// in ink2, or the accent text while switched on; its label is its tooltip and accessible name.
class MailToolButton : public Button
{
    Q_OBJECT

public:
    MailToolButton(const QString &icon, const QString &label, int iconSize, int frame, QWidget *parent = nullptr);

    void setOn(bool on);
    bool isOn() const { return m_on; }
    const QString &iconName() const { return m_icon; }
    QSize sizeHint() const override { return {m_frame, m_frame}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_icon;
    int m_iconSize;
    int m_frame;
    bool m_on = false;
};

// A small secondary button: the icon at 14 in the accent text, `gap`, the text and, when given,
// the key hint (11, at 0.6). Its text is the accessible name; it keeps its natural width.
SecondaryButton *mailLabelledButton(const QString &icon, const QString &text, int gap, const QString &hint,
                                    QWidget *parent);
// A button's label of its text and key hint, 5 apart, the hint at 11 and 0.6.
void setHintedLabel(QAbstractButton *button, const QString &text, const QString &hint, const ZColor &color);

class MailReplyPane : public QWidget
{
    Q_OBJECT

public:
    enum class State : quint8 { editing, writing, review, asking, sending };

    explicit MailReplyPane(AppModel *app, QWidget *parent = nullptr);
    ~MailReplyPane() override;

    State state() const;
    bool isWriting() const;
    bool canSend() const;
    // The reply's send is under way, whichever pane started it.
    bool isSending() const;
    // "To Ann, Bob, cc x@y.z": first words of names, whole addresses without one.
    QString recipients() const;
    static QString names(const QString &addresses);

    // Sends an instruction to the AI: trimmed, nothing when empty; the typed ask is cleared.
    void ask(const QString &instruction);
    void keep();
    void send();
    void attach();

    // The files to attach; FileChooser::openFiles over the pane unless replaced.
    std::function<QStringList(QWidget *parent)> chooseFiles;

    QPlainTextEdit *editor() const { return m_editor; }
    QLineEdit *askField() const { return m_askField; }
    Label *recipientsLabel() const { return m_recipients; }
    Label *attachmentLine() const { return m_files; }
    Label *problemLabel() const { return m_problem; }
    QWidget *writingStrip() const { return m_writing; }
    QWidget *aiCard() const { return m_aiCard; }
    QWidget *reviewRow() const { return m_review; }
    QAbstractButton *button(const QString &label) const;
    QAbstractButton *sendButton() const { return m_send; }
    QAbstractButton *writeButton() const { return m_write; }
    QAbstractButton *keepButton() const;
    QAbstractButton *arrowButton() const { return m_arrow; }

Q_SIGNALS:
    // A read of chosen files ended (the readable ones were attached).
    void attached();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refresh();

    AppModel *m_app;
    MailModel *m_mail;
    bool m_wasAsking = false;

    Label *m_recipients;
    QWidget *m_writing;
    QWidget *m_aiCard;
    QWidget *m_review;
    QLineEdit *m_askField;
    QWidget *m_askRow;
    MailToolButton *m_arrow;
    QPlainTextEdit *m_editor;
    QGraphicsOpacityEffect *m_dim;
    Label *m_files;
    Label *m_problem;
    SecondaryButton *m_write;
    PrimaryButton *m_send;
    SendShortcut *m_sendShortcut;
    QList<QAbstractButton *> m_buttons;
    KeepButton *m_keep = nullptr;
};

} // namespace zelk
