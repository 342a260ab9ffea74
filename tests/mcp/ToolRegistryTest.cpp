// The tool registry: one entry per catalogue tool, filled in by the handler files.
#include "mcp/ToolCatalogue.h"
#include "mcp/ToolRegistry.h"

#include <gtest/gtest.h>

using namespace zelk;
using namespace Qt::Literals::StringLiterals;

// Checks the shared built-in registry against the catalogue and against fixed expectations, then
// checks how a registry may be altered. Reads go through find() and entries(), while writes go
// through entry() on a local registry, so no test changes what another one sees.
TEST(ToolRegistry, OneEntryPerCatalogueToolInItsOrder)
{
    const ToolRegistry &tools = ToolRegistry::builtIn();
    QStringList names;
    for (const ToolEntry &entry : tools.entries())
        names.append(entry.name());
    // Comparing whole lists catches a missing, extra or repeated entry as well as a swapped pair.
    EXPECT_EQ(names, ToolCatalogue::toolNames());
    EXPECT_EQ(tools.find(u"read_note")->definition, ToolCatalogue::find(u"read_note"));
    // Lookup is exact: a name that differs only in case, or an empty one, gives nullptr.
    EXPECT_EQ(tools.find(u"Read_note"), nullptr);
    EXPECT_EQ(tools.find(u""), nullptr);
}

TEST(ToolRegistry, TheBuiltToolsHaveHandlers)
{
    QStringList built;
    for (const ToolEntry &entry : ToolRegistry::builtIn().entries()) {
        if (entry.handler)
            built.append(entry.name());
    }
    // The loop keeps registry order, so a tool that gains a handler must be added here at its
    // catalogue position, not at the end.
    EXPECT_EQ(built, (QStringList{u"search_notes"_s, u"list_notes"_s, u"read_note"_s, u"list_folders"_s,
                                  u"list_tags"_s, u"move_note"_s, u"add_email"_s, u"list_emails"_s,
                                  u"search_emails"_s, u"read_email"_s, u"draft_email"_s, u"update_email"_s, u"create_note"_s, u"create_collection"_s,
                                  u"append_to_note"_s, u"update_note"_s, u"rename_note"_s, u"trash_note"_s,
                                  u"create_folder"_s, u"rename_folder"_s, u"move_folder"_s, u"trash_folder"_s,
                                  u"list_tasks"_s, u"add_task"_s, u"update_task"_s, u"add_task_note"_s,
                                  u"remove_task"_s, u"list_diagrams"_s, u"read_diagram"_s, u"create_diagram"_s,
                                  u"update_diagram"_s, u"rename_diagram"_s, u"trash_diagram"_s, u"get_overview"_s,
                                  u"list_collections"_s, u"get_connections"_s, u"list_meetings"_s, u"get_live_transcript"_s,
                                  u"get_shared_screen"_s, u"get_organization"_s,
                                  u"get_context_map"_s, u"get_project_context"_s, u"update_project_context"_s,
                                  u"add_source"_s, u"list_unprocessed_sources"_s, u"run_query"_s, u"rename_tag"_s,
                                  u"open_daily_note"_s, u"list_skills"_s, u"read_skill"_s, u"get_context_health"_s,
                                  u"list_proposals"_s, u"list_guides"_s, u"read_guide"_s, u"sync_status"_s,
                                  u"sync_now"_s}));
}

TEST(ToolRegistry, OnlyChangingToolsCarryApprovalSteps)
{
    // A read-only tool never waits, so steps on it would be dead.
    for (const ToolEntry &entry : ToolRegistry::builtIn().entries()) {
        if (!entry.definition->readOnly)
            continue;
        // One step set out of the four is enough to fail; the message gives the tool, not the
        // step.
        EXPECT_FALSE(entry.proposal.title || entry.proposal.notePath || entry.proposal.proposedText || entry.proposal.unchanged)
            << entry.name().toStdString();
        EXPECT_FALSE(entry.neverWaits) << entry.name().toStdString();
    }
    // Since the loop rejects neverWaits on read-only tools, this also requires sync_now to be a
    // changing tool.
    EXPECT_TRUE(ToolRegistry::builtIn().find(u"sync_now")->neverWaits);
    EXPECT_EQ(ToolRegistry::builtIn().find(u"get_shared_screen")->reply, ToolEntry::Reply::image);
}

TEST(ToolRegistry, ACopyIsFilledInWithoutTouchingTheBuiltIn)
{
    // Must be a copy by value: if it shared its entries with the built-in, clearing the handler
    // would show there and the last check would fail.
    ToolRegistry copy = ToolRegistry::builtIn();
    copy.entry(u"draft_email").handler = nullptr;
    EXPECT_FALSE(copy.find(u"draft_email")->handler);
    EXPECT_TRUE(ToolRegistry::builtIn().find(u"draft_email")->handler);
}

TEST(ToolRegistryDeathTest, FillingInANameTheCatalogueLacksAborts)
{
    ToolRegistry tools;
    // The call runs in a child process, so the abort doesn't end the test run. The second argument
    // is a pattern matched against the child's stderr, so the abort message has to include the
    // unknown name.
    EXPECT_DEATH(tools.entry(u"no_such_tool"), "no_such_tool");
}
