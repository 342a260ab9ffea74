/*
 * Provides a small form that saves typed text as a note in "Inbox", and the frameless window that
 * shows it near a tray icon or the pointer. The button and Ctrl+Return both lead to send, and text
 * changes keep the button's state in step with canSend. Vault changes switch between the form and
 * a hint to set up a vault. The form only emits dismissed; the popup answers by hiding, so the
 * same view, with text not yet sent, is there the next time.
 */
#include "views/capture/QuickCaptureView.h"

#include "design/Catalog.h"
#include "design/Mascot.h"
#include "design/PageElements.h"
#include "design/PointerButton.h"
#include "design/Shapes.h"
#include "design/Theme.h"
#include "model/AppModel.h"
#include "model/Background.h"
#include "support/Text.h"

#include <QCursor>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScreen>
#include <QVBoxLayout>

namespace zelk {

namespace {

// Shared by the fill and the border, whose corners must coincide.
constexpr qreal editorRadius = 9;

// The editor's field: the surface with the accent border 1.5 inside it.
class EditorFrame : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    // The fill comes first, since it would otherwise cover the border drawn inside the same
    // rectangle.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        Shapes::fill(painter, rect(), editorRadius, Theme::surface().color());
        Shapes::strokeInside(painter, rect(), editorRadius, Theme::accent(), 1.5);
    }
};

} // namespace

QuickCaptureView::QuickCaptureView(AppModel *model, QWidget *parent) : QWidget(parent), m_model(model)
{
    setObjectName(QStringLiteral("QuickCaptureView"));
    setFixedWidth(width);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 14, 14, 14);
    layout->setSpacing(12);

    auto *header = new QHBoxLayout;
    header->setSpacing(8);
    header->addWidget(new Label(Catalog::tr("Quick capture"), Theme::font(13, QFont::Medium), Theme::ink, this));
    header->addStretch(1);
    header->addWidget(new Mascot(Mascot::Pose::hello, 32, this));
    layout->addLayout(header);

    m_noVault = new Label(Catalog::tr("Open Zelk to set up your vault first"), Theme::font(13), Theme::ink2, this);
    m_noVault->setWordWrap(true);
    layout->addWidget(m_noVault);

    m_compose = new QWidget(this);
    auto *compose = new QVBoxLayout(m_compose);
    compose->setContentsMargins(0, 0, 0, 0);
    compose->setSpacing(12);
    auto *frame = new EditorFrame(m_compose);
    // Less the insets of 8 above and below, 56 remain for the text.
    frame->setFixedHeight(72);
    auto *inside = new QVBoxLayout(frame);
    inside->setContentsMargins(8, 8, 8, 8);
    m_editor = new QPlainTextEdit(frame);
    m_editor->setFrameShape(QFrame::NoFrame);
    m_editor->setFont(Theme::font(13));
    m_editor->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Neither the viewport nor the editor may paint a background, and Base is made transparent
    // below; otherwise a plain rectangle would hide the frame's surface.
    m_editor->viewport()->setAutoFillBackground(false);
    m_editor->setAutoFillBackground(false);
    // Leaves the frame's inset of 8 as the only space around the text.
    m_editor->document()->setDocumentMargin(0);
    {
        QPalette palette = m_editor->palette();
        palette.setColor(QPalette::Base, Qt::transparent);
        palette.setColor(QPalette::Text, Theme::ink.color());
        m_editor->setPalette(palette);
    }
    // The filter sees key presses before the editor can act on them.
    m_editor->installEventFilter(this);
    inside->addWidget(m_editor);
    compose->addWidget(frame);

    auto *footer = new QHBoxLayout;
    footer->setSpacing(8);
    m_footnote = new Label(QString(), Theme::font(12), Theme::ink2, m_compose);
    m_footnote->setWordWrap(true);
    footer->addWidget(m_footnote, 1);
    m_send = new PrimaryButton(Catalog::tr("Send to Inbox"), false, m_compose);
    footer->addWidget(m_send, 0, Qt::AlignVCenter);
    compose->addLayout(footer);
    layout->addWidget(m_compose);

    connect(m_send, &Button::clicked, this, [this] {
        if (canSend())
            send();
    });
    connect(m_editor, &QPlainTextEdit::textChanged, this, &QuickCaptureView::followText);
    connect(model, &AppModel::vaultChanged, this, &QuickCaptureView::followVault);
    showFootnote(Catalog::tr("Saved to Inbox as Markdown"), false);
    // The signals report later changes only, so the first state of the button and of the two
    // alternatives is set by hand.
    followText();
    followVault();
}

// Text of nothing but white space does not count. Whether a vault is open is not asked here.
bool QuickCaptureView::canSend() const
{
    return !Text::trimWhiteSpace(m_editor->toPlainText()).isEmpty();
}

// The title is the first line that is not empty, cut to titleLimit, while the content keeps the
// whole trimmed text: "Buy milk", an empty line and "2 litres" give the title "Buy milk".
// "Capture" applies only to empty text, which both callers here rule out with canSend.
bool QuickCaptureView::send()
{
    const QString content = Text::trimWhiteSpace(m_editor->toPlainText());
    const QStringList lines = content.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const QString title = lines.isEmpty() ? Catalog::tr("Capture") : lines.first();
    bool made = false;
    if (const std::optional<Vault> &vault = m_model->vault()) {
        try {
            // "Inbox" at the root, whatever folder plays the inbox role: the capture's one place.
            vault->createNote(Text::firstCharacters(title, titleLimit), content, {}, QStringLiteral("Inbox"));
            made = true;
        } catch (const std::exception &error) {
            const QString description = Background::describe(error);
            m_model->setErrorMessage(description);
            // The thought stays where it was typed, with why it could not be kept.
            showFootnote(description, true);
            // Leaves before the editor is cleared and dismissed is emitted, so the form stays open
            // with the reason in view.
            return false;
        }
        // Outside the try block, so only a failure of createNote is reported as a failed capture.
        m_model->reload(true);
    }
    // Clearing fires textChanged, through which followText disables the button again.
    m_editor->clear();
    showFootnote(Catalog::tr("Saved to Inbox as Markdown"), false);
    Q_EMIT dismissed();
    return made;
}

// Consumes Ctrl+Return even when nothing can be sent, so it never reaches the editor; a plain
// Return passes through as a line break. Escape dismisses without touching the text.
bool QuickCaptureView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_editor && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const bool isReturn = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (isReturn && (key->modifiers() & Qt::ControlModifier)) {
            // Ctrl+Return answers as the button does: not while it is disabled.
            if (m_send->isEnabled() && canSend())
                send();
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            Q_EMIT dismissed();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void QuickCaptureView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Theme::panel.color());
    // A window of its own over whatever lies below: its edge drawn as a hairline.
    painter.setPen(Theme::line.color());
    // The rectangle moves in by half a pixel on each side, because at full size its right and
    // bottom lines would fall just outside the widget.
    painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}

// Exactly one of the hint and the form is visible. They differ in height, so the size is adjusted
// after each switch.
void QuickCaptureView::followVault()
{
    const bool has = m_model->vault().has_value();
    m_noVault->setVisible(!has);
    m_compose->setVisible(has);
    adjustSize();
}

void QuickCaptureView::followText()
{
    m_send->setEnabled(canSend());
    m_send->setDrawnOpacity(canSend() ? 1.0 : 0.5);
}

// The text stays until the next call: typing does not reset it, so a problem remains readable
// while the text is edited.
void QuickCaptureView::showFootnote(const QString &text, bool isProblem)
{
    m_footnote->setText(text);
    m_footnote->setColor(isProblem ? Theme::amber : Theme::ink2);
}

QuickCapturePopup::QuickCapturePopup(AppModel *model, QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), m_view(new QuickCaptureView(model, this))
{
    setWindowTitle(Catalog::tr("Quick capture"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Ties the window to its content's size hint, so it follows when the view switches between
    // hint and form.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(m_view);
    connect(m_view, &QuickCaptureView::dismissed, this, &QWidget::hide);
}

// An invalid anchor means there is no icon to go by, and the window opens at the mouse pointer.
void QuickCapturePopup::popUp(const QRect &anchor)
{
    const QPoint near = anchor.isValid() ? anchor.center() : QCursor::pos();
    QScreen *screen = QGuiApplication::screenAt(near);
    // screenAt finds nothing for a point outside all screens. The primary screen can be missing
    // too, which the fallback rectangle below covers.
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    // Must come before the position is worked out, which uses the width and height. For an icon
    // whose top is at 1050 and a window 200 high, the upper edge lands at 1050 - 200 - 6 = 844.
    adjustSize();
    const QRect available = screen ? screen->availableGeometry() : QRect(QPoint(0, 0), size());
    // Below a tray at the top, above one at the bottom, centred on the icon.
    QPoint at(near.x() - width() / 2, anchor.isValid() && anchor.center().y() > available.center().y()
                                          ? anchor.top() - height() - 6
                                          : (anchor.isValid() ? anchor.bottom() + 6 : near.y()));
    // Keeps the window on the screen: on one 1920 wide, a window of 300 centred on 1900 would
    // start at 1750 and is moved to 1919 - 300 = 1619. The inner max stops the upper bound from
    // falling below the lower one, which std::clamp does not allow, when the window is larger than
    // the screen.
    at.setX(std::clamp(at.x(), available.left(), std::max(available.left(), available.right() - width())));
    at.setY(std::clamp(at.y(), available.top(), std::max(available.top(), available.bottom() - height())));
    move(at);
    show();
    raise();
    activateWindow();
    // Comes last, so that typing can begin at once in the window just shown and activated.
    m_view->editor()->setFocus();
}

bool QuickCapturePopup::event(QEvent *event)
{
    // Clicking elsewhere puts it away, as a menu would; the text stays for next time.
    if (event->type() == QEvent::WindowDeactivate)
        hide();
    // The base class still handles every event; hiding is done in addition.
    return QWidget::event(event);
}

} // namespace zelk
