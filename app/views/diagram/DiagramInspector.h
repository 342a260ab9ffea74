// The small bar at the top centre of the diagram canvas: colour swatches for the selection or
// the pen, then the connection's label, line and arrow, or the nodes' shapes and Duplicate,
// then Delete. Present while something is selected or the pen is the tool; its buttons are made
// again whenever what it offers changes and act on the editor as it is at the click.
#pragma once

#include "views/diagram/DiagramEditor.h"

#include "design/PointerButton.h"

#include <QFrame>

class QHBoxLayout;

namespace zelk {

// One preset's circle: its fill with a 1.5 ring of its stroke, the same in both appearances.
class DiagramSwatch : public Button
{
    Q_OBJECT

public:
    static constexpr int side = 18;

    DiagramSwatch(quint32 fill, quint32 stroke, QWidget *parent = nullptr);
    QSize sizeHint() const override { return QSize(side, side); }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &pos) const override;

private:
    QColor m_fill;
    QColor m_stroke;
};

class DiagramInspector : public QFrame
{
    Q_OBJECT

public:
    static constexpr qreal radius = 10;

    explicit DiagramInspector(DiagramEditor *editor, QWidget *parent = nullptr);
    // Whether the bar has anything to offer now.
    static bool isWanted(const DiagramEditor &editor);
    QList<DiagramSwatch *> swatches() const { return m_swatches; }

Q_SIGNALS:
    // The bar was made again (its size may differ).
    void rebuilt();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    enum class Group { none, connection, nodes };
    struct Layout
    {
        bool wanted = false;
        bool separatorAndDelete = false;
        Group group = Group::none;
        bool operator==(const Layout &) const = default;
    };
    Layout layoutNow() const;
    void follow();
    void rebuild(const Layout &layout);

    DiagramEditor *m_editor;
    QHBoxLayout *m_row;
    std::optional<Layout> m_layout;
    QList<DiagramSwatch *> m_swatches;
};

} // namespace zelk
