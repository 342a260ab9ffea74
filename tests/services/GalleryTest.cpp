/*
 * Checks the built-in gallery of skills, templates and themes, the category each item id belongs
 * to, and the filter the marketplace lists items through. The gallery tests hold fixed tables of
 * ids, colours, headings and tool names against what Gallery::items gives for each language, so
 * adding, renaming or moving an item means changing those tables and the positions that follow
 * from them, such as 19 for the first template. The filter tests send a gallery through
 * MarketplaceFilter::merged and then apply, and compare the ids in order. Two tests save items to
 * a Vault in a temporary folder and list them back; the others need no vault.
 */
#include "mcp/ToolCatalogue.h"
#include "services/Gallery.h"
#include "services/Marketplace.h"
#include "services/ThemePalette.h"
#include "services/VaultItems.h"
#include "TestSupport.h"

#include <QRegularExpression>
#include <gtest/gtest.h>
#include <map>

// Readable failures: QString lists print as text.
static void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }

using namespace zelk;
using zelk::test::str;
using Kind = VaultItem::Kind;
using Guide::Language;

namespace {

// Keeps the order of the items, so comparing two of these lists checks the order as well as which
// items are there.
QStringList ids(const std::vector<VaultItem> &items)
{
    QStringList out;
    for (const VaultItem &item : items)
        out << item.id();
    return out;
}

// The result refers into `items`. When a test passes the list straight from a call, it has to read
// the field within the same statement, since a temporary list is gone after it.
const VaultItem &byID(const std::vector<VaultItem> &items, const char *id)
{
    const auto it = std::find_if(items.begin(), items.end(), [&](const VaultItem &item) { return item.id() == QLatin1String(id); });
    // A missing id throws with the id as its message; GoogleTest reports that as a failure of the
    // running test, so callers need not check for a missing item.
    if (it == items.end())
        throw std::runtime_error(id);
    return *it;
}

} // namespace

TEST(Gallery, FortyOneItemsInEveryLanguageInOneOrder)
{
    const QStringList english = ids(Gallery::items(Language::english));
    EXPECT_EQ(english.size(), 41);
    // The set drops repeats, so 41 here as well as in the list means that no id occurs twice. byID
    // and the merge tests depend on that.
    EXPECT_EQ(QSet<QString>(english.begin(), english.end()).size(), 41);
    for (Language language : Language::allCases()) {
        const auto items = Gallery::items(language);
        // Ids are not translated and sit at the same index in every language. The template test
        // further down pairs items by index and relies on this.
        EXPECT_EQ(ids(items), english);
        // Skills 1 to 19, templates 20 to 31, themes 32 to 41.
        for (size_t i = 0; i < items.size(); ++i)
            EXPECT_EQ(items[i].kind(), i < 19 ? Kind::skill : i < 31 ? Kind::template_ : Kind::theme) << i;
        for (const VaultItem &item : items) {
            EXPECT_FALSE(item.title.isEmpty()) << item.id().toStdString();
            EXPECT_FALSE(item.summary.isEmpty()) << item.id().toStdString();
            EXPECT_FALSE(item.body.isEmpty()) << item.id().toStdString();
        }
    }
    // Fixed points of the order: index 0 is the first skill, index 19 the first template (the
    // skills take 0 to 18) and index 40 the last theme.
    EXPECT_EQ(english.first(), QStringLiteral("bring-emails"));
    EXPECT_EQ(english[19], QStringLiteral("daily"));
    EXPECT_EQ(english.last(), QStringLiteral("wine"));
    // The title changes with the language while the id stays: "teal" is Menta in Spanish and Teal
    // in English.
    EXPECT_EQ(byID(Gallery::items(Language::spanish), "teal").title, QStringLiteral("Menta"));
    EXPECT_EQ(byID(Gallery::items(Language::english), "teal").title, QStringLiteral("Teal"));
    EXPECT_EQ(byID(Gallery::items(Language::portuguese), "prepare-meeting").title, str("Preparar reunião"));
    EXPECT_EQ(byID(Gallery::items(Language::spanish), "research").title, str("Investigación"));
    EXPECT_EQ(byID(Gallery::items(Language::portuguese), "post-mortem").title, str("Pós-incidente"));
}

TEST(Gallery, ThemeBodiesParseToTheirPalettes)
{
    // The expected palette of each theme by its id. A theme added to the gallery needs a row here,
    // or the ASSERT in the loop ends the test.
    const std::map<QString, ThemePalette> colours{
        {QStringLiteral("indigo"), {0x5457B8, 0x4B4EAE, 0xEEEEFA, 0xF7F7F9}},
        {QStringLiteral("ocean"), {0x1F6FA8, 0x1A6295, 0xE5F1F9, 0xF5F8FA}},
        {QStringLiteral("forest"), {0x2E7D5B, 0x27704F, 0xE6F3EC, 0xF5F8F6}},
        {QStringLiteral("terracotta"), {0xB4532A, 0xA44A24, 0xFAEBE4, 0xFAF7F5}},
        {QStringLiteral("plum"), {0x84408F, 0x773983, 0xF4E9F6, 0xF9F6F9}},
        {QStringLiteral("graphite"), {0x4A4F57, 0x41454D, 0xECEDEF, 0xF6F6F7}},
        {QStringLiteral("rose"), {0xC0366B, 0xAE2F60, 0xFBE8EF, 0xFBF6F8}},
        {QStringLiteral("amber"), {0x9A5B0B, 0x8A5109, 0xFAF0DF, 0xFAF8F3}},
        {QStringLiteral("teal"), {0x0F7C78, 0x0D6F6C, 0xE0F3F2, 0xF4F8F8}},
        {QStringLiteral("wine"), {0x8E2B3D, 0x802636, 0xF7E7EA, 0xFAF6F6}},
    };
    const std::map<Language::Value, QString> summaries{
        {Language::english, QStringLiteral("Colors for the whole app.")},
        {Language::portuguese, QStringLiteral("Cores para o app inteiro.")},
        {Language::spanish, QStringLiteral("Colores para toda la app.")},
    };
    // Holds the written form, which the parsed values alone do not show: four lines in this order,
    // each with six upper-case hex digits. \A and \z tie the pattern to the whole text, so a line
    // break after the last colour fails, which $ would let through.
    const QRegularExpression layout(QStringLiteral(
        "\\Aaccent: [0-9A-F]{6}\\naccentText: [0-9A-F]{6}\\naccentSoft: [0-9A-F]{6}\\nsurface: [0-9A-F]{6}\\z"));
    for (Language language : Language::allCases()) {
        int themes = 0;
        for (const VaultItem &item : Gallery::items(language)) {
            if (item.kind() != Kind::theme)
                continue;
            ++themes;
            // Must stop the test rather than go on: colours.at on the next line throws for an id
            // that is not in the table.
            ASSERT_TRUE(colours.count(item.id())) << item.id().toStdString();
            EXPECT_EQ(ThemePalette::parse(item.body), colours.at(item.id())) << item.id().toStdString();
            EXPECT_TRUE(layout.match(item.body).hasMatch()) << item.body.toStdString();
            EXPECT_EQ(item.summary, summaries.at(language));
        }
        // Without this count a gallery that returned no themes would pass, because the loop would
        // have checked nothing.
        EXPECT_EQ(themes, 10);
    }
}

TEST(Gallery, TemplatesShareOneLayoutAcrossLanguages)
{
    // The texts are compared exactly, with the blank after "- [ ]" and the empty lines at the end.
    // {{date}} and {{title}} stand in the gallery body as they are, not filled in.
    EXPECT_EQ(byID(Gallery::items(Language::english), "daily").body, QStringLiteral("# {{date}}\n\n## Focus\n\n- [ ] \n\n## Notes\n\n"));
    EXPECT_EQ(byID(Gallery::items(Language::english), "one-on-one").body,
              QStringLiteral("## How things are going\n\n\n## Topics\n\n- \n\n## Next steps\n\n- [ ] \n"));
    EXPECT_EQ(byID(Gallery::items(Language::portuguese), "weekly").body,
              str("# {{title}}\n\n## Metas\n\n- [ ] \n\n## Vitórias\n\n\n## Aprendizados\n\n"));
    EXPECT_EQ(byID(Gallery::items(Language::spanish), "decision").body,
              str("## Decisión\n\n\n## Por qué\n\n\n## Opciones consideradas\n\n- \n\n## Quién decidió y cuándo\n\n"));
    EXPECT_EQ(byID(Gallery::items(Language::portuguese), "launch").body,
              str("## O que vamos lançar\n\n\n## Data\n\n\n## Quem faz o quê\n\n\n## Riscos\n\n\n"));

    // With the level-two heading texts taken out, every language gives the English skeleton.
    const QRegularExpression heading(QStringLiteral("^## .*$"), QRegularExpression::MultilineOption);
    // Takes its own copy of the body because QString::replace changes the string in place.
    // MultilineOption lets ^ and $ match at each line, so "## Focus" and "## Metas" both become
    // "## ", while "# {{title}}" stays as it is and must be the same in every language.
    const auto skeleton = [&](QString body) { return body.replace(heading, QStringLiteral("## ")); };
    const auto english = Gallery::items(Language::english);
    // English is the reference and is left out: compared with itself, its summaries would be equal
    // and the EXPECT_NE below would fail.
    for (Language language : {Language::portuguese, Language::spanish}) {
        const auto items = Gallery::items(language);
        for (size_t i = 0; i < items.size(); ++i) {
            if (items[i].kind() != Kind::template_)
                continue;
            EXPECT_EQ(skeleton(items[i].body), skeleton(english[i].body)) << items[i].id().toStdString();
            // Equal summaries would mean a text left in English.
            EXPECT_NE(items[i].summary, english[i].summary) << items[i].id().toStdString();
        }
    }
}

TEST(Gallery, SkillsNameTheServersTools)
{
    // The tools each skill's instructions name, in every language.
    const std::map<QString, QStringList> tools{
        {QStringLiteral("bring-emails"), {QStringLiteral("add_email"), QStringLiteral("list_emails")}},
        {QStringLiteral("week-summary"), {QStringLiteral("get_overview")}},
        {QStringLiteral("prepare-meeting"), {}},
        {QStringLiteral("find-decisions"), {QStringLiteral("get_project_context"), QStringLiteral("update_project_context")}},
        {QStringLiteral("note-to-plan"), {QStringLiteral("add_task")}},
        {QStringLiteral("explain-simply"), {}},
        {QStringLiteral("inbox-triage"), {QStringLiteral("list_folders"), QStringLiteral("list_notes"), QStringLiteral("move_note")}},
        {QStringLiteral("unblock-projects"), {QStringLiteral("add_task"), QStringLiteral("get_overview"), QStringLiteral("get_project_context")}},
        {QStringLiteral("clean-context"), {QStringLiteral("get_context_health"), QStringLiteral("update_note")}},
        {QStringLiteral("meeting-actions"),
         {QStringLiteral("add_task"), QStringLiteral("list_meetings"), QStringLiteral("list_tasks"), QStringLiteral("read_note")}},
        {QStringLiteral("draft-message"), {QStringLiteral("search_notes")}},
        {QStringLiteral("compare-options"), {QStringLiteral("search_notes")}},
        {QStringLiteral("mind-map"), {QStringLiteral("append_to_note")}},
        {QStringLiteral("slides-outline"), {QStringLiteral("create_note")}},
        {QStringLiteral("review-questions"), {QStringLiteral("search_notes")}},
        {QStringLiteral("tidy-note"), {QStringLiteral("update_note")}},
        {QStringLiteral("split-note"), {QStringLiteral("create_note")}},
        {QStringLiteral("chart-from-note"), {QStringLiteral("append_to_note")}},
        {QStringLiteral("track-habits"), {QStringLiteral("search_notes")}},
    };
    // The closing sentence of a skill that only answers, in each language. It is matched to the
    // letter at the end of the body, so a reworded translation shows up as a wrong count below.
    const std::map<Language::Value, QString> answerOnly{
        {Language::english, QStringLiteral("Don't change anything.")},
        {Language::portuguese, QStringLiteral("Não altere nada.")},
        {Language::spanish, QStringLiteral("No cambies nada.")},
    };
    // Takes any lower-case word with at least one underscore for a tool name:
    // "get_project_context" is found whole, while "note" is not. A tool named by a single word
    // would go unseen here.
    const QRegularExpression toolName(QStringLiteral("\\b[a-z]+(?:_[a-z]+)+\\b"));
    for (Language language : Language::allCases()) {
        int skills = 0;
        int endingAnswerOnly = 0;
        for (const VaultItem &item : Gallery::items(language)) {
            if (item.kind() != Kind::skill)
                continue;
            ++skills;
            const std::string name = item.id().toStdString() + "/" + language.rawValue().toStdString();
            ASSERT_TRUE(tools.count(item.id())) << name;
            // Both limits are included, and size() counts UTF-16 units, so an accented letter in
            // composed form counts as one.
            EXPECT_GE(item.body.size(), 150) << name;
            EXPECT_LE(item.body.size(), 530) << name;
            EXPECT_FALSE(item.body.contains(QLatin1Char('\n'))) << name;
            QStringList named;
            for (auto it = toolName.globalMatch(item.body); it.hasNext();) {
                const QString tool = it.next().captured();
                EXPECT_NE(ToolCatalogue::find(tool), nullptr) << name << " " << tool.toStdString();
                // A tool named twice in the instructions counts once, as the table lists each name
                // once.
                if (!named.contains(tool))
                    named << tool;
            }
            // Translations may name the tools in a different order. Sorting makes that order
            // irrelevant, but the lists in the table must then be in alphabetical order
            // themselves.
            named.sort();
            EXPECT_EQ(named, tools.at(item.id())) << name;
            // A skill that promises to change nothing may name only tools marked readOnly in the
            // catalogue.
            if (item.body.endsWith(answerOnly.at(language))) {
                ++endingAnswerOnly;
                for (const QString &tool : named)
                    EXPECT_TRUE(ToolCatalogue::find(tool)->readOnly) << name << " " << tool.toStdString();
            }
        }
        EXPECT_EQ(skills, 19);
        // Six in each language, so a translation that lost the closing sentence is caught even
        // though the check above would simply pass it over.
        EXPECT_EQ(endingAnswerOnly, 6) << language.rawValue().toStdString();
    }
    // Every skill that changes the vault, but the one that brings in mail, proposes its change.
    for (const VaultItem &item : Gallery::items(Language::english)) {
        // Only English is looked at, because the word searched for below is an English one.
        if (item.kind() != Kind::skill || item.id() == QLatin1String("bring-emails"))
            continue;
        // any_of over an empty list is false, so a skill that names no tool, such as
        // prepare-meeting, counts as changing nothing.
        const bool changes = std::any_of(tools.at(item.id()).begin(), tools.at(item.id()).end(),
                                         [](const QString &tool) { return !ToolCatalogue::find(tool)->readOnly; });
        // The first letter is left out so that "Propose" and "propose" both match. The test works
        // both ways: a changing skill must have the word, and a skill that changes nothing must
        // not.
        EXPECT_EQ(item.body.contains(QLatin1String("ropose")), changes) << item.id().toStdString();
    }
}

TEST(Gallery, InstallsAsVaultItems)
{
    // Installing is saving the item; the copy lists back with the texts of its language.
    test::TempFolder folder;
    const Vault vault(folder.path());
    const auto gallery = Gallery::items(Language::portuguese);
    VaultItems::save(vault, byID(gallery, "prepare-meeting"));
    VaultItems::save(vault, byID(gallery, "ocean"));
    // Each list is compared as a whole, so it also shows that the theme does not turn up among the
    // skills, nor the skill among the themes.
    EXPECT_EQ(VaultItems::list(vault, Kind::skill), std::vector<VaultItem>{byID(gallery, "prepare-meeting")});
    EXPECT_EQ(VaultItems::list(vault, Kind::theme), std::vector<VaultItem>{byID(gallery, "ocean")});
    EXPECT_EQ(ThemePalette::parse(VaultItems::list(vault, Kind::theme).front().body),
              (ThemePalette{0x1F6FA8, 0x1A6295, 0xE5F1F9, 0xF5F8FA}));
}

TEST(MarketplaceCategory, RawValues)
{
    QStringList raw;
    for (MarketplaceCategory category : MarketplaceCategory::allCases()) {
        raw << category.rawValue();
        // Each raw value must lead back to its own category.
        EXPECT_EQ(MarketplaceCategory::fromRawValue(category.rawValue()), category);
    }
    // Fixes the order of allCases as well as the spelling.
    EXPECT_EQ(raw, test::strings({"organize", "meetings", "projects", "writing", "research"}));
    // Reading is exact: another case, a blank at the end, an empty text or an unknown word gives
    // no category.
    for (const char *wrong : {"Organize", "research ", "", "themes"})
        EXPECT_FALSE(MarketplaceCategory::fromRawValue(str(wrong))) << wrong;
}

TEST(MarketplaceCategory, ByIDAlone)
{
    const auto gallery = Gallery::items(Language::english);
    std::map<QString, QStringList> byCategory;
    // An item without a category is put under "none". The loop follows the gallery, so the ids in
    // each list below are in gallery order.
    for (const VaultItem &item : gallery)
        byCategory[MarketplaceCategory::of(item) ? MarketplaceCategory::of(item)->rawValue() : QStringLiteral("none")] << item.id();
    EXPECT_EQ(byCategory[QStringLiteral("organize")],
              test::strings({"bring-emails", "week-summary", "inbox-triage", "clean-context", "mind-map", "tidy-note", "split-note",
                             "chart-from-note", "daily", "weekly", "weekly-status"}));
    EXPECT_EQ(byCategory[QStringLiteral("meetings")], test::strings({"prepare-meeting", "meeting-actions", "one-on-one", "person"}));
    EXPECT_EQ(byCategory[QStringLiteral("projects")],
              test::strings({"find-decisions", "note-to-plan", "unblock-projects", "slides-outline", "decision", "brief",
                             "retrospective", "post-mortem", "launch"}));
    EXPECT_EQ(byCategory[QStringLiteral("writing")], test::strings({"draft-message"}));
    EXPECT_EQ(byCategory[QStringLiteral("research")],
              test::strings({"explain-simply", "compare-options", "review-questions", "track-habits", "client", "research"}));
    // The five lists above hold 11, 4, 9, 1 and 6 ids, which is 31 of the 41; the ten left over
    // are the themes.
    EXPECT_EQ(byCategory[QStringLiteral("none")].size(), 10);

    // The kind, title and text do not count; the id is compared exactly.
    EXPECT_EQ(MarketplaceCategory::of(VaultItem(Kind::theme, QStringLiteral("daily"), {}, {}, {})), MarketplaceCategory::organize);
    EXPECT_FALSE(MarketplaceCategory::of(VaultItem(Kind::template_, QStringLiteral("Daily"), {}, {}, {})));
    EXPECT_FALSE(MarketplaceCategory::of(VaultItem(Kind::skill, QStringLiteral("my-triage"), QStringLiteral("Sort my Inbox"), {}, {})));
}

namespace {

// Stands for an item the user made or changed. The last two texts are the same each time, so these
// items differ only in kind, id and title.
VaultItem own(Kind kind, const char *id, const char *title)
{
    return VaultItem(kind, str(id), str(title), QStringLiteral("mine"), QStringLiteral("body"));
}

} // namespace

TEST(MarketplaceFilter, MergesInstalledCopiesIntoGalleryPlaces)
{
    const auto gallery = Gallery::items(Language::english);
    // With nothing installed, the gallery comes back unchanged.
    EXPECT_EQ(MarketplaceFilter::merged(gallery, {}), gallery);

    const VaultItem renamedDaily = own(Kind::template_, "daily", "My day");
    auto merged = MarketplaceFilter::merged(gallery, {renamedDaily});
    ASSERT_EQ(merged.size(), 41u);
    EXPECT_EQ(merged[19], renamedDaily);
    // The ids are as before; only the item at index 19 is now the installed one.
    EXPECT_EQ(ids(merged), ids(gallery));

    // Ids alone decide: a skill named daily takes the template's place.
    const VaultItem dailySkill = own(Kind::skill, "daily", "Daily skill");
    // Two installed items share the gallery id "daily". The first in the list takes the place and
    // the other is dropped, so the size stays 41.
    merged = MarketplaceFilter::merged(gallery, {dailySkill, renamedDaily});
    ASSERT_EQ(merged.size(), 41u);
    EXPECT_EQ(merged[19], dailySkill);

    // The user's own items follow the gallery in installed order; equal own ids both stay.
    const VaultItem first = own(Kind::skill, "mine", "First");
    const VaultItem second = own(Kind::theme, "mine", "Second");
    const VaultItem other = own(Kind::template_, "other", "Other");
    merged = MarketplaceFilter::merged(gallery, {first, renamedDaily, second, other});
    // 41 places plus three own items. renamedDaily goes into its gallery place and so adds nothing
    // at the end, although it was installed between `first` and `second`.
    ASSERT_EQ(merged.size(), 44u);
    EXPECT_EQ(merged[19], renamedDaily);
    EXPECT_EQ(merged[41], first);
    EXPECT_EQ(merged[42], second);
    EXPECT_EQ(merged[43], other);
}

namespace {

// One row of the table below. An empty `kind` or `category` does not narrow the result. In
// `expected`, nothing and an empty list are opposites: the first means that every item is kept,
// the second that none is.
struct FilterCase
{
    // Also becomes the last part of the test's name, so it must be unique in the table and made of
    // letters, digits and underscores only.
    const char *name;
    Language language;
    const char *query;
    std::optional<Kind> kind;
    std::optional<MarketplaceCategory> category;
    MarketplaceFilter::Install install;
    std::vector<const char *> installed;
    std::optional<std::vector<const char *>> expected; // nothing: every item
};

// GoogleTest finds this by the argument's type and prints the row's name instead of the raw bytes
// of the struct.
void PrintTo(const FilterCase &c, std::ostream *os) { *os << c.name; }

class Filter : public testing::TestWithParam<FilterCase> {};

using Install = MarketplaceFilter::Install;
using Ids = std::vector<const char *>;

} // namespace

TEST_P(Filter, KeepsTheMatchingItems)
{
    // Each row runs on 43 items: the 41 of the gallery in the row's language, then the two own
    // ones at index 41 and 42.
    const FilterCase &c = GetParam();
    // The gallery with two of the user's own items after it, as the marketplace shows them.
    const auto items = MarketplaceFilter::merged(Gallery::items(c.language),
                                                 {own(Kind::skill, "my-notes", "Meeting notes, my way"),
                                                  own(Kind::template_, "cafe\u0301-plan", "Research plan")});
    MarketplaceFilter filter;
    filter.query = str(c.query);
    filter.kind = c.kind;
    filter.category = c.category;
    filter.install = c.install;
    // Holds the ids as the row writes them. One row gives "café-plan" with a single composed
    // letter while the item's id has e and a combining accent. QString's own comparison tells
    // these apart, so apply has to match them as equal texts.
    QSet<QString> installed;
    for (const char *id : c.installed)
        installed.insert(str(id));
    const QStringList kept = ids(filter.apply(items, installed));
    // Rows that keep everything are compared with the input list, which saves writing out all 43
    // ids and still checks their order.
    if (!c.expected) {
        EXPECT_EQ(kept, ids(items));
        return;
    }
    QStringList expected;
    for (const char *id : *c.expected)
        expected << str(id);
    EXPECT_EQ(kept, expected);
}

// Results come in the order of the items, not of the row: installed wine, daily and my-notes give
// daily, wine, my-notes. Conditions add up. In the last row, organize and template leave daily,
// weekly and weekly-status; "nota" keeps daily and weekly, and weekly goes because it is
// installed. Categories go by id, so own items, whose ids have none, drop out as soon as a
// category is chosen.
INSTANTIATE_TEST_SUITE_P(Table, Filter, testing::Values(
    FilterCase{"default_keeps_everything", Language::english, "", {}, {}, Install::all, {}, std::nullopt},
    FilterCase{"blanks_only_keep_everything", Language::english, " \t\u3000 \n", {}, {}, Install::all, {}, std::nullopt},
    FilterCase{"all_words_any_order_any_case", Language::english, "SORT inbox", {}, {}, Install::all, {}, Ids{"inbox-triage"}},
    FilterCase{"words_split_at_any_white_space", Language::english, "inbox\u00a0\tsort", {}, {}, Install::all, {}, Ids{"inbox-triage"}},
    FilterCase{"one_missing_word_keeps_nothing", Language::english, "inbox zzz", {}, {}, Install::all, {}, Ids{}},
    FilterCase{"diacritics_ignored", Language::portuguese, "reuniao", {}, {}, Install::all, {}, Ids{"prepare-meeting"}},
    FilterCase{"diacritics_in_the_query_ignored", Language::english, "\u00cdNDIGO", {}, {}, Install::all, {}, Ids{"indigo"}},
    FilterCase{"title_and_summary_searched", Language::spanish, "reunion", {}, {}, Install::all, {}, Ids{"prepare-meeting", "meeting-actions"}},
    FilterCase{"summary_words_count", Language::english, "tasks approve", {}, {}, Install::all, {}, Ids{"note-to-plan"}},
    FilterCase{"body_not_searched", Language::english, "list_emails", {}, {}, Install::all, {}, Ids{}},
    FilterCase{"own_items_searched_too", Language::english, "meeting", {}, {}, Install::all, {},
               Ids{"prepare-meeting", "meeting-actions", "my-notes"}},
    FilterCase{"kind", Language::english, "", Kind::theme, {}, Install::all, {},
               Ids{"indigo", "ocean", "forest", "terracotta", "plum", "graphite", "rose", "amber", "teal", "wine"}},
    FilterCase{"category_research_never_a_theme_or_own_item", Language::english, "", {}, MarketplaceCategory::research, Install::all, {},
               Ids{"explain-simply", "compare-options", "review-questions", "track-habits", "client", "research"}},
    FilterCase{"kind_and_category", Language::english, "", Kind::template_, MarketplaceCategory::meetings, Install::all, {},
               Ids{"one-on-one", "person"}},
    FilterCase{"category_and_query", Language::english, "note", {}, MarketplaceCategory::organize, Install::all, {},
               Ids{"bring-emails", "week-summary", "inbox-triage", "mind-map", "tidy-note", "split-note", "chart-from-note", "daily",
                   "weekly"}},
    FilterCase{"installed_with_none_installed", Language::english, "", {}, {}, Install::installed, {}, Ids{}},
    FilterCase{"not_installed_with_none_installed", Language::english, "", {}, {}, Install::notInstalled, {}, std::nullopt},
    FilterCase{"installed", Language::english, "", {}, {}, Install::installed, {"wine", "daily", "my-notes"},
               Ids{"daily", "wine", "my-notes"}},
    FilterCase{"installed_ids_as_exactly_equal_texts", Language::english, "", Kind::template_, {}, Install::installed,
               {"caf\u00e9-plan"}, Ids{"cafe\u0301-plan"}},
    FilterCase{"not_installed_and_kind", Language::english, "", Kind::theme, {}, Install::notInstalled, {"indigo", "ocean", "daily"},
               Ids{"forest", "terracotta", "plum", "graphite", "rose", "amber", "teal", "wine"}},
    FilterCase{"everything_at_once", Language::portuguese, "nota", Kind::template_, MarketplaceCategory::organize, Install::notInstalled,
               {"weekly"}, Ids{"daily"}}),
    [](const testing::TestParamInfo<FilterCase> &info) { return std::string(info.param.name); });

TEST(MarketplaceFilter, DefaultsAndEquality)
{
    // A new filter must keep everything, as the first row of the table shows.
    const MarketplaceFilter filter;
    EXPECT_TRUE(filter.query.isEmpty());
    EXPECT_FALSE(filter.kind);
    EXPECT_FALSE(filter.category);
    EXPECT_EQ(filter.install, MarketplaceFilter::Install::all);
    // Differs from the default in one field only, so equality has to take the category into
    // account.
    MarketplaceFilter changed;
    changed.category = MarketplaceCategory::writing;
    EXPECT_NE(changed, filter);
    EXPECT_EQ(MarketplaceFilter::allInstalls,
              (std::array{MarketplaceFilter::Install::all, MarketplaceFilter::Install::installed, MarketplaceFilter::Install::notInstalled}));
}

TEST(MarketplaceFilter, OverAVaultsInstalledItems)
{
    // The marketplace's road: install from the gallery, list each kind, merge, filter.
    test::TempFolder folder;
    const Vault vault(folder.path());
    const auto gallery = Gallery::items(Language::spanish);
    // A copy, because byID gives a const reference into the gallery. The changed title shows later
    // whether the merged list took the installed text or the gallery's.
    VaultItem daily = byID(gallery, "daily");
    daily.title = QStringLiteral("Mi día");
    VaultItems::save(vault, daily);
    VaultItems::save(vault, byID(gallery, "wine"));
    // Its id is not in the gallery, so it must come after the gallery's items.
    VaultItems::save(vault, VaultItem(Kind::skill, QStringLiteral("resumen"), QStringLiteral("Resumen del día"), {}, QStringLiteral("x")));

    std::vector<VaultItem> installed;
    QSet<QString> installedIDs;
    // Items are listed one kind at a time. The list goes to merged and the set of ids to apply, so
    // both must be filled from the same items.
    for (Kind kind : VaultItem::allKinds)
        for (const VaultItem &item : VaultItems::list(vault, kind)) {
            installed.push_back(item);
            installedIDs.insert(item.id());
        }
    const auto merged = MarketplaceFilter::merged(gallery, installed);
    // 41 gallery places plus "resumen"; daily and wine take the places they already had.
    ASSERT_EQ(merged.size(), 42u);
    EXPECT_EQ(merged[19].title, str("Mi día"));
    MarketplaceFilter filter;
    filter.install = MarketplaceFilter::Install::installed;
    EXPECT_EQ(ids(filter.apply(merged, installedIDs)), test::strings({"daily", "wine", "resumen"}));
    // The filter still asks for installed items, and the query now narrows them further. "DIA"
    // matches "Mi día" and "Resumen del día" whatever the case or accent, and wine drops out.
    filter.query = QStringLiteral("DIA");
    EXPECT_EQ(ids(filter.apply(merged, installedIDs)), test::strings({"daily", "resumen"}));
}
