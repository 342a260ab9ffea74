/*
 * Checks how a call link is turned into a service, a readable code and a logo. A table of links
 * goes through one parameterised test, which builds a CallPlatform from the URL and asks it for
 * the code of that same URL. Separate tests call the grouping and the display names directly,
 * without a link. The logo tests render the widget into an image and judge it by counting pixels,
 * so they need a running GUI application but no reference pictures.
 */
#include "TestSupport.h"
#include "model/CallPlatform.h"
#include "views/meetings/CallPlatformLogo.h"

#include <QImage>
#include <gtest/gtest.h>

namespace zelk::test {
namespace {

// One row of the table. The name becomes the end of the test's name, so it must be unique and hold
// just letters and digits. An empty code means the link has none to show.
struct LinkCase
{
    const char *name;
    const char *link;
    CallPlatform::Value platform;
    const char *code;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// LinkCase. Without it a failure prints the row as raw bytes.
void PrintTo(const LinkCase &row, std::ostream *out) { *out << row.name; }

class CallPlatformLinks : public ::testing::TestWithParam<LinkCase>
{
};

TEST_P(CallPlatformLinks, NamesTheServiceAndItsCode)
{
    const QUrl link(str(GetParam().link));
    const CallPlatform platform(link);
    EXPECT_EQ(platform.value, GetParam().platform);
    EXPECT_EQ(platform.code(link), str(GetParam().code));
}

// Nine, ten and eleven digits group as 3-3-3, 3-3-4 and 3-4-4; twelve come back ungrouped, and
// eight or a letter give no code. The host must be zoom.us or lie below it: evilzoom.us merely
// ends with the same letters, and zoom.us.example.com merely begins with them.
INSTANTIATE_TEST_SUITE_P(
    Cases, CallPlatformLinks,
    ::testing::Values(
        LinkCase{"ZoomEleven", "https://us02web.zoom.us/j/12345678901?pwd=x", CallPlatform::zoom, "123 4567 8901"},
        LinkCase{"ZoomTen", "https://zoom.us/j/1234567890", CallPlatform::zoom, "123 456 7890"},
        LinkCase{"ZoomNine", "https://zoom.us/j/123456789", CallPlatform::zoom, "123 456 789"},
        LinkCase{"ZoomTwelveUnchanged", "https://zoom.us/j/123456789012", CallPlatform::zoom, "123456789012"},
        LinkCase{"ZoomEightIsNoCode", "https://zoom.us/j/12345678", CallPlatform::zoom, ""},
        LinkCase{"ZoomLetterIsNoCode", "https://zoom.us/j/12345a78901", CallPlatform::zoom, ""},
        LinkCase{"ZoomHanNumerals", "https://zoom.us/j/一二三四五六七八九", CallPlatform::zoom, "一二三 四五六 七八九"},
        LinkCase{"ZoomGov", "https://agency.zoomgov.com/j/1234567890", CallPlatform::zoom, "123 456 7890"},
        LinkCase{"ZoomUpperCaseHost", "https://ZOOM.US/j/123456789", CallPlatform::zoom, "123 456 789"},
        LinkCase{"LookalikeIsNoZoom", "https://evilzoom.us/j/1234567890", CallPlatform::other, "evilzoom.us"},
        LinkCase{"ZoomAsAPathIsNoZoom", "https://zoom.us.example.com/j/1234567890", CallPlatform::other,
                 "zoom.us.example.com"},
        LinkCase{"Meet", "https://meet.google.com/abc-defg-hij", CallPlatform::meet, "abc-defg-hij"},
        LinkCase{"MeetWithoutPath", "https://meet.google.com", CallPlatform::meet, ""},
        LinkCase{"TeamsWork", "https://teams.microsoft.com/l/meetup-join/19%3a", CallPlatform::teams,
                 "teams.microsoft.com"},
        LinkCase{"TeamsPersonal", "https://teams.live.com/meet/93", CallPlatform::teams, "teams.live.com"},
        LinkCase{"Other", "https://call.example.org/room", CallPlatform::other, "call.example.org"},
        LinkCase{"NoHostNoPath", "mailto:", CallPlatform::other, ""}),
    [](const ::testing::TestParamInfo<LinkCase> &info) { return std::string(info.param.name); });

TEST(CallPlatform, GroupsCharactersNotCodeUnits)
{
    // Nine characters outside the basic plane: groups must not split their surrogate pairs.
    const QString digits = str("𝟏𝟐𝟑𝟒𝟓𝟔𝟕𝟖𝟗");
    // Each of these digits takes two UTF-16 units, so the string's size() is 18 for nine
    // characters. Counting units would pick the wrong grouping or cut a pair in half.
    EXPECT_EQ(CallPlatform::grouped(digits), str("𝟏𝟐𝟑 𝟒𝟓𝟔 𝟕𝟖𝟗"));
    // Too short to group, yet returned as it is: dropping a short number, as in the
    // ZoomEightIsNoCode row, is up to code().
    EXPECT_EQ(CallPlatform::grouped(str("12")), str("12"));
}

TEST(CallPlatform, DisplayNames)
{
    EXPECT_EQ(CallPlatform(CallPlatform::meet).displayName(), u"Google Meet");
    EXPECT_EQ(CallPlatform(CallPlatform::zoom).displayName(), u"Zoom");
    EXPECT_EQ(CallPlatform(CallPlatform::teams).displayName(), u"Microsoft Teams");
    EXPECT_EQ(CallPlatform(CallPlatform::other).displayName(), u"Call link");
}

TEST(CallPlatform, MissingLogoShowsTheChatIcon)
{
    for (CallPlatform platform : {CallPlatform::zoom, CallPlatform::other}) {
        CallPlatformLogo logo(platform, 32);
        EXPECT_EQ(logo.size(), QSize(32, 32));
        if (logo.hasPicture())
            continue; // the service's own picture is in the bundle
        // The chat icon is drawn 3 points smaller, centred: ink inside, nothing at the border.
        const QImage picture = logo.grab().toImage();
        int inked = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                inked += qAlpha(picture.pixel(x, y)) > 0;
        EXPECT_GT(inked, 20);
        // A 29 point icon centred in 32 leaves 1.5 points on each side, so the corner stays
        // transparent.
        EXPECT_EQ(qAlpha(picture.pixel(0, 0)), 0);
    }
}

// Meet, Zoom and Teams draw their own coloured marks; only a link on no known host keeps the
// grey chat icon.
TEST(CallPlatform, EachServiceDrawsItsOwnMark)
{
    const auto coloured = [](const QImage &picture) {
        int count = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) {
                const QColor c = QColor::fromRgba(picture.pixel(x, y));
                // Counts nearly opaque pixels whose strongest and weakest channels differ by more
                // than 80. Grey has equal channels and a difference of 0, so it never counts;
                // faint edge pixels are left out by the alpha test.
                count += c.alpha() > 200 && std::max({c.red(), c.green(), c.blue()}) - std::min({c.red(), c.green(), c.blue()}) > 80;
            }
        return count;
    };
    for (CallPlatform platform : {CallPlatform::meet, CallPlatform::zoom, CallPlatform::teams}) {
        CallPlatformLogo logo(platform, 20);
        EXPECT_TRUE(logo.hasPicture()) << platform.logoName().toStdString();
        // At a device pixel ratio of 1 the picture has 400 pixels, so over a quarter must be
        // coloured.
        EXPECT_GT(coloured(logo.grab().toImage()), 100) << platform.logoName().toStdString();
    }
    CallPlatformLogo other(CallPlatform::other, 20);
    EXPECT_FALSE(other.hasPicture());
    EXPECT_EQ(coloured(other.grab().toImage()), 0);
}

} // namespace
} // namespace zelk::test
