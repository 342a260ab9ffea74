/*
 * Saves live meetings into temporary folders, reads them back and compares both the loaded value
 * and the raw bytes of live-meeting.json. Most tests start from the three-line meeting of
 * threeLines(), while the parameterised suite writes broken JSON by hand and expects load to give
 * nothing. The last tests leave the disk alone and check the text made from transcript lines.
 * Dates are built in UTC and the zone is passed explicitly, so results do not depend on the
 * machine's own zone.
 */
#include "ai/LiveMeeting.h"
#include "ai/MeetingNote.h"
#include "support/RecordText.h"

#include "TestSupport.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace zelk;
using namespace zelk::test;
using namespace Qt::Literals::StringLiterals;

namespace {

const QTimeZone utc = QTimeZone::utc();

// Milliseconds default to zero because saving drops fractions: a time built with them would not
// compare equal after loading.
QDateTime at(int h, int m, int s, int ms = 0)
{
    return QDateTime(QDate(2026, 3, 1), QTime(h, m, s, ms), utc);
}

// The last line is at 14:07:59 so that the expected "14:07" shows seconds being cut off, not
// rounded up to 14:08.
LiveMeeting threeLines()
{
    LiveMeeting m{u"Plan / review"_s, at(9, 0, 0), {}, false};
    m.lines = {TranscriptLine::make(MeetingSpeaker::me, u"One"_s, at(9, 5, 0)),
               TranscriptLine::make(MeetingSpeaker::others, u"Two"_s, at(9, 6, 0)),
               TranscriptLine::make(MeetingSpeaker::me, u"Three"_s, at(14, 7, 59))};
    return m;
}

// The expected value is a copy of the saved one with just the start changed, 09:00:00.750 becoming
// 09:00:00, so line ids, speakers, texts and the sharing flag must all survive unchanged.
TEST(LiveMeeting, RoundTripsDroppingFractions)
{
    TempFolder dir;
    LiveMeeting m = threeLines();
    m.started = at(9, 0, 0, 750);
    m.isSharingScreen = true;
    m.save(dir.file(u"support"_s));

    const std::optional<LiveMeeting> loaded = LiveMeeting::load(dir.file(u"support"_s));
    ASSERT_TRUE(loaded);
    LiveMeeting expected = m;
    expected.started = at(9, 0, 0);
    EXPECT_EQ(*loaded, expected);

    const QByteArray bytes = dir.read(u"support/live-meeting.json"_s);
    EXPECT_FALSE(bytes.contains('\n'));
    // Within the raw string the backslash is literal: the slash of the title must be written as
    // \/. JSON readers take that as a plain slash, so loading alone could not reveal a change
    // here.
    EXPECT_TRUE(bytes.contains(R"("title":"Plan \/ review")")) << bytes.constData();
    EXPECT_TRUE(bytes.contains(R"("started":"2026-03-01T09:00:00Z")"));
    EXPECT_TRUE(bytes.contains((u"\"id\":\""_s + RecordText::uuidText(m.lines[0].id) + u"\""_s).toUtf8()));
    // The check above builds its expected id with uuidText too, so it would pass in either case;
    // this one pins the letters to upper case.
    EXPECT_EQ(RecordText::uuidText(m.lines[0].id), RecordText::uuidText(m.lines[0].id).toUpper());
    EXPECT_TRUE(bytes.contains(R"("speaker":"others")"));
}

// The file first exists as 0644. Overwriting a file in place normally keeps its mode, so save must
// end with 0600 whatever was there before.
TEST(LiveMeeting, FileIsOwnerOnlyEvenOverAWiderOne)
{
    TempFolder dir;
    dir.write(u"live-meeting.json"_s, "{}");
    QFile::setPermissions(dir.file(u"live-meeting.json"_s),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                              | QFileDevice::ReadOther);
    threeLines().save(dir.path());
    EXPECT_EQ(modeOf(dir.file(u"live-meeting.json"_s)), 0600);
}

struct BadFile
{
    const char *name;
    const char *text;
};

class LiveMeetingUnreadable : public testing::TestWithParam<BadFile> {};

TEST_P(LiveMeetingUnreadable, LoadsAsNothing)
{
    TempFolder dir;
    dir.write(u"live-meeting.json"_s, GetParam().text);
    EXPECT_FALSE(LiveMeeting::load(dir.path()));
}

// One bad line makes the whole meeting unreadable rather than being skipped: an unknown speaker or
// a missing id gives nothing, just as a missing flag does. Times with fractions are refused as
// well.
INSTANTIATE_TEST_SUITE_P(
    Files, LiveMeetingUnreadable,
    testing::Values(
        BadFile{"NoSharingFlag", R"({"title":"T","started":"2026-03-01T09:00:00Z","lines":[]})"},
        BadFile{"FractionalSeconds", R"({"title":"T","started":"2026-03-01T09:00:00.5Z","lines":[],"isSharingScreen":false})"},
        BadFile{"BadSpeaker", R"({"title":"T","started":"2026-03-01T09:00:00Z","isSharingScreen":false,"lines":[{"id":"11111111-1111-1111-1111-111111111111","speaker":"them","text":"x","at":"2026-03-01T09:00:00Z"}]})"},
        BadFile{"LineWithoutId", R"({"title":"T","started":"2026-03-01T09:00:00Z","isSharingScreen":false,"lines":[{"speaker":"me","text":"x","at":"2026-03-01T09:00:00Z"}]})"},
        BadFile{"NotJson", "{\"title\":"}),
    [](const testing::TestParamInfo<BadFile> &info) { return std::string(info.param.name); });

// 10:00 at +01:00 is the same instant as 09:00 UTC. The line's id is in lower case, which load
// accepts although save writes upper case. A folder that does not exist gives nothing, the same
// answer as a broken file.
TEST(LiveMeeting, ReadsOffsetsAndIgnoresUnknownKeys)
{
    TempFolder dir;
    dir.write(u"live-meeting.json"_s,
              R"({"extra":1,"title":"T","started":"2026-03-01T10:00:00+01:00","lines":[{"id":"aaaaaaaa-1111-1111-1111-111111111111","speaker":"me","text":"x","at":"2026-03-01T09:05:00Z","more":true}],"isSharingScreen":true})");
    const std::optional<LiveMeeting> m = LiveMeeting::load(dir.path());
    ASSERT_TRUE(m);
    EXPECT_EQ(m->started, at(9, 0, 0));
    ASSERT_EQ(m->lines.size(), 1);
    EXPECT_EQ(m->transcript(std::nullopt, utc), u"[09:05] Me: x"_s);
    EXPECT_TRUE(m->isSharingScreen);
    EXPECT_FALSE(LiveMeeting::load(dir.file(u"elsewhere"_s)));
}

// The first clear finds just the picture and the second just the JSON, so neither may depend on
// the other being present. Since other.txt stays, the folder itself must not be emptied.
TEST(LiveMeeting, ClearRemovesWhicheverFileIsThere)
{
    TempFolder dir;
    dir.write(u"meeting-screen.jpg"_s, "\xff\xd8");
    dir.write(u"other.txt"_s, "x");
    LiveMeeting::clear(dir.path());
    EXPECT_FALSE(QFile::exists(dir.file(u"meeting-screen.jpg"_s)));
    EXPECT_TRUE(QFile::exists(dir.file(u"other.txt"_s)));
    threeLines().save(dir.path());
    LiveMeeting::clear(dir.path());
    EXPECT_FALSE(QFile::exists(dir.file(u"live-meeting.json"_s)));
}

// The given line is excluded: after the second comes the third, and after the last comes an empty
// text. An id the meeting does not hold gives the whole transcript, as no id does.
TEST(LiveMeeting, TranscriptAfterALine)
{
    const LiveMeeting m = threeLines();
    EXPECT_EQ(m.transcript(m.lines[1].id, utc), u"[14:07] Me: Three"_s);
    EXPECT_EQ(m.transcript(m.lines[2].id, utc), QString());
    const QString all = u"[09:05] Me: One\n[09:06] Others: Two\n[14:07] Me: Three"_s;
    EXPECT_EQ(m.transcript(QUuid::createUuid(), utc), all);
    EXPECT_EQ(m.transcript(std::nullopt, utc), all);
    EXPECT_EQ(LiveMeeting{}.transcript(std::nullopt, utc), QString());
    // Times are read in the zone given.
    EXPECT_EQ(MeetingNote::render(m.lines[0], QTimeZone(3600), true), u"[10:05] Me: One"_s);
}

// Passing false to render selects the markdown form, whose bold part takes in the time, the
// speaker and the colon; true gives the plain form used in transcripts.
TEST(LiveMeeting, MarkdownLineSetsTheHeadInBold)
{
    const LiveMeeting m = threeLines();
    EXPECT_EQ(MeetingNote::render(m.lines[1], utc, false), u"**[09:06] Others:** Two"_s);
    EXPECT_EQ(MeetingNote::render(m.lines[2], utc, false), u"**[14:07] Me:** Three"_s);
}

} // namespace
