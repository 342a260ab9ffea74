// Accounts as stored JSON, and the provider presets with the address matching that picks one.
#include "TestSupport.h"

#include "mailstore/MailAccount.h"
#include "support/Json.h"

#include <gtest/gtest.h>

using namespace zelk;
using namespace zelk::test;

// The order of all() is compared as one list, so adding, dropping or moving a preset fails here
// even where its own values are right.
TEST(MailProvider, SixPresetsInChooserOrder)
{
    QStringList ids;
    for (const MailProvider &provider : MailProvider::all())
        ids << provider.id;
    EXPECT_EQ(ids, strings({"gmail", "icloud", "yahoo", "aol", "fastmail", "zoho"}));
    EXPECT_EQ(MailProvider::gmail().domains.size(), 2);
    EXPECT_EQ(MailProvider::iCloud().domains.size(), 3);
    EXPECT_EQ(MailProvider::yahoo().domains.size(), 3);
    EXPECT_EQ(MailProvider::aol().domains.size(), 1);
    EXPECT_EQ(MailProvider::fastmail().domains.size(), 2);
    EXPECT_EQ(MailProvider::zoho().domains.size(), 2);
    for (const MailProvider &provider : MailProvider::all()) {
        EXPECT_EQ(provider.imap.port, 993) << provider.id.toStdString();
        EXPECT_EQ(provider.imap.security, MailSecurity::tls);
        // The account made from a preset takes this value over, as the savesSent checks in the
        // account tests below show.
        EXPECT_EQ(provider.savesSent, provider.id == u"gmail");
        EXPECT_TRUE(provider.passwordURL.startsWith(u"https://"));
        for (const QString &domain : provider.domains)
            EXPECT_EQ(domain, domain.toLower());
    }
    EXPECT_EQ(MailProvider::iCloud().smtp.port, 587);
    EXPECT_EQ(MailProvider::iCloud().smtp.security, MailSecurity::startTLS);
    EXPECT_EQ(MailProvider::zoho().smtp.port, 465);
    EXPECT_EQ(MailProvider::named(QStringLiteral("fastmail")), MailProvider::fastmail());
    // Ids are compared with their case, so "Gmail" finds no preset although "gmail" exists.
    EXPECT_FALSE(MailProvider::named(QStringLiteral("Gmail")));
}

struct MatchCase
{
    const char *name;
    const char *address;
    const char *provider; // "" for none
};

class ProviderMatching : public testing::TestWithParam<MatchCase>
{
};

TEST_P(ProviderMatching, FindsThePresetOfTheDomain)
{
    // A missing match becomes a null QString, which Qt compares as equal to an empty one, so the
    // "" rows of the table pass when no preset is found.
    const auto match = MailProvider::matching(str(GetParam().address));
    EXPECT_EQ(match ? match->id : QString(), str(GetParam().provider));
}

INSTANTIATE_TEST_SUITE_P(Addresses, ProviderMatching,
                         testing::Values(MatchCase{"plain", "ana@gmail.com", "gmail"},
                                         MatchCase{"older_domain", "ana@googlemail.com", "gmail"},
                                         MatchCase{"capitals", "Ana@ICLOUD.COM", "icloud"},
                                         MatchCase{"country_domain", "ana@yahoo.com.br", "yahoo"},
                                         MatchCase{"several_at_signs", "a@b@fastmail.fm", "fastmail"},
                                         MatchCase{"ends_in_at", "zoho.com@", "zoho"},
                                         MatchCase{"no_at_sign", "aol.com", "aol"},
                                         MatchCase{"subdomain", "ana@mail.gmail.com", ""},
                                         MatchCase{"unknown", "ana@example.org", ""},
                                         MatchCase{"empty", "", ""}, MatchCase{"only_at", "@@", ""}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(MailAccount, FromAPresetLogsInWithTheAddress)
{
    const MailAccount gmail = MailAccount::make(QStringLiteral("Ana"), QStringLiteral("ana@gmail.com"), MailProvider::gmail());
    EXPECT_EQ(gmail.username, QStringLiteral("ana@gmail.com"));
    EXPECT_EQ(gmail.providerID, QStringLiteral("gmail"));
    EXPECT_TRUE(gmail.savesSent);
    EXPECT_EQ(gmail.imap, MailProvider::gmail().imap);
    // Ids are UUID text in capitals without braces: 8-4-4-4-12 hex digits.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}$")).match(gmail.id).hasMatch());
    const MailAccount other = MailAccount::make(QStringLiteral("Ana"), QStringLiteral("ana@aol.com"), MailProvider::aol());
    EXPECT_FALSE(other.savesSent);
    EXPECT_NE(other.id, gmail.id);
    EXPECT_EQ(gmail.sender(), (MailAddress{QStringLiteral("Ana"), QStringLiteral("ana@gmail.com")}));

    // This overload is given its id, servers and savesSent directly. With both optional arguments
    // absent, the login name falls back to the address.
    const MailAccount typed = MailAccount::make(QStringLiteral("ID"), QStringLiteral("Bo"), QStringLiteral("bo@x.org"),
                                                std::nullopt, std::nullopt, {QStringLiteral("localhost"), 143, MailSecurity::none},
                                                {QStringLiteral("localhost"), 25, MailSecurity::none}, false);
    EXPECT_EQ(typed.username, QStringLiteral("bo@x.org"));
}

TEST(MailAccount, JsonRoundTripsAndRequiresItsKeys)
{
    MailAccount account = MailAccount::make(QStringLiteral("Ana"), QStringLiteral("ana@icloud.com"), MailProvider::iCloud());
    // A login name that differs from the address shows that the two are stored apart.
    account.username = QStringLiteral("ana.login");
    EXPECT_EQ(MailAccount::fromJson(account.toJson()), account);
    // An absent provider leaves its key out rather than writing null, and reading must turn the
    // missing key back into an absent value.
    account.providerID.reset();
    EXPECT_FALSE(account.toJson().contains(QStringLiteral("providerID")));
    EXPECT_EQ(MailAccount::fromJson(account.toJson()), account);

    const QByteArray stored = R"({"id":"A","name":"N","address":"a@b.c","username":"u","savesSent":false,)"
                              R"("imap":{"host":"h","port":993,"security":"tls"},"smtp":{"host":"h","port":465,"security":"startTLS"}})";
    const auto read = MailAccount::fromJson(*Json::parseObject(stored));
    ASSERT_TRUE(read);
    EXPECT_FALSE(read->providerID);
    EXPECT_EQ(read->smtp.security, MailSecurity::startTLS);

    // Each piece is cut out with its trailing comma, so what remains is still valid JSON. The
    // parser's result is dereferenced unchecked, and the refusal has to come from fromJson missing
    // a key, not from the parser.
    for (const char *broken : {R"("savesSent":false,)", R"("username":"u",)"}) {
        QByteArray without = stored;
        without.replace(broken, "");
        EXPECT_FALSE(MailAccount::fromJson(*Json::parseObject(without))) << broken;
    }
    // Security names are matched by case: "tls" is read, while "TLS" makes the whole account
    // unreadable.
    QByteArray badSecurity = stored;
    badSecurity.replace(R"("security":"tls")", R"("security":"TLS")");
    EXPECT_FALSE(MailAccount::fromJson(*Json::parseObject(badSecurity)));
}
