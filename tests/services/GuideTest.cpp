/*
 * Tests the guide library at two levels. Small bodies built in place pin how markdown becomes
 * blocks, how blocks are grouped into steps and a tip, and how words turn into reading minutes.
 * The real lessons are then checked in each language for their order, shared structure and named
 * folders, and as whole outlines against golden files. Lookup and navigation are compared mostly
 * by id, since the ids stay the same across languages while titles change. The golden test has a
 * second mode, set by an environment variable, that writes the files instead of comparing them.
 */
#include "services/Guide.h"
#include "support/Text.h"
#include "TestSupport.h"

#include <QFile>
#include <QTextStream>
#include <gtest/gtest.h>

using namespace zelk;
using test::str;
using Guide::Block;
using Guide::Language;
using Guide::Practice;
using Guide::Step;
using Method = Organization::Method;

namespace {

std::string s(const QString &text) { return text.toStdString(); }

// Title and summary stay null, as the tests that use this helper look only at what is derived from
// the markdown.
Guide::Guide body(const char *markdown, const char *id = "test")
{
    return {QString::fromUtf8(id), QString(), QString(), QString::fromUtf8(markdown)};
}

QStringList ids(const QList<Guide::Guide> &guides)
{
    return test::pluck(guides, &Guide::Guide::id);
}

// Splits at the plain blank only, so tabs and line feeds must be collapsed before the call. Runs
// of blanks do no harm, because empty parts are skipped.
qsizetype words(const QString &text)
{
    return text.split(QLatin1Char(' '), Qt::SkipEmptyParts).size();
}

// The lesson as the screens page it: every step with its blocks, the tip, the reading time and
// the exercise. Long texts in three languages are checked against these golden outlines.
QString outline(const Guide::Guide &guide, Language language)
{
    // Indexed by Block's kind, so the order must follow its enumerators, and a new kind needs an
    // entry here before a lesson uses it.
    static const char *kinds[] = {"heading", "paragraph", "bullet", "note"};
    QString out;
    QTextStream o(&out);
    o << "# " << guide.id << ": " << guide.title << "\n" << guide.summary << "\n"
      << guide.minutes() << " min\n";
    for (const Step &step : guide.steps()) {
        // A step without a heading gets the placeholder, while an empty heading prints as nothing
        // after the marker, so the two stay distinct in the outline.
        o << "\n## " << step.heading.value_or(QStringLiteral("(introduction)")) << "\n";
        for (const Block &block : step.blocks)
            o << kinds[block.kind] << ": " << block.text << "\n";
    }
    // Notes belong to no step, so the tip would be missing from the outline if it weren't printed
    // here.
    o << "\ntip: " << guide.tip().value_or(QStringLiteral("(none)")) << "\n";
    const auto practice = guide.practice(language);
    // Each alternative of the exercise needs its own branch. One without a branch would print no
    // practice line at all, not even "none".
    if (!practice) {
        o << "practice: none\n";
    } else if (const auto *sorting = std::get_if<Practice::Sorting>(&practice->exercise)) {
        o << "practice: sorting\n";
        for (const Guide::SortItem &item : sorting->items)
            o << "- " << item.answer.rawValue() << " | " << item.text << " | " << item.why << "\n";
    } else if (const auto *catching = std::get_if<Practice::Catching>(&practice->exercise)) {
        o << "practice: catching\n";
        for (const QString &thought : catching->thoughts)
            o << "- " << thought << "\n";
    } else if (const auto *checklist = std::get_if<Practice::Checklist>(&practice->exercise)) {
        o << "practice: checklist\n";
        for (const Guide::ReviewItem &item : checklist->items)
            o << "- " << item.minutes << " min | " << item.title << "\n";
    } else if (const auto *layers = std::get_if<Practice::Layers>(&practice->exercise)) {
        o << "practice: layers\n";
        // The three blanks are as wide as "key", which keeps the sentences aligned in the golden
        // file.
        for (const Guide::Sentence &sentence : layers->sentences)
            o << "- " << (sentence.isKey ? "key" : "   ") << " | " << sentence.text << "\n";
        o << "summary: " << layers->summary << "\n";
    }
    return out;
}

} // namespace

TEST(Guide, LibraryInEveryLanguage)
{
    struct Case
    {
        Language language;
        QStringList titles;
    };
    const std::vector<Case> cases{
        {Language::english,
         test::strings({"The Zelk method", "The PARA folders", "Capture without thinking", "The weekly review",
                        "Layered summary"})},
        {Language::portuguese,
         test::strings({"O Método Zelk", "As pastas PARA", "Capture sem pensar", "A revisão semanal",
                        "Resumo em camadas"})},
        {Language::spanish,
         test::strings({"El Método Zelk", "Las carpetas PARA", "Captura sin pensar", "La revisión semanal",
                        "Resumen por capas"})},
    };
    // The order matters as well as the content: the titles above and the step counts in
    // BodiesFollowOneStructure are listed in this same sequence.
    const QStringList library = test::strings({"zelk-method", "para", "capture", "weekly-review", "layered-summary"});
    for (const Case &c : cases) {
        SCOPED_TRACE(s(c.language.rawValue()));
        const QList<Guide::Guide> guides = Guide::all(c.language);
        EXPECT_EQ(ids(guides), library);
        EXPECT_EQ(test::pluck(guides, &Guide::Guide::title), c.titles);
    }

    // Only English summaries are compared in full here; the other languages are sampled by their
    // first guide, and the golden outlines hold the rest.
    EXPECT_EQ(test::pluck(Guide::all(Language::english), &Guide::Guide::summary),
              test::strings({"Five places, so you and your AI always know what can be trusted.",
                             "Four folders, sorted by how soon you'll need something, not by topic.",
                             "Why the Inbox should be fast and a little messy.",
                             "Twenty minutes on Sunday keep it all alive.",
                             "Highlight in layers, so future you finds the point in seconds."}));
    EXPECT_EQ(Guide::all(Language::portuguese).first().summary,
              str("Cinco lugares, para você e sua IA saberem sempre no que confiar."));
    EXPECT_EQ(Guide::all(Language::spanish).first().summary,
              str("Cinco lugares, para que tú y tu IA sepan siempre en qué confiar."));
    EXPECT_TRUE(Guide::all(Language::english).first().markdown.startsWith(
        str("Your AI is only as good as the context it gets.")));
}

TEST(Guide, BodiesFollowOneStructure)
{
    // Every body: one introductory paragraph, headed sections, one closing tip; the translations
    // page exactly as the English body does.
    const QList<Guide::Guide> english = Guide::all(Language::english);
    // One count per guide in library order, with the introduction included: the capture guide has
    // 4 steps, its introduction and the three headings listed in EnglishSections. A guide added to
    // the library needs a count here too.
    const std::vector<qsizetype> stepCounts{5, 5, 4, 5, 5};
    for (Language language : Language::allCases()) {
        const QList<Guide::Guide> guides = Guide::all(language);
        for (qsizetype g = 0; g < guides.size(); ++g) {
            const Guide::Guide &guide = guides[g];
            SCOPED_TRACE(s(language.rawValue() + u' ' + guide.id));
            const QList<Block> blocks = guide.blocks();
            // Fatal, because first() and last() below need a block to return.
            ASSERT_FALSE(blocks.isEmpty());
            EXPECT_EQ(blocks.first().kind, Block::paragraph);
            EXPECT_EQ(blocks.last().kind, Block::note);
            // Together with the check on the last block, a count of one proves that no note stands
            // anywhere but at the end.
            EXPECT_EQ(std::count_if(blocks.cbegin(), blocks.cend(), [](const Block &b) { return b.kind == Block::note; }), 1);

            const QList<Step> steps = guide.steps();
            // A wrong count ends the whole test, since pairing the steps with the English ones by
            // position would mean nothing then.
            ASSERT_EQ(steps.size(), stepCounts[size_t(g)]);
            EXPECT_FALSE(steps.first().heading);
            EXPECT_EQ(steps.first().blocks.size(), 1);
            const QList<Step> original = english[g].steps();
            // Only the presence of a heading and the sequence of block kinds are compared, never
            // the text. A translation may reword a bullet, but adding one or splitting a paragraph
            // fails.
            for (qsizetype i = 0; i < steps.size(); ++i) {
                EXPECT_EQ(steps[i].heading.has_value(), original[i].heading.has_value()) << i;
                EXPECT_EQ(test::members(steps[i].blocks, &Block::kind), test::members(original[i].blocks, &Block::kind)) << i;
            }

            // Heading and bullet markers count as words here, as they do for the reading time. At
            // 200 words a minute, the allowed 180 to 290 words come to one or two minutes.
            const qsizetype count = words(Text::collapseWhiteSpace(guide.markdown));
            EXPECT_GE(count, 180);
            EXPECT_LE(count, 290);
            // Looking a guide up by its id must give back the same guide, in all its compared
            // fields, as listing the library does.
            EXPECT_EQ(guide, *Guide::named(guide.id, language));
        }
    }
}

TEST(Guide, EnglishSections)
{
    const std::vector<std::pair<const char *, QStringList>> sections{
        {"zelk-method",
         test::strings({"The five places", "Why separate sources from knowledge?", "How it flows", "Things move"})},
        {"para", test::strings({"The four folders", "Why not by topic?", "How to decide", "Things move"})},
        {"capture", test::strings({"Keep what strikes you", "Let the Inbox be messy", "Sort in one sitting"})},
        {"weekly-review", test::strings({"Empty the Inbox", "Check your projects", "Look at what you look after",
                                         "Choose what matters next"})},
        {"layered-summary", test::strings({"Layer one: the note", "Layer two: bold", "Layer three: your own words",
                                           "Do it only when needed"})},
    };
    for (const auto &[id, headings] : sections) {
        SCOPED_TRACE(id);
        QStringList found;
        // The introduction has no heading and is skipped, which is why a guide of five steps lists
        // four headings.
        for (const Step &step : Guide::named(QString::fromLatin1(id), Language::english)->steps())
            if (step.heading)
                found << *step.heading;
        EXPECT_EQ(found, headings);
    }
}

TEST(Guide, PlacesOfTheMethodGuidesAreNamedInBold)
{
    // The five-places guide names the folders of the five-places layout, in its language.
    for (Language language : Language::allCases()) {
        SCOPED_TRACE(s(language.rawValue()));
        QStringList named;
        // Step 0 is the introduction, so index 1 is the first headed section. Cutting at the
        // double asterisks makes field 1 the text of the first bold run: a bullet "**Inbox** is
        // first" splits into an empty field, "Inbox" and " is first".
        for (const QString &bullet : Guide::named(u"zelk-method", language)->steps()[1].bullets())
            named << bullet.section(QStringLiteral("**"), 1, 1);
        QStringList folders;
        for (const Organization::Place &place : Organization::templateFor(Method::zelk, language).places)
            folders << place.folder;
        // Compared as lists, so the bullets must also follow the order of the template's places.
        // Renaming a folder in one language means changing that language's guide as well.
        EXPECT_EQ(named, folders);

        // Two markers, one of them at the very start, mean a single bold run that opens the
        // bullet.
        for (const QString &bullet : Guide::named(u"para", language)->steps()[1].bullets())
            EXPECT_TRUE(bullet.startsWith(u"**") && bullet.count(u"**") == 2) << s(bullet);
        EXPECT_EQ(Guide::named(u"para", language)->steps()[1].bullets().size(), 4);
        EXPECT_EQ(Guide::named(u"para", language)->steps()[3].bullets().size(), 4);
        EXPECT_EQ(Guide::named(u"capture", language)->steps()[1].bullets().size(), 3);
    }
}

TEST(Guide, LessonsMatchTheirGoldenOutlines)
{
    // Being set is enough, whatever the value: even 0 turns on rewriting. In that mode nothing is
    // compared, so a passing run says nothing about the lessons, and the changed files have to be
    // read before they are kept.
    const bool update = qEnvironmentVariableIsSet("ZELK_UPDATE_GOLDEN");
    for (Language language : Language::allCases()) {
        QString text;
        // Each outline already ends in a line feed; the extra one leaves an empty line between
        // lessons.
        for (const Guide::Guide &guide : Guide::all(language))
            text += outline(guide, language) + u'\n';
        const QString file = QStringLiteral("guides/") + language.rawValue() + QStringLiteral(".txt");
        if (update) {
            QFile out(test::fixturePath(file));
            // Opening creates a missing file but not a missing folder, so the guides folder must
            // exist among the fixtures.
            ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            out.write(text.toUtf8());
            continue;
        }
        // The comparison is on UTF-8 bytes, so a change of line endings or a trailing blank in the
        // golden file fails it too.
        EXPECT_EQ(text.toUtf8(), test::fixture(file)) << "golden " << s(file)
                                                       << " differs (ZELK_UPDATE_GOLDEN=1 rewrites it)";
    }
}

TEST(Guide, ListForEachMethod)
{
    const QStringList zelkList = test::strings({"zelk-method", "capture", "weekly-review", "layered-summary"});
    // Each method shows one method guide followed by the same three others. Only para leads with
    // the PARA guide; ideas and custom share the list of zelk.
    const std::vector<std::pair<Method, QStringList>> cases{
        {Method::para, test::strings({"para", "capture", "weekly-review", "layered-summary"})},
        {Method::zelk, zelkList},
        {Method::ideas, zelkList},
        {Method::custom, zelkList},
    };
    for (Language language : Language::allCases())
        for (const auto &[method, expected] : cases)
            EXPECT_EQ(ids(Guide::all(language, method)), expected) << s(method.rawValue());
    EXPECT_EQ(Guide::all(Language::portuguese, Method::para).first().title, str("As pastas PARA"));
}

// Without a method to filter by, both method guides are found, although no list in the test above
// holds the two together. The id must match exactly: capitals or an empty id find nothing.
TEST(Guide, NamedSearchesTheWholeLibrary)
{
    EXPECT_EQ(Guide::named(u"para", Language::spanish)->title, str("Las carpetas PARA"));
    EXPECT_EQ(Guide::named(u"zelk-method", Language::english)->title, str("The Zelk method"));
    EXPECT_FALSE(Guide::named(u"inbox-zero", Language::english));
    EXPECT_FALSE(Guide::named(u"PARA", Language::english));
    EXPECT_FALSE(Guide::named(u"", Language::english));
}

TEST(Guide, After)
{
    struct Case
    {
        const char *name;
        const char16_t *id;
        Method method;
        std::optional<QString> next;
    };
    // The next guide is taken from the list of the given method, not from the whole library. So
    // zelk-method has no successor under para, though the library holds it, and the result is the
    // same empty one as for the last guide or an unknown id.
    const std::vector<Case> cases{
        {"last guide", u"layered-summary", Method::zelk, std::nullopt},
        {"middle", u"capture", Method::para, QStringLiteral("weekly-review")},
        {"method guide first", u"para", Method::para, QStringLiteral("capture")},
        {"hidden method guide", u"zelk-method", Method::para, std::nullopt},
        {"hidden para guide", u"para", Method::ideas, std::nullopt},
        {"unknown", u"inbox-zero", Method::zelk, std::nullopt},
    };
    for (const Case &c : cases) {
        const auto next = Guide::after(QStringView(c.id), Language::portuguese, c.method);
        // An absent guide becomes an empty optional, so one comparison covers both outcomes
        // without reading the id of a missing guide.
        EXPECT_EQ(next ? std::optional(next->id) : std::nullopt, c.next) << c.name;
    }
    EXPECT_EQ(Guide::after(u"capture", Language::spanish, Method::zelk)->title, str("La revisión semanal"));
}

TEST(Guide, Blocks)
{
    struct Case
    {
        const char *name;
        const char *markdown;
        QList<Block> blocks;
    };
    // A marker counts only in the first column and with its blank: "##x" and " - indented" stay
    // paragraphs. Exactly one blank goes with the marker, so "##  two blanks" keeps a leading
    // blank in its text. An empty line gives no block, but a line holding one blank is a
    // paragraph. Lines end at the line feed alone, which leaves a carriage return at the end of
    // the text.
    const std::vector<Case> cases{
        {"every kind",
         "Intro\n\n## A\n- x\n- y\n> Tip",
         {{Block::paragraph, str("Intro")}, {Block::heading, str("A")}, {Block::bullet, str("x")},
          {Block::bullet, str("y")}, {Block::note, str("Tip")}}},
        {"markers only at the very start",
         " - indented\n# one\n### three\n-word\n##x\n>quote\n\t> tab",
         {{Block::paragraph, str(" - indented")}, {Block::paragraph, str("# one")},
          {Block::paragraph, str("### three")}, {Block::paragraph, str("-word")},
          {Block::paragraph, str("##x")}, {Block::paragraph, str(">quote")}, {Block::paragraph, str("\t> tab")}}},
        {"text after the marker kept as is",
         "##  two blanks\n- **bold** stays\n-  \n>  ",
         {{Block::heading, str(" two blanks")}, {Block::bullet, str("**bold** stays")},
          {Block::bullet, str(" ")}, {Block::note, str(" ")}}},
        {"blank lines are text, empty lines nothing", "\n\n \n\na\n", {{Block::paragraph, str(" ")}, {Block::paragraph, str("a")}}},
        {"only line feeds cut", "a\r\n## b\r\n", {{Block::paragraph, str("a\r")}, {Block::heading, str("b\r")}}},
        {"empty body", "", {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(body(c.markdown).blocks(), c.blocks) << c.name;
}

TEST(Guide, StepsAndTip)
{
    struct Case
    {
        const char *name;
        const char *markdown;
        QList<Step> steps;
        std::optional<QString> tip;
    };
    const Block intro{Block::paragraph, str("Intro")};
    const Block x{Block::bullet, str("x")};
    const Block y{Block::bullet, str("y")};
    // Each heading opens a step, even when its text is empty or no block follows. Blocks before
    // the first heading form a step without one, and only if something besides notes is there: ">
    // a" and "> b" alone give no steps. Notes are taken out of the steps and the last one becomes
    // the tip, so the bullet between two notes joins the same step as the text before them.
    const std::vector<Case> cases{
        {"introduction and one section", "Intro\n\n## A\n- x\n- y\n> Tip",
         {{std::nullopt, {intro}}, {str("A"), {x, y}}}, str("Tip")},
        {"heading right after heading", "## A\n## B\n- x",
         {{str("A"), {}}, {str("B"), {x}}}, std::nullopt},
        {"no headings", "Intro\n- x\n> one\n- y\n> two",
         {{std::nullopt, {intro, x, y}}}, str("two")},
        {"notes alone give no page", "> a\n> b", {}, str("b")},
        {"empty body", "", {}, std::nullopt},
        {"empty heading still a page", "## \n", {{str(""), {}}}, std::nullopt},
    };
    for (const Case &c : cases) {
        const Guide::Guide guide = body(c.markdown);
        EXPECT_EQ(guide.steps(), c.steps) << c.name;
        EXPECT_EQ(guide.tip(), c.tip) << c.name;
    }
    // The paragraph between the two bullets checks that bullets() picks by kind across the whole
    // step and doesn't stop at the first other block.
    const QList<Step> steps = body("Intro\n\n## A\n- x\nbetween\n- y\n> Tip").steps();
    EXPECT_EQ(steps[1].bullets(), test::strings({"x", "y"}));
    EXPECT_TRUE(steps[0].bullets().isEmpty());
}

TEST(Guide, ReadingMinutes)
{
    // The separator goes only between words, so a count of 201 makes 200 breaks and leaves no
    // white space at either end.
    auto repeated = [](const QString &word, int count, const QString &separator) {
        QStringList parts;
        for (int i = 0; i < count; ++i)
            parts << word;
        return parts.join(separator);
    };
    struct Case
    {
        const char *name;
        QString markdown;
        int minutes;
    };
    // Words are divided by 200 and rounded up, with one minute as the least: 0 and 200 words give
    // 1, 201 and 400 give 2, 401 gives 3. The marker case has 100 times "## x" plus "- y", 202
    // words and so 2 minutes; without the markers it would be 101 words and 1 minute. No-break and
    // ideographic spaces separate words as well, and a run of mixed white space is a single break.
    const std::vector<Case> cases{
        {"empty", QString(), 1},
        {"only white space", str(" \n\t\u00a0\u2028"), 1},
        {"one word", str("word"), 1},
        {"200 words", repeated(str("word"), 200, str(" ")), 1},
        {"201 words", repeated(str("word"), 201, str(" ")), 2},
        {"400 words across lines", repeated(str("word"), 400, str("\n")), 2},
        {"401 words", repeated(str("word"), 401, str(" ")), 3},
        {"runs of mixed white space are one break", repeated(str("wörd"), 201, str(" \t\u00a0\u3000\r\n")), 2},
        {"markers are words", repeated(str("## x"), 100, str("\n")) + str("\n- y"), 2},
        {"a word beyond the first plane", repeated(str("\U0001F600"), 201, str(" ")), 2},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Guide::Guide({QString(), QString(), QString(), c.markdown}).minutes(), c.minutes) << c.name;
}
