/*
 * Converts the two appearance maps to and from JSON and loads them from disk. Both read overloads
 * end in decode, which accepts a document whole or not at all, and they turn its refusal into an
 * empty appearance, so callers never handle an error.
 */
#include "vault/Appearance.h"

#include "support/Json.h"

#include <QFile>
#include <QJsonObject>

namespace zelk {

namespace {

QJsonObject toObject(const QMap<QString, QString> &map)
{
    QJsonObject object;
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        object.insert(it.key(), it.value());
    return object;
}

// One value that isn't a string refuses the whole map, not just its entry. A missing key arrives
// here as an undefined value and is refused too.
std::optional<QMap<QString, QString>> toMap(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    QMap<QString, QString> map;
    const QJsonObject object = value.toObject();
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        if (!it.value().isString())
            return std::nullopt;
        map.insert(it.key(), it.value().toString());
    }
    return map;
}

} // namespace

QString VaultAppearance::fileName()
{
    return QStringLiteral(".zelk/appearance.json");
}

QByteArray VaultAppearance::encode() const
{
    // decode looks up these same two keys and needs both, so an empty map is still written, as an
    // empty object.
    const QJsonObject object{{QStringLiteral("folderIcons"), toObject(folderIcons)},
                             {QStringLiteral("tagColors"), toObject(tagColors)}};
    return Json::write(object, Json::compactEscapingSlash);
}

std::optional<VaultAppearance> VaultAppearance::decode(const QByteArray &json)
{
    // Standard JSON only (one leading byte-order mark allowed): a damaged file reads as none.
    const auto object = Json::parseObject(json);
    if (!object)
        return std::nullopt;
    auto icons = toMap(object->value(QStringLiteral("folderIcons")));
    auto colors = toMap(object->value(QStringLiteral("tagColors")));
    // One good map is not kept without the other.
    if (!icons || !colors)
        return std::nullopt;
    return VaultAppearance{std::move(*icons), std::move(*colors)};
}

VaultAppearance VaultAppearance::read(const QString &path)
{
    try {
        // value_or covers bytes that don't decode; the catch covers a file that can't be read.
        return decode(FileSystem::readFile(path, FileSystem::settingsLimit)).value_or(VaultAppearance{});
    } catch (const FileError &) {
        return {};
    }
}

VaultAppearance VaultAppearance::read(const FileSystem::Tree &vault)
{
    const auto bytes = vault.tryRead(fileName(), FileSystem::settingsLimit);
    return bytes ? decode(*bytes).value_or(VaultAppearance{}) : VaultAppearance{};
}

} // namespace zelk
