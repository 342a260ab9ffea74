// Long mail texts through the real zelk-mcp: read_email's text and the snippet of a mail filed
// with add_email are cut on whole characters, so an emoji, a flag or an accented letter at the
// cut is kept whole or left out, never split.
#include "ProgramSession.h"
#include "StoredMail.h"
#include "TestSupport.h"
#include "ai/AIAccess.h"
#include "mailstore/MailStore.h"
#include "support/Json.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <gtest/gtest.h>

using namespace zelk;
using namespace zelk::test;

namespace {

// One character and the label its tests run under. gtest allows only letters, digits and
// underscores in such a label.
struct CutCase
{
    const char *name;
    const char *character; // one user-perceived character of several UTF-16 units
};

class MailTextCutTest : public testing::TestWithParam<CutCase>
{
protected:
    // Runs ahead of each test body, so the permissions are on disk before a session starts the
    // program. Reading mail is needed by `read_email`, creating notes by `add_email`, which files
    // the mail as a note.
    void SetUp() override
    {
        ASSERT_TRUE(QDir().mkpath(vault()));
        AIAccess access;
        access.vaultPath = vault();
        access.canReadEmail = true;
        access.canCreateNotes = true;
        access.approval = ApprovalLevel::trusted;
        access.save(support());
    }

    QString support() const { return temp.file(QStringLiteral("support")); }
    QString vault() const { return temp.file(QStringLiteral("vault")); }

    // Stores one mail of `text` and returns its id as the tools show it.
    QString store(const QString &text) const { return storeOneMail(support(), QStringLiteral("Long letter"), text); }

    // Runs a tool that is expected to succeed. If the reply is no JSON object the result is empty,
    // and the caller's check on its field fails.
    static QJsonObject result(ProgramSession &session, const QString &tool, const QJsonObject &arguments)
    {
        bool isError = true;
        const QString text = session.call(tool, arguments, &isError);
        EXPECT_FALSE(isError) << text.toStdString();
        return Json::parseObject(text.toUtf8()).value_or(QJsonObject());
    }

    TempFolder temp;
};

} // namespace

TEST_P(MailTextCutTest, ReadEmailKeepsTheCharacterAtItsLimitWhole)
{
    // `fromUtf8` needs the bytes of the narrow literals to be UTF-8, so the compiler has to encode
    // them that way.
    const QString character = QString::fromUtf8(GetParam().character);
    // 19,999 letters and one character make 20,000 as a reader counts them, but more in UTF-16
    // units: the flag takes four, so `kept` is 20,003 units long. A cut at 20,000 units would
    // leave a quarter of it.
    const QString kept = QString(19999, u'a') + character;
    // The tail pushes the text over the limit, so it has to be cut, and none of the tail may come
    // back.
    const QString id = store(kept + QStringLiteral(" and the rest of the letter"));
    ASSERT_FALSE(id.isEmpty());

    ProgramSession session(support());
    const QJsonObject read = result(session, QStringLiteral("read_email"), {{QStringLiteral("id"), id}});
    EXPECT_EQ(read.value(QStringLiteral("text")).toString(), kept);
}

TEST_P(MailTextCutTest, AddEmailKeepsTheCharacterAtTheSnippetsLimitWhole)
{
    const QString character = QString::fromUtf8(GetParam().character);
    // 280 characters for a reader, with the last one crossing that count in UTF-16 units: the
    // accented letter takes two, which makes 281.
    const QString kept = QString(279, u'b') + character;

    // No mail is stored first: `add_email` works from the ID, subject and snippet given in the
    // call.
    ProgramSession session(support());
    const QJsonObject added = result(session, QStringLiteral("add_email"),
                                     {{QStringLiteral("id"), QStringLiteral("cut@example.org")},
                                      {QStringLiteral("subject"), QStringLiteral("Cut here")},
                                      {QStringLiteral("snippet"), kept + QStringLiteral(" and more")}});
    const QString path = added.value(QStringLiteral("path")).toString();
    ASSERT_FALSE(path.isEmpty());
    // The tool reports a path relative to the vault.
    QFile note(QDir(vault()).filePath(path));
    ASSERT_TRUE(note.open(QIODevice::ReadOnly));
    const QString body = QString::fromUtf8(note.readAll());
    // The line break straight after the character shows that the tail was dropped, with no half
    // character and nothing added in its place.
    EXPECT_TRUE(body.contains(QStringLiteral("\n> ") + kept + u'\n')) << body.toStdString();
}

// Each is a sequence of several code points, so keeping surrogate pairs together is not enough.
// The accented letter and the Hangul syllable have no surrogates at all and take two and three
// units; the family takes eight, three pairs and two joiners.
INSTANTIATE_TEST_SUITE_P(Characters, MailTextCutTest,
                         testing::Values(CutCase{"EmojiWithSkinTone", "\U0001F44D\U0001F3FD"},
                                         CutCase{"Flag", "\U0001F1F5\U0001F1F9"},
                                         CutCase{"Family", "\U0001F468\u200D\U0001F469\u200D\U0001F467"},
                                         CutCase{"AccentedLetter", "e\u0301"},
                                         CutCase{"HangulSyllable", "\u1100\u1161\u11A8"}),
                         [](const testing::TestParamInfo<CutCase> &info) { return std::string(info.param.name); });
