/*
 * Paints the small marks of the mail views and holds the lookups that go with them. The avatar and
 * the account mark each do their drawing in a static function that takes a painter and a box, and
 * their paint events only pass in the widget's own rectangle, so another view can draw the same
 * mark without creating a widget. Folder titles, tab strings and waiting counts are worked out
 * from the arguments at each call, with nothing cached here. The last two classes are a
 * self-painted button and a switchable Ctrl+Return shortcut that clicks the button it belongs to.
 */
#include "views/mail/MailPieces.h"

#include "design/Catalog.h"
#include "design/Controls.h"
#include "design/Shapes.h"
#include "model/MailModel.h"

#include <QAbstractButton>
#include <QPainter>
#include <QShortcut>
#include <array>

namespace zelk {

namespace {

// Indexed by the address sum modulo the array's size, so adding, removing or reordering entries
// changes the colour existing senders get.
constexpr std::array<quint32, 6> avatarPalette{0x3E6B4F, 0x4F6272, 0x9A6B4F, 0x857439, 0x6E5A6E, 0x3F6E6B};

// Indexed by the Tab value in both directions, so the order must stay that of the enum.
constexpr std::array<QStringView, 3> tabRawValues{u"needsYou", u"others", u"all"};

} // namespace

// --- MailAvatar ---

MailAvatar::MailAvatar(const MailAddress &sender, int size, QWidget *parent)
    : QWidget(parent), m_sender(sender), m_size(size)
{
    setFixedSize(size, size);
}

QColor MailAvatar::color(const MailAddress &sender)
{
    quint64 sum = 0;
    for (const char byte : sender.address.toLower().toUtf8())
        sum += quint8(byte);
    return QColor(QRgb(avatarPalette[sum % avatarPalette.size()]));
}

QString MailAvatar::initial(const MailAddress &sender)
{
    // A name of nothing but spaces counts as missing, and the address stands in for it.
    const QString &source = sender.name.trimmed().isEmpty() ? sender.address : sender.name;
    const QString trimmed = source.trimmed();
    if (trimmed.isEmpty())
        return {};
    // A whole character, also outside the basic plane.
    const int length = trimmed.at(0).isHighSurrogate() && trimmed.size() > 1 ? 2 : 1;
    return trimmed.left(length).toUpper();
}

QString MailAvatar::letter(const MailAddress &sender)
{
    // An empty initial means that name and address are both blank; the question mark keeps the
    // disc from being bare.
    const QString first = initial(sender);
    return first.isEmpty() ? QStringLiteral("?") : first;
}

void MailAvatar::paint(QPainter &painter, const QRectF &box, const MailAddress &sender)
{
    // The painter may be the caller's own, so its pen, brush, font and hints are put back at the
    // end.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color(sender));
    painter.drawEllipse(box);
    painter.setPen(Qt::white);
    // The letter scales with the disc: a box 50 wide asks for size 21.
    painter.setFont(Theme::font(box.width() * 0.42, QFont::DemiBold));
    painter.drawText(box, Qt::AlignCenter, letter(sender));
    painter.restore();
}

void MailAvatar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paint(painter, QRectF(rect()), m_sender);
}

// --- MailAccountMark ---

MailAccountMark::MailAccountMark(const std::optional<MailAccount> &account, int size, QWidget *parent)
    : QWidget(parent), m_account(account), m_size(size)
{
    setFixedSize(size, size);
}

std::optional<QString> MailAccountMark::logoName(const std::optional<MailAccount> &account)
{
    // A provider that is absent and one that is an empty string are treated alike: no logo, so
    // paint() falls back to the mail icon.
    if (account && account->providerID && !account->providerID->isEmpty())
        return *account->providerID;
    return std::nullopt;
}

void MailAccountMark::paint(QPainter &painter, const QRectF &box, const std::optional<MailAccount> &account)
{
    if (const std::optional<QString> logo = logoName(account))
        Logo::paint(painter, *logo, box);
    else
        Icon::paint(painter, QStringLiteral("mail"), box, Theme::ink2.color());
}

void MailAccountMark::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paint(painter, QRectF(rect()), m_account);
}

QString mailFolderTitle(const MailFolder &folder)
{
    switch (folder.role.value) {
    case MailFolderRole::inbox:
        return Catalog::tr("Mail inbox");
    case MailFolderRole::sent:
        return Catalog::tr("Sent");
    case MailFolderRole::drafts:
        return Catalog::tr("Server drafts");
    case MailFolderRole::archive:
        return Catalog::tr("Archive");
    case MailFolderRole::trash:
        return Catalog::tr("Trash");
    case MailFolderRole::spam:
        return Catalog::tr("Spam");
    // A folder without a special role leaves the switch and keeps its own name, untranslated.
    case MailFolderRole::other:
        break;
    }
    return folder.name;
}

// --- MailListTab ---

QString MailListTab::rawValue(Tab tab)
{
    return tabRawValues[tab].toString();
}

std::optional<MailListTab::Tab> MailListTab::fromRaw(const QString &raw)
{
    // The match is exact and case-sensitive; an unknown string gives nullopt, leaving the default
    // to the caller.
    for (size_t i = 0; i < tabRawValues.size(); ++i)
        if (raw == tabRawValues[i])
            return Tab(i);
    return std::nullopt;
}

int MailListTab::shownCount(const QList<MailSummary> &waiting, const std::optional<QString> &accountFilter)
{
    // No filter means every account: with five waiting mails, two of them in the filtered account,
    // the result is 5 without the filter and 2 with it.
    if (!accountFilter)
        return int(waiting.size());
    return int(std::count_if(waiting.begin(), waiting.end(),
                             [&](const MailSummary &mail) { return mail.accountID == *accountFilter; }));
}

int MailListTab::shownCount(const MailModel &mail)
{
    return shownCount(mail.waiting(), mail.accountFilter());
}

// --- KeepButton ---

KeepButton::KeepButton(const QString &text, QWidget *parent) : Button(text, parent)
{
    setFont(Theme::font(12, QFont::Medium));
    setFixedHeight(26);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setTextColor(textPair());
    m_border = new HoverBorder(this, 6, 0);
}

QSize KeepButton::sizeHint() const
{
    // The extra 20 is the 10 on either side that paintEvent takes off again, so a text 60 wide
    // gets a button 80 wide. Change both together, and the 26 along with the fixed height.
    return {textWidth(font(), text()) + 20, 26};
}

void KeepButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Set before anything is drawn, so the fill, ring and text all fade together.
    painter.setOpacity(paintedOpacity());
    Shapes::fill(painter, rect(), 6, Theme::panel.color());
    QColor ring = Theme::accent();
    ring.setAlphaF(0.35f);
    Shapes::strokeInside(painter, rect(), 6, ring);
    paintText(painter, QRectF(rect()).adjusted(10, 0, -10, 0), textPair().color());
}

// --- SendShortcut ---

SendShortcut::SendShortcut(QAbstractButton *button, bool isOn) : QObject(button), m_button(button)
{
    setOn(isOn);
}

void SendShortcut::setOn(bool on)
{
    // Asking for the current state must do nothing: a second QShortcut on the same keys in the
    // window would make them ambiguous, and Qt then stops emitting activated.
    if (on == isOn())
        return;
    if (!on) {
        // Deleting the shortcut, not just ignoring it, releases the keys for other uses in the
        // window.
        delete m_shortcut;
        m_shortcut = nullptr;
        return;
    }
    // On the button itself: anywhere in its window, and only while it is shown and enabled.
    m_shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return), m_button);
    m_shortcut->setContext(Qt::WindowShortcut);
    // Goes through click(), so the keys set off the same clicked signal as the mouse.
    QObject::connect(m_shortcut, &QShortcut::activated, this, [this] {
        if (m_button && m_button->isEnabled())
            m_button->click();
    });
}

} // namespace zelk
