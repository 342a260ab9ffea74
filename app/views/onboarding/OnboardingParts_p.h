// The onboarding's own clickable shapes: a button drawn as a filled rounded rectangle (or a
// capsule) with an optional outline inside its edge, its label laid out inside it.
#pragma once

#include "design/PageElements.h"
#include "design/PointerButton.h"

#include <functional>

namespace zelk {

class ShapeButton : public Button
{
    Q_OBJECT

public:
    // A negative radius draws a capsule.
    explicit ShapeButton(qreal radius, QWidget *parent = nullptr);

    std::function<QColor()> fill;
    std::function<QColor()> outline;
    qreal outlineWidth = 1;
    qreal radius() const { return m_radius; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qreal m_radius;
};

// The label of an onboarding card, laid into `card`: the mark (if any) centred in a column
// `markWidth` wide, then the title (14 medium, ink) over the detail (ink2), 2 apart, leading,
// then a flexible space. Returns the detail's label.
Label *cardLabel(Button *card, QWidget *mark, int markWidth, int spacing, const QMargins &margins, const QString &title,
                 const QString &detail, qreal detailSize);

// A label whose lines wrap, asking for the height its lines take at the width it was given
// (a layout alone gives a wrapped label the height of its natural width).
class WrappingLabel : public Label
{
    Q_OBJECT

public:
    WrappingLabel(const QString &text, const QFont &font, const ZColor &color, QWidget *parent = nullptr);

protected:
    void resizeEvent(QResizeEvent *event) override;
};

} // namespace zelk
