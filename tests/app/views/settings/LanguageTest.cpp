// The interface language switch: what "AppleLanguages" reads as, what applying a language
// stores, that the current one changes nothing, the relaunch command (run through the real
// /bin/sh with a path full of spaces and quotes), and the menu on the settings screen.
#include "shell/ScenesSupport.h"

#include "design/Controls.h"
#include "model/AppLanguage.h"
#include "model/InterfaceLanguage.h"
#include "views/settings/SettingsView.h"

#include <QFile>
#include <QMenu>

namespace zelk::test {
namespace {

// One stored value and the language it should read as; `name` also becomes the end of the test's
// name, so it may hold only letters, digits and underscores.
struct StoredCase
{
    const char *name;
    QVariant stored;
    AppLanguage::Value expected;
};

// Without this GoogleTest would print the raw bytes of the struct for a failed case.
void PrintTo(const StoredCase &row, std::ostream *out) { *out << row.name; }

class LanguageStored : public ::testing::TestWithParam<StoredCase> {};

TEST_P(LanguageStored, ReadsAsTheFirstEntryOrTheSystem)
{
    EXPECT_EQ(AppLanguage::read(GetParam().stored).value, GetParam().expected);
}

// Only the first entry counts, and only when it matches exactly: "en" before "pt-BR" reads as
// English, while "pt", "en-US" and "PT-br" all fall back to the system. A bare string reads like a
// list of one, because QSettings may hand back a list with a single entry as plain text.
INSTANTIATE_TEST_SUITE_P(
    Language, LanguageStored,
    ::testing::Values(StoredCase{"pinnedList", QStringList{str("pt-BR")}, AppLanguage::portuguese},
                      StoredCase{"readBackAsText", str("es"), AppLanguage::spanish},
                      StoredCase{"firstOfMany", QStringList{str("en"), str("pt-BR")}, AppLanguage::english},
                      StoredCase{"portugueseWithoutRegion", QStringList{str("pt")}, AppLanguage::system},
                      StoredCase{"englishWithRegion", QStringList{str("en-US")}, AppLanguage::system},
                      StoredCase{"otherCase", QStringList{str("PT-br")}, AppLanguage::system},
                      StoredCase{"emptyList", QStringList{}, AppLanguage::system},
                      StoredCase{"number", QVariant(7), AppLanguage::system},
                      StoredCase{"missing", QVariant(), AppLanguage::system}),
    [](const auto &info) { return std::string(info.param.name); });

// Applying a language would start the program again and end this one. Both steps are replaced by
// recorders, set anew for each test over emptied settings, so a test can count them.
class LanguageApply : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QSettings(str("Zelk"), str("Zelk")).clear();
        AppLanguage::relaunch = [this](const QString &program, const QStringList &arguments) {
            launched.append(QStringList{program} + arguments);
        };
        AppLanguage::quit = [this] { ++quits; };
    }
    // These two go around AppLanguage to the key itself, so a test can check the raw value as well
    // as how it is read.
    static QVariant stored() { return QSettings(str("Zelk"), str("Zelk")).value(str("AppleLanguages")); }
    static void store(const QVariant &value) { QSettings(str("Zelk"), str("Zelk")).setValue(str("AppleLanguages"), value); }

    QList<QStringList> launched;
    int quits = 0;
};

TEST_F(LanguageApply, TheCurrentLanguageChangesNothing)
{
    // With nothing stored the current choice is the system, so applying it is no change; the same
    // holds for Spanish once "es" is stored. Neither may relaunch or quit.
    EXPECT_FALSE(AppLanguage(AppLanguage::system).apply());
    store(QStringList{str("es")});
    EXPECT_FALSE(AppLanguage(AppLanguage::spanish).apply());
    EXPECT_TRUE(launched.isEmpty());
    EXPECT_EQ(quits, 0);
    EXPECT_EQ(AppLanguage::current().value, AppLanguage::spanish);
}

TEST_F(LanguageApply, PinningStoresOneEntryAndRelaunches)
{
    EXPECT_TRUE(AppLanguage(AppLanguage::portuguese).apply());
    EXPECT_EQ(AppLanguage::current().value, AppLanguage::portuguese);
    EXPECT_EQ(stored().toStringList(), QStringList{str("pt-BR")});
    ASSERT_EQ(launched.size(), 1);
    // After `sh -c`, the argument following the command text becomes $0. The program's path thus
    // reaches exec as a value and is never parsed as shell text, whatever characters it holds.
    EXPECT_EQ(launched.first(), (QStringList{str("/bin/sh"), str("-c"), str("sleep 0.6; exec \"$0\""),
                                             QCoreApplication::applicationFilePath()}));
    EXPECT_EQ(quits, 1);
}

TEST_F(LanguageApply, FollowingTheSystemRemovesTheKey)
{
    store(QStringList{str("en")});
    EXPECT_TRUE(AppLanguage(AppLanguage::system).apply());
    // The key has to be gone, not merely blank.
    EXPECT_FALSE(QSettings(str("Zelk"), str("Zelk")).contains(str("AppleLanguages")));
    EXPECT_EQ(quits, 1);
}

TEST_F(LanguageApply, AForeignListStaysUntilALanguageIsChosen)
{
    // The first entry, "pt", is none of the offered tags, so the list reads as the system.
    // Applying the system is then no change and the list survives; English differs, and replaces
    // the whole list with its one entry.
    store(QStringList{str("pt"), str("fr")});
    EXPECT_FALSE(AppLanguage(AppLanguage::system).apply());
    EXPECT_EQ(stored().toStringList(), (QStringList{str("pt"), str("fr")}));
    EXPECT_TRUE(AppLanguage(AppLanguage::english).apply());
    EXPECT_EQ(stored().toStringList(), QStringList{str("en")});
}

TEST(LanguageRelaunch, TheShellStartsThePathAsItIs)
{
    TempFolder folder;
    const QString marker = folder.file(str("started"));
    // The folder's name holds what a shell would otherwise act on: an apostrophe, double quotes, a
    // variable, backticks and spaces. The script writes down how many arguments it was given.
    const QString program = folder.writeText(str("it's a \"zelk\" $HOME `x`/run me"),
                                             str("#!/bin/sh\necho \"$#\" > '%1'\n").arg(marker));
    // The shell's exec needs the execute permission on the script.
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QStringList arguments = AppLanguage::relaunchArguments(program);
    EXPECT_EQ(run(str("/bin/sh"), arguments), QString());
    // Zero arguments: the path arrived whole as $0, with no piece of it split off and passed on.
    EXPECT_EQ(folder.read(str("started")), QByteArray("0\n"));
}

TEST(LanguageLabels, OnlyTheSystemCaseIsTranslated)
{
    // The catalog is loaded first because the system's label goes through translation; the three
    // languages each appear under their own name.
    InterfaceLanguage::start();
    QStringList labels;
    for (const AppLanguage language : AppLanguage::allCases())
        labels.append(language.label());
    EXPECT_EQ(labels, (QStringList{str("Follows the system"), str("Português"), str("English"), str("Español")}));
}

class LanguageMenu : public SceneTest
{
};

TEST_F(LanguageMenu, ChoosingALanguageAppliesIt)
{
    QList<QStringList> launched;
    // The same recorders as in LanguageApply, here behind the real menu, so that choosing an entry
    // does not restart the test program.
    AppLanguage::relaunch = [&](const QString &program, const QStringList &arguments) { launched.append(QStringList{program} + arguments); };
    int quits = 0;
    AppLanguage::quit = [&] { ++quits; };
    SettingsView::refresh = {};
    open(str("para"));
    model->setRoute(Route::settings);
    settle();
    auto *menu = screen<SettingsView>()->findChild<SelectMenu *>(str("languageMenu"));
    ASSERT_NE(menu, nullptr);
    // The entries follow the order of the labels above, counted from 0: system, Português,
    // English, Español. Index 3 is therefore Spanish.
    menu->entries()->actions().at(3)->trigger();
    EXPECT_EQ(AppLanguage::current().value, AppLanguage::spanish);
    EXPECT_EQ(launched.size(), 1);
    EXPECT_EQ(quits, 1);
}

} // namespace
} // namespace zelk::test
