/*
 * Stores proposals in a JSON queue file and turns them into objects and back, with the approval
 * rule at the end. Changes to the queue run under one lock file: add and remove go through modify,
 * which locks and calls rewrite, while carryOut locks for itself so that its check, the change and
 * the removal form one step. rewrite reads the file afresh, applies the edit in memory and
 * replaces the whole file. Decoding is all or nothing, so one bad record makes the queue
 * undecodable, and such a file is moved aside before a new one is written.
 */
#include "services/Proposal.h"

#include "support/RawValue.h"
#include "support/Errors.h"
#include "support/FileSystem.h"
#include "support/Json.h"
#include "support/RecordText.h"
#include "support/Regex.h"
#include "support/SupportDirectory.h"
#include "support/Text.h"
#include "support/TextFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zelk {

namespace {

// The queue holds whole note texts; far beyond what any real queue reaches.
constexpr qint64 queueLimit = qint64(1) << 30;

bool sameText(const QString &a, const QString &b) { return Text::exactlyEqual(a, b); }

// Two absent texts are equal, but an absent text and an empty one are not.
bool sameText(const std::optional<QString> &a, const std::optional<QString> &b)
{
    if (a.has_value() != b.has_value())
        return false;
    return !a || Text::exactlyEqual(*a, *b);
}

// These names are the file format. Changing a required one makes existing queues undecodable, and
// changing an optional one makes its stored values read as absent.
const QString keyID = QStringLiteral("id");
const QString keyDate = QStringLiteral("date");
const QString keyTool = QStringLiteral("tool");
const QString keyArguments = QStringLiteral("arguments");
const QString keyTitle = QStringLiteral("title");
const QString keyNotePath = QStringLiteral("notePath");
const QString keyDestination = QStringLiteral("destination");
const QString keyBefore = QStringLiteral("before");
const QString keyAfter = QStringLiteral("after");

std::optional<QString> requiredString(const QJsonObject &object, const QString &key)
{
    return Json::member<QString>(object, key);
}

// An absent key and a null both mean "not present"; any other non-string spoils the record.
bool optionalString(const QJsonObject &object, const QString &key, std::optional<QString> &into)
{
    // Two levels of optional: the outer one is empty when the value has the wrong type, the inner
    // one when there is no value.
    const std::optional<std::optional<QString>> read = Json::optionalMember<QString>(object, key);
    if (!read)
        return false;
    into = *read;
    return true;
}

using RecordText::uuidText;

// The state tells rewrite what to do with the old file: nothing when missing, replace it when
// decoded, move it aside when undecodable.
enum class QueueState { missing, decoded, undecodable };

struct QueueRead
{
    QueueState state = QueueState::missing;
    std::vector<Proposal> proposals;
};

// A queue that cannot be read (no permission, no regular file, too large) is no damaged one:
// the FileError goes to the caller and nothing is moved or rewritten.
QueueRead readQueue(const QString &path)
{
    QueueRead result;
    QByteArray bytes;
    try {
        bytes = FileSystem::readFile(path, queueLimit);
    } catch (const FileError &error) {
        // Only a file that does not exist counts as an empty queue. Any other failure is passed
        // on, since treating it as empty would let the next write replace proposals that are still
        // there.
        if (error.systemError() == ENOENT)
            return result;
        throw;
    }
    // Set before parsing, so that every early return below reports a damaged queue with no
    // proposals.
    result.state = QueueState::undecodable;
    // Strictly: a damaged queue that Qt's reader would still take must not be rewritten changed.
    const std::optional<QJsonDocument> document = Json::parseStrict(bytes, /*skipByteOrderMark=*/false);
    if (!document || !document->isArray())
        return result;
    const QJsonArray array = document->array();
    // Collected apart from the result: if the third of three records is bad, the caller gets none,
    // not the first two, and the file is kept whole.
    std::vector<Proposal> proposals;
    proposals.reserve(size_t(array.size()));
    for (const QJsonValue &element : array) {
        if (!element.isObject())
            return result;
        auto proposal = Proposal::fromJson(element.toObject());
        if (!proposal)
            return result;
        proposals.push_back(std::move(*proposal));
    }
    result.state = QueueState::decoded;
    result.proposals = std::move(proposals);
    return result;
}

// Keeps a queue that could not be decoded: a later write must not destroy proposals that a newer
// version, a hand edit or a damaged disk left in a form we do not understand.
void moveAside(const QString &path, const Clock &clock)
{
    // The stamp has whole seconds, so two damaged queues within one second would get the same
    // name; the numbering below keeps them apart.
    const QString stamp = clock.now().toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
    const QString base = path + QStringLiteral(".corrupt-") + stamp;
    // Tries the plain name, then "-2", "-3" and so on. The symbolic link test is needed because
    // exists() follows links and answers false for one whose target is gone.
    QString target = base;
    for (int n = 2; QFileInfo::exists(target) || QFileInfo(target).isSymLink(); ++n)
        target = base + QLatin1Char('-') + QString::number(n);
    QFile file(path);
    if (!file.rename(target))
        throw FileError(path, file.errorString());
}

void setOwnerOnly(const QString &path)
{
    // Mode 0600 lets the owner read and write and gives group and others nothing.
    if (::chmod(QFile::encodeName(path).constData(), 0600) != 0)
        throw FileError::fromErrno(path, errno);
}

} // namespace

bool Proposal::operator==(const Proposal &other) const
{
    return id == other.id && date == other.date && sameText(tool, other.tool)
        && sameText(arguments, other.arguments) && sameText(title, other.title)
        && sameText(notePath, other.notePath) && sameText(destination, other.destination)
        && sameText(before, other.before) && sameText(after, other.after);
}

std::vector<DiffLine> Proposal::diff() const
{
    return DiffLine::compare(before.value_or(QString()), after.value_or(QString()));
}

std::vector<Proposal> Proposal::citing(const std::vector<Proposal> &proposals, const Note &note)
{
    const QString link = QStringLiteral("[[") + note.fileName() + QStringLiteral("]]");
    std::vector<Proposal> result;
    for (const Proposal &proposal : proposals)
        if (proposal.after && proposal.after->contains(link))
            result.push_back(proposal);
    return result;
}

QString Proposal::dateText(const QDateTime &date)
{
    return RecordText::dateText(date);
}

std::optional<QDateTime> Proposal::parseDate(QStringView text)
{
    // Static, so the pattern is compiled once. It takes ASCII digits and a literal Z only, so
    // fractions of a second and other offsets are refused.
    static const Regex form(QStringLiteral(
        "([0-9]{4})-([0-9]{2})-([0-9]{2})T([0-9]{2}):([0-9]{2}):([0-9]{2})Z"));
    if (!form.matchesWhole(text))
        return std::nullopt;
    const auto match = form.firstMatch(text);
    // The dereference relies on the whole match above: each group is then two or four digits,
    // which parse and fit an int.
    auto part = [&](int group) { return int(*Text::parseDigits(match->capturedView(group))); };
    const QDate day(part(1), part(2), part(3));
    const QTime time(part(4), part(5), part(6));
    // The pattern checks only the shape: 2026-02-30T10:00:00Z matches it, and the invalid date is
    // caught here.
    if (!day.isValid() || !time.isValid())
        return std::nullopt;
    return QDateTime(day, time, Qt::UTC);
}

QJsonObject Proposal::toJson() const
{
    QJsonObject object{
        {keyID, uuidText(id)},
        {keyDate, dateText(date)},
        {keyTool, tool},
        {keyArguments, arguments},
        {keyTitle, title},
    };
    // Absent fields leave their key out instead of writing null. A present but empty text is
    // written as "", so the difference survives a round trip.
    if (notePath)
        object.insert(keyNotePath, *notePath);
    if (destination)
        object.insert(keyDestination, *destination);
    if (before)
        object.insert(keyBefore, *before);
    if (after)
        object.insert(keyAfter, *after);
    return object;
}

std::optional<Proposal> Proposal::fromJson(const QJsonObject &object)
{
    const auto idString = requiredString(object, keyID);
    const auto dateString = requiredString(object, keyDate);
    const auto toolString = requiredString(object, keyTool);
    const auto argumentsString = requiredString(object, keyArguments);
    const auto titleString = requiredString(object, keyTitle);
    if (!idString || !dateString || !toolString || !argumentsString || !titleString)
        return std::nullopt;
    const auto parsedID = RecordText::parseUuid(*idString);
    const auto parsedDate = parseDate(*dateString);
    if (!parsedID || !parsedDate)
        return std::nullopt;
    // A new Proposal starts with a fresh id and the current time; both must be replaced by the
    // stored ones, or a queued proposal could no longer be found by its id.
    Proposal proposal;
    proposal.id = *parsedID;
    proposal.date = *parsedDate;
    proposal.tool = *toolString;
    proposal.arguments = *argumentsString;
    proposal.title = *titleString;
    if (!optionalString(object, keyNotePath, proposal.notePath)
        || !optionalString(object, keyDestination, proposal.destination)
        || !optionalString(object, keyBefore, proposal.before)
        || !optionalString(object, keyAfter, proposal.after))
        return std::nullopt;
    return proposal;
}

ProposalStore::ProposalStore(const QString &directory, const Clock &clock)
    : m_url(QDir(directory).filePath(QStringLiteral("proposals.json"))), m_clock(&clock)
{
}

ProposalStore::ProposalStore() : ProposalStore(SupportDirectory::defaultPath()) {}

QString ProposalStore::lockPath() const { return m_url + QStringLiteral(".lock"); }

std::vector<Proposal> ProposalStore::all() const
{
    try {
        // An undecodable queue gives an empty list here and the file stays where it is; only a
        // later write moves it aside.
        return readQueue(m_url).proposals;
    } catch (const FileError &) {
        return {};
    }
}

template<typename Change>
void ProposalStore::modify(Change change) const
{
    // The lock file lies in the same directory, so the directory has to exist before the lock can
    // be taken.
    SupportDirectory::ensure(QFileInfo(m_url).path());
    // Held until the function returns, so it covers both the read and the write. Without it, two
    // writers could read the same queue and the later write would drop the other's change.
    const FileSystem::LockedFile lock(lockPath());
    rewrite(change);
}

// The read-modify-write itself; the caller holds the lock.
template<typename Change>
void ProposalStore::rewrite(Change change) const
{
    // Must be read under the lock, not taken from an earlier all(), whose list may be out of date
    // by now.
    QueueRead queue = readQueue(m_url);
    change(queue.proposals);

    QJsonArray array;
    for (const Proposal &proposal : queue.proposals)
        array.append(proposal.toJson());
    // The new content is complete before the old file is touched.
    const QByteArray bytes = Json::write(array, Json::compactEscapingSlash);

    // The list started out empty in this case, so the new queue holds only what the change added.
    if (queue.state == QueueState::undecodable)
        moveAside(m_url, *m_clock);
    // The queue holds whole note texts: it is never visible with wider permissions, not even
    // for the moment between the replacement and a later chmod.
    if (queue.state == QueueState::decoded)
        setOwnerOnly(m_url);
    TextFile::writeBytes(m_url, bytes, TextFile::ownerOnly);
    // When the queue was missing or has just been moved aside, this is the only chmod made here.
    setOwnerOnly(m_url);
}

// The date is checked before modify is called, so a refusal takes no lock and leaves the file as
// it was.
void ProposalStore::add(const Proposal &proposal) const
{
    // A date the file cannot hold would make the whole queue unreadable for both programs.
    if (!Proposal::parseDate(Proposal::dateText(proposal.date)))
        throw Error(QStringLiteral("The proposal's date can't be stored."));
    modify([&](std::vector<Proposal> &proposals) { proposals.push_back(proposal); });
}

namespace {

void eraseID(std::vector<Proposal> &proposals, const QUuid &id)
{
    // Removes every proposal with the id, should the file hold it more than once, and keeps the
    // others in order.
    proposals.erase(std::remove_if(proposals.begin(), proposals.end(), [&](const Proposal &p) { return p.id == id; }),
                    proposals.end());
}

} // namespace

void ProposalStore::remove(const QUuid &id) const
{
    modify([&](std::vector<Proposal> &proposals) { eraseID(proposals, id); });
}

bool ProposalStore::carryOut(const QUuid &id, const std::function<void()> &change) const
{
    // Takes the lock itself and later calls rewrite, because modify would ask for the lock this
    // call already holds. For the same reason `change` must not call add, remove or carryOut on
    // this queue.
    SupportDirectory::ensure(QFileInfo(m_url).path());
    const FileSystem::LockedFile lock(lockPath());
    // A missing or undecodable queue gives an empty list, so the answer is false and the file is
    // left alone. A queue that cannot be read throws before `change` runs.
    const std::vector<Proposal> queued = readQueue(m_url).proposals;
    if (std::none_of(queued.begin(), queued.end(), [&](const Proposal &p) { return p.id == id; }))
        return false;
    // Runs before the removal, so an exception skips the rewrite. The reverse order would lose the
    // proposal when the change fails.
    change();
    // If this throws, the change has already been carried out and is not undone.
    rewrite([&](std::vector<Proposal> &proposals) { eraseID(proposals, id); });
    return true;
}

std::optional<ApprovalLevel> ApprovalLevel::fromRawValue(QStringView rawValue)
{
    return caseWithRawValue<ApprovalLevel>(rawValue);
}

// At the middle level the kind of change decides: adding a new note passes false and goes ahead,
// editing an existing one passes true and waits.
bool ApprovalLevel::needsApproval(bool changesWhatExists) const
{
    switch (value) {
    case always: return true;
    case important: return changesWhatExists;
    case trusted: return false;
    }
    return false;
}

} // namespace zelk
