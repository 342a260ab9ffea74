/*
 * Provides a button that opens a popup list for choosing the assistant provider, and a row that
 * stands for one conversation in a list. The picker keeps no provider of its own: it reads the
 * model, redraws its face in follow() on the model's signals, and passes a choice straight to the
 * model. Its popup is built anew at each opening. The row shows what it was constructed with and
 * reports clicks as signals, while placeMark() positions the marks that lie outside its layout.
 */
#include "views/chat/ChatParts.h"

#include "design/AssistantBadge.h"
#include "design/Catalog.h"
#include "design/Controls.h"
#include "design/DisplayText.h"
#include "design/ElidedLabel.h"
#include "design/PageElements.h"
#include "design/Shapes.h"
#include "design/ToolTip.h"
#include "model/ChatModel.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace zelk {

namespace {

ZColor accentColor() { return {Theme::palette().accent, Theme::palette().accent}; }

// The picker's face: the panel colour with a hairline, radius 7.
class PickerButton : public Button
{
public:
    using Button::Button;

protected:
    // Draws just the ground and the hairline; the logo, name and chevron are child widgets that
    // follow() lays over it.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setOpacity(isDown() ? 0.7 : 1.0);
        Shapes::fill(painter, rect(), 7, Theme::panel.color());
        Shapes::strokeInside(painter, rect(), 7, Theme::line.color());
    }
};

// The cross of the delete button: the plus turned by 45 degrees.
class Cross : public QWidget
{
public:
    explicit Cross(QWidget *parent) : QWidget(parent)
    {
        setFixedSize(13, 13);
        // The cross covers part of the delete button, so it lets the mouse through to it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Half of the 13 by 13 face, so the plus turns about its own centre.
        painter.translate(6.5, 6.5);
        painter.rotate(45);
        painter.translate(-6.5, -6.5);
        Icon::paint(painter, QStringLiteral("plus"), rect(), Theme::ink2.color());
    }
};

// Passing the parent installs the layout on it, and a widget accepts only one, so the parent must
// not have a layout yet. Without margins given they are zero.
QHBoxLayout *row(QWidget *parent, int spacing, const QMargins &margins = {})
{
    auto *layout = new QHBoxLayout(parent);
    layout->setContentsMargins(margins);
    layout->setSpacing(spacing);
    return layout;
}

} // namespace

ProviderPicker::ProviderPicker(ChatModel *chat, QWidget *parent)
    : QWidget(parent), m_chat(chat), m_button(new PickerButton(QString(), this)), m_badge(new AssistantBadge)
{
    QHBoxLayout *layout = row(this, 6);
    layout->addWidget(m_button);
    layout->addWidget(m_badge);
    m_button->setFixedHeight(26);
    connect(m_button, &QAbstractButton::clicked, this, [this] { setOpen(!isOpen()); });
    connect(chat, &ChatModel::providerChanged, this, &ProviderPicker::follow);
    connect(chat, &ChatModel::statusesChanged, this, &ProviderPicker::follow);
    connect(chat, &ChatModel::allowedChanged, this, &ProviderPicker::follow);
    follow();
}

// As a child, the list would otherwise be deleted by QWidget's destructor, after this class's own
// members are gone.
ProviderPicker::~ProviderPicker() { delete m_list; }

void ProviderPicker::follow()
{
    const AssistantProvider provider = m_chat->provider();
    // The old layout has to go before row() can install another. Deleting it leaves its widgets
    // behind, so they are discarded separately; direct children are enough, since theirs go with
    // them.
    delete m_button->layout();
    for (QWidget *child : m_button->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        discard(child);
    QHBoxLayout *label = row(m_button, 6, {8, 0, 8, 0});
    label->addWidget(new Logo(provider.logo(), 15, m_button));
    label->addWidget(new Label(provider.name(), Theme::font(12, QFont::Medium), Theme::ink, m_button));
    label->addWidget(new Icon(QStringLiteral("chevron-down"), 13, Theme::ink2, m_button));
    for (QWidget *child : m_button->findChildren<QWidget *>())
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Summed from the pieces: until the picker is first shown the layout counts none of them.
    int width = label->contentsMargins().left() + label->contentsMargins().right() + label->spacing() * (label->count() - 1);
    // Pieces 15, 50 and 13 wide, two gaps of 6 and margins of 8 on both sides give 106. Each item
    // must be a widget: a spacer or stretch added to this row would return null here.
    for (int i = 0; i < label->count(); ++i)
        width += label->itemAt(i)->widget()->sizeHint().width();
    m_button->setFixedWidth(width);
    m_badge->setStatus(m_chat->status(provider));
}

void ProviderPicker::setOpen(bool open)
{
    if (open == isOpen())
        return;
    // WA_DeleteOnClose makes close() delete the list, through the event loop and not within the
    // click handler that called it.
    if (!open) {
        m_list->close();
        return;
    }
    auto *list = new QWidget(this, Qt::Popup);
    list->setAttribute(Qt::WA_DeleteOnClose);
    list->setFixedWidth(230);
    auto *column = new QVBoxLayout(list);
    column->setContentsMargins(6, 6, 6, 6);
    column->setSpacing(2);
    // These still point at the rows of the previous popup, which was deleted when it closed.
    m_rows.clear();
    m_checks.clear();
    m_rowBadges.clear();
    for (AssistantProvider provider : AssistantProvider::allCases()) {
        auto *button = new Button(QString(), list);
        button->setFixedHeight(32);
        QHBoxLayout *label = row(button, 8, {8, 0, 8, 0});
        label->addWidget(new Logo(provider.logo(), 18, button));
        label->addWidget(new Label(provider.name(), Theme::font(13, QFont::Medium), Theme::ink, button));
        label->addSpacing(12);
        label->addStretch(1);
        auto *badge = new AssistantBadge(m_chat->status(provider), button);
        label->addWidget(badge);
        ZColor checkColor = Theme::accentText();
        // Each row gets a check mark, and those not chosen are merely transparent, so the badges
        // line up in all rows.
        checkColor.opacity = provider == m_chat->provider() ? 1.0 : 0.0;
        auto *check = new Icon(QStringLiteral("check"), 14, checkColor, button);
        label->addWidget(check);
        for (QWidget *child : button->findChildren<QWidget *>())
            child->setAttribute(Qt::WA_TransparentForMouseEvents);
        connect(button, &QAbstractButton::clicked, this, [this, provider] {
            m_chat->setProvider(provider);
            setOpen(false);
        });
        column->addWidget(button);
        m_rows << button;
        m_checks << check;
        m_rowBadges << badge;
    }
    list->setAutoFillBackground(true);
    QPalette palette = list->palette();
    palette.setColor(QPalette::Window, Theme::panel.color());
    list->setPalette(palette);
    // The size must be settled here, since the placing below depends on the list's height.
    list->adjustSize();
    // Below the button, or above it where the window ends too soon below, never past its edges.
    const QRect window = this->window()->geometry();
    const int gap = 4;
    QPoint at = m_button->mapToGlobal(QPoint(0, m_button->height() + gap));
    // Take a window from 0 to 599, a button at 534 and 26 high, and a list of 180. Below it would
    // start at 564 and end too low (564 + 180 + 8 = 752), so it goes above, to 534 - 4 - 180 =
    // 350. If that lay over the window's top, the list would be set 4 above the window's bottom
    // instead, or at its top when it is too tall for that.
    if (at.y() + list->height() + 2 * gap > window.bottom()) {
        const int above = m_button->mapToGlobal(QPoint(0, 0)).y() - gap - list->height();
        at.setY(above >= window.top() ? above : std::max(window.top(), window.bottom() - gap - list->height()));
    }
    // The place of its contents, whatever frame the platform puts around a popup.
    list->setGeometry(QRect(at, list->size()));
    m_list = list;
    list->show();
}

// The title and subtitle take m_main as their parent, so m_main must be declared before them in
// the class: members are initialised in that order, not in the order written here.
HistoryRow::HistoryRow(const ChatConversation &conversation, bool isSelected, bool isRunning, QWidget *parent)
    : QWidget(parent), m_id(conversation.id), m_running(isRunning), m_main(new SurfaceButton(isSelected, 8, this)),
      m_title(new ElidedLabel(conversation.title, Theme::font(13, QFont::Medium), Theme::ink, m_main)),
      m_subtitle(new Label(subtitleFor(conversation), Theme::font(11), Theme::ink2, m_main)),
      m_delete(new Button(QString(), this))
{
    QHBoxLayout *outer = row(this, 0);
    outer->addWidget(m_main);
    auto *column = new QVBoxLayout(m_main);
    // The 28 on the right keeps the text clear of the delete button, which is 22 wide and stands 2
    // from the edge, leaving 4 between them.
    column->setContentsMargins(10, 8, 28, 8);
    column->setSpacing(2);
    column->addWidget(m_title);
    column->addWidget(m_subtitle);
    // A long title ends in an ellipsis; the whole of it shows when the row is hovered.
    m_title->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_main->setToolTip(ToolTip::plain(conversation.title));
    m_subtitle->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_subtitle->setMinimumWidth(0);
    // With its size hint ignored and no minimum, a long subtitle cannot force the row wider than
    // the list.
    m_subtitle->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    connect(m_main, &QAbstractButton::clicked, this, &HistoryRow::selected);

    m_delete->setFixedSize(22, 22);
    m_delete->setToolTip(Catalog::tr("Delete chat"));
    m_delete->setAccessibleName(Catalog::tr("Delete chat"));
    QHBoxLayout *cross = row(m_delete, 0);
    cross->addWidget(new Cross(m_delete), 0, Qt::AlignCenter);
    m_delete->hide();
    connect(m_delete, &QAbstractButton::clicked, this, &HistoryRow::deleteRequested);
    // Whether the answer is running is fixed for the life of the row; without it there is no dot,
    // which placeMark() tests for.
    if (isRunning) {
        m_dot = new StatusDot(accentColor(), this);
        m_dot->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    placeMark();
}

QString HistoryRow::subtitleFor(const ChatConversation &conversation)
{
    return conversation.provider.name() + QStringLiteral(" · ")
           + DisplayText::relativeLabel(conversation.updated.toLocalTime());
}

QString HistoryRow::title() const { return m_title->text(); }

QString HistoryRow::subtitle() const { return m_subtitle->text(); }

void HistoryRow::enterEvent(QEnterEvent *event)
{
    // Moving onto the delete button, a child of this row, does not count as leaving the row, so
    // the button stays under the pointer.
    QWidget::enterEvent(event);
    m_hovering = true;
    placeMark();
}

void HistoryRow::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    m_hovering = false;
    placeMark();
}

void HistoryRow::resizeEvent(QResizeEvent *event)
{
    // The dot and the delete button are in no layout, so they are placed again at each change of
    // size.
    QWidget::resizeEvent(event);
    placeMark();
}

void HistoryRow::placeMark()
{
    if (m_dot) {
        m_dot->move(width() - 8 - m_dot->width(), (height() - m_dot->height()) / 2);
        m_dot->raise();
    }
    // No delete while the answer is produced.
    m_delete->setVisible(m_hovering && !m_running);
    // In a row 240 wide and 44 high the button lands at (216, 11). It is raised because m_main
    // fills the whole row and could cover it.
    m_delete->move(width() - 2 - m_delete->width(), (height() - m_delete->height()) / 2);
    m_delete->raise();
}

} // namespace zelk
