// The meeting tools. Their handlers are not built yet; get_shared_screen answers with an image.
#include "mcp/ToolGroups_p.h"

namespace zelk {

void ToolGroups::meetings(ToolRegistry &registry)
{
    registry.entry(u"get_shared_screen").reply = ToolEntry::Reply::image;
}

} // namespace zelk
