// Approved diagram changes: a proposal of each diagram tool, approved through MCPServer::apply,
// changes the file and logs exactly what the direct call does.
#include "ServerCalls.h"

#include "support/Trash.h"
#include "vault/VaultError.h"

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

namespace {

QString readText(const QString &path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return QString::fromUtf8(file.readAll());
}

void writeText(const QString &path, const QString &text)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text.toUtf8());
}

QString changedSinceFailure(const QString &support, const Proposal &proposal)
{
    try {
        MCPServer(support).apply(proposal);
    } catch (const VaultError &error) {
        return error.description();
    } catch (const Error &error) {
        return QStringLiteral("another error: ") + error.description();
    }
    return QStringLiteral("apply succeeded");
}

} // namespace

// A waiting diagram change records the diagram's text: approval refuses once the user changed
// it, and otherwise writes exactly the text the proposal shows.
TEST(DiagramProposals, RecordTheDiagramAndShowItsChange)
{
    test::TempFolder temp;
    const test::VaultRun run(temp, QStringLiteral("run"), QStringLiteral("planning"), ApprovalLevel::always);
    const QString rooms = QStringLiteral("Areas/Home/Rooms.canvas");
    const QString file = run.vault + QLatin1Char('/') + rooms;
    const QString original = readText(file);
    const QString changedSince = QStringLiteral("This changed after the AI's action, so it can't be undone.");

    for (const char *tool : {"update_diagram", "rename_diagram", "trash_diagram"}) {
        QJsonObject arguments{{QStringLiteral("diagram"), QStringLiteral("Rooms")}};
        if (tool == std::string_view("update_diagram"))
            arguments.insert(QStringLiteral("add_nodes"), QJsonArray{QJsonObject{{QStringLiteral("id"), QStringLiteral("h")},
                                                                                 {QStringLiteral("text"), QStringLiteral("Hall")}}});
        if (tool == std::string_view("rename_diagram"))
            arguments.insert(QStringLiteral("title"), QStringLiteral("Floors"));
        const test::CallReply waiting = run.call(QString::fromUtf8(tool), arguments);
        ASSERT_FALSE(waiting.isError) << waiting.text.toStdString();
    }
    const std::vector<Proposal> queued = ProposalStore(run.support).all();
    ASSERT_EQ(queued.size(), 3u);
    for (const Proposal &proposal : queued) {
        EXPECT_EQ(proposal.notePath, rooms) << proposal.tool.toStdString();
        EXPECT_EQ(proposal.before, original) << proposal.tool.toStdString();
    }
    const Proposal &update = queued[0];
    ASSERT_TRUE(update.after.has_value());
    EXPECT_TRUE(update.after->contains(QStringLiteral("\"Hall\""))) << update.after->toStdString();
    // A rename keeps the text: its preview removes no line.
    EXPECT_EQ(queued[1].after, original);

    // The user renames a node meanwhile: none of the three runs, and each waits.
    writeText(file, QString(original).replace(QStringLiteral("Kitchen"), QStringLiteral("Big kitchen")));
    for (const Proposal &proposal : queued)
        EXPECT_EQ(changedSinceFailure(run.support, proposal), changedSince) << proposal.tool.toStdString();
    EXPECT_EQ(ProposalStore(run.support).all().size(), 3u);
    EXPECT_TRUE(run.entries().empty());

    // As it was again: the update writes byte for byte what it showed.
    writeText(file, original);
    MCPServer(run.support).apply(update);
    EXPECT_EQ(readText(file), *update.after);
}

// A change the tool would refuse is refused when it is asked for, with the tool's own text.
TEST(DiagramProposals, ARefusedChangeWaitsForNothing)
{
    test::TempFolder temp;
    const test::VaultRun run(temp, QStringLiteral("run"), QStringLiteral("planning"), ApprovalLevel::always);
    const test::CallReply refused = run.call(QStringLiteral("update_diagram"),
        QJsonDocument::fromJson(R"({"diagram": "Rooms", "add_edges": [{"from": "k", "to": "nowhere"}]})").object());
    EXPECT_TRUE(refused.isError);
    EXPECT_EQ(refused.text, QStringLiteral("A connection needs a from and a to that are nodes in this diagram."));
    const test::CallReply broken = run.call(QStringLiteral("update_diagram"),
        QJsonDocument::fromJson(R"({"diagram": "Resources/Broken.canvas", "add_nodes": [{"text": "A"}]})").object());
    EXPECT_TRUE(broken.isError);
    EXPECT_TRUE(broken.text.startsWith(QStringLiteral("The diagram can't be read: "))) << broken.text.toStdString();
    EXPECT_TRUE(ProposalStore(run.support).all().empty());
}
