/*
 * Keeps the AI permissions as one JSON object in a support directory: an optional vault path, a
 * set of boolean flags and an approval level. A compile-time table pairs each JSON key with its
 * member, and both encoding and decoding walk it, so the two can't drift apart. Reading for use is
 * forgiving, with any failure giving the default record, while patching throws rather than
 * overwrite a file it can't read. Patching edits the stored object and so keeps keys this code
 * doesn't know; saving writes the whole record afresh and drops them.
 */
#include "ai/AIAccess.h"

#include "support/Catalog.h"
#include "support/Errors.h"
#include "support/SupportDirectory.h"
#include "support/FileSystem.h"
#include "support/Json.h"
#include "support/TextFile.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>

#include <array>
#include <cerrno>

namespace zelk {

namespace {

using namespace Qt::Literals::StringLiterals;

// The file's layout: pretty, keys sorted, "/" escaped.
constexpr Json::Style fileStyle{true, true};

// The member that holds a capability's flag (a switch, so a new capability without one fails
// to build).
constexpr bool AIAccess::*memberOf(AICapability capability)
{
    switch (capability) {
    case AICapability::read: return &AIAccess::canRead;
    case AICapability::search: return &AIAccess::canSearch;
    case AICapability::file: return &AIAccess::canFile;
    case AICapability::createNotes: return &AIAccess::canCreateNotes;
    case AICapability::createFolders: return &AIAccess::canCreateFolders;
    case AICapability::append: return &AIAccess::canAppend;
    case AICapability::editNotes: return &AIAccess::canEditNotes;
    case AICapability::manageTasks: return &AIAccess::canManageTasks;
    case AICapability::editDiagrams: return &AIAccess::canEditDiagrams;
    case AICapability::manageFolders: return &AIAccess::canManageFolders;
    case AICapability::trash: return &AIAccess::canTrash;
    case AICapability::sync: return &AIAccess::canSync;
    case AICapability::readEmail: return &AIAccess::canReadEmail;
    case AICapability::draftEmail: return &AIAccess::canDraftEmail;
    case AICapability::manageEmail: return &AIAccess::canManageEmail;
    }
    // Callers use the result without a null check, so each capability needs its case above.
    return nullptr;
}

struct Flag
{
    QLatin1StringView key;
    bool AIAccess::*member;
};

// Every flag of the file: one per capability, then the assistants'.
constexpr std::array<Flag, aiCapabilityTable.size() + 2> flags = [] {
    // The + 2 must match the entries appended after the loop. One too many fails to compile, as
    // the array is built at compile time; one too few would leave an entry with a null member.
    std::array<Flag, aiCapabilityTable.size() + 2> out{};
    std::size_t i = 0;
    for (const AICapabilityRow &capability : aiCapabilityTable)
        out[i++] = Flag{capability.flag, memberOf(capability.capability)};
    out[i++] = Flag{"allowsClaude"_L1, &AIAccess::allowsClaude};
    out[i++] = Flag{"allowsCodex"_L1, &AIAccess::allowsCodex};
    return out;
}();

} // namespace

bool AIAccess::allows(AICapability capability) const
{
    return this->*memberOf(capability);
}

QString AIAccess::defaultDirectory()
{
    return SupportDirectory::defaultPath();
}

QByteArray AIAccess::encoded() const
{
    QJsonObject object;
    if (vaultPath)
        object.insert("vaultPath"_L1, *vaultPath);
    for (const Flag &flag : flags)
        object.insert(flag.key, this->*flag.member);
    object.insert("approval"_L1, approval.rawValue());
    return Json::write(object, fileStyle);
}

// One value of the wrong kind rejects everything: {"allowsClaude": true, "allowsCodex": 1} gives
// nullopt, not a record with Claude allowed. Unknown keys are ignored.
std::optional<AIAccess> AIAccess::decode(const QByteArray &bytes)
{
    // Strictly: a hand-written file may hold a shell's "\ ", which is no JSON escape.
    const auto object = Json::parseObject(bytes);
    if (!object)
        return std::nullopt;

    // Each key on its own: missing or null takes the default, another kind spoils the record.
    AIAccess access;
    // value() returns Undefined for a missing key and Null for a written null, hence the two tests
    // below.
    const QJsonValue path = object->value("vaultPath"_L1);
    if (path.isString())
        access.vaultPath = path.toString();
    else if (!path.isUndefined() && !path.isNull())
        return std::nullopt;
    for (const Flag &flag : flags) {
        const QJsonValue value = object->value(flag.key);
        if (value.isBool())
            access.*flag.member = value.toBool();
        else if (!value.isUndefined() && !value.isNull())
            return std::nullopt;
    }
    const QJsonValue approval = object->value("approval"_L1);
    if (approval.isString()) {
        const auto level = ApprovalLevel::fromRawValue(approval.toString());
        if (!level)
            return std::nullopt;
        access.approval = *level;
    } else if (!approval.isUndefined() && !approval.isNull()) {
        return std::nullopt;
    }
    return access;
}

AIAccess AIAccess::load(const QString &directory)
{
    // Anything but a readable regular file of sane size (a FIFO, a device) reads as no access.
    try {
        const QByteArray bytes = FileSystem::readFile(QDir(directory).filePath(QLatin1StringView(fileName)),
                                                      FileSystem::settingsLimit);
        // A malformed record ends in the same defaults as an unreadable file, so the caller can't
        // tell them apart.
        return decode(bytes).value_or(AIAccess{});
    } catch (const FileError &) {
        return {};
    }
}

QJsonObject AIAccess::capabilityMembers() const
{
    QJsonObject object;
    for (const AICapabilityRow &capability : aiCapabilityTable)
        object.insert(capability.flag, allows(capability.capability));
    object.insert("approval"_L1, approval.rawValue());
    return object;
}

void AIAccess::patch(const QString &directory, QLatin1StringView key, const QJsonValue &value)
{
    QJsonObject members;
    // Inserting Undefined into a QJsonObject removes the key, which would leave an empty patch
    // that changes nothing. Null stays in the object and tells the other overload to remove the
    // member.
    members.insert(key, value.isUndefined() ? QJsonValue(QJsonValue::Null) : value);
    patch(directory, members);
}

// Null removes a member, so decode then gives its default; other values are stored unchecked. A
// value of the wrong kind would make decode reject the whole record.
void AIAccess::patch(const QString &directory, const QJsonObject &members)
{
    const QString path = QDir(directory).filePath(QLatin1StringView(fileName));
    // Opened as the reads open it: a FIFO or a device in the file's place fails at once.
    std::optional<QByteArray> bytes;
    try {
        bytes = FileSystem::readFile(path, FileSystem::settingsLimit);
    } catch (const FileError &error) {
        // Only a missing file may be started afresh; any other error leaves the file untouched.
        if (error.systemError() != ENOENT)
            throw;
    }
    QJsonObject object;
    if (bytes) {
        const auto stored = Json::parseObject(*bytes);
        if (!stored)
            throw Error(Catalog::fill(Catalog::tr("Zelk can't read the AI permissions in %@, so it left the file as it "
                                                  "is. Fix or remove the file."), {path}));
        object = *stored;
    } else {
        // Starting from the encoded defaults writes out every flag, not just the patched members.
        object = *Json::parseObject(AIAccess{}.encoded());
    }
    for (auto member = members.begin(); member != members.end(); ++member) {
        if (member.value().isUndefined() || member.value().isNull())
            object.remove(member.key());
        else
            object.insert(member.key(), member.value());
    }
    // Comes after the reading and parsing, so a patch that fails there creates no directory.
    SupportDirectory::ensure(directory);
    TextFile::writeBytes(path, Json::write(object, fileStyle));
}

void AIAccess::save(const QString &directory) const
{
    SupportDirectory::ensure(directory);
    // The atomic replace keeps the mode of the file it replaces.
    TextFile::writeBytes(QDir(directory).filePath(QLatin1StringView(fileName)), encoded());
}

} // namespace zelk
