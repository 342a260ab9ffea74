// A recorded session replayed against one long-running zelk-mcp (which watches the vault and
// answers from its last scan while nothing changed) and, call by call, against a server started
// afresh: every reply must be the same bytes, whatever changed in the vault just before.
#include "ProgramSession.h"
#include "ServerCalls.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace zelk;

namespace {

// Splices the arguments in as the raw text of the script line, so key order and spacing reach the
// server untouched and the two servers compared get identical bytes. Nothing is escaped: the name
// must be a plain tool name and the arguments valid JSON.
QByteArray request(int id, const QString &name, const QByteArray &arguments)
{
    return QByteArray("{\"jsonrpc\":\"2.0\",\"id\":") + QByteArray::number(id)
        + ",\"method\":\"tools/call\",\"params\":{\"name\":\"" + name.toUtf8() + "\",\"arguments\":" + arguments + "}}";
}

} // namespace

// Both servers work on one vault, but each has its own support directory, so neither writes into
// the other's permissions or action log.
TEST(ServerReplay, TheLongRunningServerAnswersAsAFreshOneAtEveryCall)
{
    test::TempFolder temp;
    const QString vault = temp.path() + QStringLiteral("/vault");
    test::run(QStringLiteral("cp"), {QStringLiteral("-R"), QStringLiteral(ZELK_TEST_DATA "/vault"), vault});
    const QString longSupport = temp.mkdir(QStringLiteral("long"));
    const QString freshSupport = temp.mkdir(QStringLiteral("fresh"));
    test::saveAccess(longSupport, vault, ApprovalLevel::trusted);
    test::saveAccess(freshSupport, vault, ApprovalLevel::trusted);

    QFile script(QStringLiteral(ZELK_TEST_DATA "/replay.txt"));
    ASSERT_TRUE(script.open(QIODevice::ReadOnly));
    test::ProgramSession::Options options;
    options.obeyPermissions = true;
    test::ProgramSession running(longSupport, options);
    int id = 0;
    int compared = 0;
    // One step per line, its first word the verb. The order matters, since each step acts on the
    // vault the earlier ones left.
    for (const QByteArray &raw : script.readAll().split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const qsizetype space = line.indexOf(' ');
        const QByteArray verb = line.left(space);
        QByteArray rest = line.mid(space + 1);
        SCOPED_TRACE(line.toStdString());
        if (verb == "call" || verb == "do") {
            const qsizetype split = rest.indexOf(' ');
            const QString name = QString::fromUtf8(rest.left(split));
            const QByteArray arguments = rest.mid(split + 1);
            const QByteArray asked = request(++id, name, arguments);
            const QByteArray reply = running.exchange(asked);
            ASSERT_FALSE(reply.isEmpty());
            const QJsonObject result = QJsonDocument::fromJson(reply).object().value(QStringLiteral("result")).toObject();
            // A "do" call changes the shared vault, so it goes to the long-running server alone; a
            // second run by a fresh one would change the vault twice.
            if (verb == "do") {
                EXPECT_FALSE(result.value(QStringLiteral("isError")).toBool()) << reply.toStdString();
                continue;
            }
            test::ProgramSession fresh(freshSupport, options);
            EXPECT_EQ(reply, fresh.exchange(asked));
            ++compared;
        } else if (verb == "write") {
            // A note path may hold spaces, so it ends at the first ".md " where there is one. For
            // "Inbox/My note.md Hello" the match is at 13 and split is 16: the path is the first
            // 16 characters and the text starts at 17.
            const qsizetype split = rest.indexOf(".md ") >= 0 ? rest.indexOf(".md ") + 3 : rest.indexOf(' ');
            temp.write(QStringLiteral("vault/") + QString::fromUtf8(rest.left(split)),
                       rest.mid(split + 1).replace("\\n", "\n"));
        } else if (verb == "remove") {
            ASSERT_TRUE(QFile::remove(vault + QLatin1Char('/') + QString::fromUtf8(rest)));
        } else if (verb == "move") {
            // Splits at every space, so neither path of a move may contain one.
            const QList<QByteArray> paths = rest.split(' ');
            ASSERT_TRUE(QDir().rename(vault + QLatin1Char('/') + QString::fromUtf8(paths[0]),
                                      vault + QLatin1Char('/') + QString::fromUtf8(paths[1])));
        } else if (verb == "chmod") {
            // The mode comes first and is read as octal ("644" is 420 in decimal); the path is all
            // that follows and may hold spaces.
            const qsizetype split = rest.indexOf(' ');
            ASSERT_EQ(::chmod(QFile::encodeName(vault + QLatin1Char('/') + QString::fromUtf8(rest.mid(split + 1))).constData(),
                              mode_t(rest.left(split).toUInt(nullptr, 8))), 0);
        } else {
            FAIL() << "unknown step";
        }
    }
    // Without a floor, an emptied or shortened script would pass while comparing little or
    // nothing.
    EXPECT_GE(compared, 30);
}
