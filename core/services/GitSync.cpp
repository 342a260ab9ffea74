#include "services/GitSync.h"

#include "support/Catalog.h"
#include "support/FileMove.h"
#include "support/Regex.h"
#include "support/Text.h"
#include "support/TextFile.h"
#include "support/Trash.h"

#include <QHash>
#include <QProcess>
#include <QProcessEnvironment>

#include <climits>
#include <csignal>
#include <sys/types.h>
#include <unistd.h>

namespace zelk {

namespace {

// The committer when the repository has no identity of its own; a local placeholder address.
const QString fallbackName = QStringLiteral("Zelk");
const QString fallbackEmail = QStringLiteral("zelk@localhost");

// How long git and its children get to end after the termination request before they are killed.
constexpr int terminationGraceMs = 5000;

qsizetype nonEmptyLines(const QString &text)
{
    qsizetype count = 0;
    for (QStringView line : QStringView(text).split(QLatin1Char('\n')))
        if (!line.isEmpty())
            ++count;
    return count;
}

bool hasWhiteSpace(const QString &text)
{
    for (QChar c : text)
        if (c.isSpace())
            return true;
    return false;
}

// Cuts a log line at its first two tabs; empty pieces are dropped and do not count as a cut,
// the third piece keeps any further tabs.
QStringList logPieces(QStringView line)
{
    QStringList pieces;
    qsizetype from = 0;
    while (pieces.size() < 2) {
        const qsizetype tab = line.indexOf(QLatin1Char('\t'), from);
        if (tab < 0)
            break;
        if (tab > from)
            pieces << line.mid(from, tab - from).toString();
        from = tab + 1;
    }
    if (from < line.size())
        pieces << line.mid(from).toString();
    return pieces;
}

QProcessEnvironment gitEnvironment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PATH"), QStringLiteral("/usr/local/bin:/usr/bin:/bin"));
    // Never a prompt on a terminal, never an ssh question, and git's messages untranslated.
    environment.insert(QStringLiteral("GIT_TERMINAL_PROMPT"), QStringLiteral("0"));
    environment.insert(QStringLiteral("GIT_SSH_COMMAND"), QStringLiteral("ssh -o BatchMode=yes"));
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    environment.insert(QStringLiteral("LANGUAGE"), QString());
    return environment;
}

} // namespace

const QString GitSync::ignored = QStringLiteral(".DS_Store\n.trash/\n.obsidian/workspace*\n");
const QString GitSync::program = QStringLiteral("/usr/bin/git");

GitError::Reason GitError::reasonOf(const QString &message)
{
    // git and ssh speak English here (LC_ALL=C.UTF-8); a name that cannot be looked up for want
    // of any network is no network, not an unknown host.
    static const Regex unreachable(QStringLiteral(
        "temporary failure in name resolution|network is unreachable|no route to host|connection refused|"
        "connection timed out|operation timed out|failed to connect to|couldn't connect to server|"
        "could not connect to server|connection reset by peer"), Regex::CaseInsensitive);
    static const Regex unknownHost(QStringLiteral(
        "could not resolve hostname|could not resolve host|name or service not known|"
        "no address associated with hostname"), Regex::CaseInsensitive);
    static const Regex loginRefused(QStringLiteral(
        "permission denied \\(|authentication failed|could not read username|could not read password|"
        "terminal prompts disabled|host key verification failed|invalid username or password|"
        "the requested url returned error: 40[13]"), Regex::CaseInsensitive);
    static const Regex noRepository(QStringLiteral(
        "does not appear to be a git repository|repository not found|repository '[^']*' not found|"
        "the requested url returned error: 404"), Regex::CaseInsensitive);
    if (unreachable.contains(message))
        return Reason::unreachable;
    if (unknownHost.contains(message))
        return Reason::unknownHost;
    if (loginRefused.contains(message))
        return Reason::loginRefused;
    if (noRepository.contains(message))
        return Reason::noRepository;
    return Reason::other;
}

QString GitError::text(Kind kind, const QString &message)
{
    switch (kind) {
    case Kind::failed:
        switch (reasonOf(message)) {
        case Reason::noRepository:
            return Catalog::tr("There is no repository at this address. Check the address and that the repository exists.");
        case Reason::unknownHost:
            return Catalog::tr("The server in this address could not be found. Check the address.");
        case Reason::loginRefused:
            return Catalog::tr("The server refused the login. Zelk uses the Git login already on this computer: check that it may reach this repository.");
        case Reason::unreachable:
            return Catalog::tr("The server could not be reached. Check the connection to the internet, then try again.");
        case Reason::other:
            break;
        }
        return message;
    case Kind::unsafeRemote:
        return Catalog::tr("Use an https or SSH address, without a password or token in it.");
    case Kind::conflict:
        return Catalog::tr("The same notes changed in two places. Nothing was lost, but this needs fixing in Git.");
    }
    return message;
}

size_t qHash(const GitCommit &commit, size_t seed)
{
    return qHashMulti(seed, commit.hash, commit.subject, commit.date);
}

bool GitSync::isRepository() const
{
    return FileMove::exists(m_root + QStringLiteral("/.git"));
}

bool GitSync::isSafe(const QString &remote)
{
    const QString s = Text::trimBlanks(remote);
    if (s.startsWith(QLatin1String("git@")))
        return !hasWhiteSpace(s);
    if (s.startsWith(QLatin1String("ssh://"))) {
        // A password would stand in the user part: "ssh://user:password@host".
        const QString authority = s.mid(6).section(QLatin1Char('/'), 0, 0);
        const qsizetype at = authority.lastIndexOf(QLatin1Char('@'));
        if (at >= 0 && authority.left(at).contains(QLatin1Char(':')))
            return false;
        return !hasWhiteSpace(s);
    }
    if (s.startsWith(QLatin1String("https://"))) {
        if (s.mid(8).contains(QLatin1Char('@')))
            return false;
        return !hasWhiteSpace(s);
    }
    if (s.startsWith(QLatin1Char('/')))
        return true;
    return s.startsWith(QLatin1String("file://"));
}

QString GitSync::withoutCredentials(const QString &text)
{
    static const Regex address(QStringLiteral("\\b([A-Za-z][A-Za-z0-9+.-]*)://([^/@\\s'\"]+)@"));
    return address.replaceAll(text, [](const RegexMatch &match) {
        const QString scheme = match.captured(1);
        const QString user = match.captured(2);
        const bool ssh = scheme.compare(QLatin1String("ssh"), Qt::CaseInsensitive) == 0
            || scheme.compare(QLatin1String("git+ssh"), Qt::CaseInsensitive) == 0;
        if (ssh && !user.contains(QLatin1Char(':')))
            return match.captured();
        return scheme + QStringLiteral("://") + (ssh ? user.section(QLatin1Char(':'), 0, 0) + QLatin1Char('@') : QString());
    });
}

QString GitSync::run(const QStringList &arguments) const
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(QStringList{QStringLiteral("-C"), m_root} + arguments);
    process.setProcessEnvironment(gitEnvironment());
    process.setStandardInputFile(QProcess::nullDevice());
    // Its own session and process group: on a time-out the whole group (ssh, hooks) is ended,
    // and no terminal is there to ask on.
    process.setChildProcessModifier([] { ::setsid(); });
    process.start();
    if (!process.waitForStarted(-1))
        throw FileError(program, process.errorString());

    // Waiting reads both pipes as they fill, so a chatty standard error cannot stall git.
    bool timedOut = false;
    const auto limit = m_timeLimit.count() > INT_MAX ? INT_MAX : int(m_timeLimit.count());
    if (!process.waitForFinished(limit) && process.state() != QProcess::NotRunning) {
        timedOut = true;
        const pid_t group = pid_t(process.processId());
        ::kill(-group, SIGTERM);
        process.waitForFinished(terminationGraceMs);
        // Whatever of the group ignored the request (or outlived git) is killed.
        if (::kill(-group, 0) == 0)
            ::kill(-group, SIGKILL);
        if (process.state() != QProcess::NotRunning)
            process.waitForFinished(-1);
    }

    const QString output = Text::trimWhiteSpace(QString::fromUtf8(process.readAllStandardOutput()));
    if (!timedOut && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
        return output;
    QString message = Text::trimWhiteSpace(QString::fromUtf8(process.readAllStandardError()) + output);
    if (timedOut) {
        const qint64 seconds = std::chrono::duration_cast<std::chrono::seconds>(m_timeLimit).count();
        const QString stopped = Catalog::tr("git did not finish within %n seconds and was stopped.", nullptr, int(seconds));
        message = message.isEmpty() ? stopped : message + QLatin1Char('\n') + stopped;
    }
    throw GitError::failed(withoutCredentials(message));
}

std::optional<QString> GitSync::tryRun(const QStringList &arguments) const
{
    try {
        return run(arguments);
    } catch (const Error &) {
        return std::nullopt;
    }
}

std::optional<QString> GitSync::remote() const
{
    if (!isRepository())
        return std::nullopt;
    const std::optional<QString> url = tryRun({QStringLiteral("remote"), QStringLiteral("get-url"), QStringLiteral("origin")});
    if (!url || url->isEmpty())
        return std::nullopt;
    return withoutCredentials(*url);
}

int GitSync::pendingChanges() const
{
    if (!isRepository())
        return 0;
    const std::optional<QString> status = tryRun({QStringLiteral("status"), QStringLiteral("--porcelain")});
    return status ? int(nonEmptyLines(*status)) : 0;
}

QList<GitCommit> GitSync::history(int limit) const
{
    QList<GitCommit> commits;
    if (!isRepository())
        return commits;
    const std::optional<QString> log = tryRun({QStringLiteral("log"), QStringLiteral("-n"), QString::number(limit),
                                               QStringLiteral("--pretty=format:%h%x09%ct%x09%s")});
    if (!log)
        return commits;
    for (QStringView line : QStringView(*log).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList pieces = logPieces(line);
        if (pieces.size() != 3)
            continue;
        const std::optional<qint64> seconds = Text::parseInteger(pieces[1]);
        if (!seconds)
            continue;
        commits << GitCommit{pieces[0], pieces[2], QDateTime::fromSecsSinceEpoch(*seconds, Qt::UTC)};
    }
    return commits;
}

void GitSync::connect(const QString &remote) const
{
    const QString address = Text::trimBlanks(remote);
    if (!isSafe(address))
        throw GitError::unsafeRemote();
    if (!isRepository()) {
        run({QStringLiteral("init"), QStringLiteral("-b"), QStringLiteral("main")});
        const QString ignoreFile = m_root + QStringLiteral("/.gitignore");
        if (!FileMove::exists(ignoreFile))
            TextFile::write(ignoreFile, ignored);
    }
    const QString verb = this->remote() ? QStringLiteral("set-url") : QStringLiteral("add");
    run({QStringLiteral("remote"), verb, QStringLiteral("origin"), QStringLiteral("--"), address});
    sync(true);
}

void GitSync::sync(bool allowUnrelated) const
{
    run({QStringLiteral("add"), QStringLiteral("-A")});
    const qsizetype staged = nonEmptyLines(run({QStringLiteral("diff"), QStringLiteral("--cached"), QStringLiteral("--name-only")}));
    if (staged > 0)
        commit(staged == 1 ? QStringLiteral("Update 1 note") : QStringLiteral("Update %1 notes").arg(staged));
    const QString branch = run({QStringLiteral("symbolic-ref"), QStringLiteral("--short"), QStringLiteral("HEAD")});
    // The full ref name: a bare "main" would also match a remote's "feature/main".
    const QString heads = run({QStringLiteral("ls-remote"), QStringLiteral("--heads"), QStringLiteral("origin"),
                               QStringLiteral("refs/heads/") + branch});
    if (!heads.isEmpty())
        pull(allowUnrelated);
    run({QStringLiteral("push"), QStringLiteral("-u"), QStringLiteral("origin"), QStringLiteral("HEAD")});
}

void GitSync::commit(const QString &message) const
{
    run(identity() + QStringList{QStringLiteral("commit"), QStringLiteral("-m"), message});
}

QStringList GitSync::identity() const
{
    const QString name = tryRun({QStringLiteral("config"), QStringLiteral("user.name")}).value_or(QString());
    const QString email = tryRun({QStringLiteral("config"), QStringLiteral("user.email")}).value_or(QString());
    if (!name.isEmpty() && !email.isEmpty())
        return {};
    // Both together, for this command only: the repository's configuration stays as it is.
    return {QStringLiteral("-c"), QStringLiteral("user.name=") + fallbackName,
            QStringLiteral("-c"), QStringLiteral("user.email=") + fallbackEmail};
}

void GitSync::pull(bool allowUnrelated) const
{
    const QString branch = run({QStringLiteral("symbolic-ref"), QStringLiteral("--short"), QStringLiteral("HEAD")});
    // A rebase rewrites commits and a merge makes one: both need a committer, as a commit does.
    QStringList arguments = identity() + QStringList{QStringLiteral("pull")};
    if (allowUnrelated)
        arguments << QStringLiteral("--no-rebase") << QStringLiteral("--no-edit") << QStringLiteral("--allow-unrelated-histories");
    else
        arguments << QStringLiteral("--rebase");
    arguments << QStringLiteral("origin") << branch;
    try {
        run(arguments);
    } catch (const GitError &) {
        // Read the repository's state before the aborts clear it.
        const bool conflict = inConflict();
        tryRun({QStringLiteral("rebase"), QStringLiteral("--abort")});
        tryRun({QStringLiteral("merge"), QStringLiteral("--abort")});
        if (conflict)
            throw GitError::conflict();
        throw;
    }
}

bool GitSync::inConflict() const
{
    // A rebase or merge can also stop without any conflict (no committer identity, say).
    const std::optional<QString> unmerged = tryRun({QStringLiteral("ls-files"), QStringLiteral("--unmerged")});
    return unmerged && !unmerged->isEmpty();
}

void GitSync::removeRepository() const
{
    Trash::moveToTrash(m_root + QStringLiteral("/.git"));
}

} // namespace zelk
