// One running zelk-mcp keeps its vault and parse cache between calls: whatever happens to a note
// between two calls, it answers as a server started afresh would.
#include "ProgramSession.h"
#include "TestSupport.h"

#include "ai/AIAccess.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace zelk;

namespace {

struct Change
{
    const char *name;
    // Changes the note at `path`; `scratch` is a folder outside the vault.
    void (*apply)(const QString &path, const QString &scratch);
};

void PrintTo(const Change &change, std::ostream *os) { *os << change.name; }

void rewriteInPlaceKeepingTheTime(const QString &path, const QString &scratch)
{
    struct stat before {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &before), 0);
    const QString source = scratch + QStringLiteral("/copy.md");
    QFile file(source);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("# Alpha\n\nsecond text\n"); // as long as the first
    file.close();
    // The old modification time on the copy, then `cp -p` over the note: the same inode, size
    // and modification time, new bytes.
    const QString stamp = QStringLiteral("@%1.%2").arg(before.st_mtim.tv_sec).arg(before.st_mtim.tv_nsec, 9, 10, QLatin1Char('0'));
    test::run(QStringLiteral("touch"), {QStringLiteral("-d"), stamp, source});
    test::run(QStringLiteral("cp"), {QStringLiteral("-p"), source, path});
    struct stat after {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &after), 0);
    ASSERT_EQ(after.st_ino, before.st_ino);
    ASSERT_EQ(after.st_size, before.st_size);
    ASSERT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    ASSERT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
}

void makeUnreadable(const QString &path, const QString &)
{
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0), 0);
}

void replaceByAnother(const QString &path, const QString &scratch)
{
    struct stat before {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &before), 0);
    const QString other = scratch + QStringLiteral("/other.md");
    QFile file(other);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("# Alpha\n\nthird text\n\n");
    file.close();
    const struct timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(other).constData(), times, 0), 0);
    ASSERT_EQ(::rename(QFile::encodeName(other).constData(), QFile::encodeName(path).constData()), 0);
}

void deleteIt(const QString &path, const QString &)
{
    ASSERT_EQ(::unlink(QFile::encodeName(path).constData()), 0);
}

class ServerCache : public ::testing::TestWithParam<Change>
{
protected:
    void SetUp() override
    {
        vault = temp.mkdir(QStringLiteral("vault"));
        scratch = temp.mkdir(QStringLiteral("scratch"));
        support = temp.file(QStringLiteral("support"));
        temp.write(QStringLiteral("vault/Inbox/Alpha.md"), "# Alpha\n\nfirst  text\n");
        temp.write(QStringLiteral("vault/Inbox/Beta.md"), "# Beta\n\nstays\n");
        // Changed an hour ago: far from the moment of any read, so nothing but the stamp decides.
        for (const char *name : {"vault/Inbox/Alpha.md", "vault/Inbox/Beta.md"}) {
            const struct timespec anHourAgo{::time(nullptr) - 3600, 123456789};
            const struct timespec times[2] = {anHourAgo, anHourAgo};
            ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(temp.file(QLatin1String(name))).constData(), times, 0), 0);
        }
        AIAccess access;
        access.vaultPath = vault;
        access.save(support);
    }

    // What a server answers about the vault, as one text.
    static QString answers(test::ProgramSession &server)
    {
        return server.call(QStringLiteral("read_note"), {{QStringLiteral("note"), QStringLiteral("Inbox/Alpha.md")}})
            + QLatin1Char('\n') + server.call(QStringLiteral("list_notes")) + QLatin1Char('\n')
            + server.call(QStringLiteral("search_notes"), {{QStringLiteral("query"), QStringLiteral("text")}});
    }

    test::TempFolder temp;
    QString vault;
    QString scratch;
    QString support;
};

} // namespace

TEST_P(ServerCache, AnswersAsAFreshServerAfterTheChange)
{
    test::ProgramSession::Options options;
    options.obeyPermissions = true;
    test::ProgramSession warm(support, options);
    const QString first = answers(warm);
    ASSERT_TRUE(first.contains(QStringLiteral("first  text"))) << first.toStdString();

    GetParam().apply(vault + QStringLiteral("/Inbox/Alpha.md"), scratch);

    test::ProgramSession fresh(support, options);
    const QString expected = answers(fresh);
    EXPECT_NE(expected, first);
    EXPECT_EQ(answers(warm), expected);
    EXPECT_FALSE(expected.contains(QStringLiteral("first  text"))) << expected.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Changes, ServerCache,
                         ::testing::Values(Change{"RewrittenInPlaceWithItsTimeRestored", rewriteInPlaceKeepingTheTime},
                                           Change{"MadeUnreadable", makeUnreadable},
                                           Change{"ReplacedByAnotherOfTheSameTimeAndSize", replaceByAnother},
                                           Change{"Deleted", deleteIt}),
                         [](const ::testing::TestParamInfo<Change> &info) { return std::string(info.param.name); });

TEST(ServerCacheMemory, NotesDeletedFromTheVaultLeaveTheServersMemory)
{
#ifdef ZELK_SANITIZED
    GTEST_SKIP() << "the sanitizers hold freed memory back";
#endif
    test::TempFolder temp;
    const QString vault = temp.mkdir(QStringLiteral("vault"));
    AIAccess access;
    access.vaultPath = vault;
    access.save(temp.file(QStringLiteral("support")));
    test::ProgramSession server(temp.file(QStringLiteral("support")));
    server.call(QStringLiteral("list_notes"));
    const qint64 empty = server.residentKilobytes();

    // 400 notes of 256 kB: about 100 MB once held. Memory a scan freed goes back after its
    // answer, before the next line is read: each figure is taken after a second call.
    const QByteArray body = "# Big\n\n" + QByteArray(256 * 1024, 'x') + '\n';
    for (int i = 0; i < 400; ++i)
        temp.write(QStringLiteral("vault/Notes/Note %1.md").arg(i), body);
    server.call(QStringLiteral("list_notes"));
    server.call(QStringLiteral("list_notes"));
    const qint64 full = server.residentKilobytes();
    ASSERT_GT(full - empty, 60 * 1024) << "the notes are held while they exist";

    for (int i = 0; i < 400; ++i)
        ASSERT_TRUE(QFile::remove(temp.file(QStringLiteral("vault/Notes/Note %1.md").arg(i))));
    EXPECT_EQ(server.call(QStringLiteral("list_notes")), QStringLiteral("{\n  \"notes\" : [],\n  \"total\" : 0\n}"));
    server.call(QStringLiteral("list_notes"));
    EXPECT_LT(server.residentKilobytes() - empty, 30 * 1024);
}
