// The model of one open diagram editor: the document with its selection, tool, pen, typed text,
// zoom and pan, and a bounded undo history of whole-document snapshots (which share every list
// an edit did not touch). No widgets: the canvas and its controls read the fields and call the
// operations; every field notifies only when its value really changes. Main thread only.
#pragma once

#include "views/diagram/DiagramKey.h"

#include "diagram/Diagram.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QSet>
#include <QSizeF>
#include <optional>

namespace zelk {

// What a click on the canvas does: place a node of a shape, select (and move and connect), or
// draw with the pen.
class DiagramTool
{
public:
    enum class Kind { shape, select, pen };

    constexpr DiagramTool() = default;
    static constexpr DiagramTool shape(DiagramShape shape) { return {Kind::shape, shape}; }
    static constexpr DiagramTool select() { return {}; }
    static constexpr DiagramTool pen() { return {Kind::pen, DiagramShape::rectangle}; }

    constexpr Kind kind() const { return m_kind; }
    // The shape a click places; none for the select and pen tools.
    constexpr std::optional<DiagramShape> placedShape() const
    {
        return m_kind == Kind::shape ? std::optional(m_shape) : std::nullopt;
    }

    friend constexpr bool operator==(const DiagramTool &, const DiagramTool &) = default;

private:
    constexpr DiagramTool(Kind kind, DiagramShape shape) : m_kind(kind), m_shape(shape) {}

    Kind m_kind = Kind::select;
    // Always rectangle unless the kind is shape, so that equality is by case and shape only.
    DiagramShape m_shape = DiagramShape::rectangle;
};

class DiagramEditor : public QObject
{
    Q_OBJECT
    Q_PROPERTY(zelk::Diagram diagram READ diagram NOTIFY diagramChanged)
    Q_PROPERTY(qint64 revision READ revision NOTIFY revisionChanged)
    Q_PROPERTY(QSet<QString> selection READ selection WRITE setSelection NOTIFY selectionChanged)
    Q_PROPERTY(std::optional<QString> selectedEdge READ selectedEdge WRITE setSelectedEdge NOTIFY selectedEdgeChanged)
    Q_PROPERTY(std::optional<QString> selectedStroke READ selectedStroke WRITE setSelectedStroke NOTIFY selectedStrokeChanged)
    Q_PROPERTY(zelk::DiagramTool tool READ tool WRITE setTool NOTIFY toolChanged)
    Q_PROPERTY(std::optional<QString> penColor READ penColor WRITE setPenColor NOTIFY penColorChanged)
    Q_PROPERTY(QList<QPointF> liveStroke READ liveStroke NOTIFY liveStrokeChanged)
    Q_PROPERTY(std::optional<QString> editing READ editing NOTIFY editingChanged)
    Q_PROPERTY(QString draft READ draft WRITE setDraft NOTIFY draftChanged)
    Q_PROPERTY(double scale READ scale NOTIFY scaleChanged)
    Q_PROPERTY(QPointF offset READ offset NOTIFY offsetChanged)
    Q_PROPERTY(QList<zelk::Diagram> undoStack READ undoStack NOTIFY undoStackChanged)
    Q_PROPERTY(QList<zelk::Diagram> redoStack READ redoStack NOTIFY redoStackChanged)

public:
    static constexpr int historyLimit = 100;
    // Diagram points: positions and sizes snap to this grid.
    static constexpr double grid = 20;
    static constexpr double placedWidth = 160;
    static constexpr double placedHeight = 80;
    static constexpr double placedStickyHeight = 160;
    static constexpr double smallestWidth = 60;
    static constexpr double smallestHeight = 40;
    static constexpr double duplicateOffset = 40;
    static constexpr double penWidth = 2.5;
    // View points, divided by the scale before use so they feel the same at every zoom.
    static constexpr double linkMargin = 28;
    static constexpr double penSpacing = 1.5;
    static constexpr double hitTolerance = 8;
    static constexpr double smallestScale = 0.25;
    static constexpr double largestScale = 3;
    static constexpr double largestFitScale = 1;
    // View points left around a fitted diagram, in each direction (half on each side).
    static constexpr double fitMargin = 160;

    explicit DiagramEditor(Diagram diagram = {}, QObject *parent = nullptr);

    const Diagram &diagram() const { return m_diagram; }
    qint64 revision() const { return m_revision; }
    const QSet<QString> &selection() const { return m_selection; }
    void setSelection(const QSet<QString> &selection);
    const std::optional<QString> &selectedEdge() const { return m_selectedEdge; }
    void setSelectedEdge(const std::optional<QString> &id);
    const std::optional<QString> &selectedStroke() const { return m_selectedStroke; }
    void setSelectedStroke(const std::optional<QString> &id);
    DiagramTool tool() const { return m_tool; }
    void setTool(DiagramTool tool);
    // Given to new pen strokes: "1" to "6" or "#RRGGBB"; none is the default colour.
    const std::optional<QString> &penColor() const { return m_penColor; }
    void setPenColor(const std::optional<QString> &color);
    // The stroke being drawn, in diagram points.
    const QList<QPointF> &liveStroke() const { return m_liveStroke; }
    // The node or connection whose text is being typed, and that text.
    const std::optional<QString> &editing() const { return m_editing; }
    const QString &draft() const { return m_draft; }
    void setDraft(const QString &draft);
    // A diagram point p is shown at p × scale + offset.
    double scale() const { return m_scale; }
    QPointF offset() const { return m_offset; }
    // Oldest first; the last is what undo returns to.
    const QList<Diagram> &undoStack() const { return m_undoStack; }
    const QList<Diagram> &redoStack() const { return m_redoStack; }

    // History. A reload installs a document read from disk: a fresh history, the selection kept
    // where its nodes still exist, nothing else touched (it never counts as a change to save).
    void reload(Diagram diagram);
    void undo();
    void redo();
    // A move or resize gesture is one undo step: the document as it was at its start is
    // recorded at its end, if the gesture changed anything.
    void beginDrag();
    void endDrag();
    bool isDragging() const { return m_dragBase.has_value(); }

    // Placing and selecting. `place` centres a node on the point, selects it alone, switches to
    // the select tool and starts typing into it; it returns the new node's id.
    QString place(DiagramShape shape, QPointF at);
    // Toggles the node when adding; otherwise selects it alone unless it is already selected
    // (so a press on one node of a group keeps the group for a move).
    void select(const QString &id, bool adding);
    // Commits typing, then clears every selection.
    void clearSelection();

    // Typing into a text node or a connection's label.
    void beginEditing(const QString &id);
    void finishEditing();

    // Connecting. A node never connects to itself, and a second connection in the same
    // direction is not made.
    void connectNodes(const QString &from, std::optional<DiagramSide> side, const QString &to);
    // A node like the source centred on the point, connected from it, in one step; typing
    // starts in the new node.
    void connectToNew(const QString &from, DiagramSide side, QPointF at);
    // The node a dragged connection end would attach to, never the source itself.
    std::optional<QString> linkTarget(QPointF near, const QString &from) const;

    // The pen.
    void beginStroke(QPointF at);
    void extendStroke(QPointF to);
    void endStroke();

    // The drawing or connection whose path passes nearest the point, within the hit tolerance;
    // among equally near ones the earliest in the document.
    std::optional<QString> strokeAt(QPointF at) const;
    std::optional<QString> edgeAt(QPointF at) const;

    // During a drag, with the total movement since it began: the selected nodes moved, or one
    // node resized from its bottom-right corner, snapped to the grid.
    void dragSelection(QPointF by);
    void resize(const QString &id, QPointF by);

    void deleteSelection();
    // Copies the selected nodes (never their connections) and selects the copies.
    void duplicateSelection();
    // The selection's colour; also the pen's while the pen tool is active.
    void setColor(const std::optional<QString> &color);
    // Only text nodes take a shape.
    void setShape(DiagramShape shape);
    void toggleLine();
    void toggleArrow();

    // The view transform.
    QPointF world(QPointF view) const;
    void pan(QPointF by);
    // Keeps the diagram point under `at` where it is.
    void zoom(double factor, QPointF at);
    // Centres the whole diagram in a view of that size, at most at 100 %.
    void fit(QSizeF view);
    // Fits again for a new view size, unless the view was panned or zoomed since the last fit.
    void refit(QSizeF view);

    // The editor's shortcuts; true when the key was used.
    bool handleKey(const DiagramKey &key);

Q_SIGNALS:
    void diagramChanged();
    void revisionChanged();
    void selectionChanged();
    void selectedEdgeChanged();
    void selectedStrokeChanged();
    void toolChanged();
    void penColorChanged();
    void liveStrokeChanged();
    void editingChanged();
    void draftChanged();
    void scaleChanged();
    void offsetChanged();
    void undoStackChanged();
    void redoStackChanged();

private:
    template<typename T, typename Signal>
    void assign(T &field, const T &value, Signal changed);
    // The one way edits enter the document: applied to a copy, recorded only when it differs.
    template<typename Edit>
    void change(Edit edit);
    void record(Diagram &&snapshot);
    void restore(Diagram &&snapshot);
    // Undo or redo: the last snapshot of `from` becomes the document, which goes onto `to`.
    void step(QList<Diagram> &from, QList<Diagram> &to);
    void raiseRevision();
    // The selection without ids the document has no node for.
    QSet<QString> existing(const QSet<QString> &selection) const;
    void setEditing(const std::optional<QString> &id);
    void setScale(double scale);
    void setOffset(QPointF offset);

    Diagram m_diagram;
    qint64 m_revision = 0;
    QSet<QString> m_selection;
    std::optional<QString> m_selectedEdge;
    std::optional<QString> m_selectedStroke;
    DiagramTool m_tool;
    std::optional<QString> m_penColor;
    QList<QPointF> m_liveStroke;
    std::optional<QString> m_editing;
    QString m_draft;
    double m_scale = 1;
    QPointF m_offset;
    QList<Diagram> m_undoStack;
    QList<Diagram> m_redoStack;
    std::optional<Diagram> m_dragBase;
    // Where each id's first node lies in the drag base.
    QHash<QString, qsizetype> m_dragIndex;
    struct Fitted
    {
        double scale;
        QPointF offset;
    };
    std::optional<Fitted> m_fitted;
};

} // namespace zelk
