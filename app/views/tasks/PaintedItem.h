// A place in a layout for a part that its widget paints itself (a check, a title, a chip): it
// asks for room as a child widget of that size policy and those hints would, so a layout of
// such places puts the parts exactly where child widgets would go, without the widgets. The
// painting widget reads each place's geometry when it paints and when it is clicked.
#pragma once

#include <QLayoutItem>
#include <QSizePolicy>
#include <QWidget>
#include <functional>

namespace zelk {

class PaintedItem : public QLayoutItem
{
public:
    struct Shape
    {
        QSize hint;
        // The widget's minimumSizeHint (invalid when it has none).
        QSize minimumHint = QSize(-1, -1);
        QSizePolicy policy = QSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        // The widget's own bounds (setFixedSize and the like).
        QSize minimum = QSize(0, 0);
        QSize maximum = QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        // Set for a part whose height follows its width.
        std::function<int(int)> heightForWidth = {};
    };

    explicit PaintedItem(Shape shape, Qt::Alignment alignment = {});

    // A part of a fixed size.
    static Shape fixed(const QSize &size);
    // Plain text on one line as a label shows it: as wide and tall as the text.
    static QSize textSize(const QFont &font, const QString &text);

    void setVisible(bool visible) { m_visible = visible; }

    QSize sizeHint() const override;
    QSize minimumSize() const override;
    QSize maximumSize() const override;
    Qt::Orientations expandingDirections() const override;
    bool isEmpty() const override { return !m_visible; }
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    void setGeometry(const QRect &rect) override;
    QRect geometry() const override { return m_geometry; }

private:
    QSize boundedHint() const;

    Shape m_shape;
    QRect m_geometry;
    bool m_visible = true;
};

} // namespace zelk
