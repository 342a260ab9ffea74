// The mail tools. Their handlers are not built yet; what their proposals show is.
#include "mcp/ToolGroups_p.h"

#include "mcp/ToolArguments.h"

namespace zelk {

void ToolGroups::mail(ToolRegistry &registry)
{
    registry.entry(u"draft_email").proposal.proposedText = ProposalSteps::argument(u"body", QString());
    // The note an added email becomes shows its snippet.
    registry.entry(u"add_email").proposal.proposedText = ProposalSteps::argument(u"snippet", QString());
}

} // namespace zelk
