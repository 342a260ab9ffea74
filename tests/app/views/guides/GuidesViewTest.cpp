// The guides list over real vaults: which method guide leads, the finished marks read from the
// stored progress, reading times, the cards that open a lesson, and the Portuguese library
// under a Portuguese interface (in a process of its own, where the language is chosen once).
#include "shell/ScenesSupport.h"

#include "model/InterfaceLanguage.h"
#include "views/guides/GuidesView.h"

#include <QProcess>

namespace zelk::test {
namespace {

class GuidesScreen : public SceneTest
{
protected:
    // Needs a vault opened first, as it moves the model to the guides route and then returns the
    // screen that is showing.
    GuidesView *guides()
    {
        model->setRoute(Route::guides);
        settle();
        return screen<GuidesView>();
    }
    // Reads the id each card carries as a property, in display order, so the tests can check which
    // guide leads.
    static QStringList cardIDs(GuidesView *view)
    {
        QStringList ids;
        for (Button *card : view->cards())
            ids.append(card->property("guideID").toString());
        return ids;
    }
    // A missing card comes back as a readable text and not as an empty one, so a failed comparison
    // tells it apart from a wrong status.
    static QString statusOf(GuidesView *view, const QString &id)
    {
        for (Button *card : view->cards())
            if (card->property("guideID").toString() == id)
                return labelText(card, str("statusText"));
        return str("no card ") + id;
    }
};

TEST_F(GuidesScreen, ThePARAGuideLeadsUnderPARA)
{
    open(str("para"));
    GuidesView *view = guides();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(cardIDs(view), (QStringList{str("para"), str("capture"), str("weekly-review"), str("layered-summary")}));
    EXPECT_EQ(labelText(view->cards().first(), str("title")), str("The PARA folders"));
}

TEST_F(GuidesScreen, TheZelkMethodLeadsUnderTheZelkMethod)
{
    open(str("zelk"));
    EXPECT_EQ(cardIDs(guides()), (QStringList{str("zelk-method"), str("capture"), str("weekly-review"), str("layered-summary")}));
}

// The user's own folders have no guide to lead with, so the list is the same as under the Zelk
// method.
TEST_F(GuidesScreen, TheZelkMethodLeadsUnderTheUsersOwnFolders)
{
    open(str("custom"));
    EXPECT_EQ(cardIDs(guides()), (QStringList{str("zelk-method"), str("capture"), str("weekly-review"), str("layered-summary")}));
}

TEST_F(GuidesScreen, StoredProgressMarksTheFinishedGuides)
{
    // Written before the vault is opened, so the first build of the list already sees it. The
    // empty entry and the unknown id must not keep the two real ones from being marked.
    QSettings(str("Zelk"), str("Zelk")).setValue(str("completedGuides"), str("para,,capture,nothing-like-this"));
    open(str("para"));
    GuidesView *view = guides();
    EXPECT_EQ(statusOf(view, str("para")), str("Done"));
    EXPECT_EQ(statusOf(view, str("capture")), str("Done"));
    const Guide::Guide review = *Guide::named(u"weekly-review", Guide::Language::english);
    EXPECT_EQ(statusOf(view, str("weekly-review")), GuidesView::readingTime(review));

    // A lesson finished elsewhere shows when the list is shown again.
    QSettings(str("Zelk"), str("Zelk")).setValue(str("completedGuides"), QString());
    // The list rereads the progress when it is shown, so hiding and showing the same view is
    // enough to turn the mark back into a reading time.
    view->hide();
    view->show();
    EXPECT_EQ(statusOf(view, str("para")), GuidesView::readingTime(*Guide::named(u"para", Guide::Language::english)));
}

struct MinutesCase
{
    const char *name;
    int words;
    const char *expected;
};

// GoogleTest finds this overload by itself and prints the case's name in a failure, where it would
// otherwise dump the struct's bytes.
void PrintTo(const MinutesCase &row, std::ostream *out) { *out << row.name; }

class GuidesReadingTime : public ::testing::TestWithParam<MinutesCase> {};

TEST_P(GuidesReadingTime, RoundsUpTo200WordsAMinute)
{
    // Only the markdown is filled in, with words parted by single spaces. Division by 200 rounds
    // up: 201 words give 2 minutes, 40 give 1, and exactly 400 stay at 2.
    Guide::Guide guide;
    guide.markdown = QStringList(GetParam().words, str("word")).join(QLatin1Char(' '));
    EXPECT_EQ(GuidesView::readingTime(guide), str(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(Guides, GuidesReadingTime,
                         ::testing::Values(MinutesCase{"justOver", 201, "2 min read"}, MinutesCase{"few", 40, "1 min read"},
                                           MinutesCase{"exactlyTwo", 400, "2 min read"}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(GuidesScreen, ACardOpensItsLessonAndBackReturnsHere)
{
    open(str("para"));
    // Index 2 is the weekly review in the order used under PARA.
    click(guides()->cards().at(2));
    EXPECT_EQ(model->route(), Route::guideWith(str("weekly-review")));
    model->goBack();
    settle();
    EXPECT_EQ(model->route(), Route(Route::guides));
    // Outside the rounded corner nothing is hit.
    Button *hero = screen<GuidesView>()->cards().first();
    // The point (1, 1) is inside the button's rectangle but outside its rounded shape, so the
    // route must stay as it is.
    QTest::mouseClick(hero, Qt::LeftButton, {}, QPoint(1, 1));
    settle();
    EXPECT_EQ(model->route(), Route(Route::guides));
}

// Worker mode: the interface pinned to a language, the titles and summaries of the cards.
TEST(GuidesChild, Titles)
{
    // The pin has to be stored before the interface language starts, and the view is built only
    // after that, so its texts come out in the pinned language.
    QSettings(str("Zelk"), str("Zelk")).setValue(str("AppleLanguages"), qEnvironmentVariable("ZELK_TEST_PINNED"));
    InterfaceLanguage::start();
    AppEntry::registerScreens();
    TempFolder vault;
    copyFolder(fixturePath(str("para")), vault.path());
    AppModel model;
    model.setVault(Vault(vault.path()));
    model.rescan();
    GuidesView view(&model);
    // Prints one line per card, title and summary parted by a bar, for the parent process to
    // compare; nothing is checked here.
    for (Button *card : view.cards())
        std::printf("%s|%s\n", labelText(card, str("title")).toUtf8().constData(), labelText(card, str("summary")).toUtf8().constData());
}

TEST(GuidesLanguage, APortugueseInterfaceShowsThePortugueseGuides)
{
    // German stands for an interface language without guides of its own, which must fall back to
    // the English ones.
    for (const auto &[pinned, language] : {std::pair{"pt-BR", Guide::Language::portuguese}, std::pair{"de", Guide::Language::english}}) {
        SCOPED_TRACE(pinned);
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(str("ZELK_TEST_PINNED"), str(pinned));
        // The environment asks for German in both rounds, so the Portuguese titles can only come
        // from the pinned setting.
        environment.insert(str("LANGUAGE"), str("de"));
        child.setProcessEnvironment(environment);
        // Starts this same test program again, filtered down to the worker test, so the language
        // chosen there leaves this process alone.
        child.start(QCoreApplication::applicationFilePath(), {str("--gtest_filter=GuidesChild.Titles")});
        ASSERT_TRUE(child.waitForFinished(60000));
        // Built for the PARA method because the worker opens the PARA vault; the order of the
        // cards is compared too.
        QStringList expected;
        for (const Guide::Guide &guide : Guide::all(language, Organization::Method::para))
            expected.append(guide.title + QLatin1Char('|') + guide.summary);
        QStringList shown;
        // GoogleTest writes its own progress lines to the same output; only lines with a bar come
        // from the worker.
        for (const QString &line : QString::fromUtf8(child.readAllStandardOutput()).split(QLatin1Char('\n')))
            if (line.contains(QLatin1Char('|')))
                shown.append(line);
        EXPECT_EQ(shown, expected);
    }
}

} // namespace
} // namespace zelk::test
