// Keeping a vault in step with a remote git repository by running the real `git` program
// against the vault folder, one blocking command at a time (callers keep it off the main thread).
// Nothing of git is implemented here; the repository inside `.git` is the only state.
#pragma once

#include "support/Errors.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <chrono>
#include <optional>

namespace zelk {

class GitError : public Error
{
public:
    enum class Kind { failed, unsafeRemote, conflict };
    // What a failed command's output says went wrong, for the usual failures; `other` shows
    // git's own words.
    enum class Reason { other, noRepository, unknownHost, loginRefused, unreachable };

    // `message` is git's own error output, shown as it is.
    static GitError failed(const QString &message) { return GitError(Kind::failed, message); }
    static GitError unsafeRemote() { return GitError(Kind::unsafeRemote); }
    static GitError conflict() { return GitError(Kind::conflict); }

    Kind kind() const { return m_kind; }
    // The message of `failed`; empty for the other kinds.
    const QString &message() const { return m_message; }
    Reason reason() const { return m_kind == Kind::failed ? reasonOf(m_message) : Reason::other; }
    static Reason reasonOf(const QString &message);

    bool operator==(const GitError &other) const
    {
        return m_kind == other.m_kind && m_message == other.m_message;
    }

    static QString text(Kind kind, const QString &message = QString());

private:
    explicit GitError(Kind kind, const QString &message = QString())
        : Error(text(kind, message)), m_kind(kind), m_message(message) {}

    Kind m_kind;
    QString m_message;
};

struct GitCommit
{
    // Abbreviated hash as git prints it for %h.
    QString hash;
    QString subject;
    // Committer time.
    QDateTime date;

    const QString &id() const { return hash; }
    bool operator==(const GitCommit &) const = default;
};

size_t qHash(const GitCommit &commit, size_t seed = 0);

class GitSync
{
public:
    // The time a single git command may take before it is ended with its whole process group.
    static constexpr std::chrono::milliseconds defaultTimeLimit{90'000};

    explicit GitSync(const QString &root, std::chrono::milliseconds timeLimit = defaultTimeLimit)
        : m_root(root), m_timeLimit(timeLimit) {}

    const QString &root() const { return m_root; }

    // The fixed .gitignore written into a vault that becomes a repository.
    static const QString ignored;
    // The program run for every command.
    static const QString program;

    // An entry named .git (folder or file) lies directly in the root.
    bool isRepository() const;
    // https without any user part, git@ or ssh:// without a password, a local path or file://.
    static bool isSafe(const QString &remote);

    // The text with the user part of every "scheme://user:secret@" address removed (an ssh
    // address keeps its user name, not a password), so tokens are never shown or logged.
    static QString withoutCredentials(const QString &text);
    // These never fail: no repository or a failing command gives nothing, 0 or an empty list.
    // The remote comes without credentials.
    std::optional<QString> remote() const;
    int pendingChanges() const;
    QList<GitCommit> history(int limit) const;

    // Makes the vault a repository if needed, points "origin" at the address and syncs once,
    // accepting unrelated histories. Throws GitError, or FileError when git cannot be started.
    void connect(const QString &remote) const;
    // Commits every change ("Update N notes"), brings in the remote branch when it exists and
    // publishes. After a failed pull no rebase or merge is left in progress.
    void sync(bool allowUnrelated) const;
    // Moves .git to the Trash; the notes stay. Throws FileError.
    void removeRepository() const;

private:
    // Runs git with `arguments` after "-C root"; returns its trimmed standard output. A failure
    // carries git's output without credentials.
    QString run(const QStringList &arguments) const;
    std::optional<QString> tryRun(const QStringList &arguments) const;
    void commit(const QString &message) const;
    // The fallback committer's "-c" settings when the repository lacks a name or an e-mail.
    QStringList identity() const;
    void pull(bool allowUnrelated) const;
    // Whether the repository shows a conflict: paths left unmerged.
    bool inConflict() const;

    QString m_root;
    std::chrono::milliseconds m_timeLimit;
};

} // namespace zelk
