// Approved task changes: a proposal of each task tool, approved through MCPServer::apply,
// changes the note and logs exactly what the direct call does.
#include "ApprovedCall.h"

#include <QJsonArray>

using namespace zelk;

namespace {

struct ApprovedTask
{
    const char *name;
    const char *tool;
    const char *arguments;
};

class ApprovedTaskChange : public ::testing::TestWithParam<ApprovedTask>
{
};

} // namespace

TEST_P(ApprovedTaskChange, LogsWhatTheDirectCallLogs)
{
    const ApprovedTask &row = GetParam();
    test::expectApprovalRunsAsADirectCall(QStringLiteral("planning"), QString::fromUtf8(row.tool),
                                          QJsonDocument::fromJson(row.arguments).object());
}

INSTANTIATE_TEST_SUITE_P(
    EachTool, ApprovedTaskChange,
    ::testing::Values(
        ApprovedTask{"add_task", "add_task",
                     R"({"text": "Call Ana", "priority": "high", "duration_minutes": 45, "due": "2025-04-01", "folder": "Areas/Home"})"},
        ApprovedTask{"add_task_to_a_new_list", "add_task", R"({"text": "Sort the mail"})"},
        ApprovedTask{"update_task", "update_task",
                     R"({"task": "Projects/Site/Tasks.md#5", "status": "done", "due": "", "priority": "low", "text": "Write all the copy"})"},
        ApprovedTask{"add_task_note", "add_task_note", R"({"task": "Projects/Site/Tasks.md#8"})"},
        ApprovedTask{"remove_task", "remove_task", R"({"task": "Projects/Site/Tasks.md#6"})"}),
    [](const auto &info) { return std::string(info.param.name); });
