/*
 * Holds the tool catalogue to what clients are promised, from two sides: the definitions that
 * tools() and find() hand out, and the JSON of toJson(). Names, order, marks, capabilities and
 * argument schemas are compared with lists spelled out in the tests, so adding, renaming or moving
 * a tool means changing several of them together. Two checks draw on something outside the code: a
 * Python script reads the written JSON, and a stored fixture is compared with it entry by entry.
 * The tests only read the catalogue and share no state, so they can run in any order.
 */
#include "mcp/ToolCatalogue.h"
#include "support/Json.h"
#include "support/Regex.h"

#include "TestSupport.h"

#include <QJsonDocument>
#include <QProcess>
#include <QSet>
#include <gtest/gtest.h>

using namespace zelk;
using namespace Qt::Literals::StringLiterals;

namespace {

// As a set, because the order of members carries no meaning in JSON and the tests ask only which
// ones exist.
QSet<QString> keysOf(const QJsonObject &object)
{
    const QStringList keys = object.keys();
    return QSet<QString>(keys.begin(), keys.end());
}

QSet<QString> setOf(const QStringList &list)
{
    return QSet<QString>(list.begin(), list.end());
}

// An unknown tool records a failure and gives an empty object, so the caller goes on to its own
// checks without a null pointer.
QJsonObject schemaOf(const QString &tool)
{
    const ToolDefinition *definition = ToolCatalogue::find(tool);
    EXPECT_NE(definition, nullptr) << tool.toStdString();
    return definition ? definition->inputSchema : QJsonObject();
}

// A name the tool doesn't have gives an empty object and records nothing, since a missing
// QJsonValue turns into an empty object at each step.
QJsonObject argument(const QString &tool, const QString &name)
{
    return schemaOf(tool).value(u"properties"_s).toObject().value(name).toObject();
}

// An argument schema: only type, enum, description and items; element schemas of objects may
// carry properties and required as well.
void checkArgument(const QString &where, const QJsonObject &schema, bool elementOfArray)
{
    static const QSet<QString> types{u"string"_s, u"integer"_s, u"number"_s, u"boolean"_s, u"array"_s, u"object"_s};
    QSet<QString> allowed{u"type"_s, u"enum"_s, u"description"_s, u"items"_s};
    if (elementOfArray)
        allowed += {u"properties"_s, u"required"_s};
    const std::string at = where.toStdString();
    // subtract() leaves the members that aren't allowed. An argument directly under a tool may not
    // carry properties, so an object with named members can be described only as the element of an
    // array.
    EXPECT_TRUE(keysOf(schema).subtract(allowed).isEmpty()) << at;
    const QString type = schema.value(u"type"_s).toString();
    EXPECT_TRUE(types.contains(type)) << at;
    // Both ways at once: an array must say what it holds, and nothing else may have items.
    EXPECT_EQ(schema.contains(u"items"_s), type == u"array"_s) << at;
    if (schema.contains(u"description"_s)) {
        const QString text = schema.value(u"description"_s).toString();
        EXPECT_FALSE(text.isEmpty()) << at;
        EXPECT_EQ(text, text.trimmed()) << at;
    }
    if (schema.contains(u"enum"_s)) {
        EXPECT_EQ(type, u"string"_s) << at;
        const QJsonArray values = schema.value(u"enum"_s).toArray();
        // An enum needs at least two values, all of them strings and none repeated; seen collects
        // the ones met so far.
        EXPECT_GE(values.size(), 2) << at;
        QSet<QString> seen;
        for (const QJsonValue &value : values) {
            EXPECT_TRUE(value.isString()) << at;
            EXPECT_FALSE(seen.contains(value.toString())) << at;
            seen.insert(value.toString());
        }
    }
    if (schema.contains(u"properties"_s)) {
        EXPECT_EQ(type, u"object"_s) << at;
        const QJsonObject properties = schema.value(u"properties"_s).toObject();
        // A member of an element is checked as an ordinary argument again, so it can't carry
        // properties itself; only a further array can hold objects with members.
        for (auto it = properties.begin(); it != properties.end(); ++it)
            checkArgument(where + u'.' + it.key(), it.value().toObject(), false);
        // A missing required turns into an empty array, so the loop doesn't run and the list stays
        // optional for elements.
        for (const QJsonValue &name : schema.value(u"required"_s).toArray())
            EXPECT_TRUE(properties.contains(name.toString())) << at;
    }
    // Goes down one level per array and adds [] to the path. For create_diagram.add_strokes the
    // calls reach add_strokes[], then add_strokes[].points, points[] and points[][], where the
    // type is number and the descent ends.
    if (type == u"array"_s)
        checkArgument(where + u"[]"_s, schema.value(u"items"_s).toObject(), true);
}

} // namespace

TEST(ToolCatalogue, NamesInOrderAndTheTwoLists)
{
    // Compared as a list, so the order counts too: a tool added to the catalogue has to go into
    // the same place here.
    const QStringList all{
        u"search_notes"_s, u"list_notes"_s, u"read_note"_s, u"list_folders"_s, u"list_tags"_s, u"move_note"_s,
        u"add_email"_s, u"list_emails"_s, u"search_emails"_s, u"read_email"_s, u"draft_email"_s,
        u"update_email"_s, u"create_note"_s, u"create_collection"_s, u"append_to_note"_s, u"update_note"_s,
        u"rename_note"_s, u"trash_note"_s, u"create_folder"_s, u"rename_folder"_s, u"move_folder"_s,
        u"trash_folder"_s, u"list_tasks"_s, u"add_task"_s, u"update_task"_s, u"add_task_note"_s,
        u"remove_task"_s, u"list_diagrams"_s, u"read_diagram"_s, u"create_diagram"_s, u"update_diagram"_s,
        u"rename_diagram"_s, u"trash_diagram"_s, u"get_overview"_s, u"list_collections"_s,
        u"get_connections"_s, u"list_meetings"_s, u"get_live_transcript"_s, u"get_shared_screen"_s,
        u"get_organization"_s, u"get_context_map"_s, u"get_project_context"_s, u"update_project_context"_s,
        u"add_source"_s, u"list_unprocessed_sources"_s, u"run_query"_s, u"rename_tag"_s,
        u"open_daily_note"_s, u"list_skills"_s, u"read_skill"_s, u"get_context_health"_s,
        u"list_proposals"_s, u"list_guides"_s, u"read_guide"_s, u"sync_status"_s, u"sync_now"_s,
    };
    // Follows the order of the full list with the changing tools left out, because it too is
    // compared as a list.
    const QStringList readOnly{
        u"search_notes"_s, u"list_notes"_s, u"read_note"_s, u"list_folders"_s, u"list_tags"_s,
        u"list_emails"_s, u"search_emails"_s, u"read_email"_s, u"list_tasks"_s, u"list_diagrams"_s,
        u"read_diagram"_s, u"get_overview"_s, u"list_collections"_s, u"get_connections"_s,
        u"list_meetings"_s, u"get_live_transcript"_s, u"get_shared_screen"_s, u"get_organization"_s,
        u"get_context_map"_s, u"get_project_context"_s, u"list_unprocessed_sources"_s, u"run_query"_s,
        u"list_skills"_s, u"read_skill"_s, u"get_context_health"_s, u"list_proposals"_s,
        u"list_guides"_s, u"read_guide"_s, u"sync_status"_s,
    };
    ASSERT_EQ(all.size(), 56);
    ASSERT_EQ(readOnly.size(), 29);
    EXPECT_EQ(ToolCatalogue::toolNames(), all);
    EXPECT_EQ(ToolCatalogue::readOnlyToolNames(), readOnly);

    // Built from the two lists rather than written out: what is not read-only is changing, which
    // gives 56 - 29 = 27 names in catalogue order.
    QStringList changing;
    for (const QString &name : all) {
        if (!readOnly.contains(name))
            changing.append(name);
    }
    EXPECT_EQ(ToolCatalogue::changingToolNames(), changing);
    EXPECT_EQ(changing.size(), 27);
    EXPECT_EQ(setOf(all).size(), 56) << "names are unique";

    // Lower-case words joined by single underscores: read_note fits, while read__note, _note and
    // note2 don't. Static, so the pattern is built once.
    static const Regex form(u"[a-z]+(_[a-z]+)*"_s);
    for (const QString &name : all)
        EXPECT_TRUE(form.matchesWhole(name)) << name.toStdString();
}

// Narrower than being a changing tool: 12 of the 27 are listed. create_note, append_to_note and
// move_note change something as well but aren't marked.
TEST(ToolCatalogue, TheToolsThatChangeWhatExists)
{
    // They wait for approval at the important level; every destructive tool is one of them.
    const QStringList expected{
        u"update_note"_s, u"rename_note"_s, u"trash_note"_s, u"rename_folder"_s, u"move_folder"_s,
        u"trash_folder"_s, u"remove_task"_s, u"update_diagram"_s, u"rename_diagram"_s, u"trash_diagram"_s,
        u"update_project_context"_s, u"rename_tag"_s,
    };
    QStringList found;
    for (const ToolDefinition &tool : ToolCatalogue::tools()) {
        if (tool.changesWhatExists)
            found.append(tool.name);
        // Two rules tie the marks together: destructive requires changesWhatExists, and read-only
        // rules it out, so no tool can be both read-only and destructive.
        if (tool.destructive) {
            EXPECT_TRUE(tool.changesWhatExists) << tool.name.toStdString();
        }
        if (tool.readOnly) {
            EXPECT_FALSE(tool.changesWhatExists) << tool.name.toStdString();
        }
    }
    EXPECT_EQ(found, expected);
}

TEST(ToolCatalogue, ListEntriesHaveExactlyTheirMembers)
{
    const QJsonArray list = ToolCatalogue::toJson();
    ASSERT_EQ(list.size(), 56);
    EXPECT_EQ(list.first().toObject().value(u"name"_s), QJsonValue(u"search_notes"_s));
    EXPECT_EQ(list.last().toObject().value(u"name"_s), QJsonValue(u"sync_now"_s));
    int readOnly = 0, destructive = 0;
    for (const QJsonValue &value : list) {
        const QJsonObject entry = value.toObject();
        const std::string name = entry.value(u"name"_s).toString().toStdString();
        // Set equality, so a member too many fails as well as a missing one.
        EXPECT_EQ(keysOf(entry), (QSet<QString>{u"name"_s, u"description"_s, u"inputSchema"_s, u"annotations"_s})) << name;
        EXPECT_TRUE(entry.value(u"description"_s).isString()) << name;
        EXPECT_FALSE(entry.value(u"description"_s).toString().isEmpty()) << name;

        const QJsonObject annotations = entry.value(u"annotations"_s).toObject();
        EXPECT_EQ(keysOf(annotations), (QSet<QString>{u"readOnlyHint"_s, u"destructiveHint"_s})) << name;
        // Checked before toBool(), which would turn a missing or mistyped hint into false and hide
        // it.
        ASSERT_TRUE(annotations.value(u"readOnlyHint"_s).isBool()) << name;
        ASSERT_TRUE(annotations.value(u"destructiveHint"_s).isBool()) << name;
        const bool isReadOnly = annotations.value(u"readOnlyHint"_s).toBool();
        const bool isDestructive = annotations.value(u"destructiveHint"_s).toBool();
        EXPECT_FALSE(isReadOnly && isDestructive) << name;
        // A bool adds 0 or 1, so these count the marked entries. The totals below leave 56 - 29 -
        // 4 = 23 tools that change something without being destructive.
        readOnly += isReadOnly;
        destructive += isDestructive;

        const QJsonObject schema = entry.value(u"inputSchema"_s).toObject();
        EXPECT_EQ(keysOf(schema), (QSet<QString>{u"type"_s, u"properties"_s, u"required"_s})) << name;
        EXPECT_EQ(schema.value(u"type"_s), QJsonValue(u"object"_s)) << name;
        ASSERT_TRUE(schema.value(u"properties"_s).isObject()) << name;
        ASSERT_TRUE(schema.value(u"required"_s).isArray()) << name;
        const QJsonObject properties = schema.value(u"properties"_s).toObject();
        QSet<QString> required;
        for (const QJsonValue &item : schema.value(u"required"_s).toArray()) {
            ASSERT_TRUE(item.isString()) << name;
            // Each required name has to be one of the properties, and the set catches a name
            // listed twice.
            EXPECT_TRUE(properties.contains(item.toString())) << name << " requires " << item.toString().toStdString();
            EXPECT_FALSE(required.contains(item.toString())) << name;
            required.insert(item.toString());
        }
        for (auto it = properties.begin(); it != properties.end(); ++it) {
            ASSERT_TRUE(it.value().isObject()) << name;
            // The path starts with the tool's name, as in list_notes.folder, so a failure deep in
            // a schema still says where it is.
            checkArgument(QString::fromStdString(name) + u'.' + it.key(), it.value().toObject(), false);
        }
    }
    EXPECT_EQ(readOnly, 29);
    EXPECT_EQ(destructive, 4);

    // Taken from the definitions, while the count above came from the JSON, so the two views have
    // to agree on the same 4 tools.
    QStringList destructiveNames;
    for (const ToolDefinition &tool : ToolCatalogue::tools()) {
        if (tool.destructive)
            destructiveNames.append(tool.name);
    }
    EXPECT_EQ(destructiveNames, (QStringList{u"trash_note"_s, u"trash_folder"_s, u"remove_task"_s, u"trash_diagram"_s}));
}

TEST(ToolCatalogue, ToolsWithoutArgumentsHaveAnEmptyObjectAndAnEmptyList)
{
    const QByteArray written = Json::write(ToolCatalogue::find(u"list_folders"_s)->toJson(), Json::compact);
    // Compared as text to show that the empty members are written out rather than left off. The
    // order is alphabetical because QJsonObject keeps its keys sorted.
    EXPECT_TRUE(written.contains(R"("inputSchema":{"properties":{},"required":[],"type":"object"})")) << written.toStdString();
    int withoutArguments = 0;
    for (const ToolDefinition &tool : ToolCatalogue::tools())
        withoutArguments += tool.inputSchema.value(u"properties"_s).toObject().isEmpty();
    EXPECT_EQ(withoutArguments, 15);
}

TEST(ToolCatalogue, FindIsExact)
{
    ASSERT_NE(ToolCatalogue::find(u"read_note"_s), nullptr);
    EXPECT_EQ(ToolCatalogue::find(u"read_note"_s)->name, u"read_note"_s);
    // Neither case nor a trailing space is forgiven, and an empty name finds nothing rather than
    // the first tool.
    EXPECT_EQ(ToolCatalogue::find(u"Read_Note"_s), nullptr);
    EXPECT_EQ(ToolCatalogue::find(u""_s), nullptr);
    EXPECT_EQ(ToolCatalogue::find(u"read_note "_s), nullptr);
}

// One row per capability: the tools it gates.
struct CapabilityCase
{
    AICapability capability;
    QStringList tools;
};

class ToolCapability : public ::testing::TestWithParam<CapabilityCase>
{
};

// Fails for a tool missing from the row as well as for one too many. A tool without a capability
// matches no row, since an empty optional never equals a value.
TEST_P(ToolCapability, GatesExactlyItsTools)
{
    QStringList found;
    for (const ToolDefinition &tool : ToolCatalogue::tools()) {
        if (tool.capability == GetParam().capability)
            found.append(tool.name);
    }
    EXPECT_EQ(setOf(found), setOf(GetParam().tools));
}

// The 15 rows name 54 tools in all; with the two that need no capability that makes the 56 of the
// catalogue. A tool has one capability at most, so no name may stand in two rows. The last
// argument names each test after the capability's flag, and GoogleTest needs those names to be
// unique.
INSTANTIATE_TEST_SUITE_P(
    EachCapability, ToolCapability,
    ::testing::Values(
        CapabilityCase{AICapability::read, {u"list_notes"_s, u"read_note"_s, u"list_folders"_s, u"list_tags"_s, u"list_tasks"_s,
                              u"list_diagrams"_s, u"read_diagram"_s, u"get_overview"_s, u"list_collections"_s,
                              u"get_connections"_s, u"list_meetings"_s, u"get_live_transcript"_s,
                              u"get_shared_screen"_s, u"get_organization"_s, u"get_context_map"_s,
                              u"get_project_context"_s, u"list_unprocessed_sources"_s, u"run_query"_s,
                              u"list_skills"_s, u"read_skill"_s, u"get_context_health"_s, u"list_proposals"_s,
                              u"sync_status"_s}},
        CapabilityCase{AICapability::search, {u"search_notes"_s}},
        CapabilityCase{AICapability::file, {u"move_note"_s}},
        CapabilityCase{AICapability::createNotes, {u"add_email"_s, u"create_note"_s, u"add_source"_s, u"open_daily_note"_s}},
        CapabilityCase{AICapability::createFolders, {u"create_collection"_s, u"create_folder"_s}},
        CapabilityCase{AICapability::append, {u"append_to_note"_s}},
        CapabilityCase{AICapability::editNotes, {u"update_note"_s, u"rename_note"_s, u"update_project_context"_s, u"rename_tag"_s}},
        CapabilityCase{AICapability::manageTasks, {u"add_task"_s, u"update_task"_s, u"add_task_note"_s, u"remove_task"_s}},
        CapabilityCase{AICapability::editDiagrams, {u"create_diagram"_s, u"update_diagram"_s, u"rename_diagram"_s}},
        CapabilityCase{AICapability::manageFolders, {u"rename_folder"_s, u"move_folder"_s}},
        CapabilityCase{AICapability::trash, {u"trash_note"_s, u"trash_folder"_s, u"trash_diagram"_s}},
        CapabilityCase{AICapability::sync, {u"sync_now"_s}},
        CapabilityCase{AICapability::readEmail, {u"list_emails"_s, u"search_emails"_s, u"read_email"_s}},
        CapabilityCase{AICapability::draftEmail, {u"draft_email"_s}},
        CapabilityCase{AICapability::manageEmail, {u"update_email"_s}}),
    [](const auto &info) { return row(info.param.capability).flag.toString().toStdString(); });

TEST(ToolCatalogue, OnlyTheGuidesNeedNoCapability)
{
    QStringList free;
    for (const ToolDefinition &tool : ToolCatalogue::tools()) {
        if (!tool.capability)
            free.append(tool.name);
    }
    // A tool added without a capability would appear here as a third name and fail the test.
    EXPECT_EQ(free, (QStringList{u"list_guides"_s, u"read_guide"_s}));
    EXPECT_FALSE(ToolCatalogue::find(u"list_guides"_s)->capability);
}

TEST(ToolCatalogue, OneArgumentNameCanMeanDifferentThings)
{
    // The whole schema, not only the text: equality also rules out an enum or other member in the
    // six folder arguments compared with it.
    const QJsonObject folderPath{{u"type"_s, u"string"_s}, {u"description"_s, u"A path from list_folders."_s}};
    for (const QString &tool : {u"move_note"_s, u"create_note"_s, u"rename_folder"_s, u"move_folder"_s,
                                u"trash_folder"_s, u"add_task"_s})
        EXPECT_EQ(argument(tool, u"folder"_s), folderPath) << tool.toStdString();
    EXPECT_EQ(argument(u"list_notes"_s, u"folder"_s).value(u"description"_s).toString(),
              u"Only notes in this folder, such as Projects/Website."_s);
    EXPECT_EQ(argument(u"list_tasks"_s, u"folder"_s).value(u"description"_s).toString(),
              u"Only tasks in this folder."_s);
    // Here folder is one of five kinds of mail folder, not a path. QJsonArray compares in order,
    // so the order of the choices is fixed too.
    EXPECT_EQ(argument(u"list_emails"_s, u"folder"_s).value(u"enum"_s).toArray(),
              QJsonArray({u"inbox"_s, u"sent"_s, u"archive"_s, u"trash"_s, u"spam"_s}));
    EXPECT_EQ(argument(u"add_task"_s, u"priority"_s).value(u"enum"_s).toArray(), QJsonArray({u"high"_s, u"low"_s}));
    EXPECT_FALSE(argument(u"update_task"_s, u"priority"_s).contains(u"enum"_s));

    // Of the tools looked at here only search_notes can page with an offset; the four lists take a
    // limit and no offset.
    EXPECT_TRUE(schemaOf(u"search_notes"_s).value(u"properties"_s).toObject().contains(u"offset"_s));
    for (const QString &tool : {u"list_notes"_s, u"list_tasks"_s, u"list_diagrams"_s, u"list_meetings"_s}) {
        const QJsonObject properties = schemaOf(tool).value(u"properties"_s).toObject();
        EXPECT_TRUE(properties.contains(u"limit"_s)) << tool.toStdString();
        EXPECT_FALSE(properties.contains(u"offset"_s)) << tool.toStdString();
    }
    EXPECT_EQ(schemaOf(u"update_task"_s).value(u"required"_s).toArray(), QJsonArray({u"task"_s}));
    EXPECT_EQ(schemaOf(u"create_folder"_s).value(u"required"_s).toArray(), QJsonArray({u"name"_s, u"parent"_s}));
}

TEST(ToolCatalogue, DiagramElementSchemas)
{
    for (const QString &tool : {u"create_diagram"_s, u"update_diagram"_s}) {
        const QJsonObject node = argument(tool, u"add_nodes"_s).value(u"items"_s).toObject();
        const QJsonObject edge = argument(tool, u"add_edges"_s).value(u"items"_s).toObject();
        const QJsonObject stroke = argument(tool, u"add_strokes"_s).value(u"items"_s).toObject();
        // A node needs no member at all, while an edge must name both ends and a stroke its
        // points.
        EXPECT_FALSE(node.contains(u"required"_s));
        EXPECT_EQ(edge.value(u"required"_s).toArray(), QJsonArray({u"from"_s, u"to"_s}));
        EXPECT_EQ(stroke.value(u"required"_s).toArray(), QJsonArray({u"points"_s}));
        const QJsonObject nodeProperties = node.value(u"properties"_s).toObject();
        EXPECT_EQ(keysOf(nodeProperties), (QSet<QString>{u"id"_s, u"text"_s, u"shape"_s, u"color"_s, u"x"_s, u"y"_s,
                                                         u"width"_s, u"height"_s}));
        EXPECT_EQ(nodeProperties.value(u"shape"_s).toObject().value(u"enum"_s).toArray(),
                  QJsonArray({u"rectangle"_s, u"ellipse"_s, u"diamond"_s, u"sticky"_s, u"text"_s}));
        const QJsonObject edgeProperties = edge.value(u"properties"_s).toObject();
        const QJsonArray sides{u"top"_s, u"right"_s, u"bottom"_s, u"left"_s};
        EXPECT_EQ(edgeProperties.value(u"from_side"_s).toObject().value(u"enum"_s).toArray(), sides);
        EXPECT_EQ(edgeProperties.value(u"to_side"_s).toObject().value(u"enum"_s).toArray(), sides);
        EXPECT_EQ(edgeProperties.value(u"line"_s).toObject().value(u"enum"_s).toArray(), QJsonArray({u"curved"_s, u"elbow"_s}));
        const QJsonObject points = stroke.value(u"properties"_s).toObject().value(u"points"_s).toObject();
        // A point is itself an array of numbers, so points is an array of arrays; the schema sets
        // no length for a point.
        EXPECT_EQ(points.value(u"items"_s).toObject(),
                  (QJsonObject{{u"type"_s, u"array"_s}, {u"items"_s, QJsonObject{{u"type"_s, u"number"_s}}}}));
    }
    // Both tools share the element schemas.
    EXPECT_EQ(argument(u"create_diagram"_s, u"add_edges"_s), argument(u"update_diagram"_s, u"add_edges"_s));
    // Elements for changing nodes and edges are plain objects with no listed members, unlike the
    // ones for adding, so the schema itself promises nothing about their fields.
    EXPECT_EQ(argument(u"update_diagram"_s, u"update_nodes"_s).value(u"items"_s).toObject(),
              (QJsonObject{{u"type"_s, u"object"_s}}));
    EXPECT_EQ(argument(u"update_diagram"_s, u"update_edges"_s).value(u"items"_s).toObject(),
              (QJsonObject{{u"type"_s, u"object"_s}}));
    const QJsonObject removeNodes = argument(u"update_diagram"_s, u"remove_nodes"_s);
    EXPECT_EQ(removeNodes.value(u"description"_s).toString(), u"The ids to remove. Removing a node removes its connections."_s);
    // Compared whole, so the three remove arguments share one description, the sentence about a
    // node's connections included.
    EXPECT_EQ(argument(u"update_diagram"_s, u"remove_edges"_s), removeNodes);
    EXPECT_EQ(argument(u"update_diagram"_s, u"remove_strokes"_s), removeNodes);
}

TEST(ToolCatalogue, SchemasPassAnIndependentJsonSchemaValidator)
{
    // Declared before the process, so it is destroyed after it and outlives the script that reads
    // its file.
    test::TempFolder folder;
    const QString path = folder.write(u"tools.json"_s, Json::write(ToolCatalogue::toJson(), Json::compact));
    QProcess python;
    // Errors from Python land in the same output, so they show up in the failure message.
    python.setProcessChannelMode(QProcess::MergedChannels);
    python.start(u"python3"_s, {test::fixturePath(u"check_schemas.py"_s), path});
    ASSERT_TRUE(python.waitForStarted()) << "python3 is needed (scripts/setup installs it)";
    ASSERT_TRUE(python.waitForFinished(120000));
    const QString output = QString::fromUtf8(python.readAll());
    EXPECT_EQ(python.exitCode(), 0) << output.toStdString();
    // An exit code of 0 isn't enough: the script also has to report all 56, so a run that looked
    // at nothing fails.
    EXPECT_EQ(output.trimmed(), u"56 tools checked"_s);
}

TEST(ToolCatalogue, WritesAsOneLineAndReadsBackUnchanged)
{
    const QJsonArray list = ToolCatalogue::toJson();
    const QByteArray line = Json::write(list, Json::compact);
    // JSON writes a line break inside a text as \n, so a raw one could only come from formatting.
    EXPECT_FALSE(line.contains('\n'));
    EXPECT_EQ(QJsonDocument::fromJson(line).array(), list);
}

namespace {

// Where two JSON values differ, as "path: what", for a message that names the member.
void collectDifferences(const QString &path, const QJsonValue &actual, const QJsonValue &expected,
                        QStringList &out)
{
    // Values of different kinds aren't looked into any further; one entry stands for the whole
    // branch.
    if (actual.type() != expected.type()) {
        out.append(path + u": different kind of value"_s);
    } else if (expected.isObject()) {
        const QJsonObject a = actual.toObject(), e = expected.toObject();
        // First what is promised: a missing member is noted, a present one compared in depth. The
        // second loop then finds members that were not promised.
        for (const QString &key : e.keys()) {
            if (!a.contains(key))
                out.append(path + u'.' + key + u": missing"_s);
            else
                collectDifferences(path + u'.' + key, a.value(key), e.value(key), out);
        }
        for (const QString &key : a.keys()) {
            if (!e.contains(key))
                out.append(path + u'.' + key + u": not expected"_s);
        }
    } else if (expected.isArray()) {
        const QJsonArray a = actual.toArray(), e = expected.toArray();
        // A different length is noted and the shared part still compared: 3 items against 5 gives
        // one length entry and then looks at items 0 to 2.
        if (a.size() != e.size())
            out.append(path + u": "_s + QString::number(a.size()) + u" items, not "_s + QString::number(e.size()));
        for (qsizetype i = 0; i < std::min(a.size(), e.size()); ++i)
            collectDifferences(path + u'[' + QString::number(i) + u']', a.at(i), e.at(i), out);
    } else if (actual != expected) {
        // Only single values of the same kind get here, such as two texts; an equal pair adds
        // nothing to out.
        out.append(path + u": "_s + Json::writeText(actual, Json::compact) + u" instead of "_s
                   + Json::writeText(expected, Json::compact));
    }
}

} // namespace

// Every name, text, type, enum and required list exactly as clients are promised them.
TEST(ToolCatalogue, EveryEntryIsExactlyTheOnePromised)
{
    QJsonParseError error;
    const QJsonDocument promised = QJsonDocument::fromJson(test::fixture(u"tools-list.json"_s), &error);
    // A fixture that doesn't parse would give an empty array, so the reason is reported here
    // rather than as a wrong count.
    ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    const QJsonArray expected = promised.array();
    const QJsonArray actual = ToolCatalogue::toJson();
    ASSERT_EQ(expected.size(), 56);
    // Equal sizes are needed because the loop reads both arrays by the same index; a tool in
    // another place shows as a difference in name.
    ASSERT_EQ(actual.size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i) {
        const QString name = expected.at(i).toObject().value(u"name"_s).toString();
        QStringList differences;
        collectDifferences(name, actual.at(i), expected.at(i), differences);
        // EXPECT and not ASSERT, so one run reports every entry that differs.
        EXPECT_TRUE(differences.isEmpty()) << "entry " << i + 1 << ":\n"
                                           << differences.join(u'\n').toStdString();
    }
}
