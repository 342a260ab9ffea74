/*
 * Checks the Unicode rules of the text helpers, the regular expressions and the file name order.
 * Most tests compare literal strings. Two of them instead build thousands of random texts from a
 * fixed start and compare a fast method with a plain one: equality against composing both texts
 * whole, and the key sort against a pairwise stable sort. When such a test fails, the same inputs
 * come back on the next run.
 */
#include "support/FinderOrder.h"
#include "support/Regex.h"
#include "support/Text.h"

#include <QLocale>
#include <QSet>
#include <algorithm>
#include <gtest/gtest.h>

using namespace zelk;

TEST(Text, TrimmingSetsDiffer)
{
    const QString s = QStringLiteral("\u00A0\t a b \n");
    EXPECT_EQ(Text::trimBlanks(s), QStringLiteral("a b \n")); // LF is no blank
    EXPECT_EQ(Text::trimWhiteSpace(s), QStringLiteral("a b"));
    // Nothing is cut: the text begins with a no-break space and ends with a line feed, and neither
    // is a space or a tab. The tab just inside is out of reach.
    EXPECT_EQ(Text::trimSpacesAndTabs(s), QStringLiteral("\u00A0\t a b \n"));
    EXPECT_EQ(Text::trimSpacesAndTabs(QStringLiteral(" \tx\t ")), QStringLiteral("x"));
    // Blanks go beyond ASCII: the ideographic space and the em space are trimmed too.
    EXPECT_EQ(Text::trimBlanks(QStringLiteral("\u3000x\u2003")), QStringLiteral("x"));
}

TEST(Text, CollapseJoinsWithSingleSpaces)
{
    // A run of mixed white space, the line separator U+2028 included, becomes one space; runs at
    // the ends vanish.
    EXPECT_EQ(Text::collapseWhiteSpace(QStringLiteral("  a \n\t b\u2028c  ")), QStringLiteral("a b c"));
    EXPECT_EQ(Text::collapseWhiteSpace(QStringLiteral("😀  😀")), QStringLiteral("😀 😀"));
    EXPECT_EQ(Text::collapseWhiteSpace(QStringLiteral(" \n ")), QString());
}

TEST(Text, LineCutting)
{
    // Cuts at LF alone, so the CR stays on its line. A final break gives one more, empty line in
    // both functions.
    EXPECT_EQ(Text::splitLines(QStringLiteral("a\r\nb\n")), (QStringList{QStringLiteral("a\r"), QStringLiteral("b"), QString()}));
    // CR and LF together count as one break, or an empty line would appear between a and b.
    EXPECT_EQ(Text::splitLinesAnyBreak(QStringLiteral("a\r\nb\rc\n")),
              (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QString()}));
}

TEST(Text, Comparisons)
{
    const QString composed = QStringLiteral("caf\u00E9");
    const QString decomposed = QStringLiteral("cafe\u0301");
    // Two spellings of the same character are equal here, although their UTF-16 lengths differ (4
    // and 5); case still counts.
    EXPECT_TRUE(Text::exactlyEqual(composed, decomposed));
    EXPECT_FALSE(Text::exactlyEqual(composed, QStringLiteral("Caf\u00E9")));
    EXPECT_TRUE(Text::caseInsensitiveEqual(QStringLiteral("CAF\u00C9"), decomposed));
    EXPECT_FALSE(Text::caseInsensitiveEqual(QStringLiteral("cafe"), composed)); // accents count
    // Needs full case folding, where ß becomes ss; comparing letter by letter would fail on the
    // lengths alone.
    EXPECT_TRUE(Text::caseInsensitiveEqual(QStringLiteral("Stra\u00DFe"), QStringLiteral("STRASSE")));
    // U+FF5E is above every surrogate in UTF-16 order but below U+1F600 in code points.
    EXPECT_TRUE(Text::codePointLess(QStringLiteral("\uFF5E"), QStringLiteral("😀")));
    EXPECT_TRUE(Text::codePointLess(QStringLiteral("B"), QStringLiteral("a")));
    // A null text sorts before every other, as the empty text does.
    EXPECT_TRUE(Text::codePointLess(QString(), QStringLiteral("a")));
    EXPECT_FALSE(Text::codePointLess(QStringLiteral("a"), QString()));
    // Null and empty are equal in this order, so neither may sort before the other.
    EXPECT_EQ(Text::compareCodePoints(QString(), QStringLiteral("")), 0);
    EXPECT_TRUE(Text::containsIgnoringCaseAndDiacritics(QStringLiteral("Visit the CAFÉ today"), QStringLiteral("cafe")));
    EXPECT_FALSE(Text::containsIgnoringCaseAndDiacritics(QStringLiteral("coffee"), QStringLiteral("cafe")));
}

// Texts that differ in a stretch between a long common start and end: the answer is that of
// composing both whole, also where the stretch's edges fall inside a composing sequence.
TEST(Text, ExactlyEqualComposesOnlyWhereTheTextsDiffer)
{
    // Each piece in the ways it may be written; bare marks combine with whatever precedes them.
    const QList<QStringList> pieces{{QStringLiteral("a")},
                                    {QStringLiteral("e")},
                                    {QStringLiteral("o")},
                                    {QStringLiteral(" ")},
                                    {QStringLiteral("\U0001F600")},
                                    {QStringLiteral("\u0301")},
                                    {QStringLiteral("\u0308")},
                                    {QStringLiteral("\u0323")},
                                    {QStringLiteral("\u00E9"), QStringLiteral("e\u0301")},
                                    {QStringLiteral("\u00F6"), QStringLiteral("o\u0308")},
                                    {QStringLiteral("\u022B"), QStringLiteral("o\u0308\u0304"), QStringLiteral("\u00F6\u0304")},
                                    {QStringLiteral("\u1EA5"), QStringLiteral("a\u0302\u0301"), QStringLiteral("\u00E2\u0301")},
                                    {QStringLiteral("a\u0323\u0301"), QStringLiteral("a\u0301\u0323")}};
    // The fixed start makes the sequence of texts the same on each run.
    quint32 state = 7;
    const auto next = [&](quint32 bound) {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % bound;
    };
    // Writes the chosen pieces, picking one of the spellings of each at random. Two calls with the
    // same list can thus give different strings that compose to the same text.
    const auto spelt = [&](const QList<int> &chosen) {
        QString text;
        for (const int piece : chosen)
            text += pieces[piece][int(next(quint32(pieces[piece].size())))];
        return text;
    };
    // Returns piece numbers, not text, so that one choice can be spelt twice.
    const auto random = [&](int length) {
        QList<int> chosen;
        for (int i = 0; i < length; ++i)
            chosen << int(next(quint32(pieces.size())));
        return chosen;
    };
    int equal = 0;
    for (int round = 0; round < 4000; ++round) {
        // Start and end are spelt once and shared, so the two texts can differ only in the middle.
        // Either may be empty, and a middle that begins with a bare mark joins the last letter of
        // the start.
        const QString start = spelt(random(int(next(4))));
        const QString end = spelt(random(int(next(4))));
        // Half the rounds write the same pieces twice, perhaps differently; half different ones.
        const QList<int> middle = random(int(next(4)));
        const QString a = start + spelt(middle) + end;
        const QString b = start + spelt(round % 2 ? middle : random(int(next(4)))) + end;
        // The plain answer to compare with: both texts composed whole.
        const bool composed = Text::normalizedNFC(a) == Text::normalizedNFC(b);
        // Counts the rounds that matter most, with different strings and equal composed forms.
        // Without the check after the loop, the test could pass on trivial pairs alone.
        equal += composed && a != b;
        ASSERT_EQ(Text::exactlyEqual(a, b), composed) << a.toStdString() << " / " << b.toStdString();
    }
    // Among them texts written differently that compose to the same.
    EXPECT_GT(equal, 200);
    EXPECT_TRUE(Text::exactlyEqual(QStringLiteral("long text o\u0308\u0304 end"), QStringLiteral("long text \u022B end")));
    // The common start ends with the letter, so the differing stretch holds bare marks only. The
    // dot below and the acute have different combining classes, so their order doesn't matter.
    EXPECT_TRUE(Text::exactlyEqual(QStringLiteral("x a\u0323\u0301 y"), QStringLiteral("x a\u0301\u0323 y")));
    EXPECT_FALSE(Text::exactlyEqual(QStringLiteral("x a\u0301 y"), QStringLiteral("x a\u0300 y")));
    // In long texts (a long note beside its saved text), the difference on either side of the
    // runs compared whole.
    for (const qsizetype before : {0, 4094, 4095, 4096, 4097, 12288}) {
        // The lengths lie on and next to multiples of 4096: 4095 and 4097 around the first, 8193
        // just past the second, 12288 on the third. The difference thus falls just before, on and
        // just after such an edge, counted from either end.
        for (const qsizetype after : {0, 4095, 4096, 8193}) {
            const QString head(before, u'x'), tail(after, u'y');
            // The spellings take three units and one, so the equal tails stand two units apart;
            // comparing them at equal positions from the start would not line up.
            EXPECT_TRUE(Text::exactlyEqual(head + QStringLiteral("o\u0308\u0304") + tail, head + QStringLiteral("\u022B") + tail)) << before << " " << after;
            EXPECT_FALSE(Text::exactlyEqual(head + QStringLiteral("a\u0301") + tail, head + QStringLiteral("a\u0300") + tail)) << before << " " << after;
            // One added letter makes the lengths differ while start and end still match whole.
            EXPECT_FALSE(Text::exactlyEqual(head + tail, head + u'z' + tail)) << before << " " << after;
            EXPECT_TRUE(Text::exactlyEqual(head + u'z' + tail, head + u'z' + tail));
        }
    }
}

TEST(Text, FirstCharactersKeepsClusters)
{
    // The emoji takes two UTF-16 units but counts as one character; cutting at three units would
    // split it.
    EXPECT_EQ(Text::firstCharacters(QStringLiteral("ab😀cd"), 3), QStringLiteral("ab😀"));
    EXPECT_EQ(Text::firstCharacters(QStringLiteral("e\u0301x"), 1), QStringLiteral("e\u0301"));
    // The thumb and its skin tone are two code points and four units, yet one character.
    EXPECT_EQ(Text::firstCharacters(QStringLiteral("👍🏽!"), 1), QStringLiteral("👍🏽"));
    // Asking for more than there is gives the whole text.
    EXPECT_EQ(Text::firstCharacters(QStringLiteral("abc"), 10), QStringLiteral("abc"));
    // Two characters in four UTF-16 units: a letter with its accent, and a surrogate pair.
    EXPECT_EQ(Text::characterCount(QStringLiteral("e\u0301😀")), 2);
}

TEST(Text, StrictIntegers)
{
    struct Case { const char16_t *text; std::optional<qint64> value; };
    // A sign and leading zeros are accepted; surrounding spaces, a prefix, a fraction, a lone sign
    // and digits outside ASCII are not. Both ends of the 64-bit range must parse, and one past the
    // top must be refused, not wrapped or clamped.
    const Case cases[] = {
        {u"42", 42}, {u"-7", -7}, {u"+3", 3}, {u"007", 7},
        {u"", std::nullopt}, {u" 1", std::nullopt}, {u"1 ", std::nullopt}, {u"0x1", std::nullopt},
        {u"1.0", std::nullopt}, {u"-", std::nullopt}, {u"\u0663", std::nullopt},
        {u"9223372036854775807", std::numeric_limits<qint64>::max()},
        {u"-9223372036854775808", std::numeric_limits<qint64>::min()},
        {u"9223372036854775808", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Text::parseInteger(QString::fromUtf16(c.text)), c.value) << QString::fromUtf16(c.text).toStdString();
    // parseDigits takes no sign, unlike parseInteger.
    EXPECT_EQ(Text::parseDigits(u"-1"), std::nullopt);
}

TEST(Regex, IcuSemanticsOverQString)
{
    static const Regex tag(QStringLiteral("#(\\w+)"));
    auto m = tag.firstMatch(QStringLiteral("x #café y"));
    ASSERT_TRUE(m);
    EXPECT_EQ(m->captured(1), QStringLiteral("café"));
    EXPECT_EQ(m->start(), 2);
    // A combining mark is a word character for ICU: the tag keeps it.
    auto m2 = tag.firstMatch(QStringLiteral("#cafe\u0301!"));
    ASSERT_TRUE(m2);
    EXPECT_EQ(m2->captured(1), QStringLiteral("cafe\u0301"));
    // Positions are UTF-16 indices even after astral characters.
    auto m3 = tag.firstMatch(QStringLiteral("😀 #x"));
    ASSERT_TRUE(m3);
    // The emoji fills indices 0 and 1 and the space index 2.
    EXPECT_EQ(m3->start(), 3);

    const Regex digits(QStringLiteral("[0-9]{2}"));
    EXPECT_TRUE(digits.matchesWhole(u"12"));
    // The whole text must match, with no allowance for a final line break such as a $ anchor would
    // make.
    EXPECT_FALSE(digits.matchesWhole(u"12\n"));
    // The class holds ASCII digits only, so Arabic-Indic ones don't match.
    EXPECT_FALSE(digits.matchesWhole(u"\u0661\u0662"));

    const Regex ci(QStringLiteral("abc"), Regex::CaseInsensitive);
    EXPECT_TRUE(ci.contains(u"xxABCxx"));
    EXPECT_EQ(ci.replaceAll(u"abc-ABC", [](const RegexMatch &) { return QStringLiteral("_"); }), QStringLiteral("_-_"));
    // Escaped, the dot, star and brackets stand for themselves, so just the first word matches.
    EXPECT_EQ(Regex(Regex::escape(u"a.b*(c)")).allMatches(u"a.b*(c) axb").size(), 1u);
    // A bad pattern is reported when the object is made, not at the first match.
    EXPECT_THROW(Regex(QStringLiteral("(")), std::invalid_argument);
}

TEST(FinderOrder, NumericCaseInsensitiveWithTieBreak)
{
    QStringList names{QStringLiteral("note 10"), QStringLiteral("Note 2"), QStringLiteral("note 1"),
                      QStringLiteral("Alpha"), QStringLiteral("alpha"), QStringLiteral("beta")};
    // Digit runs compare as numbers, so 2 comes before 10, and the capital in Note 2 doesn't move
    // it away from the other notes.
    std::stable_sort(names.begin(), names.end(), [](const QString &a, const QString &b) { return FinderOrder::less(a, b); });
    EXPECT_EQ(names, (QStringList{QStringLiteral("Alpha"), QStringLiteral("alpha"), QStringLiteral("beta"),
                                  QStringLiteral("note 1"), QStringLiteral("Note 2"), QStringLiteral("note 10")}));
    // The sort above can't prove the tie-break: it is stable, and Alpha already stood before
    // alpha. Names that differ only in case must still not compare as equal.
    EXPECT_NE(FinderOrder::compare(u"a", u"A"), 0);
}

// The key sort must give exactly the pairwise order, ties between equal keys included: names
// equal but for case, accents, composition or leading zeros, digit runs, punctuation, emoji.
TEST(FinderOrder, SortedOrderEqualsThePairwiseSort)
{
    const QStringList pieces{QStringLiteral("a"), QStringLiteral("A"), QStringLiteral("é"), QStringLiteral("e\u0301"),
                             QStringLiteral("E"), QStringLiteral("ß"), QStringLiteral("ss"), QStringLiteral("1"),
                             QStringLiteral("01"), QStringLiteral("10"), QStringLiteral("2"), QStringLiteral(" "),
                             QStringLiteral("-"), QStringLiteral("_"), QStringLiteral("."), QStringLiteral("Ü"),
                             QStringLiteral("z"), QStringLiteral("😀"), QStringLiteral("İ"), QStringLiteral("ı")};
    QStringList names;
    quint32 state = 12345;
    QSet<QString> seen;
    // Runs until 3000 different names are found, since short names repeat often.
    while (names.size() < 3000) {
        QString name;
        state = state * 1664525u + 1013904223u;
        // The top three bits give 0 to 7, so a name has one to eight pieces.
        const int length = 1 + int(state >> 29);
        for (int i = 0; i < length; ++i) {
            state = state * 1664525u + 1013904223u;
            name += pieces[qsizetype((state >> 16) % quint32(pieces.size()))];
        }
        // A folder never lists one name twice.
        if (!seen.contains(name)) {
            // Compared as finished strings, because different pieces can give one name: 1 and 01
            // make 101, as do 10 and 1.
            seen.insert(name);
            names.append(name);
        }
    }
    for (qsizetype count : {qsizetype(5), qsizetype(40), names.size()}) {
        const QStringList some = names.mid(0, count);
        // Holds positions in the list, not names: entry i says which name comes at place i. It
        // starts as 0, 1, 2 and so on, so the stable sort leaves names that compare equal in their
        // listed order, and sortedOrder must do the same.
        std::vector<qsizetype> expected(size_t(some.size()));
        for (size_t i = 0; i < expected.size(); ++i)
            expected[i] = qsizetype(i);
        std::stable_sort(expected.begin(), expected.end(),
                         [&](qsizetype a, qsizetype b) { return FinderOrder::less(some[a], some[b]); });
        EXPECT_EQ(FinderOrder::sortedOrder(some), expected) << count << " names";
    }
}
