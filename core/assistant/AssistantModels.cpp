/*
 * Loads and saves the assistant and model picked for each task, and works out which models a
 * provider offers and which one its tool is configured to use. The lookups go to files under the
 * home folder passed in, on every call and without a cache, and turn a missing or unusable file
 * into an empty list or nothing. Saved choices and offered models are never checked against each
 * other here, so a loaded model may be one that options() doesn't list.
 */
#include "assistant/AssistantModels.h"

#include "support/Json.h"
#include "support/Text.h"
#include "support/TextFile.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>

namespace zelk {

namespace {

// Nothing means the file couldn't be opened. An empty file still gives bytes, and it is left to
// the JSON parsing to turn them down.
std::optional<QByteArray> readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

// An empty array passes, since it holds nothing that isn't an object.
bool allObjects(const QJsonArray &array)
{
    for (const QJsonValue &value : array)
        if (!value.isObject())
            return false;
    return true;
}

} // namespace

QString AssistantTask::providerKey() const
{
    // The task's raw value is part of the stored key, for example "assistant.mail.provider", so
    // changing a raw value would leave earlier choices under a key that is no longer read.
    return QStringLiteral("assistant.") + rawValue() + QStringLiteral(".provider");
}

QString AssistantTask::modelKey() const
{
    return QStringLiteral("assistant.") + rawValue() + QStringLiteral(".model");
}

AssistantChoice AssistantChoice::load(AssistantTask task, const QSettings &defaults)
{
    const auto stringAt = [&defaults](const QString &key) -> std::optional<QString> {
        const QVariant value = defaults.value(key);
        // Tests the stored type instead of converting, so a number or a list under the key counts
        // as missing rather than becoming text.
        if (value.typeId() != QMetaType::QString)
            return std::nullopt;
        return value.toString();
    };
    AssistantChoice choice;
    if (const auto provider = stringAt(task.providerKey()))
        choice.provider = AssistantProvider::fromRawValue(*provider);
    choice.model = stringAt(task.modelKey()).value_or(QString());
    return choice;
}

void AssistantChoice::save(AssistantTask task, QSettings &defaults) const
{
    // A key left behind would bring the old provider back at the next load, so having no provider
    // must delete it.
    if (provider)
        defaults.setValue(task.providerKey(), provider->rawValue());
    else
        defaults.remove(task.providerKey());
    defaults.setValue(task.modelKey(), model);
}

QList<AssistantModel> AssistantModels::options(AssistantProvider provider, const QString &home)
{
    if (provider == AssistantProvider::codex)
        return codex(home + QStringLiteral("/.codex/models_cache.json"));
    // This list is fixed in code: home plays no part and no file is read.
    return {
        {QStringLiteral("fable"), QStringLiteral("Fable")},
        {QStringLiteral("opus"), QStringLiteral("Opus")},
        {QStringLiteral("sonnet"), QStringLiteral("Sonnet")},
        {QStringLiteral("haiku"), QStringLiteral("Haiku")},
    };
}

QList<AssistantModel> AssistantModels::codex(const QString &cachePath)
{
    const auto bytes = readFile(cachePath);
    if (!bytes)
        return {};
    const auto document = Json::parseStrict(*bytes);
    if (!document)
        return {};
    QJsonArray entries;
    // Two layouts are accepted: an object with a "models" array, or a bare array at the top. In
    // either one, a single element that isn't an object rejects the whole array and the result is
    // empty.
    const QJsonValue models = document->isObject() ? document->object().value(QLatin1StringView("models")) : QJsonValue();
    if (models.isArray() && allObjects(models.toArray()))
        entries = models.toArray();
    else if (document->isArray() && allObjects(document->array()))
        entries = document->array();

    QList<AssistantModel> out;
    for (const QJsonValue &value : std::as_const(entries)) {
        const QJsonObject entry = value.toObject();
        const QJsonValue slug = entry.value(QLatin1StringView("slug"));
        // From here on a bad entry costs only itself: one without a text slug has no identifier to
        // pass to the tool and is skipped.
        if (!slug.isString())
            continue;
        const QJsonValue visibility = entry.value(QLatin1StringView("visibility"));
        // Only the exact text "hide" leaves a model out; a missing or different visibility keeps
        // it listed.
        if (visibility.isString() && visibility.toString() == QLatin1StringView("hide"))
            continue;
        const QJsonValue displayName = entry.value(QLatin1StringView("display_name"));
        out.append({slug.toString(), displayName.isString() ? displayName.toString() : slug.toString()});
    }
    return out;
}

std::optional<QString> AssistantModels::defaultModel(AssistantProvider provider, const QString &home)
{
    if (provider == AssistantProvider::codex) {
        const auto text = TextFile::tryRead(home + QStringLiteral("/.codex/config.toml"));
        if (!text)
            return std::nullopt;
        return codexDefault(*text);
    }
    const auto bytes = readFile(home + QStringLiteral("/.claude/settings.json"));
    if (!bytes)
        return std::nullopt;
    const auto settings = Json::parseObject(*bytes);
    if (!settings)
        return std::nullopt;
    const QJsonValue model = settings->value(QLatin1StringView("model"));
    // An empty model text counts as not configured, so callers never receive an empty default.
    if (model.isString() && !model.toString().isEmpty())
        return model.toString();
    return std::nullopt;
}

std::optional<QString> AssistantModels::codexDefault(const QString &configuration)
{
    static const QString quotes = QStringLiteral("\"'");
    for (const QString &rawLine : Text::splitLinesAnyBreak(configuration)) {
        const QString line = Text::trimSpacesAndTabs(rawLine);
        // The first table header ends the top-level table.
        if (line.startsWith(QLatin1Char('[')))
            return std::nullopt;
        qsizetype start = 0;
        while (start < line.size() && line.at(start) == QLatin1Char('='))
            ++start;
        // The first equals sign after the start ends the key, so the value may contain more of
        // them: model = "a=b" gives the key model and the value "a=b", quotes still on.
        const qsizetype equals = line.indexOf(QLatin1Char('='), start);
        if (equals < 0)
            continue;
        const QString key = Text::trimSpacesAndTabs(QStringView(line).sliced(start, equals - start));
        QString value = Text::trimSpacesAndTabs(QStringView(line).sliced(equals + 1));
        // The whole key must match, which passes over longer names such as model_provider and
        // commented lines, whose key begins with "#".
        if (key.isEmpty() || value.isEmpty() || key != QLatin1StringView("model"))
            continue;
        qsizetype from = 0;
        qsizetype to = value.size();
        // Strips quotes of both kinds from each end: for "abc" with its quotes, size 5, from
        // becomes 1 and to becomes 4, leaving abc.
        while (from < to && quotes.contains(value.at(from)))
            ++from;
        while (to > from && quotes.contains(value.at(to - 1)))
            --to;
        // A value made only of quotes ends the search with nothing; later lines aren't tried.
        if (from == to)
            return std::nullopt;
        return value.sliced(from, to - from);
    }
    return std::nullopt;
}

QString AssistantModels::name(const QString &modelID, AssistantProvider provider, const QString &home)
{
    // Goes through options(), so a Codex lookup reads the cache file each time, and a model hidden
    // there is shown by its identifier.
    for (const AssistantModel &model : options(provider, home))
        if (model.id == modelID)
            return model.name;
    return modelID;
}

} // namespace zelk
