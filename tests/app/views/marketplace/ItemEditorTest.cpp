// The marketplace's item editor over a vault on disk: when Save may be clicked, what a new
// skill's file holds and reads back as, Cancel writing nothing, a failed write keeping the form
// and its text, and an item read from a name the file-name rule would change saved in place.
#include "MarketplaceFixture.h"
#include "app/InLanguage.h"
#include "app/TextFit.h"

#include <QDir>
#include <QFontDatabase>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QRegularExpression>

using namespace zelk;
using namespace zelk::test;
using namespace Qt::Literals::StringLiterals;

namespace {

class ItemEditorTest : public MarketplaceFixture
{
protected:
    MarketplaceEditor *openNew()
    {
        click(view().findChild<QAbstractButton *>(u"newSkill"_s));
        return view().editor();
    }
    void type(MarketplaceEditor *editor, const QString &name, const QString &summary, const QString &body)
    {
        // Inserted as typed text: a tab would move the focus instead.
        editor->nameField()->lineEdit()->insert(name);
        QTest::keyClicks(editor->summaryField()->lineEdit(), summary);
        typeText(editor->bodyEditor(), body);
        flush();
    }
};

class MarketplaceInLanguage : public InLanguage<ItemEditorTest>
{
};

struct SaveCase
{
    const char *name;
    const char *title;
    const char *body;
    bool enabled;
};

class ItemEditorSaveTest : public ItemEditorTest, public ::testing::WithParamInterface<SaveCase>
{
};

} // namespace

TEST_P(ItemEditorSaveTest, SaveIsOnlyForANameAndABody)
{
    MarketplaceEditor *editor = openNew();
    ASSERT_TRUE(editor);
    EXPECT_FALSE(editor->saveButton()->isEnabled());
    type(editor, QString::fromUtf8(GetParam().title), {}, QString::fromUtf8(GetParam().body));
    EXPECT_EQ(editor->saveButton()->isEnabled(), GetParam().enabled);
    click(editor->saveButton());
    // A disabled Save writes nothing and keeps the form.
    EXPECT_EQ(QFileInfo::exists(vault.file(u".zelk/skills"_s)), GetParam().enabled);
    EXPECT_EQ(view().editor() == nullptr, GetParam().enabled);
}

INSTANTIATE_TEST_SUITE_P(Rows, ItemEditorSaveTest,
                         ::testing::Values(SaveCase{"nothing", "", "", false}, SaveCase{"nameOnly", "Plan", "", false},
                                           SaveCase{"bodyOnly", "", "Do it", false},
                                           SaveCase{"spacesName", "   ", "Do it", false},
                                           SaveCase{"tabsName", "\t \t", "Do it", false},
                                           SaveCase{"spacesBody", "Plan", "   ", true},
                                           SaveCase{"both", "  Plan ", "Do it", true}),
                         [](const ::testing::TestParamInfo<SaveCase> &info) { return std::string(info.param.name); });

TEST_F(ItemEditorTest, ANewSkillIsAFileNamedByItsIdAndReadsBack)
{
    MarketplaceEditor *editor = openNew();
    const QString id = editor->item().id();
    EXPECT_TRUE(QRegularExpression(u"^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"_s).match(id).hasMatch())
        << id.toStdString();
    EXPECT_EQ(editor->item().kind(), VaultItem::Kind::skill);
    EXPECT_EQ(editor->bodyEditor()->font().styleHint(), QFontDatabase::systemFont(QFontDatabase::FixedFont).styleHint());
    EXPECT_EQ(editor->bodyEditor()->font().family(), QFontDatabase::systemFont(QFontDatabase::FixedFont).family());
    const int before = count("Installed");
    type(editor, u"Tidy"_s, {}, u"Sort the inbox.\n"_s);
    click(editor->saveButton());
    EXPECT_FALSE(view().editor());
    EXPECT_EQ(vault.read(u".zelk/skills/"_s + id + u".md"_s), "# Tidy\n\n> \n\nSort the inbox.\n\n");
    EXPECT_EQ(count("Installed"), before + 1);
    ASSERT_EQ(view().installedItems().size(), 1u);
    const VaultItem &read = view().installedItems().front();
    EXPECT_EQ(read.id(), id);
    EXPECT_EQ(read.title, u"Tidy"_s);
    EXPECT_EQ(read.summary, QString());
    EXPECT_EQ(read.body, u"Sort the inbox."_s);
    EXPECT_TRUE(shownIDs().contains(id));
    click(filterRow("Installed"));
    EXPECT_TRUE(item(id));
    click(filterRow("Installed"));

    // A body of spaces is written as typed and comes back empty.
    editor = openNew();
    type(editor, u"Blank"_s, u"Nothing"_s, u"   "_s);
    const QString blank = editor->item().id();
    click(editor->saveButton());
    EXPECT_EQ(vault.read(u".zelk/skills/"_s + blank + u".md"_s), "# Blank\n\n> Nothing\n\n   \n");
    for (const VaultItem &item : view().installedItems()) {
        if (item.id() == blank) {
            EXPECT_EQ(item.body, QString());
        }
    }
}

TEST_F(ItemEditorTest, CancelWritesNothing)
{
    view();
    const QStringList before = shownIDs();
    MarketplaceEditor *editor = openNew();
    type(editor, u"Tidy"_s, u"For the inbox"_s, u"Sort it."_s);
    click(editor->cancelButton());
    EXPECT_FALSE(view().editor());
    EXPECT_FALSE(QFileInfo::exists(vault.file(u".zelk"_s)));
    EXPECT_EQ(shownIDs(), before);
}

TEST_F(ItemEditorTest, AFailedSaveKeepsTheFormAndItsText)
{
    // A plain file where the skills folder would go: the write cannot happen.
    vault.writeText(u".zelk/skills"_s, u"not a folder"_s);
    MarketplaceEditor *editor = openNew();
    type(editor, u"Tidy"_s, u"For the inbox"_s, u"Sort it."_s);
    click(editor->saveButton());
    ASSERT_TRUE(model.errorMessage());
    EXPECT_FALSE(model.errorMessage()->isEmpty());
    ASSERT_EQ(view().editor(), editor);
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->nameField()->text(), u"Tidy"_s);
    EXPECT_EQ(editor->summaryField()->text(), u"For the inbox"_s);
    EXPECT_EQ(editor->bodyEditor()->toPlainText(), u"Sort it."_s);

    // Once the way is clear the same form saves.
    QFile::remove(vault.file(u".zelk/skills"_s));
    const QString id = editor->item().id();
    click(editor->saveButton());
    EXPECT_FALSE(view().editor());
    EXPECT_EQ(vault.read(u".zelk/skills/"_s + id + u".md"_s), "# Tidy\n\n> For the inbox\n\nSort it.\n");
}

TEST_F(ItemEditorTest, AnItemIsSavedAndRemovedAsTheFileItWasReadFrom)
{
    vault.writeText(u".zelk/templates/a#b.md"_s, u"# Plan\n\n> Weekly\n\n## Goals\n"_s);
    view();
    click(filterRow("Installed"));
    click(button(u"a#b"_s, "Edit"));
    MarketplaceEditor *editor = view().editor();
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->bodyEditor()->toPlainText(), u"## Goals"_s);
    QTest::keyClick(editor->bodyEditor(), Qt::Key_End, Qt::ControlModifier);
    typeText(editor->bodyEditor(), u"\n- one"_s);
    click(editor->saveButton());
    EXPECT_EQ(QDir(vault.file(u".zelk/templates"_s)).entryList(QDir::Files), QStringList{u"a#b.md"_s});
    EXPECT_EQ(vault.read(u".zelk/templates/a#b.md"_s), "# Plan\n\n> Weekly\n\n## Goals\n- one\n");
    EXPECT_EQ(buttonTexts(u"a#b"_s), (QStringList{u"Edit"_s, u"Remove"_s, u"See what it says"_s}));

    click(button(u"a#b"_s, "Remove"));
    EXPECT_TRUE(QDir(vault.file(u".zelk/templates"_s)).entryList(QDir::Files).isEmpty());
    EXPECT_FALSE(item(u"a#b"_s));
    EXPECT_FALSE(model.errorMessage());
}

// As wide as the detail area of a 1280-point window, in every language: the marketplace's
// filters, cards and buttons, then the editor of a new skill with its fields filled, cut no text.
TEST_P(MarketplaceInLanguage, NoTextIsCut)
{
    view().resize(1030, 738);
    flush();
    EXPECT_EQ(cutTexts(&view()), QStringList()) << "marketplace";
    MarketplaceEditor *editor = openNew();
    ASSERT_TRUE(editor);
    type(editor, u"Tidy the inbox"_s, u"Sorts what came in this week"_s, u"Sort the inbox.\n"_s);
    EXPECT_EQ(cutTexts(&view()), QStringList()) << "editor";
}

INSTANTIATE_TEST_SUITE_P(Languages, MarketplaceInLanguage, ::testing::ValuesIn(languages), languageName);

