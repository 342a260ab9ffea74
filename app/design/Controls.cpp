/*
 * Holds the small controls that screens are put together from, painted by hand in Theme's colours.
 * Colours read while painting follow the appearance at the next repaint, but the text field's
 * inner editor draws from a palette, which has to be filled again whenever Appearance reports a
 * change. Where a control measures itself, its painting repeats the same sums, so the two must
 * change together. Icon and Logo also paint through static functions, which is how the select menu
 * gets its chevron, and they shrink to nothing when their picture is missing.
 */
#include "design/Controls.h"

#include "design/Appearance.h"
#include "design/Catalog.h"
#include "design/DesignResources.h"
#include "design/Shapes.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <utility>

namespace zelk {

// --- Spinner ---

Spinner::Spinner(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("progress"));
    setFixedSize(14, 14);
    m_timer.setInterval(40);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        // 24 degrees every 40 ms makes 15 steps, or 0.6 seconds, a turn. The modulo keeps the
        // angle from growing while the spinner stays up.
        m_angle = (m_angle + 24) % 360;
        update();
    });
}

// The timer runs only between show and hide, so a hidden spinner causes no wake-ups.
void Spinner::showEvent(QShowEvent *) { m_timer.start(); }

void Spinner::hideEvent(QHideEvent *) { m_timer.stop(); }

void Spinner::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(Theme::ink2.color(), 1.6);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    // drawArc() counts in sixteenths of a degree, counter-clockwise; the negative start makes the
    // arc turn clockwise, and 270 degrees leave a quarter open. The inset of 1.5 leaves room for
    // the half of the 1.6 pen that falls outside the path.
    painter.drawArc(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5), -m_angle * 16, 270 * 16);
}

// --- SecondaryButton ---

namespace {

// A function rather than a colour, because SecondaryButton hands its address to FilledButton; the
// same goes for ink().
QColor panel()
{
    return Theme::panel.color();
}

QColor ink()
{
    return Theme::ink.color();
}

} // namespace

SecondaryButton::SecondaryButton(const QString &text, bool small, QWidget *parent)
    : FilledButton(text,
                   {small ? 12.0 : 13.0, small ? 12 : 14, small ? 26 : 30, small ? 6.0 : 7.0, 0.7, 0, true, &panel, &ink},
                   parent),
      m_small(small)
{
}

// --- QuietButton ---

QuietButton::QuietButton(const QString &text, qreal size, const ZColor &color, QWidget *parent)
    : Button(text, parent)
{
    setFont(Theme::font(size, QFont::Medium));
    setTextColor(color);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void QuietButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Pressing dims on top of the opacity the button already has: 0.5 becomes 0.3.
    painter.setOpacity(drawnOpacity() * (isDown() ? 0.6 : 1.0));
    paintText(painter, rect(), textColor().color());
}

// --- ZelkField ---

ZelkField::ZelkField(const QString &prompt, int height, const ZColor &fill, QWidget *parent)
    : QWidget(parent), m_edit(new QLineEdit(this)), m_fill(fill)
{
    setFixedHeight(height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Giving the field the focus gives it to the editor, so callers need not reach inside.
    setFocusProxy(m_edit);
    // The field paints its own fill and outline, so the editor's frame would be a second one
    // inside it.
    m_edit->setFrame(false);
    m_edit->setPlaceholderText(prompt);
    m_edit->setFont(Theme::font(13));
    m_edit->setAttribute(Qt::WA_MacShowFocusRect, false);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 0, 10, 0);
    layout->addWidget(m_edit);
    applyColours();
    connect(m_edit, &QLineEdit::textChanged, this, &ZelkField::textChanged);
    connect(m_edit, &QLineEdit::returnPressed, this, &ZelkField::submitted);
    connect(&Appearance::shared(), &Appearance::changed, this, &ZelkField::applyColours);
}

void ZelkField::setKeepsPrompt(bool keeps)
{
    // Whether m_prompt exists is the only record of this setting, so asking for the state it is
    // already in does nothing.
    if (keeps == (m_prompt != nullptr))
        return;
    if (!keeps) {
        // Deleting the label also takes it out of the layout and ends the connection made below,
        // which has the label as its context. Switching on again therefore never leaves two
        // connections behind.
        delete m_prompt;
        m_prompt = nullptr;
        return;
    }
    m_prompt = new QLabel(m_edit->placeholderText(), this);
    m_prompt->setTextFormat(Qt::PlainText);
    m_prompt->setFont(Theme::font(12));
    m_prompt->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    // The cast relies on the constructor having installed a QHBoxLayout. Position 0 puts the
    // prompt before the editor.
    static_cast<QHBoxLayout *>(layout())->insertWidget(0, m_prompt);
    layout()->setSpacing(8);
    connect(m_edit, &QLineEdit::textChanged, m_prompt, [this] { showPrompt(); });
    applyColours();
    // The field may already hold text, and textChanged reports only later changes.
    showPrompt();
}

void ZelkField::showPrompt()
{
    // While the field is empty the editor shows its placeholder; the label takes over once text
    // has covered that, so the prompt is not seen twice.
    if (m_prompt)
        m_prompt->setVisible(!m_edit->text().isEmpty());
}

void ZelkField::applyColours()
{
    if (m_prompt) {
        QPalette quiet = m_prompt->palette();
        quiet.setColor(QPalette::WindowText, Theme::ink3.color());
        m_prompt->setPalette(quiet);
    }
    QPalette palette = m_edit->palette();
    // Lets the rounded fill painted by the field show through behind the text.
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, Theme::ink.color());
    palette.setColor(QPalette::PlaceholderText, Theme::ink3.color());
    palette.setColor(QPalette::Highlight, Theme::accentSoft().color());
    palette.setColor(QPalette::HighlightedText, Theme::ink.color());
    m_edit->setPalette(palette);
    update();
}

bool ZelkField::event(QEvent *event)
{
    // Anywhere in the field puts the caret into it.
    if (event->type() == QEvent::MouseButtonPress)
        m_edit->setFocus(Qt::MouseFocusReason);
    return QWidget::event(event);
}

void ZelkField::setCornerRadius(qreal radius)
{
    m_radius = radius;
    update();
}

void ZelkField::setTextSize(qreal points) { m_edit->setFont(Theme::font(points)); }

void ZelkField::setShowsFocus(bool shows)
{
    // The filter stays installed when the focus outline is turned off and then merely causes a
    // repaint. Turning it on again installs it once more, which Qt treats as moving it, not as a
    // second filter.
    if (shows && !m_showsFocus)
        m_edit->installEventFilter(this);
    m_showsFocus = shows;
    update();
}

bool ZelkField::eventFilter(QObject *watched, QEvent *event)
{
    // The focus belongs to the editor, so its coming and going would not by itself repaint the
    // outline, which the field draws around it.
    if (watched == m_edit && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        update();
    return QWidget::eventFilter(watched, event);
}

void ZelkField::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    Shapes::fill(painter, rect(), m_radius, m_fill.color());
    if (showsFocusNow())
        Shapes::strokeInside(painter, rect(), m_radius, Theme::accent(), 1.5);
    else
        Shapes::strokeInside(painter, rect(), m_radius, Theme::line.color());
}

// --- SelectMenu ---

namespace {

constexpr int menuPadding = 10;
constexpr int menuSpacing = 6;
constexpr int chevronSize = 13;

} // namespace

SelectMenu::SelectMenu(const QString &title, int height, bool fullWidth, QWidget *parent)
    : QToolButton(parent), m_title(title), m_height(height), m_fullWidth(fullWidth), m_menu(new QMenu(this))
{
    setMenu(m_menu);
    setPopupMode(QToolButton::InstantPopup);
    setFixedHeight(height);
    setSizePolicy(fullWidth ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Tab reaches the button, but a click leaves the focus where it was.
    setFocusPolicy(Qt::TabFocus);
    usePointerCursor(this);
    setText(title);
}

QMenu *SelectMenu::entries() const
{
    // m_fill is emptied before the function runs, so each one runs once, and a call back into
    // entries() from inside it simply gets the menu.
    if (m_fill)
        std::exchange(m_fill, {})(m_menu);
    return m_menu;
}

// Puts off building the entries until the menu is about to show or entries() is called. A function
// that has not run yet is replaced by the new one. After one has run m_fill is empty again, and
// the unique connection keeps a further call from connecting twice. Nothing here clears the menu,
// so a later function adds to what is there unless it clears it itself.
void SelectMenu::fillLater(std::function<void(QMenu *)> fill)
{
    // Only such a menu listens: a button whose menu has no listener sizes it before showing it.
    if (!m_fill)
        connect(m_menu, &QMenu::aboutToShow, this, &SelectMenu::entries, Qt::UniqueConnection);
    m_fill = std::move(fill);
}

void SelectMenu::setTitle(const QString &title)
{
    m_title = title;
    setText(title);
    // The width hint comes from the title, so the layout has to ask for it again.
    updateGeometry();
    update();
}

QFont SelectMenu::titleFont() const
{
    // A height of 30 still gets the smaller, medium font; 31 and up get the larger one.
    return m_height > 30 ? Theme::font(13, QFont::Normal) : Theme::font(12, QFont::Medium);
}

QSize SelectMenu::sizeHint() const
{
    const int title = Button::textWidth(titleFont(), m_title);
    // A title 60 wide gives 10 + 60 + 6 + 13 + 10 = 99.
    return {menuPadding + title + menuSpacing + chevronSize + menuPadding, m_height};
}

QSize SelectMenu::minimumSizeHint() const
{
    // At full width the title may be cut away entirely, down to 10 + 10 + 13 = 33; otherwise the
    // button asks for its whole title.
    return m_fullWidth ? QSize(menuPadding * 2 + chevronSize, m_height) : sizeHint();
}

void SelectMenu::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRectF area = rect();
    Shapes::fill(painter, area, 7, Theme::panel.color());
    Shapes::strokeInside(painter, area, 7, Theme::line.color());

    const QFont font = titleFont();
    // At full width the chevron keeps to the right edge: 177 in a width of 200. Otherwise it
    // follows the title, but never past the right padding. With a title 60 wide, a width of 99
    // puts it at 76 both ways; squeezed to 80 it moves to 57, and the title is fitted into 57 - 6
    // - 10 = 41.
    const qreal chevronX = m_fullWidth ? area.width() - menuPadding - chevronSize
                                       : std::min(area.width() - menuPadding - chevronSize,
                                                  qreal(menuPadding + Button::textWidth(font, m_title) + menuSpacing));
    const QRectF titleRect(menuPadding, 0, std::max(qreal(0), chevronX - menuSpacing - menuPadding), area.height());
    painter.setFont(font);
    painter.setPen(Theme::ink.color());
    painter.drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     Button::fitted(font, m_title, titleRect.width()));
    Icon::paint(painter, QStringLiteral("chevron-down"),
                QRectF(chevronX, (area.height() - chevronSize) / 2, chevronSize, chevronSize), Theme::ink2.color());
}

// --- Icon ---

Icon::Icon(const QString &name, int size, const ZColor &color, QWidget *parent)
    : QWidget(parent), m_name(name), m_size(size), m_color(color),
      m_has(DesignResources::image(name, QStringLiteral("Icons")).has_value())
{
    setAttribute(Qt::WA_TranslucentBackground);
    // The picture is looked up once, at construction. A missing one leaves a widget of no size
    // instead of a blank square.
    if (m_has)
        setFixedSize(size, size);
    else
        setFixedSize(0, 0);
}

void Icon::setColor(const ZColor &color)
{
    m_color = color;
    update();
}

QSize Icon::sizeHint() const
{
    return m_has ? QSize(m_size, m_size) : QSize(0, 0);
}

void Icon::paint(QPainter &painter, const QString &name, const QRectF &rect, const QColor &color)
{
    if (rect.isEmpty())
        return;
    // A template: the picture's shape in the given colour, its own colours ignored.
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // Asked for in device pixels: a 13-unit square on a screen of ratio 2 needs a picture of 26,
    // or it would look blurred.
    const QImage tinted = DesignResources::tintedIcon(name, (rect.size() * ratio).toSize(), color, ratio);
    if (tinted.isNull())
        return;
    // Back in the painter's units, so a picture that does not fill `rect` can be centred: 10 wide
    // in 16 leaves 3 on either side.
    const QSizeF shown = QSizeF(tinted.size()) / ratio;
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QPointF(rect.x() + (rect.width() - shown.width()) / 2,
                              rect.y() + (rect.height() - shown.height()) / 2), tinted);
    painter.restore();
}

void Icon::paintEvent(QPaintEvent *)
{
    if (!m_has)
        return;
    QPainter painter(this);
    paint(painter, m_name, rect(), m_color.color());
}

// --- Logo ---

Logo::Logo(const QString &name, int size, QWidget *parent)
    : QWidget(parent), m_name(name), m_size(size),
      m_has(DesignResources::image(name, QStringLiteral("Logos")).has_value())
{
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(m_has ? QSize(size, size) : QSize(0, 0));
}

QSize Logo::sizeHint() const
{
    return m_has ? QSize(m_size, m_size) : QSize(0, 0);
}

void Logo::paint(QPainter &painter, const QString &name, const QRectF &rect)
{
    if (rect.isEmpty())
        return;
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // The flag is true only for the GitHub logo while the appearance is dark, and it is worked out
    // at each paint, so the logo needs no colour of its own to be kept up to date.
    const QImage shown = DesignResources::scaledLogo(name, (rect.size() * ratio).toSize(),
                                                     name == QLatin1String("github") && Appearance::isDark(), ratio);
    if (shown.isNull())
        return;
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QSizeF size = QSizeF(shown.size()) / ratio;
    painter.drawImage(QPointF(rect.x() + (rect.width() - size.width()) / 2, rect.y() + (rect.height() - size.height()) / 2),
                      shown);
    painter.restore();
}

void Logo::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paint(painter, m_name, QRectF(0, 0, m_size, m_size));
}

// --- Breadcrumbs ---

Breadcrumbs::Breadcrumbs(const QString &path, Opener open, QWidget *parent)
    : QWidget(parent), m_open(std::move(open)), m_parts(path.split(QLatin1Char('/'), Qt::SkipEmptyParts))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    // Empty parts were dropped by the split, so "/a//b" gives two pieces with one slash between
    // them.
    for (int i = 0; i < m_parts.size(); ++i) {
        if (i > 0) {
            auto *slash = new QLabel(QStringLiteral("/"), this);
            slash->setFont(Theme::font(12));
            QPalette palette = slash->palette();
            palette.setColor(QPalette::WindowText, Theme::ink3.color());
            slash->setPalette(palette);
            layout->addWidget(slash);
        }
        // Only the first part is looked up in the catalog, and only for display. m_parts keeps the
        // original words, so the path handed to the opener does not depend on the language.
        auto *piece = new Button(i == 0 ? Catalog::lookup(m_parts[i]) : m_parts[i], this);
        piece->setFont(Theme::font(12));
        piece->setTextColor(Theme::ink2);
        piece->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        // `i` is captured by value, as the loop has moved on by the time of a click. In "a/b/c"
        // the second piece has i = 1 and opens the first two parts, "a/b".
        connect(piece, &QAbstractButton::clicked, this, [this, i] {
            if (m_open)
                m_open(m_parts.mid(0, i + 1).join(QLatin1Char('/')));
        });
        layout->addWidget(piece);
        m_pieces << piece;
    }
    // Room beyond the pieces stays after them.
    layout->addStretch(1);
}

} // namespace zelk
