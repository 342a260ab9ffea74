// Approved diagram changes: a proposal of each diagram tool, approved through MCPServer::apply,
// changes the file and logs exactly what the direct call does.
#include "ServerCalls.h"

#include "support/Trash.h"

using namespace zelk;

namespace {

class ApprovedDiagramChange : public ::testing::TestWithParam<test::ChangingCall>
{
};

} // namespace

TEST_P(ApprovedDiagramChange, LogsWhatTheDirectCallLogs)
{
    const test::ChangingCall &row = GetParam();
    // Both runs trash into the one home Trash, under names of their own.
    const QString trashFiles = Trash::homeTrash() + QStringLiteral("/files/");
    int trashed = 0;
    test::expectApprovalRunsAsADirectCall(QStringLiteral("planning"), QString::fromUtf8(row.tool),
                                          row.argumentObject(), [&](AIAction &action) {
                                              if (!action.trashedTo)
                                                  return;
                                              ++trashed;
                                              EXPECT_TRUE(action.trashedTo->startsWith(trashFiles)) << action.trashedTo->toStdString();
                                              action.trashedTo = trashFiles;
                                          });
    // Undo needs to know where each trashed file went, on both sides.
    EXPECT_EQ(trashed, row.tool == std::string_view("trash_diagram") ? 2 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    EachTool, ApprovedDiagramChange,
    ::testing::Values(
        test::ChangingCall{"create_diagram", "create_diagram",
                           R"({"title": "Launch", "add_nodes": [{"id": "x", "text": "One"}, {"id": "y", "text": "Two"}]})"},
        test::ChangingCall{"update_diagram", "update_diagram",
                           R"({"diagram": "Rooms", "add_nodes": [{"id": "h", "text": "Hall"}], "update_nodes": [{"id": "k", "text": "Big kitchen"}]})"},
        test::ChangingCall{"rename_diagram", "rename_diagram", R"({"diagram": "Rooms", "title": "Floors"})"},
        test::ChangingCall{"trash_diagram", "trash_diagram", R"({"diagram": "Areas/Home/Rooms.canvas"})"}),
    [](const auto &info) { return std::string(info.param.name); });
