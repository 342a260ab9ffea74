// Sizes and positions for nodes an assistant adds without them: a size that fits the text,
// layers that follow the connections among the new nodes, set beside the existing content,
// and facing sides for new connections. Pure computations on the diagram value.
#pragma once

#include "diagram/Diagram.h"

#include <QSet>
#include <QSizeF>

namespace zelk {

struct DiagramPlacement
{
    // The default size of a new node for its text (lines at bare line feeds, measured in
    // user-perceived characters) and shape.
    static QSizeF size(const QString &text, DiagramShape shape);
    // Sets x and y of the listed nodes: layered along the flow (right, or down), centred on
    // the widest layer, past the far edge of everything else in the diagram.
    static void place(Diagram &diagram, const QStringList &ids, bool flowingDown);
    // Fills the unset sides of the listed connections with the sides their nodes face.
    static void faceEnds(Diagram &diagram, const QSet<QString> &edgeIDs);
};

} // namespace zelk
