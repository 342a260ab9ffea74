/*
 * Builds the row from a label, a line of text cut to fit and a button, and runs what happens after
 * a click. The drawn text may be a preview, but copy() takes its text from the stored value, so
 * the two never mix. The button's wording is derived from the count of copies by showState(),
 * which therefore has to run after each change of that count.
 */
#include "design/CopyRow.h"

#include "design/Catalog.h"
#include "design/Controls.h"
#include "design/PageElements.h"
#include "design/Theme.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QTimer>

namespace zelk {

namespace {

// One line cut in the middle to its width, in a theme colour.
class MiddleElided : public QWidget
{
public:
    MiddleElided(const QString &text, const QFont &font, const ZColor &color, QWidget *parent)
        : QWidget(parent), m_text(text), m_color(color)
    {
        setFont(font);
        // Ignored across makes the layout disregard the text's natural width: a long value is cut
        // instead of widening the row, and the stretch of 1 hands it what the label and button
        // leave.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        setMinimumWidth(0);
        setFixedHeight(fontMetrics().height());
    }

    // Cut anew from the current width at each call, so painting and shownText() agree after a
    // resize.
    QString shown() const { return fontMetrics().elidedText(m_text, Qt::ElideMiddle, width()); }
    QSize sizeHint() const override { return {fontMetrics().horizontalAdvance(m_text), fontMetrics().height()}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setPen(m_color.color());
        painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, shown());
    }

private:
    QString m_text;
    ZColor m_color;
};

} // namespace

CopyRow::CopyRow(const QString &title, const QString &value, const std::optional<QString> &preview, QWidget *parent)
    : QWidget(parent), m_value(value)
{
    setFixedHeight(44);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 0, 12, 0);
    layout->setSpacing(12);
    auto *label = new Label(title, Theme::font(13, QFont::Medium), Theme::ink, this);
    label->setFixedWidth(90);
    layout->addWidget(label);
    const QFont valueFont = preview ? Theme::font(12) : Theme::monospaced(12);
    m_shown = new MiddleElided(preview.value_or(value), valueFont, Theme::ink2, this);
    layout->addWidget(m_shown, 1);
    m_button = new SecondaryButton(Catalog::tr("Copy"), false, this);
    layout->addWidget(m_button);
    connect(m_button, &QAbstractButton::clicked, this, &CopyRow::copy);
}

QString CopyRow::shownText() const
{
    // The cast holds because the constructor puts nothing but a MiddleElided in m_shown.
    return static_cast<const MiddleElided *>(m_shown)->shown();
}

void CopyRow::copy()
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(m_value);
    ++m_copies;
    showState();
    // With the row as context, a wait still running when the row is destroyed is dropped.
    QTimer::singleShot(copiedMs, this, [this] {
        // The first wait to end clears the state; the later ones find it cleared.
        m_copies = 0;
        showState();
    });
}

void CopyRow::showState()
{
    m_button->setText(didCopy() ? Catalog::tr("Copied") : Catalog::tr("Copy"));
    // The two words differ in width, so the layout has to ask for the button's size again.
    m_button->updateGeometry();
}

} // namespace zelk
