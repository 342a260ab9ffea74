// Approved diagram changes: a proposal of each diagram tool, approved through MCPServer::apply,
// changes the file and logs exactly what the direct call does.
#include "ApprovedCall.h"

#include "support/Trash.h"

using namespace zelk;

namespace {

struct ApprovedDiagram
{
    const char *name;
    const char *tool;
    const char *arguments;
};

class ApprovedDiagramChange : public ::testing::TestWithParam<ApprovedDiagram>
{
};

} // namespace

TEST_P(ApprovedDiagramChange, LogsWhatTheDirectCallLogs)
{
    const ApprovedDiagram &row = GetParam();
    // Both runs trash into the one home Trash, under names of their own.
    const QString trashFiles = Trash::homeTrash() + QStringLiteral("/files/");
    test::expectApprovalRunsAsADirectCall(QStringLiteral("planning"), QString::fromUtf8(row.tool),
                                          QJsonDocument::fromJson(row.arguments).object(), [&](AIAction &action) {
                                              if (!action.trashedTo)
                                                  return;
                                              EXPECT_TRUE(action.trashedTo->startsWith(trashFiles)) << action.trashedTo->toStdString();
                                              action.trashedTo = trashFiles;
                                          });
}

INSTANTIATE_TEST_SUITE_P(
    EachTool, ApprovedDiagramChange,
    ::testing::Values(
        ApprovedDiagram{"create_diagram", "create_diagram",
                        R"({"title": "Launch", "add_nodes": [{"id": "x", "text": "One"}, {"id": "y", "text": "Two"}]})"},
        ApprovedDiagram{"update_diagram", "update_diagram",
                        R"({"diagram": "Rooms", "add_nodes": [{"id": "h", "text": "Hall"}], "update_nodes": [{"id": "k", "text": "Big kitchen"}]})"},
        ApprovedDiagram{"rename_diagram", "rename_diagram", R"({"diagram": "Rooms", "title": "Floors"})"},
        ApprovedDiagram{"trash_diagram", "trash_diagram", R"({"diagram": "Areas/Home/Rooms.canvas"})"}),
    [](const auto &info) { return std::string(info.param.name); });
