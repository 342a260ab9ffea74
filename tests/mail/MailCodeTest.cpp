// One-time codes found in the subject or near a keyword in the first lines of the text.
#include "TestSupport.h"

#include "mail/MailCode.h"

#include <gtest/gtest.h>

using namespace zelk;
using namespace zelk::test;

namespace {

// Each case passes a subject and a text to MailCode::find and compares the code it returns. The
// table fixes the order of the search, how near a keyword must be, and which numbers are no codes.
struct Case
{
    const char *name;
    const char *subject;
    const char *text;
    const char *expected; // "" for none
};

class OneTimeCode : public ::testing::TestWithParam<Case> {};

} // namespace

TEST_P(OneTimeCode, IsFound)
{
    const std::optional<QString> code = MailCode::find(str(GetParam().subject), str(GetParam().text));
    // A missing result becomes an empty string, which is how the table writes "none".
    EXPECT_EQ(code.value_or(QString()), str(GetParam().expected));
}

// Distance counts non-empty lines: "código:" is two above 654321 and still serves, while "token"
// is three above and does not. Years are passed over, but 1899 and 2101 already count as codes.
// Digits joined to others by separators, as in 12:3456 or 555-1234, give nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, OneTimeCode,
    ::testing::Values(
        Case{"FromTheSubject", "Your code 482913", "Order 5555 shipped\nRef 99999", "482913"},
        Case{"SubjectKeywordFirstNumberLine", "Verification", "Hello\n\nUse 7731 today", "7731"},
        Case{"KeywordOnTheLine", "Welcome", "Hi\nYour PIN is 123456.", "123456"},
        Case{"KeywordTwoLinesAbove", "Welcome", "Your código:\n\nsee below\n\n654321", "654321"},
        Case{"KeywordThreeLinesAbove", "Welcome", "token\na\nb\n654321", ""},
        Case{"Line31IsNotRead", "Code", "x\nx\nx\nx\nx\nx\nx\nx\nx\nx\nx\nx\nx\nx\nx\nx\nx\nx\nx\nx\nx\nx\nx\nx\nx\nx\nx\nx\nx\nx\n123456", ""},
        Case{"EmptyLinesDoNotCount", "Code", "\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n123456", "123456"},
        Case{"YearSkipped", "Your code", "2024 then 1899", "1899"},
        Case{"YearThenCode", "Code", "In 2025 use 2101", "2101"},
        Case{"NotCodes", "Your code", "123456789 1.500,00 12:3456 12/03/2026 555-1234", ""},
        Case{"SeparatedCodeNotFound", "Code", "123 456", ""},
        Case{"CapitalKeywords", "Hello", "YOUR OTP: 9876", "9876"},
        Case{"CRLFLines", "Hello", "Code below\r\nx\r\ny\r\nz\r\n4321", ""},
        Case{"CRLFKeywordNear", "Hello", "Intro\r\nCode:\r\n4321\r\n", "4321"},
        Case{"NoKeywordAnywhere", "Invoice", "Total 4567", ""}),
    [](const auto &info) { return std::string(info.param.name); });
