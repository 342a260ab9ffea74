// The handler files' registration functions, one per group of tools. ToolRegistry::builtIn
// calls each once; a new group adds its file and one line to that list.
#pragma once

#include "mcp/ToolRegistry.h"

namespace zelk::ToolGroups {

void noteReading(ToolRegistry &registry);
void noteChanging(ToolRegistry &registry);
void folders(ToolRegistry &registry);
void tasks(ToolRegistry &registry);
void diagrams(ToolRegistry &registry);
void meetings(ToolRegistry &registry);
void context(ToolRegistry &registry);
void vaultUtilities(ToolRegistry &registry);
void guides(ToolRegistry &registry);
void sync(ToolRegistry &registry);
void mail(ToolRegistry &registry);

} // namespace zelk::ToolGroups
