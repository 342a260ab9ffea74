// The Today screen's two columns: side by side (the main column, 16, the side column 340 wide)
// while the width is at least max(480, the main column's minimum width) + 16 + 340, else the
// main column above the side column, 16 apart. Decided again on every resize; the height
// follows the width. Main thread only.
#pragma once

#include <QLayout>
#include <QVBoxLayout>
#include <QWidget>

namespace zelk {

class TodayColumnsLayout : public QLayout
{
    Q_OBJECT

public:
    static constexpr int mainMinimum = 480;
    static constexpr int sideWidth = 340;
    static constexpr int gap = 16;

    explicit TodayColumnsLayout(QWidget *parent = nullptr);
    ~TodayColumnsLayout() override;

    // The first item added is the main column, the second the side column.
    void addItem(QLayoutItem *item) override;
    int count() const override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    void setGeometry(const QRect &rect) override;

    // The narrowest width that puts the columns side by side.
    int sideBySideWidth() const;
    bool isSideBySide() const { return m_sideBySide; }

private:
    QList<QLayoutItem *> m_items;
    bool m_sideBySide = false;
};

class TodayColumns : public QWidget
{
    Q_OBJECT

public:
    explicit TodayColumns(QWidget *parent = nullptr);

    // The columns' stacks: leading-aligned, 16 apart.
    QVBoxLayout *main() const { return m_main; }
    QVBoxLayout *side() const { return m_side; }
    TodayColumnsLayout *arrangement() const { return m_layout; }
    bool isSideBySide() const { return m_layout->isSideBySide(); }

private:
    TodayColumnsLayout *m_layout;
    QVBoxLayout *m_main;
    QVBoxLayout *m_side;
};

} // namespace zelk
