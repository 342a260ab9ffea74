// zelk-mcp answers AI clients in English, as its tools are written, whatever language the
// computer speaks: the core's refusals that the application shows translated (the vault's, a
// tag rename's) reach a client in English under a Portuguese locale.
#include "ProgramSession.h"
#include "TestSupport.h"

#include "ai/AIAccess.h"

#include <QCoreApplication>
#include <QTranslator>
#include <gtest/gtest.h>

namespace zelk {
namespace {

using namespace Qt::Literals::StringLiterals;

TEST(ServerLanguage, AnswersInEnglishUnderAPortugueseLocale)
{
    test::TempFolder temp;
    const QString vault = temp.mkdir(u"vault"_s);
    temp.mkdir(u"vault/Inbox"_s);
    AIAccess access;
    access.vaultPath = vault;
    access.canCreateFolders = true;
    access.canEditNotes = true;
    access.approval = ApprovalLevel::trusted;
    access.save(temp.file(u"support"_s));

    test::ProgramSession::Options options;
    options.environment = {{u"LANG"_s, u"pt_BR.UTF-8"_s}, {u"LC_ALL"_s, u"pt_BR.UTF-8"_s}, {u"LANGUAGE"_s, u"pt_BR:pt"_s}};
    test::ProgramSession server(temp.file(u"support"_s), options);
    bool failed = false;
    const QString folder = server.call(u"create_folder"_s, {{u"name"_s, u".secret"_s}, {u"parent"_s, u"Inbox"_s}}, &failed);
    EXPECT_TRUE(failed);
    EXPECT_EQ(folder, u"That name can't be used for a file."_s);
    const QString tag = server.call(u"rename_tag"_s, {{u"tag"_s, u"plans"_s}, {u"to"_s, u"two words"_s}}, &failed);
    EXPECT_TRUE(failed);
    EXPECT_EQ(tag, u"A tag can't be empty or contain spaces, line breaks, commas or square brackets."_s);

    // The application's Portuguese catalog has both: only the server leaves them in English.
    QTranslator portuguese;
    ASSERT_TRUE(portuguese.load(QStringLiteral(ZELK_BINARY_DIR "/app/zelk_pt_BR.qm")));
    EXPECT_EQ(portuguese.translate("Catalog", "That name can't be used for a file."),
              u"Esse nome não pode ser usado para um arquivo."_s);
    EXPECT_FALSE(portuguese.translate("Catalog", tag.toUtf8().constData()).isEmpty());
}

} // namespace
} // namespace zelk
