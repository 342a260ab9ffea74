// Small pieces the mail list, the reader and the reply pane build on: the sender's avatar and
// its colour, the account's mark, a folder's title, the list's tabs and the "Needs you" count,
// the reply card's "Keep" button and the send button's Ctrl+Return shortcut. Main thread only;
// no state beyond the widgets'.
#pragma once

#include "design/PointerButton.h"
#include "design/Theme.h"
#include "mail/MailAddress.h"
#include "mailstore/MailAccount.h"
#include "mailstore/MailRecords.h"

#include <QPointer>
#include <QShortcut>
#include <QWidget>
#include <optional>

class QAbstractButton;
class QPainter;

namespace zelk {

class MailModel;

// The sender's upper-cased initial in white on a colour that only the address decides.
class MailAvatar : public QWidget
{
    Q_OBJECT

public:
    MailAvatar(const MailAddress &sender, int size, QWidget *parent = nullptr);

    // The lower-cased address's UTF-8 bytes (unsigned) summed, modulo the six palette colours.
    static QColor color(const MailAddress &sender);
    // The first letter of the name, else of the address, upper-cased; "" when both are empty.
    static QString initial(const MailAddress &sender);
    // What the avatar shows: the initial, "?" when there is none.
    static QString letter(const MailAddress &sender);
    // The avatar in `box` (a square), for views that paint their rows.
    static void paint(QPainter &painter, const QRectF &box, const MailAddress &sender);

    QSize sizeHint() const override { return {m_size, m_size}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    MailAddress m_sender;
    int m_size;
};

// The provider's logo of an account, else (no account, or servers entered by hand) the "mail"
// icon in ink2.
class MailAccountMark : public QWidget
{
    Q_OBJECT

public:
    MailAccountMark(const std::optional<MailAccount> &account, int size, QWidget *parent = nullptr);

    // The logo's name, or nothing for the icon.
    static std::optional<QString> logoName(const std::optional<MailAccount> &account);
    static void paint(QPainter &painter, const QRectF &box, const std::optional<MailAccount> &account);
    QSize sizeHint() const override { return {m_size, m_size}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::optional<MailAccount> m_account;
    int m_size;
};

// A folder's display title by its role: "Mail inbox", "Sent", "Server drafts", "Archive",
// "Trash", "Spam" (translated), else its own name as the server lists it.
QString mailFolderTitle(const MailFolder &folder);

// The mail list's tabs, stored by their raw values under "mailTab".
namespace MailListTab {

enum Tab : quint8 { needsYou, others, all };

inline constexpr char settingsKey[] = "mailTab";
inline constexpr Tab defaultTab = all;

QString rawValue(Tab tab);
// Exactly one of the three raw values (letter case counts); nothing otherwise.
std::optional<Tab> fromRaw(const QString &raw);

// The number beside "Needs you": the waiting mails, only the filter's account's when set.
int shownCount(const QList<MailSummary> &waiting, const std::optional<QString> &accountFilter);
int shownCount(const MailModel &mail);

} // namespace MailListTab

// The reply card's "Keep": medium 12 in the accent text on the panel, 10 left and right, 26
// tall, radius 6 with the accent at 0.35 inside its edge, 0.7 opaque while pressed, with the
// hover ring flush with its edge.
class KeepButton : public Button
{
    Q_OBJECT

public:
    explicit KeepButton(const QString &text, QWidget *parent = nullptr);

    static ZColor textPair() { return Theme::accentText(); }
    // 0.7 while held down, else 1.
    qreal paintedOpacity() const { return isDown() ? 0.7 : 1.0; }
    HoverBorder *hoverBorder() const { return m_border; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    HoverBorder *m_border;
};

// Ctrl+Return clicks `button` only while switched on; off, the window has no such shortcut of
// ours, so another Ctrl+Return there keeps working.
class SendShortcut : public QObject
{
    Q_OBJECT

public:
    explicit SendShortcut(QAbstractButton *button, bool isOn = false);

    bool isOn() const { return !m_shortcut.isNull(); }
    void setOn(bool on);

private:
    QPointer<QAbstractButton> m_button;
    QPointer<QShortcut> m_shortcut;
};

} // namespace zelk
