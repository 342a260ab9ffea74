/*
 * Builds a row of formatting buttons and a two-way switch, and turns their clicks into calls on an
 * EditorController or into a signal. The constructor makes the buttons through tool(), handing
 * over for each a small step that runs only while the controller exists. The switch is an
 * exclusive button group whose ids, 0 and 1, stand for the two values of m_showsMarkdown, so the
 * flag and the checked half have to change together. The widgets read their colours from Theme as
 * they paint, which is why a change of appearance needs no more than a repaint.
 */
#include "views/editor/FormatBar.h"

#include "design/Appearance.h"
#include "design/Catalog.h"
#include "design/Theme.h"
#include "views/editor/EditorController.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

namespace zelk {

namespace {

// A flat button whose label is drawn in the bar's colours.
class ToolButton : public QToolButton
{
public:
    using QToolButton::QToolButton;

protected:
    // Replaces the style's painting altogether, so no frame, hover or pressed look appears, only
    // the label.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setFont(font());
        painter.setPen(Theme::ink2.color());
        painter.drawText(rect(), Qt::AlignCenter, text());
    }
};

// One half of the Write/Markdown switch.
class Segment : public QToolButton
{
public:
    using QToolButton::QToolButton;

    // Ten pixels of room on either side of the label: a text 40 wide asks for 60 by 22.
    QSize sizeHint() const override
    {
        return QSize(QFontMetrics(font()).horizontalAdvance(text()) + 20, 22);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The bottom is drawn in a pixel more than the top to leave room for the shadow: in a
        // segment 22 high the shape ends at 20.5 and the shadow, moved down by 1, at 21.5.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -1.5);
        if (isChecked()) {
            QPainterPath shadow;
            shadow.addRoundedRect(box.translated(0, 1), 5, 5);
            painter.fillPath(shadow, QColor(0, 0, 0, 26));
            QPainterPath shape;
            shape.addRoundedRect(box, 5, 5);
            painter.fillPath(shape, Theme::panel.color());
        }
        painter.setFont(font());
        painter.setPen(isChecked() ? Theme::ink.color() : Theme::ink2.color());
        painter.drawText(box, Qt::AlignCenter, text());
    }
};

// The rounded track behind the two segments.
class Track : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The half pixel inset puts the outline, 1 wide, on whole pixels; along the widget's very
        // edge half of it would be cut off.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath shape;
        shape.addRoundedRect(box, 7, 7);
        painter.fillPath(shape, Theme::surface().color());
        painter.setPen(QPen(Theme::line.color(), 1));
        painter.drawPath(shape);
    }
};

// The thin rule between the headings and the lists.
class Separator : public QWidget
{
public:
    explicit Separator(QWidget *parent) : QWidget(parent) { setFixedSize(1, 16); }

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), Theme::line.color()); }
};

} // namespace

FormatBar::FormatBar(EditorController *controller, QWidget *parent)
    : QWidget(parent), m_controller(controller), m_switch(new QButtonGroup(this))
{
    setObjectName(QStringLiteral("FormatBar"));
    setFixedHeight(44);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(24, 0, 24, 0);
    row->setSpacing(14);
    // Turns a step on the controller into a click handler without arguments. The pointer is tested
    // at each click, not here, so with a controller that is null or destroyed since, the buttons
    // do nothing.
    const auto act = [this](auto step) {
        return [this, step] {
            if (m_controller)
                step(*m_controller);
        };
    };
    row->addWidget(tool(QStringLiteral("bold"), QStringLiteral("B"), QFont::Bold, false, Catalog::tr("Bold"),
                        act([](EditorController &c) { c.wrap(QStringLiteral("**")); })));
    row->addWidget(tool(QStringLiteral("italic"), QStringLiteral("I"), QFont::Medium, true, Catalog::tr("Italic"),
                        act([](EditorController &c) { c.wrap(QStringLiteral("*")); })));
    row->addWidget(tool(QStringLiteral("h1"), QStringLiteral("H1"), QFont::Medium, false, {},
                        act([](EditorController &c) { c.setLinePrefix(QStringLiteral("# ")); })));
    row->addWidget(tool(QStringLiteral("h2"), QStringLiteral("H2"), QFont::Medium, false, {},
                        act([](EditorController &c) { c.setLinePrefix(QStringLiteral("## ")); })));
    row->addWidget(new Separator(this));
    row->addWidget(tool(QStringLiteral("list"), Catalog::tr("List"), QFont::Medium, false, {},
                        act([](EditorController &c) { c.setLinePrefix(QStringLiteral("- ")); })));
    row->addWidget(tool(QStringLiteral("task"), Catalog::tr("Task"), QFont::Medium, false, {},
                        act([](EditorController &c) { c.setLinePrefix(QStringLiteral("- [ ] ")); })));
    row->addWidget(tool(QStringLiteral("link"), Catalog::tr("@ Link"), QFont::Medium, false, Catalog::tr("Link a note"),
                        act([](EditorController &c) { c.insert(QStringLiteral("@")); })));
    row->addWidget(tool(QStringLiteral("tag"), Catalog::tr("# Tag"), QFont::Medium, false, Catalog::tr("Add a tag"),
                        act([](EditorController &c) { c.insert(QStringLiteral("#")); })));
    row->addStretch(1);

    auto *track = new Track(this);
    auto *halves = new QHBoxLayout(track);
    halves->setContentsMargins(2, 2, 2, 2);
    halves->setSpacing(0);
    // The order matters: the index becomes the button's id, and id 1 is what means Markdown below.
    // The first string is an object name, the same in every language; the second is the label
    // shown.
    const std::pair<const char *, QString> segments[] = {{"write", Catalog::tr("Write")},
                                                         {"markdown", Catalog::tr("Markdown")}};
    for (int i = 0; i < 2; ++i) {
        auto *segment = new Segment(track);
        segment->setObjectName(QString::fromLatin1(segments[i].first));
        segment->setText(segments[i].second);
        segment->setFont(Theme::font(12, QFont::Medium));
        segment->setCheckable(true);
        segment->setAutoRaise(true);
        segment->setFocusPolicy(Qt::NoFocus);
        segment->setCursor(Qt::PointingHandCursor);
        segment->setFixedHeight(22);
        m_switch->addButton(segment, i);
        halves->addWidget(segment);
    }
    m_switch->setExclusive(true);
    m_switch->button(0)->setChecked(true);
    // The group reports clicks here, not setChecked(), so a flag shown from outside does not come
    // back as a signal. A click on the half already chosen is reported too, and the comparison
    // drops it.
    connect(m_switch, &QButtonGroup::idClicked, this, [this](int id) {
        const bool shows = id == 1;
        if (shows == m_showsMarkdown)
            return;
        // Stored before the signal goes out, so a slot that asks showsMarkdown() gets the new
        // value.
        m_showsMarkdown = shows;
        Q_EMIT showsMarkdownChanged(shows);
    });
    row->addWidget(track, 0, Qt::AlignVCenter);
    connect(&Appearance::shared(), &Appearance::changed, this, qOverload<>(&QWidget::update));
}

// The button belongs to the bar, but the caller has to place it in the row.
QToolButton *FormatBar::tool(const QString &name, const QString &label, QFont::Weight weight, bool italic,
                             const QString &tip, std::function<void()> action)
{
    auto *button = new ToolButton(this);
    button->setObjectName(name);
    button->setText(label);
    QFont font = Theme::font(13, weight);
    font.setItalic(italic);
    button->setFont(font);
    button->setAutoRaise(true);
    // A click leaves the keyboard focus where it was, so typing can go on in the text.
    button->setFocusPolicy(Qt::NoFocus);
    button->setCursor(Qt::PointingHandCursor);
    button->setToolTip(tip);
    // Measured in the button's own font, 4 wider than the label and at least 14: a label 8 wide
    // gets 14, one 30 wide gets 34.
    button->setMinimumSize(std::max(14, QFontMetrics(font).horizontalAdvance(label) + 4), 28);
    connect(button, &QToolButton::clicked, this, std::move(action));
    return button;
}

void FormatBar::setShowsMarkdown(bool shows)
{
    m_showsMarkdown = shows;
    // The group is exclusive, so checking one half unchecks the other.
    m_switch->button(shows ? 1 : 0)->setChecked(true);
}

} // namespace zelk
