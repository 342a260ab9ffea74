// The context, utility and sync tools in-process: approved proposals of the changing ones carried
// out by MCPServer::apply, the check that refuses a proposal whose note changed since, and the
// log entries that the AI screen's undo reads.
#include "TestSupport.h"

#include "ai/AIAccess.h"
#include "ai/AIActionLog.h"
#include "mcp/MCPServer.h"
#include "services/Proposal.h"
#include "support/TextFile.h"
#include "vault/VaultError.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

using namespace zelk;

namespace {

struct World
{
    World(const test::TempFolder &temp, ApprovalLevel level)
        : vault(temp.file(QStringLiteral("vault"))), support(temp.file(QStringLiteral("support")))
    {
        test::copyFolder(test::fixturePath(QStringLiteral("infovault")), vault);
        AIAccess access;
        access.vaultPath = vault;
        access.approval = level;
        access.canCreateNotes = access.canEditNotes = access.canSync = true;
        access.save(support);
    }

    std::pair<bool, QString> call(const QString &name, const QJsonObject &arguments = {}) const
    {
        const QJsonObject params{{QStringLiteral("name"), name}, {QStringLiteral("arguments"), arguments}};
        const QJsonObject request{{QStringLiteral("jsonrpc"), QStringLiteral("2.0")}, {QStringLiteral("id"), 1},
                                  {QStringLiteral("method"), QStringLiteral("tools/call")}, {QStringLiteral("params"), params}};
        const QByteArray line = *server.handle(QString::fromUtf8(QJsonDocument(request).toJson(QJsonDocument::Compact)));
        const QJsonObject result = QJsonDocument::fromJson(line).object().value(QStringLiteral("result")).toObject();
        return {result.value(QStringLiteral("isError")).toBool(),
                result.value(QStringLiteral("content")).toArray().first().toObject().value(QStringLiteral("text")).toString()};
    }

    QString file(const QString &relative) const { return vault + QLatin1Char('/') + relative; }
    std::vector<AIAction> log() const { return AIActionLog(support).recent(100); }
    std::vector<Proposal> queue() const { return ProposalStore(support).all(); }

    QString vault;
    QString support;
    MCPServer server{support};
};

const QJsonObject launchUpdate{{QStringLiteral("project"), QStringLiteral("Launch")},
                               {QStringLiteral("text"), QStringLiteral("Ship to twenty users.")}};

} // namespace

TEST(ApprovedContextUpdate, RecordsTheContextNoteAndReplacesItWithAnUndoableEdit)
{
    const test::TempFolder temp;
    const World world(temp, ApprovalLevel::important);
    const QString context = world.file(QStringLiteral("Projects/Launch/Context.md"));
    const QString before = TextFile::read(context);

    ASSERT_FALSE(world.call(QStringLiteral("update_project_context"), launchUpdate).first);
    const std::vector<Proposal> queued = world.queue();
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued.front().notePath, QStringLiteral("Projects/Launch/Context.md"));
    EXPECT_EQ(queued.front().before, before);
    EXPECT_EQ(queued.front().after, QStringLiteral("Ship to twenty users."));
    EXPECT_EQ(TextFile::read(context), before);

    world.server.apply(queued.front());
    EXPECT_TRUE(world.queue().empty());
    const QString after = QStringLiteral("---\nzelk: true\n---\nShip to twenty users.");
    EXPECT_EQ(TextFile::read(context), after);
    const std::vector<AIAction> log = world.log();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log.front().kind, AIAction::Kind::edit);
    EXPECT_EQ(log.front().before, before);
    EXPECT_EQ(log.front().after, after);
    EXPECT_TRUE(log.front().canUndo());
}

TEST(ApprovedContextUpdate, IsRefusedOnceTheContextNoteChanged)
{
    const test::TempFolder temp;
    const World world(temp, ApprovalLevel::important);
    ASSERT_FALSE(world.call(QStringLiteral("update_project_context"), launchUpdate).first);
    const QString context = world.file(QStringLiteral("Projects/Launch/Context.md"));
    TextFile::write(context, QStringLiteral("---\nzelk: true\n---\nEdited by hand.\n"));

    EXPECT_THROW(world.server.apply(world.queue().front()), VaultError);
    EXPECT_EQ(TextFile::read(context), QStringLiteral("---\nzelk: true\n---\nEdited by hand.\n"));
    EXPECT_EQ(world.queue().size(), 1u);
    EXPECT_TRUE(world.log().empty());
}

TEST(ApprovedContextUpdate, NeverReplacesTheUsersOwnNoteNamedContext)
{
    const test::TempFolder temp;
    const World world(temp, ApprovalLevel::important);
    const QJsonObject own{{QStringLiteral("project"), QStringLiteral("Own")}, {QStringLiteral("text"), QStringLiteral("New.")}};
    ASSERT_FALSE(world.call(QStringLiteral("update_project_context"), own).first);
    const QString note = world.file(QStringLiteral("Projects/Own/Context.md"));
    const QString before = TextFile::read(note);
    ASSERT_EQ(world.queue().front().before, before);

    EXPECT_THROW(world.server.apply(world.queue().front()), Error);
    EXPECT_EQ(TextFile::read(note), before);
    EXPECT_EQ(world.queue().size(), 1u);
    EXPECT_TRUE(world.log().empty());
}

TEST(DailyNote, OnlyTheCallThatCreatesTheNoteLogsAnUndoableCreation)
{
    const test::TempFolder temp;
    const World world(temp, ApprovalLevel::trusted);
    const auto first = world.call(QStringLiteral("open_daily_note"));
    const auto second = world.call(QStringLiteral("open_daily_note"));
    ASSERT_FALSE(first.first) << first.second.toStdString();
    EXPECT_EQ(first.second, second.second);

    const std::vector<AIAction> log = world.log(); // newest first
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[1].kind, AIAction::Kind::createNote);
    EXPECT_TRUE(log[1].canUndo());
    EXPECT_FALSE(log[0].canUndo());
    EXPECT_EQ(log[0].noteID, log[1].noteID);
}

TEST(DailyNote, AnApprovedProposalCreatesTheNote)
{
    const test::TempFolder temp;
    const World world(temp, ApprovalLevel::always);
    ASSERT_FALSE(world.call(QStringLiteral("open_daily_note")).first);
    ASSERT_EQ(world.queue().size(), 1u);
    EXPECT_TRUE(world.log().empty());
    world.server.apply(world.queue().front());
    const std::vector<AIAction> log = world.log();
    ASSERT_EQ(log.size(), 1u);
    ASSERT_TRUE(log.front().noteID.has_value());
    EXPECT_TRUE(QFileInfo::exists(world.file(*log.front().noteID)));
}
