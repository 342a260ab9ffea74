// The compact form of a diagram that assistants read: every node, connection and drawing with
// the fields the change language acts on, under the change language's key names. Sides and
// unknown file keys are left out; nothing is shortened.
#pragma once

#include "diagram/Diagram.h"

#include <QJsonObject>

namespace zelk {

struct DiagramSummary
{
    // Always "nodes", "edges" and "strokes", each an array in the diagram's order.
    static QJsonObject summary(const Diagram &diagram);
};

} // namespace zelk
