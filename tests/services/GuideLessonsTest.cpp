/*
 * Checks the exercise that a guide gives for a language: a sorting, thoughts to catch, sentences
 * in layers or a review checklist. The helpers form a chain: practiceOf finds a guide by id and
 * asks it for its practice, exercise unwraps the expected alternative, and answers reduces a
 * sorting to its buckets. A missing guide or a wrong alternative is recorded as a failure and
 * replaced by a default value, so the helpers can still return something. The checklist rules are
 * tried on guides built in place.
 */
#include "services/Guide.h"
#include "TestSupport.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace zelk;
using test::str;
using Guide::Language;
using Guide::Practice;
using Guide::ReviewItem;

namespace {

std::string s(const QString &text) { return text.toStdString(); }

Practice practiceOf(const char16_t *id, Language language)
{
    const auto guide = Guide::named(QStringView(id), language);
    // EXPECT rather than ASSERT, because the fatal macros return without a value and so don't
    // compile in a function that returns one.
    EXPECT_TRUE(guide);
    const auto practice = guide ? guide->practice(language) : std::nullopt;
    EXPECT_TRUE(practice) << s(QString::fromUtf16(id));
    return practice.value_or(Practice{});
}

// Kind must be one of the variant's alternatives and default constructible, since an empty Kind is
// returned after a mismatch.
template<typename Kind>
Kind exercise(const char16_t *id, Language language)
{
    const Practice practice = practiceOf(id, language);
    EXPECT_TRUE(std::holds_alternative<Kind>(practice.exercise)) << s(QString::fromUtf16(id));
    return std::holds_alternative<Kind>(practice.exercise) ? std::get<Kind>(practice.exercise) : Kind{};
}

QList<Bucket> answers(const Practice::Sorting &sorting)
{
    return test::members(sorting.items, &Guide::SortItem::answer);
}

} // namespace

TEST(GuideLessons, SortingAnswersFollowTheMethods)
{
    // Answers are compared by position, so repeats count: projects opens and closes the para list.
    // The zelk list names five different buckets.
    const QList<Bucket> para{Bucket::projects, Bucket::areas, Bucket::resources, Bucket::archive, Bucket::projects};
    const QList<Bucket> zelk{Bucket::sources, Bucket::resources, Bucket::projects, Bucket::archive, Bucket::inbox};
    // One expected list serves every language: a translation may reword an item but not move it or
    // change its answer.
    for (Language language : Language::allCases()) {
        SCOPED_TRACE(s(language.rawValue()));
        EXPECT_EQ(answers(exercise<Practice::Sorting>(u"para", language)), para);
        EXPECT_EQ(answers(exercise<Practice::Sorting>(u"zelk-method", language)), zelk);

        // Every answer is a place the guide's own method has.
        for (Bucket answer : zelk)
            EXPECT_TRUE(Organization::templateFor(Organization::Method::zelk, language).place(answer));
        for (Bucket answer : para)
            EXPECT_TRUE(Bucket::structure().contains(answer));
    }
    const auto spanish = exercise<Practice::Sorting>(u"para", Language::spanish);
    // Fatal, so that first() is not reached on the empty sorting that exercise returns after a
    // mismatch.
    ASSERT_EQ(spanish.items.size(), 5);
    EXPECT_EQ(spanish.items.first(),
              (Guide::SortItem{str("Lanzar el sitio nuevo antes del viernes"), Bucket::projects,
                               str("Tiene un resultado y un final.")}));
    EXPECT_EQ(exercise<Practice::Sorting>(u"zelk-method", Language::english).items.last(),
              (Guide::SortItem{str("A link someone just sent you"), Bucket::inbox,
                               str("It just arrived. Sorting can wait.")}));
}

TEST(GuideLessons, CatchingAndLayers)
{
    for (Language language : Language::allCases()) {
        SCOPED_TRACE(s(language.rawValue()));
        const QStringList thoughts = exercise<Practice::Catching>(u"capture", language).thoughts;
        EXPECT_EQ(thoughts.size(), 5);
        // The set drops repeats, so a size of 5 here means that no thought occurs twice.
        EXPECT_EQ(QSet<QString>(thoughts.cbegin(), thoughts.cend()).size(), 5);

        const auto layers = exercise<Practice::Layers>(u"layered-summary", language);
        EXPECT_EQ(test::members(layers.sentences, &Guide::Sentence::isKey), (QList<bool>{false, true, false, true}));
        EXPECT_FALSE(layers.summary.isEmpty());
    }
    EXPECT_EQ(exercise<Practice::Catching>(u"capture", Language::portuguese).thoughts.at(2),
              str("Ideia de presente para a mãe"));
    const auto spanish = exercise<Practice::Layers>(u"layered-summary", Language::spanish);
    EXPECT_EQ(spanish.sentences.at(1).text, str("Los lanzamientos en martes tuvieron el doble de registros."));
    EXPECT_EQ(spanish.summary, str("Lanzar en martes y anunciarlo en el boletín."));
}

TEST(GuideLessons, WeeklyReviewChecklistFromTheGuidesOwnSections)
{
    const std::vector<std::pair<Language, QStringList>> titles{
        {Language::english, test::strings({"Empty the Inbox", "Check your projects", "Look at what you look after",
                                           "Choose what matters next"})},
        {Language::portuguese, test::strings({"Esvazie o Inbox", "Confira os projetos", "Olhe para o que você cuida",
                                              "Escolha o que vem depois"})},
        {Language::spanish,
         test::strings({"Vacía el Inbox", "Revisa los proyectos", "Mira lo que cuidas", "Elige lo que sigue"})},
    };
    for (const auto &[language, expected] : titles) {
        const auto checklist = exercise<Practice::Checklist>(u"weekly-review", language);
        EXPECT_EQ(test::pluck(checklist.items, &ReviewItem::title), expected);
        // Minutes pair with the titles by position and add up to 20, the twenty minutes the
        // English summary of this guide promises.
        EXPECT_EQ(test::members(checklist.items, &ReviewItem::minutes), (QList<int>{5, 8, 4, 3}));
    }
}

TEST(GuideLessons, ChecklistRules)
{
    struct Case
    {
        const char *name;
        const char *markdown;
        QList<ReviewItem> items;
    };
    // The first step goes, be it an introduction or a headed section; the others take 5, 8, 4 and
    // 3 minutes in turn. With sections A to F, A is dropped, B to E use up the four budgets and F
    // is left out. After an introduction, A is kept and gets 5.
    const std::vector<Case> cases{
        {"first section is always dropped", "## A\ntext\n## B\n## C\n## D\n## E\n## F",
         {{str("B"), 5}, {str("C"), 8}, {str("D"), 4}, {str("E"), 3}}},
        {"fewer sections than budgets", "Intro\n## A\n## B", {{str("A"), 5}, {str("B"), 8}}},
        {"introduction only", "Intro\n> Tip", {}},
        {"empty body", "", {}},
    };
    for (const Case &c : cases) {
        const Guide::Guide guide{QStringLiteral("weekly-review"), QString(), QString(), QString::fromUtf8(c.markdown)};
        // A body without usable sections still gives a checklist, only an empty one; no practice
        // at all would fail here.
        EXPECT_EQ(guide.practice(Language::spanish), (Practice{Practice::Checklist{c.items}})) << c.name;
    }
}

TEST(GuideLessons, OnlyTheFiveGuidesHaveExercises)
{
    const Guide::Guide other{QStringLiteral("inbox-zero"), str("Inbox zero"), QString(), str("Intro\n## A\n- x")};
    for (Language language : Language::allCases())
        EXPECT_FALSE(other.practice(language));
    // The exercise follows the id, not the text.
    Guide::Guide renamed = *Guide::named(u"capture", Language::english);
    // Ids match by case: the capital alone costs this guide its exercise, with its text unchanged.
    renamed.id = QStringLiteral("Capture");
    EXPECT_FALSE(renamed.practice(Language::english));
}
