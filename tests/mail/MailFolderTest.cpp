// Mailbox roles and modified UTF-7 names.
#include "TestSupport.h"

#include "mail/IMAPClient.h"
#include "mail/MailFolder.h"

#include <gtest/gtest.h>

using namespace zelk;
using zelk::test::str;

// Two tables drive this code: one maps a mailbox's attributes and path to a role, the other
// decodes mailbox names as the server lists them. A plain test between them pins the stored role
// names and the sort ranks. The cases call static functions, so no connection is needed and no
// state passes from one to the next.
struct RoleCase
{
    const char *name;
    QStringList flags;
    const char *path;
    MailFolderRole::Value role;
};

class FolderRole : public ::testing::TestWithParam<RoleCase> {};

TEST_P(FolderRole, ComesFromInboxThenAttributesThenNames)
{
    EXPECT_EQ(MailFolderRole::from(GetParam().flags, str(GetParam().path)).value, GetParam().role);
}

// The whole path INBOX wins in any case, then a known attribute, then the name after the last
// slash. So "INBOX/Trash" is looked up as "Trash" and becomes trash, while "INBOX.Trash" stays one
// unknown name and becomes other. The attributes are given in lower case here.
INSTANTIATE_TEST_SUITE_P(
    Folders, FolderRole,
    ::testing::Values(RoleCase{"inboxBeforeAttributes", {QStringLiteral("\\sent")}, "INBOX", MailFolderRole::inbox},
                      RoleCase{"inboxAnyCase", {}, "Inbox", MailFolderRole::inbox},
                      RoleCase{"inboxSubfolder", {}, "INBOX/Receipts", MailFolderRole::other},
                      RoleCase{"attributeBeforeName", {QStringLiteral("\\drafts")}, "Sent", MailFolderRole::drafts},
                      RoleCase{"allMail", {QStringLiteral("\\all")}, "[Gmail]/All Mail", MailFolderRole::archive},
                      RoleCase{"junkAttribute", {QStringLiteral("\\junk")}, "Bulk", MailFolderRole::spam},
                      RoleCase{"sentItems", {}, "Sent Items", MailFolderRole::sent},
                      RoleCase{"itensEnviados", {}, "Itens Enviados", MailFolderRole::sent},
                      RoleCase{"lastLevel", {}, "[Mail]/Sent Messages", MailFolderRole::sent},
                      RoleCase{"sentMailIsNoListedName", {}, "Sent Mail", MailFolderRole::other},
                      RoleCase{"dotDelimiterIsNotSplit", {}, "INBOX.Trash", MailFolderRole::other},
                      RoleCase{"slashDelimiter", {}, "INBOX/Trash", MailFolderRole::trash},
                      RoleCase{"papelera", {}, "Papelera", MailFolderRole::trash},
                      RoleCase{"lixoEletronicoComposed", {}, "Lixo Eletrônico", MailFolderRole::spam},
                      // The same name with the circumflex as a combining mark.
                      RoleCase{"lixoEletronicoDecomposed", {}, "Lixo Eletro\xcc\x82nico", MailFolderRole::spam},
                      RoleCase{"otherAttributesPlayNoPart", {QStringLiteral("\\haschildren"), QStringLiteral("\\flagged")},
                               "Projects", MailFolderRole::other}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(FolderRole, RawValuesAndRanks)
{
    // Raw values are matched by exact case, unlike the INBOX path.
    EXPECT_EQ(MailFolderRole::fromRawValue(u"Inbox"), std::nullopt);
    // Stops the test before the next line would dereference an empty optional.
    ASSERT_TRUE(MailFolderRole::fromRawValue(u"inbox"));
    EXPECT_EQ(MailFolderRole::fromRawValue(u"inbox")->value, MailFolderRole::inbox);
    EXPECT_EQ(MailFolderRole(MailFolderRole::spam).rawValue(), QStringLiteral("spam"));
    EXPECT_EQ(MailFolderRole(MailFolderRole::archive).rank(), 3);
    EXPECT_LT(MailFolderRole(MailFolderRole::archive).rank(), MailFolderRole(MailFolderRole::trash).rank());
}

struct NameCase
{
    const char *name;
    const char *listed;
    const char *decoded;
};

class MailboxName : public ::testing::TestWithParam<NameCase> {};

TEST_P(MailboxName, DecodesModifiedUTF7)
{
    EXPECT_EQ(IMAPClient::decodedName(str(GetParam().listed)), str(GetParam().decoded));
}

// Between "&" and "-" stands base64 of UTF-16, with "," in place of "/". "APw" gives the bytes 00
// FC, which is ü. "AOkA" gives three bytes, 00 E9 00, which is no whole number of UTF-16 units, so
// the name stays as listed. Text that is not base64 and a shift without its "-" are also kept
// unchanged.
INSTANTIATE_TEST_SUITE_P(
    Names, MailboxName,
    ::testing::Values(NameCase{"umlaut", "Entw&APw-rfe", "Entwürfe"}, NameCase{"accent", "Caf&AOk-", "Café"},
                      NameCase{"ampersand", "Tom &- Jerry", "Tom & Jerry"}, NameCase{"loneShift", "&-", "&"},
                      NameCase{"rfcExample", "~peter/mail/&U,BTFw-/&ZeVnLIqe-", "~peter/mail/台北/日本語"},
                      NameCase{"notBase64", "&Jjo!-", "&Jjo!-"}, NameCase{"noShift", "Plain/Name", "Plain/Name"},
                      NameCase{"unclosedShift", "A & B", "A & B"},
                      NameCase{"oddByteCount", "&AOkA-", "&AOkA-"}),
    [](const auto &info) { return std::string(info.param.name); });
