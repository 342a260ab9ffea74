// The MCP server's tool catalogue: the 56 tools in their fixed order, each with its name,
// description, argument schema, read-only and destructive hints and the permission it needs.
// It is data only: handlers read the arguments it declares; nothing here checks or runs a call.
#pragma once

#include "ai/AICapability.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace zelk {

struct ToolDefinition
{
    QString name;
    QString description;
    // {"type": "object", "properties": {...}, "required": [...]}
    QJsonObject inputSchema;
    bool readOnly = false;
    bool destructive = false;
    // It changes or removes what already exists in the vault (so it waits at the important
    // approval level).
    bool changesWhatExists = false;
    // The permission a call needs; nothing for the tools that are always allowed (the guides).
    std::optional<AICapability> capability;

    // The tools/list entry: name, description, inputSchema and annotations.
    QJsonObject toJson() const;
};

namespace ToolCatalogue {

// Every tool in catalogue order (search_notes first, sync_now last).
const std::vector<ToolDefinition> &tools();
// The tool of that exact name, or nothing.
const ToolDefinition *find(QStringView name);

// The value of the `tools` member of a tools/list result: every tool, or only those that read.
QJsonArray toJson(bool readingOnly = false);

// Names in catalogue order: all 56; the 29 that only read; the 27 that change something.
// The assistants' allow and deny lists are made from these.
const QStringList &toolNames();
const QStringList &readOnlyToolNames();
const QStringList &changingToolNames();

} // namespace ToolCatalogue

} // namespace zelk
