// Changes an AI assistant asked for that wait for the user's approval: the proposal record,
// the queue file proposals.json in the support directory that both programs share, and the
// approval levels that decide which calls wait. Carrying a proposal out is not done here.
#pragma once

#include "services/LineDiff.h"
#include "support/Clock.h"
#include "vault/Note.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QStringView>
#include <QUuid>
#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace zelk {

struct Proposal
{
    QUuid id = QUuid::createUuid();
    QDateTime date = QDateTime::currentDateTimeUtc();
    QString tool;
    // The call's arguments as the text of one JSON object.
    QString arguments;
    QString title;
    std::optional<QString> notePath;
    std::optional<QString> destination;
    std::optional<QString> before;
    std::optional<QString> after;

    // All nine fields equal (texts as exactly equal).
    bool operator==(const Proposal &other) const;

    // The lines of `before` against those of `after`, an absent text counting as empty.
    std::vector<DiffLine> diff() const;

    // The proposals, in order, whose `after` text holds the plain wiki link to `note`'s file
    // name ("[[Chat with Sam]]"); a link with an alias or by title does not count.
    static std::vector<Proposal> citing(const std::vector<Proposal> &proposals, const Note &note);

    // The queue file's object. Dates are whole seconds in UTC.
    QJsonObject toJson() const;
    // Nothing when a required key is missing, a value has the wrong type, the id is not a
    // UUID or the date is not of the form 2026-03-01T09:30:00Z.
    static std::optional<Proposal> fromJson(const QJsonObject &object);

    // "2026-03-01T09:30:00Z"; nothing for any other form.
    static QString dateText(const QDateTime &date);
    static std::optional<QDateTime> parseDate(QStringView text);
};

// The queue of waiting proposals: one file, read afresh by every call. Add and remove are
// read-modify-writes under an exclusive lock on a file beside the queue, so the server adding
// and the application removing at the same moment never undo each other.
class ProposalStore
{
public:
    // The queue in `directory` (by default the shared support directory). Touches no file.
    // `clock` dates what is kept aside; it must outlive the store.
    explicit ProposalStore(const QString &directory, const Clock &clock = Clock::system());
    ProposalStore();

    // The queue file: proposals.json in the directory.
    const QString &url() const { return m_url; }
    // The lock file that serialises writers of both programs.
    QString lockPath() const;

    // The proposals in file order; empty when the file is missing, unreadable or does not
    // decode. Never fails.
    std::vector<Proposal> all() const;
    // Changes read the queue first: a file that was read and does not decode is kept aside as
    // "proposals.json.corrupt-<time>" and a new queue started; one that cannot be read (no
    // permission, no regular file) fails with its FileError and nothing changes.
    // Appends `proposal` last. Throws FileError, or Error for a date outside the years 0 to 9999.
    void add(const Proposal &proposal) const;
    // Keeps every proposal whose id differs; writes also when none had that id. Throws FileError.
    void remove(const QUuid &id) const;
    // Carries out the proposal `id` while holding the writers' lock, so no other approval or
    // rejection of it can run meanwhile: when it is still queued, runs `change`, then takes the
    // proposal out. False, with nothing run, when it is no longer queued. What `change` throws
    // passes on with the proposal still queued; FileError when the queue can't be rewritten.
    bool carryOut(const QUuid &id, const std::function<void()> &change) const;

private:
    template<typename Change>
    void modify(Change change) const;
    template<typename Change>
    void rewrite(Change change) const;

    QString m_url;
    const Clock *m_clock;
};

// Which changing tool calls of the AI must wait for the user's approval.
struct ApprovalLevel
{
    enum Value { always, important, trusted };

    constexpr ApprovalLevel(Value value) : value(value) {}

    Value value;

    bool operator==(const ApprovalLevel &) const = default;

    static constexpr std::array<Value, 3> allCases{always, important, trusted};
    static constexpr std::array<QStringView, 3> rawValues{u"always", u"important", u"trusted"};

    QString rawValue() const { return rawValues[std::size_t(value)].toString(); }
    // Exact match of a raw value; nothing otherwise.
    static std::optional<ApprovalLevel> fromRawValue(QStringView rawValue);

    // Whether a changing call waits at this level; `changesWhatExists`: the tool changes or
    // removes what already exists in the vault (rather than adding to it).
    bool needsApproval(bool changesWhatExists) const;
};

} // namespace zelk
