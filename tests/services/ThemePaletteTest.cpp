/*
 * Pins how the text body of a theme becomes four colours, which colours the standard palette
 * holds, and how luminance and contrast are computed. Each table row feeds one body to
 * ThemePalette::parse and compares the optional result as a whole, so a wrong colour and a wrong
 * acceptance fail the same assertion. The colour maths is checked apart from parsing, against
 * values worked out from the formula.
 */
#include "services/ThemePalette.h"
#include "TestSupport.h"

#include <cmath>
#include <gtest/gtest.h>
#include <iomanip>

namespace zelk {
// gtest finds this by argument-dependent lookup, so it has to stay in the palette's own namespace.
// Colours print in hex as the bodies write them, but without leading zeros: 0x00FF00 shows as
// FF00.
void PrintTo(const ThemePalette &p, std::ostream *os)
{
    *os << std::hex << std::uppercase << "{" << p.accent << ", " << p.accentText << ", " << p.accentSoft << ", " << p.surface << "}";
}
} // namespace zelk

using namespace zelk;
using zelk::test::str;

namespace {

const ThemePalette indigo{0x5457B8, 0x4B4EAE, 0xEEEEFA, 0xF7F7F9};

struct BodyCase
{
    // Becomes part of the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char *name;
    const char *body;
    // Nullopt means the whole body is refused; one bad line is enough, and no partial palette
    // comes back.
    std::optional<ThemePalette> expected;
};

void PrintTo(const BodyCase &c, std::ostream *os) { *os << c.name; }

class ThemeBody : public testing::TestWithParam<BodyCase> {};

} // namespace

TEST_P(ThemeBody, Parses)
{
    const BodyCase &c = GetParam();
    EXPECT_EQ(ThemePalette::parse(str(c.body)), c.expected);
}

// An empty line is skipped, but a line of blanks is not empty and refuses the body. Values must be
// hex even under a key that is not used: "border: 123" is ignored, "border: grey" refuses
// everything. The limit is on the value, not on the digits: FF5457B8 fits in 32 bits, 100000000 is
// 2^32 and one too large, and the twelve digits of 0000005457B8 are still 0x5457B8. A sign is read
// as part of the number, so -0 gives 0 while -1 is refused.
INSTANTIATE_TEST_SUITE_P(Table, ThemeBody, testing::Values(
    BodyCase{"indigo", "accent: 5457B8\naccentText: 4B4EAE\naccentSoft: EEEEFA\nsurface: F7F7F9", indigo},
    BodyCase{"final_line_break", "accent: 5457B8\naccentText: 4B4EAE\naccentSoft: EEEEFA\nsurface: F7F7F9\n", indigo},
    BodyCase{"lower_case_digits_blanks_order_empty_lines",
             "\n\nsurface:f7f7f9\n\n  accentSoft \t:\t eeeefa\naccentText :4b4eae\n\u00a0accent\u00a0:\u00a05457b8\u3000\n\n", indigo},
    BodyCase{"line_of_blanks_only", "accent: 5457B8\n  \naccentText: 4B4EAE\naccentSoft: EEEEFA\nsurface: F7F7F9", std::nullopt},
    BodyCase{"crlf_is_one_line", "accent: 5457B8\r\naccentText: 4B4EAE\r\naccentSoft: EEEEFA\r\nsurface: F7F7F9", std::nullopt},
    BodyCase{"key_in_other_case", "Accent: 5457B8\naccentText: 4B4EAE\naccentSoft: EEEEFA\nsurface: F7F7F9", std::nullopt},
    BodyCase{"hash_prefix", "accent: #5457B8\naccentText: 4B4EAE\naccentSoft: EEEEFA\nsurface: F7F7F9", std::nullopt},
    BodyCase{"0x_prefix", "accent: 0x5457B8\naccentText: 4B4EAE\naccentSoft: EEEEFA\nsurface: F7F7F9", std::nullopt},
    BodyCase{"blank_inside_value", "accent: 5457 B8\naccentText: 4B4EAE\naccentSoft: EEEEFA\nsurface: F7F7F9", std::nullopt},
    BodyCase{"heading_line", "# Indigo\naccent: 5457B8\naccentText: 4B4EAE\naccentSoft: EEEEFA\nsurface: F7F7F9", std::nullopt},
    BodyCase{"line_ending_in_its_colon", "accent: 5457B8\naccentText: 4B4EAE\naccentSoft: EEEEFA\nsurface: F7F7F9\nnote:", std::nullopt},
    BodyCase{"empty_value_after_blanks", "accent: 5457B8\naccentText: 4B4EAE\naccentSoft: EEEEFA\nsurface:  ", std::nullopt},
    BodyCase{"second_colon_belongs_to_value", "accent: 5457B8\naccentText: 4B4EAE\naccentSoft: EEEEFA\nsurface: F7:F7F9", std::nullopt},
    BodyCase{"leading_colons_skipped", "::accent: 5457B8\naccentText: 4B4EAE\naccentSoft: EEEEFA\nsurface: F7F7F9", indigo},
    BodyCase{"other_key_valid_value_ignored", "accent: 5457B8\naccentText: 4B4EAE\naccentSoft: EEEEFA\nsurface: F7F7F9\nborder: 123", indigo},
    BodyCase{"other_key_invalid_value", "accent: 5457B8\naccentText: 4B4EAE\naccentSoft: EEEEFA\nsurface: F7F7F9\nborder: grey", std::nullopt},
    BodyCase{"later_accent_wins", "accent: 111111\naccentText: 4B4EAE\naccentSoft: EEEEFA\nsurface: F7F7F9\naccent: 5457B8", indigo},
    BodyCase{"eight_digits_whole", "accent: FF5457B8\naccentText: 4B4EAE\naccentSoft: EEEEFA\nsurface: F7F7F9",
             ThemePalette{0xFF5457B8, 0x4B4EAE, 0xEEEEFA, 0xF7F7F9}},
    BodyCase{"nine_digits_too_large", "accent: 100000000\naccentText: 4B4EAE\naccentSoft: EEEEFA\nsurface: F7F7F9", std::nullopt},
    BodyCase{"leading_zeros_fit", "accent: 0000005457B8\naccentText: 4B4EAE\naccentSoft: EEEEFA\nsurface: F7F7F9", indigo},
    BodyCase{"plus_sign", "accent: +5457B8\naccentText: 4B4EAE\naccentSoft: EEEEFA\nsurface: F7F7F9", indigo},
    BodyCase{"minus_zero", "accent: -0\naccentText: 4B4EAE\naccentSoft: EEEEFA\nsurface: F7F7F9",
             ThemePalette{0, 0x4B4EAE, 0xEEEEFA, 0xF7F7F9}},
    BodyCase{"minus_nonzero", "accent: -1\naccentText: 4B4EAE\naccentSoft: EEEEFA\nsurface: F7F7F9", std::nullopt},
    BodyCase{"sign_alone", "accent: +\naccentText: 4B4EAE\naccentSoft: EEEEFA\nsurface: F7F7F9", std::nullopt},
    BodyCase{"fullwidth_digits", "accent: \uff15457B8\naccentText: 4B4EAE\naccentSoft: EEEEFA\nsurface: F7F7F9", std::nullopt},
    BodyCase{"missing_surface", "accent: 5457B8\naccentText: 4B4EAE\naccentSoft: EEEEFA", std::nullopt},
    BodyCase{"empty_body", "", std::nullopt},
    BodyCase{"only_line_breaks", "\n\n\n", std::nullopt}),
    [](const testing::TestParamInfo<BodyCase> &info) { return std::string(info.param.name); });

TEST(ThemePalette, Standard)
{
    // The extra parentheses keep the preprocessor from splitting the braced list at its commas.
    EXPECT_EQ(ThemePalette::standard(), (ThemePalette{0x3E6B4F, 0x345C43, 0xE6EEE8, 0xF5F5F2}));
}

TEST(ThemePalette, Contrast)
{
    // Contrast is (lighter + 0.05) / (darker + 0.05); white on black gives 1.05 / 0.05 = 21, the
    // largest value.
    EXPECT_DOUBLE_EQ(ThemePalette::contrast(0x000000, 0xFFFFFF), 21.0);
    // Swapping the arguments changes nothing, because the lighter colour goes on top whichever
    // comes first.
    EXPECT_DOUBLE_EQ(ThemePalette::contrast(0xFFFFFF, 0x000000), 21.0);
    EXPECT_DOUBLE_EQ(ThemePalette::contrast(0x5457B8, 0x5457B8), 1.0);
    // A mid grey: each channel 0x77 linearises to ((119/255 + 0.055) / 1.055)^2.4.
    const double grey = std::pow((119.0 / 255.0 + 0.055) / 1.055, 2.4);
    // The channel weights add up to 1, so the luminance of a grey is just its one linearised
    // channel, here about 0.184.
    EXPECT_NEAR(ThemePalette::contrast(0x777777, 0xFFFFFF), 1.05 / (grey + 0.05), 1e-12);
    EXPECT_NEAR(ThemePalette::contrast(0x777777, 0xFFFFFF), 4.48, 0.005);
    // The weights differ per channel: pure green is far lighter than pure blue.
    EXPECT_NEAR(ThemePalette::luminance(0x00FF00), 0.7152, 1e-12);
    EXPECT_NEAR(ThemePalette::luminance(0x0000FF), 0.0722, 1e-12);
    // Together the three checks also pin the channel order, with red in the highest of the three
    // bytes.
    EXPECT_NEAR(ThemePalette::luminance(0xFF0000), 0.2126, 1e-12);
    // The low branch of the linearisation: 10/255 is below 0.03928.
    EXPECT_NEAR(ThemePalette::luminance(0x0A0A0A), 10.0 / 255.0 / 12.92, 1e-12);
    // Bits above the colour are ignored.
    EXPECT_DOUBLE_EQ(ThemePalette::contrast(0xFF000000, 0x00FFFFFF), 21.0);
}
