// The overview, map and context tools. Their handlers are not built yet; what an
// update_project_context proposal records and shows is.
#include "mcp/ToolGroups_p.h"

#include "mcp/ToolArguments.h"
#include "mcp/ToolLookups.h"
#include "services/ProjectContext.h"

namespace zelk {

namespace {

// The project's Context note, when it has one.
std::optional<QString> contextNote(const QJsonObject &arguments, const VaultSnapshot &snapshot)
{
    const std::optional<Note> note = ProjectContext::context(ToolLookups::collection(arguments, snapshot));
    return note ? std::optional<QString>(note->id) : std::nullopt;
}

} // namespace

void ToolGroups::context(ToolRegistry &registry)
{
    ToolEntry &update = registry.entry(u"update_project_context");
    update.proposal.notePath = contextNote;
    update.proposal.proposedText = ProposalSteps::argument(u"text");
}

} // namespace zelk
