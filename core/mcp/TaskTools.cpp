// The task tools. Their handlers are not built yet; what their proposals record is.
#include "mcp/ToolGroups_p.h"

#include "mcp/ToolLookups.h"

namespace zelk {

namespace {

// A task is named by note and line: its note is recorded, so that approval refuses once lines
// above it have moved and the id would name another task.
std::optional<QString> taskNote(const QJsonObject &arguments, const VaultSnapshot &snapshot)
{
    return ToolLookups::findTask(arguments, snapshot).noteID;
}

} // namespace

void ToolGroups::tasks(ToolRegistry &registry)
{
    for (QStringView name : {u"update_task", u"add_task_note", u"remove_task"})
        registry.entry(name).proposal.notePath = taskNote;
}

} // namespace zelk
