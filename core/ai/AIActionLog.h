// The AI's action history: ai-actions.jsonl in the support directory, one compact JSON entry
// per line. Both programs append to it at once, so it is only ever appended to (one write per
// entry, through a handle opened for appending) and never rewritten, shortened or rotated.
#pragma once

#include "support/Clock.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUuid>
#include <optional>
#include <vector>

namespace zelk {

class Vault;
struct MailChange;

struct AIAction
{
    enum class Kind {
        read,
        search,
        file,
        createNote,
        createFolder,
        append,
        edit,
        rename,
        moveFolder,
        trash,
        sync,
        draftEmail,
        updateEmail,
    };

    // A new entry: a fresh id, the clock's now (to the second, as it is stored), not undone.
    // Writers that need `before`, `after` or `trashedTo` set them before appending.
    AIAction(Kind kind, const QString &title, std::optional<qint64> resultCount = std::nullopt,
             std::optional<QString> noteID = std::nullopt, std::optional<QString> fromFolder = std::nullopt,
             std::optional<QString> toFolder = std::nullopt, std::optional<QString> appended = std::nullopt,
             const Clock &clock = Clock::system());

    QUuid id;
    QDateTime date;
    Kind kind;
    QString title;
    std::optional<qint64> resultCount;
    std::optional<QString> noteID;
    std::optional<QString> fromFolder;
    std::optional<QString> toFolder;
    std::optional<QString> appended;
    std::optional<QString> before;
    std::optional<QString> after;
    std::optional<QString> trashedTo;
    // The root of the vault the action was taken in; absent in entries written before it was
    // recorded.
    std::optional<QString> vaultRoot;
    bool isUndone = false;

    // Every kind but read, search and sync (the mail kinds included).
    bool changesVault() const;
    // A change that is not an undone copy; a trash entry also needs to know where it went.
    bool canUndo() const;
    // Taken in the vault at `root` (paths compared once cleaned); false for an entry that does
    // not record its vault.
    bool belongsTo(const QString &root) const;

    static QString kindText(Kind kind);
    static std::optional<Kind> kindFromText(QStringView text);

    // The stored form; optional fields left out when absent.
    QJsonObject toJson() const;
    // Nothing when a required field is missing or any field has the wrong form.
    static std::optional<AIAction> fromJson(const QJsonObject &object);
    // One line of the log (without its line feed); nothing when it does not decode.
    static std::optional<AIAction> fromLine(QByteArrayView line);

    bool operator==(const AIAction &) const = default;
};

// The mail changes an updateEmail entry keeps in `before` (a compact JSON array); empty when
// absent or unreadable.
QList<MailChange> mailReverses(const std::optional<QString> &before);
QString mailReversesText(const QList<MailChange> &changes);

struct AIActionLog
{
    static constexpr const char *fileName = "ai-actions.jsonl";
    // Far beyond any real log; readers hold what they read in memory.
    static constexpr qint64 sizeLimit = qint64(1) << 30;

    // The log of a support directory; touches nothing on disk. `clock` (which must outlive the
    // log) dates the entries its writers make.
    explicit AIActionLog(const QString &directory, const Clock &clock = Clock::system());
    const Clock &clock() const { return *m_clock; }

    // The same log, whose appends record `root` as the vault of entries that name none.
    AIActionLog forVault(const QString &root) const;
    const std::optional<QString> &vaultRoot() const { return m_vaultRoot; }

    // Adds one line at the end of the file, creating the folder (0700) and the file when
    // missing. A torn last line left by someone else gets its line feed first, so this entry
    // stays whole. Throws FileError.
    void append(const AIAction &action) const;

    // The newest entries, newest first, at most `limit`; an undone copy replaces the entry it
    // undoes at that entry's place. Never fails: a missing file or bad lines are left out.
    std::vector<AIAction> recent(qsizetype limit) const;

    // Reverses `action` in `vault` (or, for the mail kinds, in the mail store beside this log),
    // then appends its copy marked undone. An entry that cannot be undone changes nothing. A
    // vault that no longer holds what the action left, or an entry recorded in another vault,
    // refuses with VaultError::changedSince; other failures pass on their own errors.
    void undo(const AIAction &action, const Vault &vault) const;

    QString path;

private:
    const Clock *m_clock;
    std::optional<QString> m_vaultRoot;
};

} // namespace zelk
