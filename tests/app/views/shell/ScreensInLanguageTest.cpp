// The screens reached from the sidebar, each shown in the detail area of a 1280 by 800 window
// over the PARA fixture vault: no label, button or headline cut, in each language of the
// interface.
#include "app/InLanguage.h"
#include "app/TextFit.h"
#include "shell/ScenesSupport.h"

#include "model/Route.h"
#include "views/shell/DetailRouting.h"
#include "views/shell/MainView.h"

namespace zelk::test {
namespace {

using namespace Qt::Literals::StringLiterals;

class ScreensInLanguage : public InLanguage<SceneTest>
{
};

struct Screen
{
    const char *name;
    Route::Kind route;
};

constexpr Screen screens[] = {
    {"home", Route::home},
    {"inbox", Route::inbox},
    {"projects", Route::projects},
    {"areas", Route::areas},
    {"resources", Route::resources},
    {"archive", Route::archive},
    {"tags", Route::tags},
    {"tasks", Route::tasks},
    {"meetings", Route::meetings},
    {"mail", Route::mail},
    {"diagrams", Route::diagrams},
    {"guides", Route::guides},
    {"chat", Route::chat},
    {"ai", Route::ai},
    {"marketplace", Route::marketplace},
    {"sync", Route::sync},
    {"proposals", Route::proposals},
    {"health", Route::health},
};

// A screen's failures name it, so one run shows every screen that cuts a text.
TEST_P(ScreensInLanguage, NoTextIsCut)
{
    open(u"para"_s);
    for (const Screen &screen : screens) {
        model->setRoute(screen.route);
        settle();
        QWidget *detail = root->mainView()->detailArea();
        ASSERT_TRUE(detail->isVisible()) << screen.name;
        DetailView *shown = root->mainView()->detailArea()->detail();
        ASSERT_TRUE(shown && shown->screen() && shown->screen()->isVisible()) << screen.name;
        EXPECT_EQ(cutTexts(detail), QStringList()) << screen.name;
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, ScreensInLanguage, ::testing::ValuesIn(languages), languageName);

} // namespace
} // namespace zelk::test
