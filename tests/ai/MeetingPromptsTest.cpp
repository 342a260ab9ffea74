/*
 * Compares the prompts built from a fixed meeting with stored text files, character for character,
 * and then checks how the assistant's replies are read back. Replies are plain text with a few
 * tags inside: proposals and an empty "nothing" mark in one kind, a block of tasks in the other.
 * Parsing takes the tags out, returns the remaining text trimmed and turns their contents into
 * proposals or tasks. The cases are tables of a reply and its expected parts, run through one
 * parameterised test for each kind.
 */
#include "ai/MeetingPrompts.h"

#include "TestSupport.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace zelk;
using namespace zelk::test;
using namespace Qt::Literals::StringLiterals;

namespace {

const QTimeZone utc = QTimeZone::utc();

// Fixed ids let a test name the line after which a prompt should start.
QUuid first()
{
    return QUuid(u"11111111-1111-1111-1111-111111111111"_s);
}

QUuid second()
{
    return QUuid(u"22222222-2222-2222-2222-222222222222"_s);
}

// Lines are built field by field rather than with make, so that they carry the fixed ids above.
LiveMeeting meeting()
{
    LiveMeeting m{u"Weekly sync"_s, QDateTime(QDate(2026, 3, 1), QTime(9, 0), utc), {}, false};
    m.lines = {TranscriptLine{first(), MeetingSpeaker::me, u"Let's start with the budget."_s,
                              QDateTime(QDate(2026, 3, 1), QTime(9, 5, 30), utc)},
               TranscriptLine{second(), MeetingSpeaker::others, u"Numbers are in the deck."_s,
                              QDateTime(QDate(2026, 3, 1), QTime(9, 6, 59), utc)}};
    return m;
}

// The file is compared untrimmed, so a line break at its end counts. ASSERT cannot be used in a
// function that returns a value; if opening fails, the failure is recorded and the comparison goes
// on with an empty text.
QString golden(const char *name)
{
    QFile file(QStringLiteral(ZELK_TEST_DATA "/meeting-prompts/") + QLatin1String(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return QString::fromUtf8(file.readAll());
}

TEST(MeetingPrompts, TextsAreExact)
{
    const LiveMeeting m = meeting();
    LiveMeeting empty = m;
    empty.lines.clear();
    EXPECT_EQ(MeetingPrompts::watch(m, std::nullopt, utc), golden("watch-all.txt"));
    // The second line is the last, so nothing follows it. That must read the same as a meeting
    // with no lines at all, which is why both checks share one file.
    EXPECT_EQ(MeetingPrompts::watch(m, second(), utc), golden("watch-nothing-new.txt"));
    EXPECT_EQ(MeetingPrompts::watch(empty, std::nullopt, utc), golden("watch-nothing-new.txt"));
    EXPECT_EQ(MeetingPrompts::question(u"What did we decide\nabout the budget?"_s, m, first(), utc),
              golden("question-after-first.txt"));
    EXPECT_EQ(MeetingPrompts::approved(MeetingProposal::make(u"Send the deck to Ana"_s, u"mail"_s)),
              golden("approved.txt"));
    EXPECT_EQ(MeetingPrompts::brief(u"Weekly sync"_s), golden("brief.txt"));
    EXPECT_EQ(MeetingPrompts::summary(m, utc), golden("summary.txt"));
    // An empty meeting sends an empty transcript, never "(nothing new)".
    EXPECT_EQ(MeetingPrompts::summary(empty, utc), golden("summary-empty.txt"));
}

struct Proposal
{
    const char *action;
    // No value means the proposal names no skill; an empty skill attribute in the reply is
    // expected to read the same way.
    std::optional<const char *> skill;
};

struct ReplyCase
{
    const char *name;
    const char *reply;
    const char *text;
    std::vector<Proposal> proposals;
};

class AgentReply : public testing::TestWithParam<ReplyCase> {};

TEST_P(AgentReply, Reads)
{
    const ReplyCase &c = GetParam();
    const MeetingAgentReply read = MeetingAgentReply::parse(QString::fromUtf8(c.reply));
    EXPECT_EQ(read.text, QString::fromUtf8(c.text));
    // Must be an ASSERT: the loop below indexes the parsed proposals by the expected count and
    // would run past the end if fewer came back.
    ASSERT_EQ(read.proposals.size(), qsizetype(c.proposals.size()));
    for (std::size_t i = 0; i < c.proposals.size(); ++i) {
        EXPECT_EQ(read.proposals[i].action, QString::fromUtf8(c.proposals[i].action));
        const std::optional<QString> skill =
            c.proposals[i].skill ? std::optional(QString::fromUtf8(*c.proposals[i].skill)) : std::nullopt;
        EXPECT_EQ(read.proposals[i].skill, skill);
        // The reply carries no id, so the test has no value to compare and asks just that one was
        // given.
        EXPECT_FALSE(read.proposals[i].id.isNull());
    }
}

// Tags are removed without touching the spaces around them: "Hm", a blank proposal and "ok" leave
// two spaces between the words. Only the ends are trimmed, so " and " between two proposals
// becomes "and". A proposal with a blank action disappears from the text but yields no entry. Tag
// names are case-sensitive, and a tag in other letters stays in the text as written.
INSTANTIATE_TEST_SUITE_P(
    Meeting, AgentReply,
    testing::Values(
        ReplyCase{"TextAndProposal", "Found it.\n<proposal skill=\"mail\">Send the deck to Ana</proposal>",
                  "Found it.", {{"Send the deck to Ana", "mail"}}},
        ReplyCase{"OnlyNothing", "  <nothing/>\n", "", {}},
        ReplyCase{"NothingAmidText", "Nothing yet<nothing/>.", "Nothing yet.", {}},
        ReplyCase{"NoSkill", "<proposal>Book a room</proposal>", "", {{"Book a room", std::nullopt}}},
        ReplyCase{"EmptySkill", "<proposal skill=\"\" >Book a room</proposal>", "", {{"Book a room", std::nullopt}}},
        ReplyCase{"BlankActionRemoved", "Hm <proposal skill=\"x\">  \n </proposal> ok", "Hm  ok", {}},
        ReplyCase{"ActionSpansLines", "<proposal>\n  Write to Ana\nand Bo \n</proposal>", "",
                  {{"Write to Ana\nand Bo", std::nullopt}}},
        ReplyCase{"TwoInOrder", "<proposal skill=\"a\">First</proposal> and <proposal>Second</proposal>", "and",
                  {{"First", "a"}, {"Second", std::nullopt}}},
        ReplyCase{"CapitalNameStays", "<Proposal>Not this</Proposal>", "<Proposal>Not this</Proposal>", {}},
        ReplyCase{"NothingCaseSensitive", "<Nothing/>", "<Nothing/>", {}}),
    [](const testing::TestParamInfo<ReplyCase> &info) { return std::string(info.param.name); });

struct SummaryCase
{
    const char *name;
    const char *reply;
    const char *summary;
    std::vector<const char *> tasks;
};

class SummaryReply : public testing::TestWithParam<SummaryCase> {};

TEST_P(SummaryReply, Reads)
{
    const SummaryCase &c = GetParam();
    const MeetingSummary read = MeetingSummary::parse(QString::fromUtf8(c.reply));
    EXPECT_EQ(read.summary, QString::fromUtf8(c.summary));
    QStringList tasks;
    for (const char *task : c.tasks)
        tasks.append(QString::fromUtf8(task));
    // Comparing whole lists checks the order and catches extra tasks, such as an empty one made
    // from a blank line.
    EXPECT_EQ(read.tasks, tasks);
}

// One list marker is removed from a task, and once only: "- - nested" keeps its second dash. An
// empty box goes with the marker, while a ticked one stays as text. Besides \n, the Unicode line
// and paragraph separators and the older control characters end a task, and \r\n leaves no empty
// task between. Later blocks remain in the summary untouched.
INSTANTIATE_TEST_SUITE_P(
    Meeting, SummaryReply,
    testing::Values(
        SummaryCase{"Prefixes", "## Summary\nAll good.\n\n<tasks>\n- [ ] Send the deck\n* Book a room\nCall Bo\n\n</tasks>\n",
                    "## Summary\nAll good.", {"Send the deck", "Book a room", "Call Bo"}},
        SummaryCase{"TickedBoxKept", "S<tasks>- [x] Done already</tasks>", "S", {"[x] Done already"}},
        SummaryCase{"NoBlock", "\n  Just a summary.\n\n", "Just a summary.", {}},
        SummaryCase{"EveryBreak", "S<tasks>\tA \r\nB\rC\vD\fE\u0085F\u2028G\u2029H</tasks>", "S",
                    {"A", "B", "C", "D", "E", "F", "G", "H"}},
        SummaryCase{"OnlyFirstBlock", "S <tasks>- One</tasks> T <tasks>Two</tasks>", "S  T <tasks>Two</tasks>", {"One"}},
        SummaryCase{"OnePrefixOnce", "<tasks>- - nested</tasks>", "", {"- nested"}}),
    [](const testing::TestParamInfo<SummaryCase> &info) { return std::string(info.param.name); });

} // namespace
