// The assistant and model chosen for the mail and meeting features, kept in the user defaults,
// and the models each tool offers, read from the tools' own files in the home folder.
// Those files are only read, never written; nothing here fails visibly.
#pragma once

#include "assistant/AssistantRequest.h"
#include "support/RawValue.h"

#include <QList>
#include <QSettings>
#include <QString>
#include <optional>

namespace zelk {

struct AssistantTask : RawValueEnum<AssistantTask>
{
    enum Value : quint8 { mail, meetings };
    // Also the id.
    static constexpr std::array<QStringView, 2> rawValues{u"mail", u"meetings"};

    constexpr AssistantTask(Value v = mail) : value(v) {}
    constexpr operator Value() const { return value; }

    QString id() const { return rawValue(); }

    // "assistant.<task>.provider" and "assistant.<task>.model".
    QString providerKey() const;
    QString modelKey() const;

    Value value;
};

inline size_t qHash(AssistantTask task, size_t seed = 0) { return ::qHash(int(task.value), seed); }

struct AssistantChoice
{
    // Nothing = no assistant chosen for the task.
    std::optional<AssistantProvider> provider;
    // Empty = the tool's default model.
    QString model;

    bool operator==(const AssistantChoice &other) const
    {
        return model == other.model && provider.has_value() == other.provider.has_value()
               && (!provider || provider->value == other.provider->value);
    }

    // A missing or unknown provider text reads as no provider, a missing model as empty.
    static AssistantChoice load(AssistantTask task, const QSettings &defaults);
    // Removes the provider key when there is no provider; stores the model even when empty.
    void save(AssistantTask task, QSettings &defaults) const;
};

struct AssistantModel
{
    QString id;   // passed to the tool
    QString name; // shown to the user

    bool operator==(const AssistantModel &) const = default;
};

namespace AssistantModels {

// Claude's fixed list; Codex's from ~/.codex/models_cache.json, read afresh each time.
QList<AssistantModel> options(AssistantProvider provider, const QString &home);
// The models of a Codex model cache file; empty when it is missing or not understood.
QList<AssistantModel> codex(const QString &cachePath);
// The tool's own configured default model, or nothing.
std::optional<QString> defaultModel(AssistantProvider provider, const QString &home);
// The top-level "model" setting of a Codex config.toml text, read line by line.
std::optional<QString> codexDefault(const QString &configuration);
// The model's display name, or the identifier itself when it is not offered.
QString name(const QString &modelID, AssistantProvider provider, const QString &home);

} // namespace AssistantModels

} // namespace zelk
