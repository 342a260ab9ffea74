/*
 * Paints the panel's buttons and styles its text fields from the fixed Dark colours instead of the
 * platform's. A panel button's kind picks its fill, border and label colour, and its state sets
 * the opacity of the whole drawing. Its size comes from the label, the inset and the height, while
 * the send button has one fixed size.
 */
#include "views/meetings/MeetingPanelParts.h"

#include "design/Catalog.h"
#include "design/Controls.h"
#include "design/Shapes.h"

#include <QPainter>
#include <QPlainTextEdit>

namespace zelk {

void PanelText::style(QPlainTextEdit *edit)
{
    edit->setFrameShape(QFrame::NoFrame);
    edit->setFont(Theme::font(13));
    edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    edit->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Without this margin the text is as high as its lines, which the composer's size hint counts
    // on.
    edit->document()->setDocumentMargin(0);
    QPalette colours = edit->palette();
    // The transparent base and the unfilled viewport together let the card beneath show through.
    colours.setColor(QPalette::Base, Qt::transparent);
    colours.setColor(QPalette::Text, Dark::text.color());
    colours.setColor(QPalette::PlaceholderText, Dark::muted.color());
    colours.setColor(QPalette::Highlight, QColor(255, 255, 255, 60));
    colours.setColor(QPalette::HighlightedText, Dark::text.color());
    edit->setPalette(colours);
    edit->viewport()->setAutoFillBackground(false);
}

PanelButton::PanelButton(const QString &text, Kind kind, qreal points, QFont::Weight weight, int inset, int height,
                         QWidget *parent)
    : Button(text, parent), m_kind(kind), m_inset(inset), m_height(height)
{
    setFont(Theme::font(points, weight));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // A chip is on while checked; the owner sets it from the model.
    setCheckable(kind == Kind::chip);
}

// A label 50 wide with an inset of 10 and a height of 24 asks for 70 by 24; the fixed size policy
// makes layouts keep to that.
QSize PanelButton::sizeHint() const { return {m_inset + textWidth(font(), text()) + m_inset, m_height}; }

void PanelButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(!isEnabled() ? 0.4 : isDown() ? 0.7 : 1.0);
    const QRectF box = rect();
    // Muted holds for outlined buttons and for chips that are off; the other cases replace it.
    ZColor label = Dark::muted;
    switch (m_kind) {
    case Kind::prominent:
        painter.fillPath(Shapes::capsule(box), Dark::prominent.color());
        label = Dark::background;
        break;
    case Kind::outlined: {
        QColor border = Dark::muted.color();
        border.setAlphaF(border.alphaF() * 0.5);
        painter.setPen(QPen(border, 1));
        painter.setBrush(Qt::NoBrush);
        // The pen is 1 wide and centred on the path, so half a pixel of inset keeps the whole
        // stroke inside the widget.
        painter.drawPath(Shapes::capsule(box.adjusted(0.5, 0.5, -0.5, -0.5)));
        break;
    }
    case Kind::chip:
        if (isChecked()) {
            painter.fillPath(Shapes::capsule(box), Dark::selected.color());
            label = Dark::text;
        }
        break;
    }
    paintText(painter, box.adjusted(m_inset, 0, -m_inset, 0), label.color());
}

SendButton::SendButton(QWidget *parent) : Button({}, parent)
{
    setFixedSize(28, 28);
    setAccessibleName(Catalog::tr("Send"));
    setToolTip(Catalog::tr("Send"));
}

void SendButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(!isEnabled() ? 0.4 : isDown() ? 0.7 : 1.0);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Dark::prominent.color());
    painter.drawEllipse(QRectF(rect()));
    // 8 + 12 + 8 is 28, which centres the icon in the circle.
    Icon::paint(painter, QStringLiteral("arrow-up"), QRectF(8, 8, 12, 12), Dark::background.color());
}

} // namespace zelk
