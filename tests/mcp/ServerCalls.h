// Tool calls to the server object in-process: the permissions record, one tools/call line and
// its reply, and one changing call run twice on copies of a fixture vault, directly (approval
// level "trusted") and as a proposal approved through MCPServer::apply (level "always"), so a
// test can compare what each left in the vault and in the action log.
#pragma once

#include "TestSupport.h"

#include "ai/AIAccess.h"
#include "ai/AIActionLog.h"
#include "mcp/MCPServer.h"
#include "services/Proposal.h"

#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>

namespace zelk::test {

struct CallReply
{
    bool isError = false;
    QString text;
};

// Permissions naming `vault` at that level; `everything` turns every capability on, else only
// the defaults (reading and searching) are on.
inline void saveAccess(const QString &support, const QString &vault, ApprovalLevel level, bool everything = true)
{
    AIAccess access;
    access.vaultPath = vault;
    access.approval = level;
    for (bool *flag : {&access.canFile, &access.canCreateNotes, &access.canCreateFolders, &access.canAppend,
                       &access.canEditNotes, &access.canManageTasks, &access.canEditDiagrams,
                       &access.canManageFolders, &access.canTrash, &access.canSync, &access.canReadEmail,
                       &access.canDraftEmail, &access.canManageEmail})
        *flag = everything;
    access.save(support);
}

// One tools/call request through MCPServer::handle, and its single text item.
inline CallReply callTool(const MCPServer &server, const QString &name, const QJsonObject &arguments)
{
    const QJsonObject request{{QStringLiteral("jsonrpc"), QStringLiteral("2.0")},
                              {QStringLiteral("id"), 1},
                              {QStringLiteral("method"), QStringLiteral("tools/call")},
                              {QStringLiteral("params"), QJsonObject{{QStringLiteral("name"), name},
                                                                     {QStringLiteral("arguments"), arguments}}}};
    const std::optional<QByteArray> line =
        server.handle(QString::fromUtf8(QJsonDocument(request).toJson(QJsonDocument::Compact)));
    EXPECT_TRUE(line.has_value());
    const QJsonObject result = QJsonDocument::fromJson(line.value_or(QByteArray())).object().value(QStringLiteral("result")).toObject();
    return CallReply{result.value(QStringLiteral("isError")).toBool(),
                     result.value(QStringLiteral("content")).toArray().first().toObject().value(QStringLiteral("text")).toString()};
}

// One side of the comparison: its own vault copy and support directory.
struct VaultRun
{
    QString vault;
    QString support;

    VaultRun(const TempFolder &temp, const QString &name, const QString &fixture, ApprovalLevel level)
        : vault(temp.file(name + QStringLiteral("/vault"))), support(temp.file(name + QStringLiteral("/support")))
    {
        copyFolder(fixturePath(fixture), vault);
        saveAccess(support, vault, level);
    }

    CallReply call(const QString &name, const QJsonObject &arguments) const
    {
        return callTool(MCPServer(support), name, arguments);
    }

    // The log oldest first, without what differs between any two entries (id, time, and the
    // vault, which each copy has its own of).
    std::vector<AIAction> entries() const
    {
        std::vector<AIAction> out = AIActionLog(support).recent(1000);
        std::reverse(out.begin(), out.end());
        for (AIAction &action : out) {
            EXPECT_EQ(action.vaultRoot, vault);
            action.id = QUuid();
            action.date = QDateTime();
            action.vaultRoot.reset();
        }
        return out;
    }

    // Every file of the vault with its bytes.
    QMap<QString, QByteArray> files() const
    {
        QMap<QString, QByteArray> out;
        QDirIterator it(vault, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            QFile in(file);
            in.open(QIODevice::ReadOnly);
            out.insert(QDir(vault).relativeFilePath(file), in.readAll());
        }
        return out;
    }
};

// One changing call of a table: a row's name, the tool and its arguments as JSON text.
struct ChangingCall
{
    const char *name;
    const char *tool;
    const char *arguments;

    QJsonObject argumentObject() const { return QJsonDocument::fromJson(arguments).object(); }
    friend void PrintTo(const ChangingCall &row, std::ostream *out) { *out << row.tool << ' ' << row.arguments; }
};

// A direct call and an approved proposal of the same call; `tweak` may set fields that
// necessarily differ (a Trash location) to one value on both sides before they are compared.
inline void expectApprovalRunsAsADirectCall(const QString &fixture, const QString &tool, const QJsonObject &arguments,
                                            const std::function<void(AIAction &)> &tweak = {})
{
    TempFolder temp;
    const VaultRun direct(temp, QStringLiteral("direct"), fixture, ApprovalLevel::trusted);
    const VaultRun approved(temp, QStringLiteral("approved"), fixture, ApprovalLevel::always);

    const CallReply ran = direct.call(tool, arguments);
    ASSERT_FALSE(ran.isError) << ran.text.toStdString();
    const CallReply waiting = approved.call(tool, arguments);
    ASSERT_FALSE(waiting.isError) << waiting.text.toStdString();
    ASSERT_TRUE(waiting.text.contains(QStringLiteral("waiting_for_approval"))) << waiting.text.toStdString();
    EXPECT_TRUE(approved.entries().empty());
    EXPECT_EQ(approved.files(), VaultRun(temp, QStringLiteral("pristine"), fixture, ApprovalLevel::always).files());

    const std::vector<Proposal> queue = ProposalStore(approved.support).all();
    ASSERT_EQ(queue.size(), 1u);
    EXPECT_EQ(queue.front().tool, tool);
    MCPServer(approved.support).apply(queue.front());
    EXPECT_TRUE(ProposalStore(approved.support).all().empty());

    std::vector<AIAction> expected = direct.entries();
    std::vector<AIAction> actual = approved.entries();
    ASSERT_FALSE(expected.empty());
    if (tweak) {
        for (AIAction &action : expected)
            tweak(action);
        for (AIAction &action : actual)
            tweak(action);
    }
    EXPECT_EQ(actual, expected);
    EXPECT_EQ(approved.files(), direct.files());
}

} // namespace zelk::test
