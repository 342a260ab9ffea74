// The assistant choices in the user defaults and the models read from the tools' own files.
#include "TestSupport.h"

#include "assistant/AssistantModels.h"

#include <gtest/gtest.h>

using namespace zelk;
using namespace zelk::test;

namespace {

// Every test case gets a new fixture object, so stored choices never carry over from one test to
// the next, and the settings live in an ini file inside the fixture's own folder.
class Choices : public testing::Test
{
protected:
    // Has to stay declared before the settings: members are built in order and destroyed in
    // reverse, so the folder is there when the file path is formed and outlives the last write
    // QSettings does in its destructor.
    TempFolder folder;
    QSettings defaults{folder.file(str("Zelk.conf")), QSettings::IniFormat};
};

} // namespace

TEST_F(Choices, NothingStoredIsNoProviderAndTheDefaultModel)
{
    for (AssistantTask task : AssistantTask::allCases())
        EXPECT_EQ(AssistantChoice::load(task, defaults), AssistantChoice({std::nullopt, QString()}));
}

TEST_F(Choices, SaveAndLoadUnderTheTaskKeys)
{
    // The keys are checked by their literal text because values already stored under them must
    // stay readable; renaming one would lose the user's choice.
    AssistantChoice({AssistantProvider::codex, str("gpt-5")}).save(AssistantTask::meetings, defaults);
    EXPECT_EQ(defaults.value(str("assistant.meetings.provider")), QVariant(str("codex")));
    EXPECT_EQ(defaults.value(str("assistant.meetings.model")), QVariant(str("gpt-5")));
    EXPECT_EQ(AssistantChoice::load(AssistantTask::meetings, defaults),
              AssistantChoice({AssistantProvider::codex, str("gpt-5")}));
    // The keys are per task, so saving for meetings leaves mail without a choice.
    EXPECT_EQ(AssistantChoice::load(AssistantTask::mail, defaults), AssistantChoice({std::nullopt, QString()}));

    // The two halves are cleared differently: a missing provider removes its key, while an empty
    // model is still written as an empty string. That is why contains() is asked as well as
    // value().
    AssistantChoice({std::nullopt, QString()}).save(AssistantTask::meetings, defaults);
    EXPECT_FALSE(defaults.contains(str("assistant.meetings.provider")));
    EXPECT_TRUE(defaults.contains(str("assistant.meetings.model")));
    EXPECT_EQ(defaults.value(str("assistant.meetings.model")), QVariant(QString()));
}

TEST_F(Choices, UnknownProviderTextIsNoProvider)
{
    // The raw value is "claude" and the match is case-sensitive, so "Claude" loads as no provider.
    // The model is read independently and survives.
    defaults.setValue(str("assistant.mail.provider"), str("Claude"));
    defaults.setValue(str("assistant.mail.model"), str("opus"));
    EXPECT_EQ(AssistantChoice::load(AssistantTask::mail, defaults), AssistantChoice({std::nullopt, str("opus")}));
}

TEST(AssistantTask, RawValues)
{
    EXPECT_EQ(AssistantTask::fromRawValue(u"meetings"), AssistantTask(AssistantTask::meetings));
    // Only the whole raw value matches; a text one letter short gives nothing instead of the
    // nearest task.
    EXPECT_FALSE(AssistantTask::fromRawValue(u"meeting"));
    EXPECT_EQ(AssistantTask(AssistantTask::mail).modelKey(), str("assistant.mail.model"));
}

namespace {

// One state of the Codex model cache and the list expected from it. The name also becomes the last
// part of the test's name, so it may hold only letters, digits and underscores.
struct CacheRow
{
    std::string name;
    QByteArray file; // empty: no file
    QList<AssistantModel> models;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// row type. Without it a failing parameter is printed as raw bytes.
void PrintTo(const CacheRow &row, std::ostream *out) { *out << row.name; }

// What both well-formed inputs below come to: "a" has no display name and takes its slug as the
// name, "b" is hidden, "C" has no slug, and "d" keeps its own display name.
const QList<AssistantModel> aAndD{{str("a"), str("a")}, {str("d"), str("D")}};

class CodexCache : public testing::TestWithParam<CacheRow> {};

} // namespace

TEST_P(CodexCache, GivesTheseModels)
{
    // Stands in for the user's home folder, so the result does not depend on a Codex installed on
    // this machine.
    TempFolder home;
    if (!GetParam().file.isEmpty())
        home.write(str(".codex/models_cache.json"), GetParam().file);
    EXPECT_EQ(AssistantModels::options(AssistantProvider::codex, home.path()), GetParam().models);
}

// Entries that lack a slug are dropped one by one, but a single element that is not an object
// empties the whole list, even with a good "a" before it. A display name of the wrong kind, such
// as 7, falls back to the slug, and a visibility of "list" does not hide the model.
INSTANTIATE_TEST_SUITE_P(
    Files, CodexCache,
    testing::Values(
        CacheRow{"object_with_models",
                 R"({"models":[{"slug":"a"},{"slug":"b","display_name":"B","visibility":"hide"},{"display_name":"C"},{"slug":"d","display_name":"D"}]})",
                 aAndD},
        CacheRow{"plain_array",
                 R"([{"slug":"a"},{"slug":"b","display_name":"B","visibility":"hide"},{"display_name":"C"},{"slug":"d","display_name":"D"}])",
                 aAndD},
        CacheRow{"missing_file", {}, {}},
        CacheRow{"not_json", "{\"models\": [", {}},
        CacheRow{"array_holding_a_non_object", R"({"models":[{"slug":"a"},"b"]})", {}},
        CacheRow{"other_visibility_and_name_kinds", R"({"models":[{"slug":"x","visibility":"list","display_name":7}]})",
                 {{str("x"), str("x")}}}),
    [](const testing::TestParamInfo<CacheRow> &info) { return info.param.name; });

namespace {

// A config.toml text and the model read from it; no value means that the text sets no default.
struct ConfigRow
{
    std::string name;
    const char *text;
    std::optional<QString> model;
};

void PrintTo(const ConfigRow &row, std::ostream *out) { *out << row.name; }

class CodexConfig : public testing::TestWithParam<ConfigRow> {};

} // namespace

TEST_P(CodexConfig, DefaultModel)
{
    // The text is handed over directly, so these rows test the line reading alone, without a file.
    EXPECT_EQ(AssistantModels::codexDefault(str(GetParam().text)), GetParam().model);
}

// The search ends at the first table header or at the first quoted but empty model, so a later
// model line is not reached. A bare "model" or "model =" is merely passed over. Leading equals
// signs are skipped, yet later ones belong to the value: "==model=z" gives z and "model=x=y" gives
// x=y. Keys are compared whole, so model_provider does not count.
INSTANTIATE_TEST_SUITE_P(
    Lines, CodexConfig,
    testing::Values(ConfigRow{"comment_then_model", "# my settings\nmodel = \"gpt-x\"\n", str("gpt-x")},
                    ConfigRow{"model_after_a_table_is_not_read", "[profiles.fast]\nmodel = \"gpt-x\"\n", std::nullopt},
                    ConfigRow{"empty_model_stops", "model = \"\"\nmodel = \"gpt-y\"\n", std::nullopt},
                    ConfigRow{"single_quotes", "\tmodel\t=\t'o4'  ", str("o4")},
                    ConfigRow{"equals_in_the_value", "model=x=y", str("x=y")},
                    ConfigRow{"leading_equals_skipped", "==model=z", str("z")},
                    ConfigRow{"other_keys_and_lines_passed_over",
                              "approval_policy = \"never\"\nmodel\nmodel =\nmodel_provider = \"oss\"\r\nmodel = 'm'",
                              str("m")},
                    ConfigRow{"no_model", "sandbox_mode = \"read-only\"\n", std::nullopt}),
    [](const testing::TestParamInfo<ConfigRow> &info) { return info.param.name; });

TEST(AssistantModels, DefaultModelsFromTheToolsFiles)
{
    TempFolder home;
    // With neither tool's file present the answer is no model, not an error.
    EXPECT_EQ(AssistantModels::defaultModel(AssistantProvider::claude, home.path()), std::nullopt);
    EXPECT_EQ(AssistantModels::defaultModel(AssistantProvider::codex, home.path()), std::nullopt);
    home.write(str(".claude/settings.json"), R"({"model":"opus","permissions":{}})");
    home.write(str(".codex/config.toml"), "model = \"gpt-5-codex\"\n[mcp_servers.x]\n");
    EXPECT_EQ(AssistantModels::defaultModel(AssistantProvider::claude, home.path()), str("opus"));
    EXPECT_EQ(AssistantModels::defaultModel(AssistantProvider::codex, home.path()), str("gpt-5-codex"));
    // An empty model in the settings counts as none, so callers never get an empty string to pass
    // on.
    home.write(str(".claude/settings.json"), R"({"model":""})");
    EXPECT_EQ(AssistantModels::defaultModel(AssistantProvider::claude, home.path()), std::nullopt);
    // Valid JSON whose root is an array has no model key to read, and it is treated like a missing
    // setting.
    home.write(str(".claude/settings.json"), R"(["opus"])");
    EXPECT_EQ(AssistantModels::defaultModel(AssistantProvider::claude, home.path()), std::nullopt);
}

TEST(AssistantModels, NamesAndTheClaudeList)
{
    TempFolder home;
    // The home folder is still empty here, so the Claude list does not come from a file. The
    // comparison below also fixes its order.
    const QList<AssistantModel> claude = AssistantModels::options(AssistantProvider::claude, home.path());
    EXPECT_EQ(pluck(claude, &AssistantModel::id), strings({"fable", "opus", "sonnet", "haiku"}));
    EXPECT_EQ(AssistantModels::name(str("sonnet"), AssistantProvider::claude, home.path()), str("Sonnet"));
    // A model that is not in the list is shown by its own id, so a stored choice always has a
    // name.
    EXPECT_EQ(AssistantModels::name(str("claude-x-1"), AssistantProvider::claude, home.path()), str("claude-x-1"));
    home.write(str(".codex/models_cache.json"), R"({"models":[{"slug":"gpt-5","display_name":"GPT-5"}]})");
    EXPECT_EQ(AssistantModels::name(str("gpt-5"), AssistantProvider::codex, home.path()), str("GPT-5"));
}
