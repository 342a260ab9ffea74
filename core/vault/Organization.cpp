/*
 * Maps top-level folder names to roles and back by walking an ordered list of places from the
 * front. The list comes from a built-in layout, from given folder names or from JSON. Both read()
 * overloads pass the bytes through decode() and fall back on para(), so a file that does not
 * decode still gives a usable layout.
 */
#include "vault/Organization.h"

#include "support/Json.h"
#include "support/Text.h"
#include "support/TextFile.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>

namespace zelk {

bool Organization::Place::operator==(const Place &other) const
{
    return role == other.role && Text::exactlyEqual(folder, other.folder);
}

QString Organization::fileName()
{
    return QStringLiteral(".zelk/organization.json");
}

Organization Organization::para()
{
    return {Method::para,
            {{Bucket::inbox, QStringLiteral("Inbox")},
             {Bucket::projects, QStringLiteral("Projects")},
             {Bucket::areas, QStringLiteral("Areas")},
             {Bucket::resources, QStringLiteral("Resources")},
             {Bucket::archive, QStringLiteral("Archive")}}};
}

std::optional<Bucket> Organization::role(QStringView folderName) const
{
    for (const Place &place : places)
        if (Text::caseInsensitiveEqual(place.folder, folderName))
            return place.role;
    // The list is asked first, so a listed folder keeps its given role whatever its name suggests.
    // With projects given to "Work", role(u"work") is projects; an unlisted folder goes to
    // Bucket::matching under para and has no role under the other methods.
    if (method == Method::para)
        return Bucket::matching(folderName);
    return std::nullopt;
}

std::optional<Organization::Place> Organization::place(Bucket role) const
{
    for (const Place &place : places)
        if (place.role == role)
            return place;
    return std::nullopt;
}

Organization Organization::templateFor(Method method, Guide::Language language)
{
    // Folder names per language: English, Portuguese, Spanish.
    auto pick = [language](const char16_t *en, const char16_t *pt, const char16_t *es) {
        switch (language) {
        case Guide::Language::portuguese: return QString::fromUtf16(pt);
        case Guide::Language::spanish: return QString::fromUtf16(es);
        case Guide::Language::english: break;
        }
        return QString::fromUtf16(en);
    };
    // The inbox keeps this name in all three languages; para() takes no language, so its names
    // stay English too.
    const Place inbox{Bucket::inbox, QStringLiteral("Inbox")};
    switch (method) {
    case Method::zelk:
        return {method,
                {inbox,
                 {Bucket::sources, pick(u"Sources", u"Fontes", u"Fuentes")},
                 {Bucket::resources, pick(u"Knowledge", u"Conhecimento", u"Conocimiento")},
                 {Bucket::projects, pick(u"In progress", u"Em andamento", u"En curso")},
                 {Bucket::archive, pick(u"Done", u"Concluído", u"Terminado")}}};
    case Method::para:
        return para();
    case Method::ideas:
        return {method,
                {inbox,
                 {Bucket::sources, pick(u"Sources", u"Fontes", u"Fuentes")},
                 {Bucket::resources, pick(u"Ideas", u"Ideias", u"Ideas")},
                 {Bucket::archive, pick(u"Archive", u"Arquivo", u"Archivo")}}};
    case Method::custom:
        return {method, {inbox}};
    }
    return para();
}

Organization Organization::custom(const QStringList &folders)
{
    // Two lists put the inboxes in front, while each group keeps the order of `folders`.
    QList<Place> inboxes;
    QList<Place> others;
    for (const QString &name : folders) {
        if (name.startsWith(QLatin1Char('.')))
            continue;
        // A name that matches no role becomes resources, so role() later has an answer for it.
        // Folders sharing a role are all kept, and place() returns the first.
        const Bucket role = Bucket::matching(name).value_or(Bucket::resources);
        (role == Bucket::inbox ? inboxes : others) << Place{role, name};
    }
    // Adds only the entry, not a folder on disk, so that place(Bucket::inbox) finds something even
    // when `folders` is empty.
    if (inboxes.isEmpty())
        inboxes << Place{Bucket::inbox, QStringLiteral("Inbox")};
    return {Method::custom, inboxes + others};
}

QByteArray Organization::encode() const
{
    // The array keeps the order of `places`, which the lookups depend on.
    QJsonArray list;
    for (const Place &place : places)
        list.append(QJsonObject{{QStringLiteral("role"), place.role.rawValue()},
                                {QStringLiteral("folder"), place.folder}});
    const QJsonObject object{{QStringLiteral("method"), method.rawValue()},
                             {QStringLiteral("places"), list}};
    return Json::write(object, Json::pretty);
}

std::optional<Organization> Organization::decode(const QByteArray &json)
{
    // Standard JSON only (one leading byte-order mark allowed): a damaged file reads as none.
    const auto object = Json::parseObject(json);
    if (!object)
        return std::nullopt;
    const QJsonValue methodValue = object->value(QStringLiteral("method"));
    const QJsonValue placesValue = object->value(QStringLiteral("places"));
    // value() gives Undefined for a missing key, which fails these checks just as a wrong type
    // does.
    if (!methodValue.isString() || !placesValue.isArray())
        return std::nullopt;
    const auto method = Method::fromRawValue(methodValue.toString());
    if (!method)
        return std::nullopt;
    Organization organization{*method, {}};
    // One bad entry rejects the whole file: two good places and a third of unknown role give
    // nothing, not a list of two. An empty array passes and gives no places.
    for (const QJsonValue &entry : placesValue.toArray()) {
        if (!entry.isObject())
            return std::nullopt;
        const QJsonObject place = entry.toObject();
        const QJsonValue role = place.value(QStringLiteral("role"));
        const QJsonValue folder = place.value(QStringLiteral("folder"));
        if (!role.isString() || !folder.isString())
            return std::nullopt;
        const auto bucket = Bucket::fromRawValue(role.toString());
        if (!bucket)
            return std::nullopt;
        organization.places << Place{*bucket, folder.toString()};
    }
    return organization;
}

Organization Organization::read(const QString &path)
{
    try {
        // A refusal by decode() and a FileError both end in para(), so the result does not tell a
        // damaged file from one holding that layout.
        return decode(FileSystem::readFile(path, FileSystem::settingsLimit)).value_or(para());
    } catch (const FileError &) {
        return para();
    }
}

Organization Organization::read(const FileSystem::Tree &vault)
{
    const auto bytes = vault.tryRead(fileName(), FileSystem::settingsLimit);
    return bytes ? decode(*bytes).value_or(para()) : para();
}

} // namespace zelk
