// Address lists read leniently, and the value's JSON form.
#include "TestSupport.h"

#include "mail/MailAddress.h"

#include <gtest/gtest.h>

using namespace zelk;
using namespace zelk::test;

namespace {

// Runs each input string through MailAddress::list and compares the whole resulting list, so
// order, count, names and addresses must all match. Inputs and expected values pass through the
// same str conversion. A separate test pins the label shown for an address and which JSON objects
// are accepted back.
struct Case
{
    const char *name;
    const char *input;
    QList<MailAddress> expected;
};

class AddressList : public ::testing::TestWithParam<Case> {};

MailAddress at(const char *name, const char *address) { return MailAddress{str(name), str(address)}; }

} // namespace

TEST_P(AddressList, Reads)
{
    EXPECT_EQ(MailAddress::list(str(GetParam().input)), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AddressList,
    ::testing::Values(
        Case{"QuotedNameWithSeparators", "\"Doe, John; Jr\" <john@example.com>", {at("Doe, John; Jr", "john@example.com")}},
        Case{"UnquotedComma", "Doe, John <john@example.com>", {at("John", "john@example.com")}},
        Case{"SemicolonsSeparate", "a@x.org; b@y.org,c@z.org", {at("", "a@x.org"), at("", "b@y.org"), at("", "c@z.org")}},
        Case{"BracketsOnly", "<solo@example.com>", {at("", "solo@example.com")}},
        Case{"CommaInsideBrackets", "<a@x.org, b@y.org>", {at("", "a@x.org, b@y.org")}},
        Case{"NoAtInsideBrackets", "\"me@home\" <nobody>", {}},
        Case{"CommentStays", "a@x.org (Ana)", {at("", "a@x.org (Ana)")}},
        Case{"Group", "Team: a@x.org, b@y.org;", {at("", "Team: a@x.org"), at("", "b@y.org")}},
        Case{"EmptyGroup", "Undisclosed recipients:;", {}},
        Case{"EncodedNameStays", "=?UTF-8?Q?Z=C3=B6e?= <z@x.org>", {at("=?UTF-8?Q?Z=C3=B6e?=", "z@x.org")}},
        Case{"EscapedQuote", "\"Say \\\"hi\\\"\" <q@x.org>", {at("Say \"hi\\", "q@x.org")}},
        Case{"StrayClosingBracket", "a@x.org>, b@y.org", {at("", "a@x.org>"), at("", "b@y.org")}},
        Case{"CaseKept", "A@X.org, a@x.org", {at("", "A@X.org"), at("", "a@x.org")}},
        Case{"Nothing", " , ;", {}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(MailAddressValue, LabelAndJson)
{
    EXPECT_EQ(at("Ana", "a@x.org").label(), QStringLiteral("Ana"));
    // The address stands in for an empty name.
    EXPECT_EQ(at("", "a@x.org").label(), QStringLiteral("a@x.org"));
    const MailAddress address = at("", "a@x.org");
    EXPECT_EQ(address.toJson()[u"name"].toString(), QString());
    // toString() also gives an empty string for a missing key, so this check proves that the empty
    // name is really written.
    EXPECT_TRUE(address.toJson()[u"name"].isString());
    EXPECT_EQ(MailAddress::fromJson(address.toJson()), address);
    // An object without "name" is refused, although an empty name is valid.
    EXPECT_FALSE(MailAddress::fromJson(QJsonObject{{QStringLiteral("address"), QStringLiteral("a@x.org")}}));
    // A number is not converted to a name.
    EXPECT_FALSE(MailAddress::fromJson(QJsonObject{{QStringLiteral("name"), 1}, {QStringLiteral("address"), QStringLiteral("a")}}));
}
