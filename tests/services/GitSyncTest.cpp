#include "ServicesFixture.h"
#include "services/GitSync.h"

#include "TestSupport.h"
#include "support/FileMove.h"
#include "support/Trash.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QThread>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace zelk;
using namespace zelk::test;

namespace {

QString git(const QString &folder, const QStringList &arguments)
{
    return run(QStringLiteral("git"), QStringList{QStringLiteral("-C"), folder} + arguments).trimmed();
}

// Another machine's clone, committing under its own identity.
QString other(const QString &folder, const QStringList &arguments)
{
    return git(folder, QStringList{QStringLiteral("-c"), QStringLiteral("user.name=Other"), QStringLiteral("-c"),
                                   QStringLiteral("user.email=other@example.com")} + arguments);
}

QStringList subjects(const QList<GitCommit> &commits) { return pluck(commits, &GitCommit::subject); }

class GitSyncTest : public ::testing::Test
{
protected:
    GitSyncTest()
    {
        vaultRoot = folder.mkdir(QStringLiteral("Vault"));
        remote = folder.file(QStringLiteral("remote.git"));
        run(QStringLiteral("git"), {QStringLiteral("init"), QStringLiteral("-q"), QStringLiteral("--bare"),
                                     QStringLiteral("-b"), QStringLiteral("main"), remote});
        folder.writeText(QStringLiteral("Vault/Inbox/First.md"), QStringLiteral("One\n"));
        folder.writeText(QStringLiteral("Vault/Second.md"), QStringLiteral("Two\n"));
    }

    // A second clone of the remote, as another machine holds it.
    QString cloneElsewhere()
    {
        const QString clone = folder.file(QStringLiteral("elsewhere"));
        run(QStringLiteral("git"), {QStringLiteral("clone"), QStringLiteral("-q"), remote, clone});
        return clone;
    }

    bool rebaseOrMergeInProgress() const
    {
        for (const char *state : {"rebase-merge", "rebase-apply", "MERGE_HEAD"})
            if (FileMove::exists(vaultRoot + QStringLiteral("/.git/") + QLatin1String(state)))
                return true;
        return !git(vaultRoot, {QStringLiteral("ls-files"), QStringLiteral("--unmerged")}).isEmpty();
    }

    TempFolder folder;
    QString vaultRoot;
    QString remote;
};

template<typename Call>
GitError gitError(Call call)
{
    try {
        call();
    } catch (const GitError &error) {
        return error;
    }
    ADD_FAILURE() << "no GitError";
    return GitError::failed(QString());
}

} // namespace

struct RemoteCase
{
    const char *name;
    const char *address;
    bool safe;
};

void PrintTo(const RemoteCase &row, std::ostream *out) { *out << row.name; }

class GitRemoteSafety : public ::testing::TestWithParam<RemoteCase> {};

TEST_P(GitRemoteSafety, AcceptsOnlyAddressesWithoutSecrets)
{
    EXPECT_EQ(GitSync::isSafe(QString::fromUtf8(GetParam().address)), GetParam().safe);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GitRemoteSafety,
    ::testing::Values(RemoteCase{"Https", "https://example.com/me/notes.git", true},
                      RemoteCase{"HttpsWithBlanksAround", " \thttps://example.com/me/notes.git\u00a0 ", true},
                      RemoteCase{"HttpsWithToken", "https://ghp_secret@example.com/me/notes.git", false},
                      RemoteCase{"HttpsWithPassword", "https://me:secret@example.com/me/notes.git", false},
                      RemoteCase{"HttpsWithSpace", "https://example.com/me/my notes.git", false},
                      RemoteCase{"PlainHttp", "http://example.com/me/notes.git", false},
                      RemoteCase{"GitAt", "git@example.com:me/notes.git", true},
                      RemoteCase{"GitAtWithSpace", "git@example.com:me/my notes.git", false},
                      RemoteCase{"Ssh", "ssh://example.com/me/notes.git", true},
                      RemoteCase{"SshWithUserAndPort", "ssh://me@example.com:2222/me/notes.git", true},
                      RemoteCase{"SshWithPassword", "ssh://me:secret@example.com/me/notes.git", false},
                      RemoteCase{"SshWithPasswordAndPort", "ssh://me:secret@example.com:22/notes.git", false},
                      RemoteCase{"ScpLikeOtherUser", "me@example.com:notes.git", false},
                      RemoteCase{"ScpLikeNoUser", "example.com:notes.git", false},
                      RemoteCase{"GitProtocol", "git://example.com/notes.git", false},
                      RemoteCase{"LocalPath", "/srv/git/notes.git", true},
                      RemoteCase{"FileUrl", "file:///srv/git/notes.git", true},
                      RemoteCase{"RelativePath", "../notes.git", false},
                      RemoteCase{"CapitalPrefix", "HTTPS://example.com/notes.git", false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(GitSyncTest, ConnectPublishesTheVaultToAnEmptyRemote)
{
    const GitSync sync(vaultRoot);
    EXPECT_FALSE(sync.isRepository());
    EXPECT_EQ(sync.remote(), std::nullopt);
    EXPECT_EQ(sync.pendingChanges(), 0);
    EXPECT_TRUE(sync.history(10).isEmpty());

    sync.connect(QStringLiteral("  ") + remote + QStringLiteral("\t"));
    EXPECT_TRUE(sync.isRepository());
    EXPECT_EQ(sync.remote(), remote);
    EXPECT_EQ(QString::fromUtf8(folder.read(QStringLiteral("Vault/.gitignore"))),
              QStringLiteral(".DS_Store\n.trash/\n.obsidian/workspace*\n"));
    // Two notes and the .gitignore; committed under the fallback identity, which stays unconfigured.
    const QList<GitCommit> history = sync.history(10);
    ASSERT_EQ(subjects(history), strings({"Update 3 notes"}));
    EXPECT_EQ(git(remote, {QStringLiteral("log"), QStringLiteral("-1"), QStringLiteral("--format=%h %an <%ae> %s"), QStringLiteral("main")}),
              history[0].hash + QStringLiteral(" Zelk <zelk@localhost> Update 3 notes"));
    EXPECT_LE(qAbs(history[0].date.secsTo(QDateTime::currentDateTimeUtc())), 600);
    EXPECT_EQ(run(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("git -C \"$0\" config user.name || echo unset"), vaultRoot}).trimmed(),
              QStringLiteral("unset"));
    // The branch is published with its upstream.
    EXPECT_EQ(git(vaultRoot, {QStringLiteral("rev-parse"), QStringLiteral("--abbrev-ref"), QStringLiteral("main@{upstream}")}),
              QStringLiteral("origin/main"));
    EXPECT_EQ(sync.pendingChanges(), 0);

    // One changed note, one new.
    folder.writeText(QStringLiteral("Vault/Second.md"), QStringLiteral("Two, edited\n"));
    folder.writeText(QStringLiteral("Vault/Third.md"), QStringLiteral("Three\n"));
    EXPECT_EQ(sync.pendingChanges(), 2);
    sync.sync(false);
    EXPECT_EQ(subjects(sync.history(10)), strings({"Update 2 notes", "Update 3 notes"}));
    folder.writeText(QStringLiteral("Vault/Third.md"), QStringLiteral("Three, edited\n"));
    sync.sync(false);
    EXPECT_EQ(subjects(sync.history(1)), strings({"Update 1 note"}));
    EXPECT_EQ(git(remote, {QStringLiteral("show"), QStringLiteral("main:Third.md")}), QStringLiteral("Three, edited"));

    // Nothing to commit: no commit, and the sync still succeeds.
    sync.sync(false);
    EXPECT_EQ(sync.history(10).size(), 3);
}

TEST_F(GitSyncTest, SyncBringsInWhatAnotherClonePushed)
{
    const GitSync sync(vaultRoot);
    sync.connect(remote);
    const QString clone = cloneElsewhere();
    QFile::remove(clone + QStringLiteral("/Second.md"));
    run(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("echo Elsewhere > \"$0/Elsewhere.md\""), clone});
    other(clone, {QStringLiteral("add"), QStringLiteral("-A")});
    other(clone, {QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("-m"), QStringLiteral("From the laptop")});
    other(clone, {QStringLiteral("push"), QStringLiteral("-q")});

    folder.writeText(QStringLiteral("Vault/Inbox/First.md"), QStringLiteral("One, edited here\n"));
    sync.sync(false);
    // Rebased onto the other clone's commit, then published.
    EXPECT_EQ(subjects(sync.history(10)), strings({"Update 1 note", "From the laptop", "Update 3 notes"}));
    EXPECT_EQ(QString::fromUtf8(folder.read(QStringLiteral("Vault/Elsewhere.md"))), QStringLiteral("Elsewhere\n"));
    EXPECT_FALSE(FileMove::exists(vaultRoot + QStringLiteral("/Second.md")));
    EXPECT_EQ(git(remote, {QStringLiteral("show"), QStringLiteral("main:Inbox/First.md")}), QStringLiteral("One, edited here"));
}

TEST_F(GitSyncTest, ConnectMergesAnUnrelatedHistory)
{
    // The remote already holds notes made on another machine.
    const QString clone = cloneElsewhere();
    run(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("echo Old > \"$0/Old.md\""), clone});
    other(clone, {QStringLiteral("add"), QStringLiteral("-A")});
    other(clone, {QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("-m"), QStringLiteral("Old notes")});
    other(clone, {QStringLiteral("push"), QStringLiteral("-q"), QStringLiteral("origin"), QStringLiteral("HEAD:main")});

    folder.writeText(QStringLiteral("Vault/.gitignore"), QStringLiteral("private/\n"));
    const GitSync sync(vaultRoot);
    sync.connect(remote);
    EXPECT_EQ(QString::fromUtf8(folder.read(QStringLiteral("Vault/.gitignore"))), QStringLiteral("private/\n"));
    EXPECT_EQ(QString::fromUtf8(folder.read(QStringLiteral("Vault/Old.md"))), QStringLiteral("Old\n"));
    EXPECT_EQ(git(remote, {QStringLiteral("show"), QStringLiteral("main:Second.md")}), QStringLiteral("Two"));
    EXPECT_EQ(sync.history(10).size(), 3);

    // Connecting again only re-points "origin".
    const QString moved = folder.file(QStringLiteral("moved.git"));
    ASSERT_TRUE(QDir().rename(remote, moved));
    sync.connect(moved);
    EXPECT_EQ(sync.remote(), moved);
}

TEST_F(GitSyncTest, ConflictingEditsAreAConflictAndLeaveNoRebase)
{
    // git speaks German here unless its language is pinned.
    const ScopedEnvironment german("LANGUAGE", QStringLiteral("de"));
    const GitSync sync(vaultRoot);
    sync.connect(remote);
    const QString clone = cloneElsewhere();
    run(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("echo 'Two, from the laptop' > \"$0/Second.md\""), clone});
    other(clone, {QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("-am"), QStringLiteral("Laptop edit")});
    other(clone, {QStringLiteral("push"), QStringLiteral("-q")});

    folder.writeText(QStringLiteral("Vault/Second.md"), QStringLiteral("Two, from here\n"));
    const GitError error = gitError([&] { sync.sync(false); });
    EXPECT_EQ(error, GitError::conflict());
    EXPECT_EQ(error.description(),
              QStringLiteral("The same notes changed in two places. Nothing was lost, but this needs fixing in Git."));
    EXPECT_FALSE(rebaseOrMergeInProgress());
    // The local edit stays committed, to go out with a later sync.
    EXPECT_EQ(QString::fromUtf8(folder.read(QStringLiteral("Vault/Second.md"))), QStringLiteral("Two, from here\n"));
    EXPECT_EQ(subjects(sync.history(1)), strings({"Update 1 note"}));
    EXPECT_EQ(sync.pendingChanges(), 0);
}

TEST_F(GitSyncTest, AFailingCommandGivesGitsOwnMessage)
{
    // git speaks German here unless its language is pinned.
    const ScopedEnvironment german("LANGUAGE", QStringLiteral("de"));
    const GitSync sync(vaultRoot);
    sync.connect(remote);
    ASSERT_TRUE(QDir(remote).removeRecursively());
    folder.writeText(QStringLiteral("Vault/Third.md"), QStringLiteral("Three\n"));
    const GitError error = gitError([&] { sync.sync(false); });
    EXPECT_EQ(error.kind(), GitError::Kind::failed);
    // In English whatever the user's language, so the text matches what users search for.
    EXPECT_TRUE(error.message().startsWith(QStringLiteral("fatal: '") + remote + QStringLiteral("' does not appear to be a git repository\n"
                                                                                          "fatal: Could not read from remote repository.")))
        << error.message().toStdString();
    EXPECT_EQ(error.reason(), GitError::Reason::noRepository);
    EXPECT_EQ(error.description(),
              QStringLiteral("There is no repository at this address. Check the address and that the repository exists."));
}

struct FailureCase
{
    const char *name;
    // Where "origin" points; "%1" stands for the test's own folder.
    const char *address;
    GitError::Reason reason;
    const char *description;
};

void PrintTo(const FailureCase &row, std::ostream *out) { *out << row.name; }

class GitFailures : public ::testing::TestWithParam<FailureCase> {};

// Real git against remotes that fail the usual ways, with no network needed: a path that holds
// no repository, host names that cannot resolve, a port on this machine that nothing serves.
TEST_P(GitFailures, TheUsualFailuresHaveTextsOfTheirOwn)
{
    TempFolder folder;
    const QString vault = folder.mkdir(QStringLiteral("Vault"));
    folder.writeText(QStringLiteral("Vault/Note.md"), QStringLiteral("One\n"));
    const QString address = QString::fromUtf8(GetParam().address).replace(QStringLiteral("%1"), folder.path());
    const GitSync sync(vault, std::chrono::seconds(60));
    const GitError error = gitError([&] { sync.connect(address); });
    ASSERT_EQ(error.kind(), GitError::Kind::failed);
    EXPECT_EQ(error.reason(), GetParam().reason) << error.message().toStdString();
    EXPECT_EQ(error.description(), QString::fromUtf8(GetParam().description));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GitFailures,
    ::testing::Values(
        FailureCase{"MissingRepository", "%1/nowhere.git", GitError::Reason::noRepository,
                    "There is no repository at this address. Check the address and that the repository exists."},
        FailureCase{"UnknownHostOverHttps", "https://nowhere.invalid/me/notes.git", GitError::Reason::unknownHost,
                    "The server in this address could not be found. Check the address."},
        FailureCase{"UnknownHostOverSsh", "git@nowhere.invalid:me/notes.git", GitError::Reason::unknownHost,
                    "The server in this address could not be found. Check the address."},
        FailureCase{"NothingAnswers", "https://127.0.0.1:1/me/notes.git", GitError::Reason::unreachable,
                    "The server could not be reached. Check the connection to the internet, then try again."}),
    [](const auto &info) { return std::string(info.param.name); });

struct OutputCase
{
    const char *name;
    const char *output;
    GitError::Reason reason;
};

void PrintTo(const OutputCase &row, std::ostream *out) { *out << row.name; }

class GitFailureOutput : public ::testing::TestWithParam<OutputCase> {};

// What hosting services and ssh print for failures a test here cannot bring about.
TEST_P(GitFailureOutput, IsReadAsItsReason)
{
    EXPECT_EQ(GitError::reasonOf(QString::fromUtf8(GetParam().output)), GetParam().reason);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GitFailureOutput,
    ::testing::Values(
        OutputCase{"SshKeyRefused", "git@github.com: Permission denied (publickey).\nfatal: Could not read from remote repository.\n\n"
                                    "Please make sure you have the correct access rights\nand the repository exists.",
                   GitError::Reason::loginRefused},
        OutputCase{"HttpsNeedsALogin", "fatal: could not read Username for 'https://github.com': terminal prompts disabled",
                   GitError::Reason::loginRefused},
        OutputCase{"HttpsLoginWrong", "remote: Invalid username or token.\nfatal: Authentication failed for 'https://github.com/me/notes.git/'",
                   GitError::Reason::loginRefused},
        OutputCase{"HostedRepositoryMissing", "remote: Repository not found.\nfatal: repository 'https://github.com/me/notes.git/' not found",
                   GitError::Reason::noRepository},
        OutputCase{"Offline", "ssh: Could not resolve hostname github.com: Temporary failure in name resolution\n"
                              "fatal: Could not read from remote repository.",
                   GitError::Reason::unreachable},
        OutputCase{"Rejected", " ! [rejected]        main -> main (fetch first)\nerror: failed to push some refs to '/srv/notes.git'",
                   GitError::Reason::other}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(GitSyncTest, UnsafeAddressChangesNothing)
{
    const GitSync sync(vaultRoot);
    EXPECT_EQ(gitError([&] { sync.connect(QStringLiteral("ssh://me:secret@example.com/notes.git")); }), GitError::unsafeRemote());
    EXPECT_FALSE(sync.isRepository());
    EXPECT_EQ(GitError::unsafeRemote().description(),
              QStringLiteral("Use an https or SSH address, without a password or token in it."));
}

TEST_F(GitSyncTest, ConfiguredIdentityIsUsed)
{
    git(vaultRoot, {QStringLiteral("init"), QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("main")});
    git(vaultRoot, {QStringLiteral("config"), QStringLiteral("user.name"), QStringLiteral("Ana")});
    const GitSync sync(vaultRoot);
    sync.connect(remote);
    // Only the name is set: the fallback identity, both settings, and the configuration stays.
    EXPECT_EQ(git(vaultRoot, {QStringLiteral("log"), QStringLiteral("-1"), QStringLiteral("--format=%an <%ae>")}),
              QStringLiteral("Zelk <zelk@localhost>"));
    EXPECT_EQ(git(vaultRoot, {QStringLiteral("config"), QStringLiteral("user.name")}), QStringLiteral("Ana"));
    // An existing repository gets no .gitignore.
    EXPECT_FALSE(FileMove::exists(vaultRoot + QStringLiteral("/.gitignore")));

    git(vaultRoot, {QStringLiteral("config"), QStringLiteral("user.email"), QStringLiteral("ana@example.com")});
    folder.writeText(QStringLiteral("Vault/Third.md"), QStringLiteral("Three\n"));
    sync.sync(false);
    EXPECT_EQ(git(vaultRoot, {QStringLiteral("log"), QStringLiteral("-1"), QStringLiteral("--format=%an <%ae>")}),
              QStringLiteral("Ana <ana@example.com>"));
}

TEST_F(GitSyncTest, HistoryLeavesOutEmptySubjects)
{
    const GitSync sync(vaultRoot);
    sync.connect(remote);
    git(vaultRoot, {QStringLiteral("-c"), QStringLiteral("user.name=A"), QStringLiteral("-c"), QStringLiteral("user.email=a@b"),
                    QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("--allow-empty"),
                    QStringLiteral("--allow-empty-message"), QStringLiteral("-m"), QString()});
    git(vaultRoot, {QStringLiteral("-c"), QStringLiteral("user.name=A"), QStringLiteral("-c"), QStringLiteral("user.email=a@b"),
                    QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("--allow-empty"), QStringLiteral("-m"),
                    QStringLiteral("Tabs\tin\tthe subject")});
    const QList<GitCommit> history = sync.history(3);
    EXPECT_EQ(subjects(history), strings({"Tabs\tin\tthe subject", "Update 3 notes"}));
    EXPECT_EQ(history[0].id(), git(vaultRoot, {QStringLiteral("log"), QStringLiteral("-1"), QStringLiteral("--format=%h")}));
    EXPECT_EQ(subjects(sync.history(1)), strings({"Tabs\tin\tthe subject"}));
}

TEST_F(GitSyncTest, RemoveRepositoryKeepsTheNotes)
{
    const GitSync sync(vaultRoot);
    sync.connect(remote);
    sync.removeRepository();
    EXPECT_FALSE(sync.isRepository());
    EXPECT_EQ(sync.remote(), std::nullopt);
    EXPECT_TRUE(sync.history(10).isEmpty());
    EXPECT_EQ(QString::fromUtf8(folder.read(QStringLiteral("Vault/Second.md"))), QStringLiteral("Two\n"));
    // In the Trash, from where it can be put back.
    EXPECT_TRUE(FileMove::isFolder(Trash::homeTrash() + QStringLiteral("/files/.git/objects")));
    EXPECT_TRUE(FileMove::exists(Trash::homeTrash() + QStringLiteral("/info/.git.trashinfo")));
    EXPECT_THROW(sync.removeRepository(), FileError);
}

TEST_F(GitSyncTest, AHookFloodingBothPipesDoesNotStallGit)
{
    const GitSync sync(vaultRoot);
    sync.connect(remote);
    // Far more than a pipe holds, on standard error first, then on standard output.
    const QString hook = folder.writeText(QStringLiteral("Vault/.git/hooks/pre-commit"),
                                          QStringLiteral("#!/bin/sh\nhead -c 3000000 /dev/zero >&2\nhead -c 3000000 /dev/zero\n"));
    QFile::setPermissions(hook, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    folder.writeText(QStringLiteral("Vault/Third.md"), QStringLiteral("Three\n"));
    const GitSync limited(vaultRoot, std::chrono::seconds(60));
    limited.sync(false);
    EXPECT_EQ(subjects(sync.history(1)), strings({"Update 1 note"}));
}

namespace {

// The processes still running (zombies aside) whose command line holds `text`.
QStringList processesMentioning(const QByteArray &text)
{
    QStringList found;
    for (const QString &pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        if (!pid.front().isDigit())
            continue;
        QFile status(QStringLiteral("/proc/%1/stat").arg(pid));
        QFile command(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (!status.open(QIODevice::ReadOnly) || !command.open(QIODevice::ReadOnly))
            continue;
        const QByteArray stat = status.readAll();
        const qsizetype close = stat.lastIndexOf(')');
        if (close >= 0 && stat.mid(close + 2, 1) == "Z")
            continue;
        QByteArray line = command.readAll();
        line.replace('\0', ' ');
        if (line.contains(text))
            found << pid + QLatin1Char(' ') + QString::fromUtf8(line);
    }
    return found;
}

// A TCP port that accepts connections (in the kernel's backlog) and never says anything, as a
// server that hangs: ssh waits for its greeting forever.
class SilentServer
{
public:
    SilentServer()
    {
        m_socket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(m_socket, reinterpret_cast<sockaddr *>(&address), length) != 0 || ::listen(m_socket, 8) != 0
            || ::getsockname(m_socket, reinterpret_cast<sockaddr *>(&address), &length) != 0)
            ADD_FAILURE() << "no listening socket";
        m_port = ntohs(address.sin_port);
    }
    ~SilentServer() { ::close(m_socket); }
    int port() const { return m_port; }

private:
    int m_socket = -1;
    int m_port = 0;
};

} // namespace

TEST_F(GitSyncTest, TheWatchdogEndsAHangingGitAndEverythingItStarted)
{
    const SilentServer server;
    const QString address = QStringLiteral("ssh://git@127.0.0.1:%1/notes.git").arg(server.port());
    const GitSync sync(vaultRoot, std::chrono::seconds(2));
    const GitError error = gitError([&] { sync.connect(address); });
    EXPECT_EQ(error.kind(), GitError::Kind::failed);
    EXPECT_TRUE(error.message().endsWith(QStringLiteral("git did not finish within 2 seconds and was stopped.")))
        << error.message().toStdString();
    // The commit before the hanging step was made; the address is kept.
    EXPECT_EQ(sync.remote(), address);
    EXPECT_EQ(subjects(sync.history(10)), strings({"Update 3 notes"}));

    // Neither git nor the ssh it started survives (signals are delivered, not awaited).
    const QByteArray mark = QStringLiteral("-p %1 git@127.0.0.1").arg(server.port()).toUtf8();
    QDeadlineTimer deadline(10'000);
    while (!processesMentioning(mark).isEmpty() && !deadline.hasExpired())
        QThread::msleep(10);
    EXPECT_TRUE(processesMentioning(mark).isEmpty()) << processesMentioning(mark).join(u'\n').toStdString();
}

TEST_F(GitSyncTest, TheWatchdogAlsoEndsWhatAHangingHookStarted)
{
    const GitSync sync(vaultRoot);
    sync.connect(remote);
    // git does not end its hooks when it is ended itself: only the process group reaches them.
    // A sleep of this program's own, told apart from any other.
    const QByteArray sleep = "sleep " + QByteArray::number(1'000'000 + QCoreApplication::applicationPid());
    const QString hook = folder.write(QStringLiteral("Vault/.git/hooks/pre-commit"),
                                          "#!/bin/sh\necho checking >&2\n" + sleep + "\n");
    QFile::setPermissions(hook, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    folder.writeText(QStringLiteral("Vault/Third.md"), QStringLiteral("Three\n"));
    const GitError error = gitError([&] { GitSync(vaultRoot, std::chrono::seconds(1)).sync(false); });
    EXPECT_EQ(error.message(), QStringLiteral("checking\ngit did not finish within 1 seconds and was stopped."));
    EXPECT_EQ(subjects(sync.history(10)), strings({"Update 3 notes"}));

    QDeadlineTimer deadline(10'000);
    while (!processesMentioning(sleep).isEmpty() && !deadline.hasExpired())
        QThread::msleep(10);
    EXPECT_TRUE(processesMentioning(sleep).isEmpty()) << processesMentioning(sleep).join(u'\n').toStdString();
}

TEST_F(GitSyncTest, ABranchEndingInTheSameNameIsNotTheBranch)
{
    // The remote has "team/main" but no "main": nothing to pull, and "main" is created.
    const QString clone = cloneElsewhere();
    run(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("echo Team > \"$0/Team.md\""), clone});
    other(clone, {QStringLiteral("add"), QStringLiteral("-A")});
    other(clone, {QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("-m"), QStringLiteral("Team notes")});
    other(clone, {QStringLiteral("push"), QStringLiteral("-q"), QStringLiteral("origin"), QStringLiteral("HEAD:refs/heads/team/main")});

    const GitSync sync(vaultRoot);
    sync.connect(remote);
    EXPECT_EQ(subjects(sync.history(10)), strings({"Update 3 notes"}));
    EXPECT_FALSE(FileMove::exists(vaultRoot + QStringLiteral("/Team.md")));
    EXPECT_EQ(git(remote, {QStringLiteral("log"), QStringLiteral("-1"), QStringLiteral("--format=%s"), QStringLiteral("main")}),
              QStringLiteral("Update 3 notes"));
}
