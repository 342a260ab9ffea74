// A wrapping row: items left to right at their own (ideal) size, a new line when the next item
// would pass the right edge; items of a line share its top edge. The placement is a pure
// function of the width and the sizes, so it is tested and reused without widgets.
// Main thread only (as every layout).
#pragma once

#include <QLayout>
#include <QList>
#include <QPoint>
#include <QSize>

namespace zelk {

class FlowLayout : public QLayout
{
    Q_OBJECT

public:
    struct Arrangement
    {
        QList<QPoint> origins;
        QSize size;
    };

    explicit FlowLayout(QWidget *parent = nullptr, int spacing = 6);
    ~FlowLayout() override;

    // The origin of each item in order and the size of all of them. An item wider than the
    // width on its own still starts the line it is on when that line is empty.
    static Arrangement arrange(int width, const QList<QSize> &sizes, int spacing = 6);

    int flowSpacing() const { return m_spacing; }

    void addItem(QLayoutItem *item) override;
    int count() const override { return int(m_items.size()); }
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect &rect) override;

private:
    QList<QSize> sizes() const;

    QList<QLayoutItem *> m_items;
    int m_spacing;
};

} // namespace zelk
