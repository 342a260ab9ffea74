// The sync tools. Their handlers are not built yet; sync_now never waits for approval, at any
// level.
#include "mcp/ToolGroups_p.h"

namespace zelk {

void ToolGroups::sync(ToolRegistry &registry)
{
    registry.entry(u"sync_now").neverWaits = true;
}

} // namespace zelk
