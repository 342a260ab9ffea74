/*
 * Checks DiffLine::compare in two ways. Small tables and edge cases fix the exact output,
 * including the order of added and removed lines, Unicode equivalence and the 2000-line limit for
 * alignment. Random texts are then compared with GNU diff, by counts only, because several
 * alignments can be equally short. For those texts the result is also replayed into both inputs,
 * which shows that no line was lost, invented or moved.
 */
#include "services/LineDiff.h"
#include "TestSupport.h"

#include <QProcess>
#include <QStringList>
#include <gtest/gtest.h>
#include <random>

using namespace zelk;
using Kind = DiffLine::Kind;

namespace {

std::vector<DiffLine> lines(std::initializer_list<std::pair<Kind, const char *>> list)
{
    std::vector<DiffLine> result;
    for (const auto &[kind, text] : list)
        result.push_back({kind, QString::fromUtf8(text)});
    return result;
}

// There is no final line feed, since that would add an empty line and make the total one more than
// asked for.
QString numberedLines(int count, const QString &prefix = QStringLiteral("line "))
{
    QStringList list;
    for (int i = 0; i < count; ++i)
        list << prefix + QString::number(i);
    return list.join(QLatin1Char('\n'));
}

struct Counts
{
    qsizetype same = 0, added = 0, removed = 0;
    bool operator==(const Counts &) const = default;
};

// Lets GoogleTest print readable numbers when two counts differ.
std::ostream &operator<<(std::ostream &out, const Counts &c)
{
    return out << "same " << c.same << ", added " << c.added << ", removed " << c.removed;
}

// What GNU diff finds: its "<" and ">" lines of the normal format.
Counts diffMinimal(const test::TempFolder &dir, const QStringList &a, const QStringList &b)
{
    // Each line gets its own line feed, so diff has no missing final one to report. An empty list
    // must give an empty file, not a file with one empty line.
    auto file = [](const QStringList &lines) {
        return lines.isEmpty() ? QString() : lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
    };
    const QString oldPath = dir.writeText(QStringLiteral("old.txt"), file(a));
    const QString newPath = dir.writeText(QStringLiteral("new.txt"), file(b));
    QProcess diff;
    // Without --minimal, diff may settle for a longer list of changes, and the counts could differ
    // although both results are valid.
    diff.start(QStringLiteral("diff"), {QStringLiteral("--minimal"), oldPath, newPath});
    EXPECT_TRUE(diff.waitForFinished(60000));
    // diff exits with 0 for equal files and 1 for different ones. Anything higher means that it
    // failed.
    EXPECT_LE(diff.exitCode(), 1) << diff.readAllStandardError().toStdString();
    Counts counts;
    // Position lines such as "3c3" and the "---" separator match neither prefix. A text line that
    // itself starts with a dash still has its marker in front.
    for (const QByteArray &line : diff.readAllStandardOutput().split('\n')) {
        if (line.startsWith("< "))
            ++counts.removed;
        else if (line.startsWith("> "))
            ++counts.added;
    }
    // An old line that was not removed is common to both texts.
    counts.same = a.size() - counts.removed;
    return counts;
}

} // namespace

TEST(LineDiff, Cases)
{
    struct Case
    {
        const char *oldText;
        const char *newText;
        std::vector<DiffLine> expected;
    };
    // Empty text has no lines at all, while a single line feed makes two empty ones. For "x y"
    // against "y x" either line could be kept; the expected result keeps x and lists y as added
    // before it and removed after it.
    const std::vector<Case> cases{
        {"", "", {}},
        {"", "a\nb", lines({{Kind::added, "a"}, {Kind::added, "b"}})},
        {"a\nb", "", lines({{Kind::removed, "a"}, {Kind::removed, "b"}})},
        // An edited line reads as the new line first, then the old one.
        {"a\nb\nc", "a\nx\nc", lines({{Kind::same, "a"}, {Kind::added, "x"}, {Kind::removed, "b"}, {Kind::same, "c"}})},
        {"a\nb\nc", "a\nb\nc", lines({{Kind::same, "a"}, {Kind::same, "b"}, {Kind::same, "c"}})},
        // A final line feed makes an empty last line.
        {"a", "a\n", lines({{Kind::same, "a"}, {Kind::added, ""}})},
        {"\n", "", lines({{Kind::removed, ""}, {Kind::removed, ""}})},
        // A carriage return is part of its line.
        {"a\r\nb", "a\nb", lines({{Kind::added, "a"}, {Kind::removed, "a\r"}, {Kind::same, "b"}})},
        {"x\ny", "y\nx", lines({{Kind::added, "y"}, {Kind::same, "x"}, {Kind::removed, "y"}})},
        {"b\ny", "z\ny", lines({{Kind::added, "z"}, {Kind::removed, "b"}, {Kind::same, "y"}})},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(DiffLine::compare(QString::fromUtf8(c.oldText), QString::fromUtf8(c.newText)), c.expected)
            << c.oldText << " -> " << c.newText;
    }
}

TEST(LineDiff, CanonicallyEquivalentLinesAreTheSame)
{
    // The first lines differ in code units, an e with a combining accent against one precomposed
    // letter, but are canonically equivalent. QString's == still tells them apart, so the text
    // check below proves which side was kept.
    const auto result = DiffLine::compare(QStringLiteral("Cafe\u0301\nold"), QStringLiteral("Caf\u00e9\nnew"));
    ASSERT_EQ(result.size(), 3u);
    EXPECT_EQ(result[0].kind, Kind::same);
    EXPECT_EQ(result[0].text, QStringLiteral("Cafe\u0301")); // the old text's line
    EXPECT_EQ(result[1], (DiffLine{Kind::added, QStringLiteral("new")}));
    EXPECT_EQ(result[2], (DiffLine{Kind::removed, QStringLiteral("old")}));
}

TEST(LineDiff, GivesUpAlignmentBeyondTwoThousandLines)
{
    // 2001 old lines, the first equal to the only new line: still no alignment.
    const auto unaligned = DiffLine::compare(numberedLines(2001), QStringLiteral("line 0"));
    ASSERT_EQ(unaligned.size(), 2002u);
    // Without alignment the whole old text comes first as removed, then the new text as added, the
    // reverse of the usual order for an edited line.
    for (size_t i = 0; i < 2001; ++i)
        ASSERT_EQ(unaligned[i], (DiffLine{Kind::removed, QStringLiteral("line %1").arg(i)}));
    EXPECT_EQ(unaligned.back(), (DiffLine{Kind::added, QStringLiteral("line 0")}));

    // The limit applies to either side alone, here to the new text.
    const auto otherSide = DiffLine::compare(QStringLiteral("line 0"), numberedLines(2001));
    ASSERT_EQ(otherSide.size(), 2002u);
    EXPECT_EQ(otherSide.front(), (DiffLine{Kind::removed, QStringLiteral("line 0")}));
    EXPECT_EQ(otherSide[1], (DiffLine{Kind::added, QStringLiteral("line 0")}));

    // Exactly 2000 lines on both sides are aligned.
    QString changed = numberedLines(2000);
    // Lines count from 0, so the edit is at index 1000. The result has 1999 equal lines plus one
    // added and one removed, 2001 in all.
    changed.replace(QStringLiteral("line 1000\n"), QStringLiteral("edited\n"));
    const auto aligned = DiffLine::compare(numberedLines(2000), changed);
    ASSERT_EQ(aligned.size(), 2001u);
    EXPECT_EQ(aligned[1000], (DiffLine{Kind::added, QStringLiteral("edited")}));
    EXPECT_EQ(aligned[1001], (DiffLine{Kind::removed, QStringLiteral("line 1000")}));
    EXPECT_EQ(std::count_if(aligned.begin(), aligned.end(), [](const DiffLine &l) { return l.kind == Kind::same; }), 1999);
}

TEST(LineDiff, AgreesWithGnuDiffOnRandomTexts)
{
    test::TempFolder dir;
    // The seed is fixed and the generator's sequence is set by the standard, so a failing round
    // can be repeated.
    std::mt19937 random(20260301);
    // So few different lines force many repeats, and with them many alignments of equal length.
    const QStringList vocabulary{QStringLiteral("alpha"), QStringLiteral("beta"), QStringLiteral("gamma"),
                                 QStringLiteral(""), QStringLiteral("- [ ] task"), QStringLiteral("## Heading"),
                                 QStringLiteral("delta epsilon"), QStringLiteral("zeta")};
    auto word = [&] { return vocabulary[int(random() % vocabulary.size())]; };
    auto randomText = [&](int count) {
        QStringList text;
        for (int i = 0; i < count; ++i)
            text << word();
        return text;
    };

    // The first nine rounds use these sizes, including empty texts and the limit itself. The
    // second number matters only in even rounds, as odd ones derive the new text from the old.
    const std::vector<std::pair<int, int>> sizes{{0, 5}, {5, 0}, {1, 1}, {17, 23}, {200, 180}, {700, 1300},
                                                 {1999, 2000}, {2000, 2000}, {2000, 1}};
    for (int round = 0; round < 24; ++round) {
        int n, m;
        if (round < int(sizes.size())) {
            std::tie(n, m) = sizes[size_t(round)];
        } else {
            // The remainder lies between 0 and 2000. Longer texts would not be aligned, and their
            // counts could not match diff's.
            n = int(random() % 2001);
            m = int(random() % 2001);
        }
        QStringList a = randomText(n);
        QStringList b;
        if (round % 2 == 0) {
            b = randomText(m);
        } else {
            // An edited copy: long runs in common, as in a real proposal.
            for (const QString &line : a) {
                // About one line in ten is dropped and one in ten gets a random line put before
                // it. The others are copied unchanged.
                const unsigned r = random() % 10;
                if (r == 0)
                    continue;
                if (r == 1)
                    b << word();
                b << line;
            }
            // Insertions can push a copy of a long text over the alignment limit, so the surplus
            // is cut from the end.
            while (b.size() > 2000)
                b.removeLast();
        }
        // A final empty line would vanish when joined; files end with a line feed instead.
        if (!a.isEmpty() && a.last().isEmpty())
            a.last() = QStringLiteral("end");
        if (!b.isEmpty() && b.last().isEmpty())
            b.last() = QStringLiteral("end");

        const auto result = DiffLine::compare(a.join(QLatin1Char('\n')), b.join(QLatin1Char('\n')));
        Counts counts;
        QStringList oldAgain;
        QStringList newAgain;
        bool removedThenAdded = false;
        for (size_t i = 0; i < result.size(); ++i) {
            const DiffLine &line = result[i];
            if (line.kind == Kind::same) {
                ++counts.same;
                oldAgain << line.text;
                newAgain << line.text;
            } else if (line.kind == Kind::added) {
                ++counts.added;
                newAgain << line.text;
                // Looks for an added line directly after a removed one, the order that aligned
                // results must not contain.
                removedThenAdded = removedThenAdded || (i > 0 && result[i - 1].kind == Kind::removed);
            } else {
                ++counts.removed;
                oldAgain << line.text;
            }
        }
        EXPECT_EQ(counts, diffMinimal(dir, a, b)) << "round " << round << " (" << a.size() << " x " << b.size() << ")";
        // Equal and removed lines in sequence must give back the old text, and equal and added
        // lines the new one. Matching counts alone would not notice wrong text or order.
        EXPECT_EQ(oldAgain, a) << "round " << round;
        EXPECT_EQ(newAgain, b) << "round " << round;
        EXPECT_FALSE(removedThenAdded) << "round " << round; // ties always list the new line first
    }
}
