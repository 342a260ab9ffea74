// The change language assistants edit diagrams with: one change set (removals, updates,
// additions, the flow direction) applied to a diagram in memory, with messages written for
// the assistant. Nothing here reads or writes files.
#pragma once

#include "diagram/Diagram.h"
#include "support/Errors.h"

#include <QJsonObject>

namespace zelk {

// The one error of a change set; its description is the whole message for the assistant.
class DiagramChangeError : public Error
{
public:
    using Error::Error;
    bool operator==(const DiagramChangeError &other) const { return description() == other.description(); }
};

struct DiagramChanges
{
    // Numbers an assistant gives for positions, sizes and drawings must lie within this
    // magnitude, so that nothing unwritable or unbounded reaches the document.
    static constexpr double coordinateLimit = 1e9;

    // Applies removals, node and connection updates, additions of nodes, connections and
    // drawings, then places new nodes without a position and faces new connections. Keys it
    // does not know are ignored; values of the wrong JSON kind count as absent. Steps done
    // before a failure stay done: callers that need all or nothing apply to a copy.
    // Throws DiagramChangeError.
    static void apply(Diagram &diagram, const QJsonObject &changes);
};

} // namespace zelk
