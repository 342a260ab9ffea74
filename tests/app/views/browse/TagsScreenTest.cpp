// The tags screen over real vaults: the order and the case of tags, the filter through the
// core's case folding, the selection kept by the model, a rename through the prompt checked
// with git's word diff, a rename that would break tags refused, colours stored in the vault's
// appearance file (and left alone when nothing changes), and a vault without tags.
#include "TreeFixture.h"

#include "design/ScrollPage.h"
#include "design/TagColors.h"

#include <QDir>

namespace zelk::test {
namespace {

using ::testing::ElementsAre;

// Each test opens a vault folder in the window and reads the screen back through two helpers:
// listed() gives the rows of the tag list with their counts, pageTexts() the labels of the page.
// Both go through tagsScreen(), which moves the model to the tags route when it is elsewhere, so
// calling a helper can change the route. Clicks and prompt answers pass through real widgets,
// while the outcome is read from the model, the labels or the files. The rename tests commit the
// copied vault first, so that git can tell what was written.
class TagsScreen : public TreeTest
{
protected:
    TagsView *tagsScreen()
    {
        // Set only when the route differs, so a call on the open screen keeps its filter text.
        // Leaving and coming back starts with an empty filter.
        if (model->route() != Route(Route::tags)) {
            model->setRoute(Route::tags);
            settle();
        }
        return screen<TagsView>();
    }
    QStringList listed()
    {
        QStringList texts;
        TagListModel *tags = tagsScreen()->tags();
        // One text per row, such as "#work 3", so a single comparison covers order, case and
        // count. Rows taken out by the filter are absent here.
        for (int i = 0; i < tags->rowCount(); ++i)
            texts << tags->index(i).data(Qt::DisplayRole).toString() + QLatin1Char(' ') +
                         QString::number(tags->index(i).data(TagListModel::CountRole).toLongLong());
        return texts;
    }
    void clickTag(const char *name)
    {
        TagsView *screen = tagsScreen();
        // The name is compared exactly and without the "#", so "work" and "Work" are two tags. The
        // position in tags() serves as the row number, so the two must keep the same order.
        for (int i = 0; i < screen->tags()->rowCount(); ++i)
            if (screen->tags()->tags().at(i).name == str(name)) {
                // visualRect() is in the viewport's coordinates, so the click goes to the
                // viewport, not to the list. Nothing scrolls first: the row has to be in view.
                QTest::mouseClick(screen->list()->viewport(), Qt::LeftButton, {},
                                  screen->list()->visualRect(screen->tags()->index(i)).center());
                settle();
                return;
            }
        // This marks the test as failed but does not stop it; the caller runs on with the old
        // selection.
        ADD_FAILURE() << "no tag " << name;
    }
    QStringList pageTexts()
    {
        QStringList texts;
        // The labels come in the order of the object tree, which the ElementsAre checks rely on.
        // isHidden() asks about the label itself, not about its parents.
        for (const Label *label : tagsScreen()->page()->findChildren<Label *>())
            if (!label->isHidden())
                texts << label->text();
        return texts;
    }
    void commitVault()
    {
        run(str("git"), {str("init"), str("-q")}, folder.path());
        run(str("git"), {str("add"), str("-A")}, folder.path());
        // The identity is given on the command line, so the commit works where git has no user set
        // up.
        run(str("git"), {str("-c"), str("user.name=t"), str("-c"), str("user.email=t@t"), str("commit"), str("-qm"), str("start")},
            folder.path());
    }
};

TEST_F(TagsScreen, OrdersByCountThenPlainTextAndKeepsCases)
{
    open(str("tags"));
    EXPECT_EQ(tagsScreen()->filterField()->lineEdit()->placeholderText(), str("Filter 4 tags"));
    // Three notes put "#work" first. The tags with one note each follow by character code,
    // capitals before small letters: B is 66, W is 87, a is 97.
    EXPECT_THAT(listed(), ElementsAre(str("#work 3"), str("#Beta 1"), str("#Work 1"), str("#alpha 1")));
    EXPECT_THAT(pageTexts(), ElementsAre(str("4 tags"), str("Pick a tag to see its notes.")));
}

TEST_F(TagsScreen, TheFilterFoldsCaseAndLeavesThePageAsItWas)
{
    open(str("tags"));
    clickTag("alpha");
    QTest::keyClicks(tagsScreen()->filterField()->lineEdit(), str("WORK"));
    settle();
    EXPECT_THAT(listed(), ElementsAre(str("#work 3"), str("#Work 1")));
    tagsScreen()->filterField()->setText(str("zzz"));
    settle();
    EXPECT_TRUE(listed().isEmpty());
    // The list is empty now, yet the page still shows the tag clicked before the filter was typed.
    EXPECT_EQ(pageTexts().first(), str("#alpha"));
    // The prompt counts every tag, not the shown ones.
    EXPECT_EQ(tagsScreen()->filterField()->lineEdit()->placeholderText(), str("Filter 4 tags"));

    struct Case
    {
        QString tag;
        QString filter;
        bool shown;
    };
    // Folding turns "ß" into "ss", so "STRASSE" matches, but it keeps accents, so "cafe" does not
    // find "café". With one tag going in, the size of the result is 1 or 0.
    for (const Case &row : {Case{str("Straße"), str("STRASSE"), true}, Case{str("Ünïcode"), str("üNÏ"), true},
                            Case{str("café"), str("cafe"), false}})
        EXPECT_EQ(TagsView::shown({TagCount{row.tag, 1}}, row.filter).size(), row.shown ? 1 : 0) << qPrintable(row.filter);
}

TEST_F(TagsScreen, TheSelectionOutlivesTheScreen)
{
    open(str("tags"));
    clickTag("Work");
    EXPECT_EQ(model->selectedTag(), str("Work"));
    tagsScreen()->filterField()->setText(str("W"));
    EXPECT_THAT(pageTexts(), ElementsAre(str("#Work"), str("1 note")));
    model->setRoute(Route::allNotes);
    settle();
    TagsView *again = tagsScreen();
    EXPECT_EQ(again->filterField()->text(), QString());
    EXPECT_EQ(model->selectedTag(), str("Work"));
    // Unfiltered, the rows are work, Beta, Work, alpha, so row 2 is the selected "Work". Row 0
    // must stay unmarked although it differs only in case.
    EXPECT_TRUE(again->tags()->index(2).data(TagListModel::SelectedRole).toBool());
    EXPECT_FALSE(again->tags()->index(0).data(TagListModel::SelectedRole).toBool());
    EXPECT_EQ(pageTexts().first(), str("#Work"));
    // Another tag selected, and one that no note carries any more still shows its page.
    clickTag("work");
    EXPECT_EQ(model->selectedTag(), str("work"));
    model->setSelectedTag(str("gone"));
    settle();
    EXPECT_THAT(pageTexts().mid(0, 2), ElementsAre(str("#gone"), str("0 notes")));
}

TEST_F(TagsScreen, RenamingToHashProjectChangesOnlyTagWords)
{
    copyFolder(fixturePath(str("tags")), folder.path());
    // Committed before the folder is opened, so the diff at the end compares with the untouched
    // fixture.
    commitVault();
    openFolder();
    clickTag("work");
    click(tagsScreen()->findChild<SecondaryButton *>(str("renameTag")));
    ASSERT_TRUE(model->modal());
    EXPECT_EQ(model->modal()->title, str("Rename or merge #work"));
    // The typed "#" is not part of the name: the tag becomes "Project", not "#Project".
    answer(str("#Project"));
    ASSERT_TRUE(waitFor([&] { return model->toast().has_value(); }));
    EXPECT_EQ(model->toast()->message, str("3 notes changed"));
    // The toast alone does not show that the snapshot has the new tag, so the test waits for that
    // too before it reads the list.
    ASSERT_TRUE(waitFor([&] { return model->snapshot().notesTagged(u"Project").size() == 3; }));
    settle();
    EXPECT_EQ(model->selectedTag(), str("Project"));
    EXPECT_THAT(listed(), ElementsAre(str("#Project 3"), str("#Beta 1"), str("#Work 1"), str("#alpha 1")));
    EXPECT_EQ(pageTexts().first(), str("#Project"));

    // Word by word, only the tags changed.
    const QStringList diff = run(str("git"), {str("diff"), str("--word-diff=porcelain"), str("--no-color")}, folder.path())
                                 .split(QLatin1Char('\n'));
    QStringList removed, added;
    for (const QString &line : diff) {
        // The file headers begin with the same characters as changed words, so they are dropped
        // before those are sorted out.
        if (line.startsWith(QLatin1String("---")) || line.startsWith(QLatin1String("+++")))
            continue;
        if (line.startsWith(QLatin1Char('-')))
            removed << line.mid(1);
        else if (line.startsWith(QLatin1Char('+')))
            added << line.mid(1);
    }
    // A word ends at white space for git, so the tag in a bracketed list shows up with its
    // brackets.
    EXPECT_THAT(removed, ElementsAre(str("#work"), str("[work]"), str("#work")));
    EXPECT_THAT(added, ElementsAre(str("#Project"), str("[Project]"), str("#Project")));
}

TEST_F(TagsScreen, ARenameThatIsNotOneTagIsRefusedWithANotice)
{
    copyFolder(fixturePath(str("tags")), folder.path());
    commitVault();
    openFolder();
    // In turn: a space, a comma, a space left after the leading "#", a digit at the start, and a
    // mark that no tag may hold.
    for (const char *entered : {"my work", "a,b", "#a b", "9lives", "tag!"}) {
        // Cleared each time, or the notice of the entry before would satisfy the check.
        model->setErrorMessage(std::nullopt);
        model->askToRename(str("work"));
        settle();
        answer(str(entered));
        EXPECT_TRUE(model->errorMessage()) << entered;
        EXPECT_FALSE(model->toast()) << entered;
    }
    EXPECT_EQ(run(str("git"), {str("status"), str("--porcelain")}, folder.path()), QString());
    // askToRename() was called with a name and no tag was clicked, so a refused rename must not
    // leave one selected.
    EXPECT_EQ(model->selectedTag(), std::nullopt);
    // Letters, digits, "_", "/" and "-" after a letter make one tag.
    model->askToRename(str("work"));
    settle();
    answer(str("area/home-2_b"));
    ASSERT_TRUE(waitFor([&] { return model->toast().has_value(); }));
    EXPECT_EQ(model->toast()->message, str("3 notes changed"));
}

TEST_F(TagsScreen, ColoursAreStoredAndNoColorOnAnUncolouredTagLeavesTheFile)
{
    open(str("tags"));
    // Kept as bytes, so even a rewrite with the same meaning but another layout would be noticed.
    const QByteArray before = folder.read(str(".zelk/appearance.json"));
    clickTag("work");
    SelectMenu *menu = tagsScreen()->colorMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->title(), str("Color"));
    EXPECT_THAT(entries(*menu->entries()), ElementsAre(str("Red"), str("Amber"), str("Green"), str("Blue"), str("Purple"),
                                                       str("Pink"), str("—"), str("No color")));
    trigger(*menu->entries(), str("No color"));
    EXPECT_EQ(folder.read(str(".zelk/appearance.json")), before);
    EXPECT_FALSE(model->errorMessage());

    trigger(*tagsScreen()->colorMenu()->entries(), str("Green"));
    // A new Vault reads the colours from the folder, not from the running model. Beta's colour
    // comes with the fixture and has to survive both changes to "work".
    EXPECT_EQ(Vault(folder.path()).appearance().tagColors,
              (QMap<QString, QString>{{str("Beta"), str("1F6FA8")}, {str("work"), str("2F855A")}}));
    // The file is checked at once, but the colours in use may follow later. "No color" below needs
    // a tag that already has one.
    ASSERT_TRUE(waitFor([&] { return TagColors::custom(str("work")).has_value(); }));
    trigger(*tagsScreen()->colorMenu()->entries(), str("No color"));
    EXPECT_EQ(Vault(folder.path()).appearance().tagColors, (QMap<QString, QString>{{str("Beta"), str("1F6FA8")}}));
}

TEST_F(TagsScreen, AVaultWithoutTagsSaysHowToAddOne)
{
    // The heading has a space after its "#", so it must not count as a tag.
    folder.writeText(str("a.md"), str("# A\n\nNo tags here.\n"));
    openFolder();
    EXPECT_EQ(tagsScreen()->filterField()->lineEdit()->placeholderText(), str("Filter 0 tags"));
    EXPECT_TRUE(listed().isEmpty());
    EXPECT_THAT(pageTexts(), ElementsAre(str("No tags yet"), str("Type # in a note to add one.")));
}

} // namespace
} // namespace zelk::test
