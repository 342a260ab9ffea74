// Approved task changes: a proposal of each task tool, approved through MCPServer::apply,
// changes the note and logs exactly what the direct call does.
#include "ServerCalls.h"

using namespace zelk;

namespace {

// Turns each row of the table at the end into one test, which passes the row's tool name and JSON
// arguments to a shared helper that does the comparing. The fixture holds no state, so a new case
// needs only a new row.
class ApprovedTaskChange : public ::testing::TestWithParam<test::ChangingCall>
{
};

} // namespace

TEST_P(ApprovedTaskChange, LogsWhatTheDirectCallLogs)
{
    const test::ChangingCall &row = GetParam();
    test::expectApprovalRunsAsADirectCall(QStringLiteral("planning"), QString::fromUtf8(row.tool),
                                          row.argumentObject());
}

// The first string in a row names the test and the second names the tool, which lets add_task run
// twice, the second time as add_task_to_a_new_list. GoogleTest needs these names unique, with only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    EachTool, ApprovedTaskChange,
    ::testing::Values(
        test::ChangingCall{"add_task", "add_task",
                           R"({"text": "Call Ana", "priority": "high", "duration_minutes": 45, "due": "2025-04-01", "folder": "Areas/Home"})"},
        test::ChangingCall{"add_task_to_a_new_list", "add_task", R"({"text": "Sort the mail"})"},
        test::ChangingCall{"update_task", "update_task",
                           R"({"task": "Projects/Site/Tasks.md#5", "status": "done", "due": "", "priority": "low", "text": "Write all the copy"})"},
        test::ChangingCall{"add_task_note", "add_task_note", R"({"task": "Projects/Site/Tasks.md#8"})"},
        test::ChangingCall{"remove_task", "remove_task", R"({"task": "Projects/Site/Tasks.md#6"})"}),
    [](const auto &info) { return std::string(info.param.name); });
