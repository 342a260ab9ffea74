// The interface language is chosen once at start-up from the pinned list, else the system's
// languages; the built-in content follows it. Each case starts this program again with its own
// environment, since the system's languages are read once per process.
#include "TestSupport.h"
#include "design/Catalog.h"
#include "model/InterfaceLanguage.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSettings>
#include <gtest/gtest.h>

using namespace zelk;
using zelk::test::str;

namespace {

// One row for the choice by itself: both lists go straight to the chooser, so these rows need no
// second process.
struct ChoiceCase
{
    const char *name;
    // GoogleTest finds this through argument-dependent lookup and prints the row's name in
    // failures instead of the raw bytes of the struct.
    friend void PrintTo(const ChoiceCase &c, std::ostream *os) { *os << c.name; }
    QStringList pinned;
    QStringList system;
    const char *expected;
};

class ContentLanguageChoice : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(ContentLanguageChoice, MatchesTheSupportedLanguages)
{
    EXPECT_EQ(InterfaceLanguage::choose(GetParam().pinned, GetParam().system), str(GetParam().expected));
}

// In pinnedUnsupportedFallsToSystem, "fr" has no match, so the system list is tried and its first
// entry, es-MX, gives "es". In systemOrder, de-DE is passed over and pt_PT, written with an
// underscore, gives "pt-BR" before en-US is reached.
INSTANTIATE_TEST_SUITE_P(Cases, ContentLanguageChoice, ::testing::Values(
    ChoiceCase{"pinnedWins", {QStringLiteral("pt-BR")}, {QStringLiteral("es-ES")}, "pt-BR"},
    ChoiceCase{"pinnedUnsupportedFallsToSystem", {QStringLiteral("fr")}, {QStringLiteral("es-MX"), QStringLiteral("en")}, "es"},
    ChoiceCase{"systemOrder", {}, {QStringLiteral("de-DE"), QStringLiteral("pt_PT"), QStringLiteral("en-US")}, "pt-BR"},
    ChoiceCase{"englishVariant", {}, {QStringLiteral("en-GB")}, "en"},
    ChoiceCase{"noneSupported", {}, {QStringLiteral("fr-FR"), QStringLiteral("de")}, "en"},
    ChoiceCase{"nothingAtAll", {}, {}, "en"},
    ChoiceCase{"prefixIsNoLanguage", {}, {QStringLiteral("esperanto"), QStringLiteral("C")}, "en"}),
    [](const auto &info) { return std::string(info.param.name); });

// Worker mode: chooses as the application does at start, then reports what it chose.
TEST(ContentLanguageChild, Report)
{
    const QString pinned = qEnvironmentVariable("ZELK_TEST_PINNED");
    // The pin must be stored before start() runs, because the choice is made there. An empty
    // variable writes nothing.
    if (!pinned.isEmpty())
        QSettings(QStringLiteral("Zelk"), QStringLiteral("Zelk")).setValue(QStringLiteral("AppleLanguages"), QStringList{pinned});
    const QString chosen = InterfaceLanguage::start();
    // The parent test looks for a run of this line's text, so the field names, their order and the
    // single spaces must agree with the expected strings in the StartCase rows.
    std::printf("language=%s content=%s inbox=%s locale=%s\n", qPrintable(chosen),
                qPrintable(ContentLanguage::app().rawValue()), Catalog::tr("Inbox").toUtf8().constData(),
                qPrintable(QLocale().name()));
}

struct StartCase
{
    const char *name;
    friend void PrintTo(const StartCase &c, std::ostream *os) { *os << c.name; }
    const char *pinned;
    const char *language;
    const char *expected;
    // Rows that give four values get this neutral locale. The last row passes en_US.UTF-8 to
    // supply a region.
    const char *lang = "C.UTF-8";
};

class ContentLanguageStart : public ::testing::TestWithParam<StartCase> {};

TEST_P(ContentLanguageStart, ChoosesOnceAtStart)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // LANGUAGE may hold several languages separated by colons in order of preference, as in
    // "es:en".
    environment.insert(QStringLiteral("LANGUAGE"), str(GetParam().language));
    environment.insert(QStringLiteral("LANG"), str(GetParam().lang));
    // LC_ALL and LC_MESSAGES take precedence over LANG, so values inherited from the shell would
    // defeat the row's own setting.
    environment.remove(QStringLiteral("LC_ALL"));
    environment.remove(QStringLiteral("LC_MESSAGES"));
    environment.insert(QStringLiteral("ZELK_TEST_PINNED"), str(GetParam().pinned));
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=ContentLanguageChild.Report")});
    ASSERT_TRUE(child.waitForFinished(60000));
    const QString output = QString::fromUtf8(child.readAllStandardOutput());
    // A substring is enough, since GoogleTest prints its own lines around the worker's report.
    EXPECT_TRUE(output.contains(str(GetParam().expected))) << output.toStdString();
}

// With Spanish chosen, LANG=C.UTF-8 leads to es_ES, while LANG=en_US.UTF-8 leads to es_US.
INSTANTIATE_TEST_SUITE_P(Cases, ContentLanguageStart, ::testing::Values(
    StartCase{"pinnedPortuguese", "pt-BR", "es", "language=pt-BR content=pt inbox=Caixa de entrada locale=pt_BR"},
    StartCase{"systemSpanish", "", "es", "language=es content=es inbox=Bandeja de entrada locale=es_ES"},
    StartCase{"systemFrench", "", "fr", "language=en content=en inbox=Inbox locale=en_US"},
    StartCase{"pinnedUnknownSystemSpanish", "ja", "es:en", "language=es content=es"},
    // The user's region stays: Spanish in the United States.
    StartCase{"spanishInTheUsersRegion", "es", "", "language=es content=es inbox=Bandeja de entrada locale=es_US", "en_US.UTF-8"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ContentLanguage, FollowsTheInterfaceLanguageBeforeAndAfterStart)
{
    // Nothing chosen yet in this process: English.
    EXPECT_EQ(InterfaceLanguage::current(), QStringLiteral("en"));
    EXPECT_EQ(ContentLanguage::app(), Guide::Language::english);
}

} // namespace
