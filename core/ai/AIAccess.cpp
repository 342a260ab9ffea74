#include "ai/AIAccess.h"

#include "support/SupportDirectory.h"
#include "support/FileSystem.h"
#include "support/Json.h"
#include "support/TextFile.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <array>

namespace zelk {

namespace {

using namespace Qt::Literals::StringLiterals;

// The file's layout: pretty, keys sorted, "/" escaped.
constexpr Json::Style fileStyle{true, true};

struct Flag
{
    QLatin1StringView key;
    bool AIAccess::*member;
};

constexpr std::array<Flag, 17> flags{{
    {"canRead"_L1, &AIAccess::canRead},
    {"canSearch"_L1, &AIAccess::canSearch},
    {"canFile"_L1, &AIAccess::canFile},
    {"canCreateNotes"_L1, &AIAccess::canCreateNotes},
    {"canCreateFolders"_L1, &AIAccess::canCreateFolders},
    {"canAppend"_L1, &AIAccess::canAppend},
    {"canEditNotes"_L1, &AIAccess::canEditNotes},
    {"canManageTasks"_L1, &AIAccess::canManageTasks},
    {"canEditDiagrams"_L1, &AIAccess::canEditDiagrams},
    {"canManageFolders"_L1, &AIAccess::canManageFolders},
    {"canTrash"_L1, &AIAccess::canTrash},
    {"canSync"_L1, &AIAccess::canSync},
    {"canReadEmail"_L1, &AIAccess::canReadEmail},
    {"canDraftEmail"_L1, &AIAccess::canDraftEmail},
    {"canManageEmail"_L1, &AIAccess::canManageEmail},
    {"allowsClaude"_L1, &AIAccess::allowsClaude},
    {"allowsCodex"_L1, &AIAccess::allowsCodex},
}};

} // namespace

bool AIAccess::allows(AICapability capability) const
{
    // The first fifteen flags follow the order of AICapability.
    return this->*flags[std::size_t(capability)].member;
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

std::optional<AIAccess> AIAccess::decode(const QByteArray &bytes)
{
    // Strictly: a hand-written file may hold a shell's "\ ", which is no JSON escape.
    const auto object = Json::parseObject(bytes);
    if (!object)
        return std::nullopt;

    // Each key on its own: missing or null takes the default, another kind spoils the record.
    AIAccess access;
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
        return decode(bytes).value_or(AIAccess{});
    } catch (const FileError &) {
        return {};
    }
}

void AIAccess::save(const QString &directory) const
{
    SupportDirectory::ensure(directory);
    // The atomic replace keeps the mode of the file it replaces.
    TextFile::writeBytes(QDir(directory).filePath(QLatin1StringView(fileName)), encoded());
}

} // namespace zelk
