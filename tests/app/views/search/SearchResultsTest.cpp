// The header search's results, typed into the real search field over fixture vaults: the rows
// and their pages, choosing one, and only the current text's answer shown.
#include "shell/ShellFixture.h"

#include "design/Controls.h"
#include "design/Paged.h"
#include "views/browse/NoteList.h"
#include "views/search/SearchResultsView.h"
#include "views/shell/HeaderBar.h"
#include "views/shell/MainView.h"

#include <QLineEdit>
#include <QListView>

// GoogleTest looks for PrintTo in the namespace of the printed type. QString lives in the global
// one, so this stands outside zelk::test; a failed comparison then shows the text in quotes.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace zelk::test {
namespace {

class ShellSearch : public ShellTest
{
protected:
    SearchResultsView *results() const { return root->mainView()->detailArea()->results(); }
};

TEST_F(ShellSearch, SixtyMatchesShowFiftyRowsAndTheRest)
{
    // Sixty notes match by their body, one at the top of the vault by its title, which makes 61;
    // "Other" lacks the word and must stay out of the count.
    for (int i = 0; i < 60; ++i)
        folder.writeText(str("Stack/Match %1.md").arg(i, 2, 10, QLatin1Char('0')), str("# Match %1\n\nalbatross\n").arg(i));
    folder.writeText(str("Root albatross.md"), str("# Root albatross\n"));
    folder.writeText(str("Other.md"), str("# Other\n"));
    openFolder();
    model->setRoute(Route::tasks);
    settle();
    // The leading space is typed on purpose: the matches are found all the same, while the
    // subtitle quotes the text as it was typed.
    QTest::keyClicks(root->mainView()->header()->searchField(), str(" albatross"));
    ASSERT_TRUE(waitFor([&] { return results() && results()->list()->notes()->rowCount() == 61; }));
    EXPECT_EQ(results()->title(), str("61 results"));
    EXPECT_EQ(results()->subtitle(), str("For “ albatross”"));
    Paged *paged = results()->list()->paged();
    // The full list holds 61 rows but the paged model only the first 50, so the button offers the
    // other 11.
    EXPECT_EQ(paged->model()->rowCount(), 50);
    ASSERT_NE(paged->showMoreButton(), nullptr);
    EXPECT_EQ(paged->showMoreButton()->text(), str("Show more (11)"));

    // The order of the results is not assumed: the root note is looked up by its id, and -1 left
    // over stops the test before a row is read with it.
    int rootRow = -1;
    const QList<Note> &notes = results()->list()->notes()->notes();
    for (int i = 0; i < notes.size(); ++i)
        if (notes[i].id == str("Root albatross.md"))
            rootRow = i;
    ASSERT_GE(rootRow, 0);
    EXPECT_EQ(results()->list()->notes()->index(rootRow).data(NoteListModel::FolderRole).toString(), str("Vault root"));

    // Choosing the first row opens it; Back returns to the planner.
    QListView *view = paged->view();
    // A copy, taken before the click: `notes` refers into the list's own model, and choosing a row
    // clears the search behind it.
    const QString first = notes.first().id;
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(paged->model()->index(0, 0)).center());
    settle();
    EXPECT_EQ(model->searchText(), QString());
    EXPECT_EQ(model->route(), Route::noteWith(first));
    model->goBack();
    EXPECT_EQ(model->route(), Route(Route::tasks));
}

TEST_F(ShellSearch, OnlyTheCurrentTextsResultIsShown)
{
    open(str("para"));
    // Both texts are set with no event loop in between, so "bread" is already outdated when
    // answers can land.
    model->setSearchText(str("bread"));
    model->setSearchText(str("plumber"));
    settle();
    ASSERT_TRUE(waitFor([&] { return results() && results()->title() == str("1 result"); }));
    // Gives a late answer for "bread" a chance to land before the rows are checked.
    settle();
    EXPECT_EQ(results()->list()->notes()->notes().first().title, str("Call the plumber"));
    EXPECT_EQ(results()->subtitle(), str("For “plumber”"));
}

} // namespace
} // namespace zelk::test
