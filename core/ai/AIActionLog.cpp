/*
 * Turns AI actions into log lines and back, lists the newest ones and reverses single ones.
 * Nothing in the log is changed in place: undo appends a copy with the same id and isUndone set,
 * and recent merges lines by id so that the later one wins. fromLine gives nothing for a damaged
 * line, which lets a reader skip it and go on. What can be reversed depends on the optional
 * fields, so canUndo checks them before undo dereferences any.
 */
#include "ai/AIActionLog.h"

#include "mailstore/MailStore.h"
#include "support/RawValue.h"
#include "vault/Vault.h"
#include "support/SupportDirectory.h"
#include "support/Errors.h"
#include "support/FileSystem.h"
#include "support/Json.h"
#include "support/RecordText.h"
#include "support/Regex.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QTimeZone>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

namespace zelk {

namespace {

using namespace Qt::Literals::StringLiterals;

// Same order as AIAction::Kind, because kindText uses the enum value as the index. These texts are
// stored in the log: once one is changed, older lines that carry it no longer decode.
constexpr std::array<QStringView, 13> kindTexts{
    u"read", u"search", u"file", u"createNote", u"createFolder", u"append", u"edit",
    u"rename", u"moveFolder", u"trash", u"sync", u"draftEmail", u"updateEmail",
};

using RecordText::dateText;
using RecordText::parseDate;
using RecordText::parseUuid;
using RecordText::uuidText;

// An optional member: absent or null is nothing; another kind of value spoils the entry.
bool readText(const QJsonObject &object, QLatin1StringView key, std::optional<QString> &out)
{
    // Two layers: the outer one is empty for a value of the wrong kind, the inner one for an
    // absent member, in which case `out` stays as it was.
    const std::optional<std::optional<QString>> read = Json::optionalMember<QString>(object, key);
    if (!read)
        return false;
    if (*read)
        out = **read;
    return true;
}

bool readInteger(const QJsonObject &object, QLatin1StringView key, std::optional<qint64> &out)
{
    const QJsonValue value = object.value(key);
    if (Json::isAbsent(value))
        return true;
    if (!value.isDouble())
        return false;
    // A value held as an integer is taken over directly, since going through double would round
    // large ones.
    const QVariant variant = value.toVariant();
    if (variant.typeId() == QMetaType::LongLong || variant.typeId() == QMetaType::Int) {
        out = variant.toLongLong();
        return true;
    }
    const double number = value.toDouble();
    // 2.5 is refused because trunc gives 2. The bound is 2 to the power 53, beyond which a double
    // no longer holds every whole number exactly.
    if (number != std::trunc(number) || std::fabs(number) > 9.007199254740992e15)
        return false;
    out = qint64(number);
    return true;
}

void putText(QJsonObject &object, QLatin1StringView key, const std::optional<QString> &text)
{
    if (text)
        object.insert(key, *text);
}

} // namespace

AIAction::AIAction(Kind kind, const QString &title, std::optional<qint64> resultCount,
                   std::optional<QString> noteID, std::optional<QString> fromFolder,
                   std::optional<QString> toFolder, std::optional<QString> appended, const Clock &clock)
    : id(QUuid::createUuid()),
      kind(kind),
      title(title),
      resultCount(resultCount),
      noteID(std::move(noteID)),
      fromFolder(std::move(fromFolder)),
      toFolder(std::move(toFolder)),
      appended(std::move(appended))
{
    // Stored to the second: keep the value equal to what reading it back gives.
    const QDateTime now = clock.now().toUTC();
    // A clock reading of 12:00:05.700 is kept as 12:00:05. With the milliseconds left in, an
    // action would not compare equal to its own copy read from the log.
    date = QDateTime::fromSecsSinceEpoch(now.toSecsSinceEpoch(), QTimeZone::utc());
}

bool AIAction::changesVault() const
{
    return kind != Kind::read && kind != Kind::search && kind != Kind::sync;
}

bool AIAction::canUndo() const
{
    // An entry missing what its reversal needs could only be marked undone with nothing done.
    if (!changesVault() || isUndone || !noteID)
        return false;
    // The default covers createNote and createFolder, which need no more than noteID, as the kinds
    // that change nothing have already left. For an edit only `after` is required; `before` may be
    // absent and is passed on as it is. A mail update whose stored changes do not all decode
    // counts as having none.
    switch (kind) {
    case Kind::file:
    case Kind::rename:
    case Kind::moveFolder:
        return fromFolder.has_value();
    case Kind::append:
        return appended.has_value();
    case Kind::edit:
        return after.has_value();
    case Kind::trash:
        return trashedTo.has_value();
    case Kind::draftEmail:
        return after.has_value();
    case Kind::updateEmail:
        return !mailReverses(before).isEmpty();
    default:
        return true;
    }
}

bool AIAction::belongsTo(const QString &root) const
{
    // cleanPath works on the text alone: "/a/b/" and "/a/./b" both match "/a/b", but symbolic
    // links are not resolved.
    return vaultRoot && QDir::cleanPath(*vaultRoot) == QDir::cleanPath(root);
}

QString AIAction::kindText(Kind kind)
{
    return kindTexts[std::size_t(kind)].toString();
}

std::optional<AIAction::Kind> AIAction::kindFromText(QStringView text)
{
    return caseWithRawValue<Kind>(text, kindTexts);
}

QJsonObject AIAction::toJson() const
{
    QJsonObject object;
    object.insert("id"_L1, uuidText(id));
    object.insert("date"_L1, dateText(date));
    object.insert("kind"_L1, kindText(kind));
    object.insert("title"_L1, title);
    if (resultCount)
        object.insert("resultCount"_L1, *resultCount);
    putText(object, "noteID"_L1, noteID);
    putText(object, "fromFolder"_L1, fromFolder);
    putText(object, "toFolder"_L1, toFolder);
    putText(object, "appended"_L1, appended);
    putText(object, "before"_L1, before);
    putText(object, "after"_L1, after);
    putText(object, "trashedTo"_L1, trashedTo);
    putText(object, "vaultPath"_L1, vaultRoot);
    // Written even when false, because fromJson refuses an entry without it.
    object.insert("isUndone"_L1, isUndone);
    return object;
}

std::optional<AIAction> AIAction::fromJson(const QJsonObject &object)
{
    const QJsonValue idValue = object.value("id"_L1);
    const QJsonValue dateValue = object.value("date"_L1);
    const QJsonValue kindValue = object.value("kind"_L1);
    const QJsonValue titleValue = object.value("title"_L1);
    const QJsonValue undoneValue = object.value("isUndone"_L1);
    if (!idValue.isString() || !dateValue.isString() || !kindValue.isString() || !titleValue.isString()
        || !undoneValue.isBool())
        return std::nullopt;
    const auto id = parseUuid(idValue.toString());
    const auto date = parseDate(dateValue.toString());
    const auto kind = kindFromText(kindValue.toString());
    if (!id || !date || !kind)
        return std::nullopt;

    // The constructor gives a fresh id and the current time; both must be overwritten, or the
    // entry would no longer merge with other lines of the same action.
    AIAction action(*kind, titleValue.toString());
    action.id = *id;
    action.date = *date;
    action.isUndone = undoneValue.toBool();
    if (!readInteger(object, "resultCount"_L1, action.resultCount)
        || !readText(object, "noteID"_L1, action.noteID)
        || !readText(object, "fromFolder"_L1, action.fromFolder)
        || !readText(object, "toFolder"_L1, action.toFolder)
        || !readText(object, "appended"_L1, action.appended)
        || !readText(object, "before"_L1, action.before)
        || !readText(object, "after"_L1, action.after)
        || !readText(object, "trashedTo"_L1, action.trashedTo)
        || !readText(object, "vaultPath"_L1, action.vaultRoot))
        return std::nullopt;
    return action;
}

std::optional<AIAction> AIAction::fromLine(QByteArrayView line)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(line.toByteArray(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return fromJson(document.object());
}

AIActionLog::AIActionLog(const QString &directory, const Clock &clock)
    : path(QDir(directory).filePath(QLatin1StringView(fileName))), m_clock(&clock)
{
}

AIActionLog AIActionLog::forVault(const QString &root) const
{
    // The copy shares the clock pointer and the path, and this log keeps its own vault setting.
    AIActionLog log = *this;
    log.m_vaultRoot = root;
    return log;
}

void AIActionLog::append(const AIAction &action) const
{
    SupportDirectory::ensure(QFileInfo(path).absolutePath());

    QJsonObject entry = action.toJson();
    // A root already named by the action wins over the log's, so the undone copy of an entry stays
    // with the vault it was recorded in.
    if (!action.vaultRoot && m_vaultRoot)
        entry.insert("vaultPath"_L1, *m_vaultRoot);
    // JSON escapes line feeds inside texts and the compact form adds none, so the one added below
    // is the only one and an entry stays on one line.
    QByteArray line = Json::write(entry, Json::compactEscapingSlash);
    line += '\n';

    // Appending mode, created when missing: two programs appending at the same moment each
    // add their own whole line, and nothing ever replaces the file. Appenders take turns, so
    // that one never sees another's write half done and takes it for a torn line; where the
    // file system has no such locks, appending still works.
    const FileSystem::LockedFile file(path, O_RDWR | O_APPEND | O_CREAT,
                                      FileSystem::LockedFile::Need::whereSupported);

    // A last line without its line feed (a writer that died mid-line) would swallow this entry.
    struct stat info {};
    // This look at the last byte comes after the lock is taken and is why the file is opened for
    // reading too. If the file ends in a fragment such as {"id, the entry goes out as line feed,
    // entry, line feed; the fragment becomes a damaged line of its own that readers skip.
    if (::fstat(file.fd(), &info) == 0 && info.st_size > 0) {
        char last = 0;
        if (::pread(file.fd(), &last, 1, info.st_size - 1) == 1 && last != '\n')
            line.prepend('\n');
    }
    FileSystem::writeAll(file.fd(), line, path);
}

std::vector<AIAction> AIActionLog::recent(qsizetype limit) const
{
    if (limit <= 0)
        return {};
    QByteArray bytes;
    try {
        bytes = FileSystem::readFile(path, AIActionLog::sizeLimit);
    } catch (const FileError &) {
        return {};
    }

    struct Merged
    {
        // The number of the action's first line, kept when a later line replaces the content.
        qsizetype position;
        AIAction action;
    };
    std::vector<Merged> merged;
    std::unordered_map<QString, std::size_t> byID;

    // Lines are decoded one by one: a damaged line (even bytes that are not UTF-8) costs only
    // itself, and keeps its number in the order of the others.
    qsizetype number = 0;
    qsizetype start = 0;
    while (start < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', start);
        // The last line is decoded even without a line feed; if it is torn, it fails like any
        // damaged line.
        if (end < 0)
            end = bytes.size();
        const QByteArrayView line(bytes.constData() + start, end - start);
        start = end + 1;
        if (line.isEmpty())
            continue;
        const qsizetype position = number++;
        auto action = AIAction::fromLine(line);
        if (!action)
            continue;
        const QString key = uuidText(action->id);
        auto found = byID.find(key);
        if (found == byID.end()) {
            byID.emplace(key, merged.size());
            merged.push_back({position, std::move(*action)});
        } else {
            merged[found->second].action = std::move(*action);
        }
    }

    // Dates are whole seconds, so ties are common and the later first line goes first. Positions
    // are unique, which makes the order definite although std::sort is not stable.
    std::sort(merged.begin(), merged.end(), [](const Merged &a, const Merged &b) {
        if (a.action.date != b.action.date)
            return a.action.date > b.action.date;
        return a.position > b.position;
    });

    std::vector<AIAction> result;
    const auto count = std::min<std::size_t>(merged.size(), std::size_t(limit));
    result.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        result.push_back(std::move(merged[i].action));
    return result;
}

QList<MailChange> mailReverses(const std::optional<QString> &before)
{
    if (!before)
        return {};
    const auto document = Json::parseStrict(before->toUtf8());
    if (!document || !document->isArray())
        return {};
    QList<MailChange> changes;
    for (const QJsonValue &value : document->array()) {
        const auto change = value.isObject() ? MailChange::fromJson(value.toObject()) : std::nullopt;
        // All or nothing: one bad element empties the whole list, so canUndo refuses the entry
        // rather than have undo reverse a part of it.
        if (!change)
            return {};
        changes.append(*change);
    }
    return changes;
}

// Writes the form mailReverses reads, for an updateEmail entry's `before`.
QString mailReversesText(const QList<MailChange> &changes)
{
    QJsonArray array;
    for (const MailChange &change : changes)
        array.append(change.toJson());
    return Json::writeText(array, Json::compact);
}

void AIActionLog::undo(const AIAction &action, const Vault &vault) const
{
    // From here on noteID and the field that the kind needs are known to be set, so the
    // dereferences below hold.
    if (!action.canUndo())
        return;
    // Entries hold vault-relative paths: in another vault they would name that vault's notes.
    if (action.vaultRoot && !action.belongsTo(vault.root()))
        throw VaultError::changedSince();
    const QString &noteID = *action.noteID;
    switch (action.kind) {
    case AIAction::Kind::file:
        vault.move(noteID, *action.fromFolder);
        break;
    case AIAction::Kind::createNote:
        vault.moveToTrash(noteID);
        break;
    case AIAction::Kind::createFolder:
        vault.moveEmptyFolderToTrash(noteID);
        break;
    case AIAction::Kind::append:
        vault.removeAppended(*action.appended, noteID);
        break;
    case AIAction::Kind::edit:
        vault.restore(action.before, *action.after, noteID);
        break;
    case AIAction::Kind::rename:
    case AIAction::Kind::moveFolder:
        vault.movePath(noteID, *action.fromFolder);
        break;
    case AIAction::Kind::trash:
        // The log is only a file anyone can append to: restore only what lies in a Trash.
        vault.restore(*action.trashedTo, noteID);
        break;
    case AIAction::Kind::draftEmail: {
        MailStore store(QFileInfo(path).absolutePath(), clock());
        // A draft the user edited since is theirs now; one already gone needs nothing.
        if (const auto draft = store.draft(noteID)) {
            // Relies on draftEmail entries holding the draft's subject in `title` and its body in
            // `after`; a writer that stored anything else there would make each undo refuse.
            if (draft->body != *action.after || draft->subject != action.title)
                throw VaultError::changedSince();
            store.removeDraft(noteID);
        }
        break;
    }
    case AIAction::Kind::updateEmail: {
        // canUndo has already found this list not empty. The changes are queued in the order in
        // which they are stored.
        const QList<MailChange> reverses = mailReverses(action.before);
        MailStore store(QFileInfo(path).absolutePath(), clock());
        for (const MailChange &change : reverses)
            store.queue(change);
        break;
    }
    // canUndo has already turned these away; they are listed so that the switch names every kind
    // without a default.
    case AIAction::Kind::read:
    case AIAction::Kind::search:
    case AIAction::Kind::sync:
        return;
    }
    // Comes last, so an exception from any step above leaves the entry not marked undone. The copy
    // keeps id and date, by which recent puts it in the place of the original.
    AIAction undone = action;
    undone.isUndone = true;
    append(undone);
}

} // namespace zelk
