// The page elements: text labels in a theme colour, the page title, the section label, the
// list row with its divider, the status dot, the tag chip and the dot meter. Colours are
// resolved when painted. Main thread only.
#pragma once

#include "design/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QWidget>

class QPainter;

namespace zelk {

// Hides a widget and deletes it once the event loop is back: a widget replaced from inside one
// of its own signals (a click that rebuilds the list it is in) must outlive that signal.
void discard(QWidget *widget);

// A label whose text colour is a theme colour, resolved when it is painted.
class Label : public QLabel
{
    Q_OBJECT

public:
    Label(const QString &text, const QFont &font, const ZColor &color, QWidget *parent = nullptr);

    void setColor(const ZColor &color);
    ZColor color() const { return m_color; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ZColor m_color;
};

// The title 30 semibold in ink; under it, 4 apart, the subtitle 13 in ink2 when there is one.
class PageTitle : public QWidget
{
    Q_OBJECT

public:
    PageTitle(const QString &title, const QString &subtitle = {}, QWidget *parent = nullptr);
};

// 13 semibold in ink, 10 below.
class SectionLabel : public Label
{
    Q_OBJECT

public:
    explicit SectionLabel(const QString &text, QWidget *parent = nullptr);
};

// A 1-point hairline in the line colour across (or down) its parent's layout.
class DividerLine : public QWidget
{
    Q_OBJECT

public:
    explicit DividerLine(Qt::Orientation orientation, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// A divider line, then the row's content side by side (12 apart, centred) at least `height` tall.
class Row : public QWidget
{
    Q_OBJECT

public:
    explicit Row(int height, QWidget *parent = nullptr);

    QHBoxLayout *content() const { return m_content; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QHBoxLayout *m_content;
};

class Button;

// A plain button whose label is a list row of `height`, as wide as it may grow; the row's
// content goes into `content`.
Button *rowButton(int height, QHBoxLayout *&content, QWidget *parent = nullptr);

// A 7 by 7 circle.
class StatusDot : public QWidget
{
    Q_OBJECT

public:
    explicit StatusDot(const ZColor &color, QWidget *parent = nullptr);
    QSize sizeHint() const override { return {7, 7}; }
    void setColor(const ZColor &color);
    ZColor color() const { return m_color; }

    // A dot of `color` in the 7-point square at `topLeft`, for views that paint their parts.
    static void paint(QPainter &painter, const QPointF &topLeft, const QColor &color);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ZColor m_color;
};

// One tag, "#name", in a 22-high capsule. In the tag's own colour when the last applied
// snapshot gives it one that reads (its text brightened in the dark appearance, on the same
// colour at 14 %); else accent text on the soft accent (`soft`) or ink2 on the surface.
// A hairline border unless `soft`.
class TagChip : public QWidget
{
    Q_OBJECT

public:
    TagChip(const QString &name, bool soft = false, QWidget *parent = nullptr);

    const QString &name() const { return m_name; }

    // What it paints now: text and background colours.
    QColor textColor() const { return textColorOf(m_name, m_soft); }
    QColor backgroundColor() const { return backgroundColorOf(m_name, m_soft); }
    QSize sizeHint() const override { return sizeOf(m_name, m_soft); }

    // The same for views that paint their chips themselves.
    static QColor textColorOf(const QString &name, bool soft);
    static QColor backgroundColorOf(const QString &name, bool soft);
    static QFont fontOf(bool soft);
    static QSize sizeOf(const QString &name, bool soft);
    static void paint(QPainter &painter, const QRectF &area, const QString &name, bool soft);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    static QString label(const QString &name);

    QString m_name;
    bool m_soft;
};

// A block on a fill of its own (the soft accent, the surface), a continuous-corner rectangle
// of `radius`, antialiased; its children lie inside by their layout.
class Card : public QWidget
{
    Q_OBJECT

public:
    Card(const ZColor &fill, qreal radius = 14, QWidget *parent = nullptr);
    // A hairline (`Theme.line`) inside the edge.
    void setOutlined(bool outlined);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ZColor m_fill;
    qreal m_radius;
    bool m_outlined = false;
};

// `dots` circles of 5, 5 apart: the first value/total of them (rounded, halves away from
// zero) in the accent colour, the rest in `offColor`.
class DotMeter : public QWidget
{
    Q_OBJECT

public:
    DotMeter(int value, int total, int dots, const ZColor &offColor, QWidget *parent = nullptr);

    static int filledCount(int value, int total, int dots);
    int filled() const { return filledCount(m_value, m_total, m_dots); }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_value;
    int m_total;
    int m_dots;
    ZColor m_offColor;
};

// A pane of a split screen: the panel colour in a rounded rectangle of radius 12, with a
// hairline inside its edge when `bordered`. Its content keeps clear of the corners itself (a
// mask would clip every child's painting).
class PaneCard : public QWidget
{
    Q_OBJECT

public:
    explicit PaneCard(bool bordered, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_bordered;
};

} // namespace zelk
