/*
 * Lays out and paints a label's text and keeps its tooltip in step with whether the text is cut.
 * The static lines() does the wrapping and cutting; painting, height and the cut test all go
 * through it, so they agree. A new text, elide mode or size runs showWholeWhenCut() again. A
 * tooltip set from outside turns the automatic one off until it is cleared.
 */
#include "design/ElidedLabel.h"

#include "design/PointerButton.h"
#include "design/ToolTip.h"
#include "support/Text.h"

#include <QPainter>
#include <QTextLayout>

namespace zelk {

ElidedLabel::ElidedLabel(const QString &text, const QFont &font, const ZColor &color, QWidget *parent)
    : QWidget(parent), m_text(text), m_color(color)
{
    setFont(font);
    // The Ignored policy lets a layout make the label narrower or wider than its sizeHint().
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ElidedLabel::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    updateGeometry();
    update();
    showWholeWhenCut();
}

void ElidedLabel::setElideMode(Qt::TextElideMode mode)
{
    m_mode = mode;
    update();
    showWholeWhenCut();
}

void ElidedLabel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    showWholeWhenCut();
}

bool ElidedLabel::event(QEvent *event)
{
    // A tooltip the view gives the label itself is the view's: the label no longer sets its own.
    if (event->type() == QEvent::ToolTipChange && !m_settingTip)
        m_viewsTip = !toolTip().isEmpty();
    return QWidget::event(event);
}

void ElidedLabel::showWholeWhenCut()
{
    // A cut text shows whole as the tooltip; only then does the label take the pointer (its
    // clicks still go on to what holds it).
    if (m_viewsTip)
        return;
    // Compared with oneLine(), because a line break shown as a space is not a cut. Without a width
    // there is nothing to judge yet.
    const bool cut = m_lines == 1 && width() > 0 && shownText() != oneLine(m_text);
    const QString tip = cut ? ToolTip::plain(m_text) : QString();
    if (tip == m_wholeTip)
        return;
    m_wholeTip = tip;
    // setToolTip() sends ToolTipChange before it returns, and the flag tells event() that this
    // change is the label's own.
    m_settingTip = true;
    setToolTip(tip);
    m_settingTip = false;
    setAttribute(Qt::WA_TransparentForMouseEvents, !cut);
}

void ElidedLabel::setAlignment(Qt::Alignment alignment)
{
    // Vertical flags are dropped because paintEvent() adds its own.
    m_alignment = alignment & Qt::AlignHorizontal_Mask;
    update();
}

void ElidedLabel::setMaximumLines(int lines)
{
    m_lines = std::max(lines, 1);
    QSizePolicy policy = sizePolicy();
    policy.setHeightForWidth(m_lines > 1);
    // One line has a fixed height; several need a height that follows the width.
    policy.setVerticalPolicy(m_lines > 1 ? QSizePolicy::Preferred : QSizePolicy::Fixed);
    setSizePolicy(policy);
    updateGeometry();
    update();
}

// One line: a text's own line breaks become spaces, or its lines would share one line's height.
QString ElidedLabel::oneLine(const QString &text)
{
    if (!text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')))
        return text;
    QStringList pieces = Text::splitLinesAnyBreak(text);
    // Empty pieces go, so a blank line does not leave two spaces.
    pieces.removeAll(QString());
    return pieces.join(QLatin1Char(' '));
}

QStringList ElidedLabel::lines(int width) const { return lines(font(), m_text, width, m_lines, m_mode); }

QStringList ElidedLabel::lines(const QFont &font, const QString &text, int width, int lines, Qt::TextElideMode mode)
{
    // A width of 0 or less also comes here, as nothing can be wrapped into it.
    if (lines <= 1 || width <= 0) {
        const QString line = oneLine(text);
        if (mode == Qt::ElideRight)
            return {Button::fitted(font, line, width)};
        return {QFontMetrics(font).elidedText(line, mode, width)};
    }
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    QStringList out;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        // With 3 lines allowed this holds once 2 are stored, so the third is the last.
        if (out.size() == lines - 1) {
            // The last line allowed takes the rest of the text, cut to fit.
            out << Button::fitted(font, text.mid(line.textStart()).simplified(), width);
            break;
        }
        // Trimming drops the space at which the line was wrapped.
        out << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return out;
}

QString ElidedLabel::shownText() const
{
    return lines(width()).join(QLatin1Char('\n'));
}

QStringList ElidedLabel::shownLines() const
{
    return lines(width());
}

QSize ElidedLabel::sizeHint() const
{
    return {Button::textWidth(font(), m_lines > 1 ? m_text : oneLine(m_text)), QFontMetrics(font()).height()};
}

QSize ElidedLabel::minimumSizeHint() const
{
    return {0, QFontMetrics(font()).height()};
}

int ElidedLabel::heightForWidth(int width) const
{
    // Keeps at least one line's height, even if lines() gives none.
    return int(std::max<qsizetype>(lines(width).size(), 1)) * QFontMetrics(font()).lineSpacing();
}

void ElidedLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(m_color.color());
    if (m_lines == 1) {
        painter.drawText(rect(), m_alignment | Qt::AlignVCenter, shownText());
        return;
    }
    // The same spacing that heightForWidth() multiplies, so the lines fill the height it asked
    // for.
    const int spacing = QFontMetrics(font()).lineSpacing();
    int top = 0;
    for (const QString &line : lines(width())) {
        painter.drawText(QRect(0, top, width(), spacing), m_alignment | Qt::AlignVCenter, line);
        top += spacing;
    }
}

} // namespace zelk
