// The Inbox over real vaults: the count, skipping, Inbox zero, the rows' chips and pages,
// filing with its undo, and what drags it takes, with the temporary copy of a dropped mail.
#include "CollectionsFixture.h"

#include "design/Paged.h"
#include "design/ScrollPage.h"

#include <QDragEnterEvent>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScrollBar>
#include <sys/stat.h>

namespace zelk::test {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::Not;

// Drives the real Inbox screen over a vault of files on disk. Each test fills the folder, opens
// it, acts through the widgets a user would click, then reads the titles, rows and route back. The
// helpers look widgets up anew at each call, so a test that skips or files a note sees the rows as
// they are afterwards and not pointers kept from before.
class InboxScreen : public CollectionsTest
{
protected:
    InboxView *inbox()
    {
        // Navigates only when another route is open, so repeated calls leave the screen alone. The
        // other side of this is that a call after a click that led elsewhere goes back to the
        // Inbox; a test of where a click led must ask the model's route first.
        if (model->route() != Route(Route::inbox))
            show(Route::inbox);
        return screen<InboxView>();
    }
    QList<Row *> rows() { return named<Row>(inbox(), "inboxRow"); }
    QStringList rowTitles()
    {
        QStringList titles;
        for (Row *row : rows())
            titles << row->accessibleName();
        return titles;
    }
    // Matches the whole title and returns the first hit. ADD_FAILURE marks the test failed but
    // does not end it, so the caller still gets the nullptr.
    Row *rowTitled(const char *title)
    {
        for (Row *row : rows())
            if (row->accessibleName() == str(title))
                return row;
        ADD_FAILURE() << "no row " << title;
        return nullptr;
    }

    // Enter, move and drop of `data` on the screen; whether the enter was taken and the
    // screen lit up.
    struct Drag
    {
        bool accepted = false;
        bool targeted = false;
    };
    // Sends the events straight to the view, without a real drag, so each has been handled when
    // sendEvent returns. The events hold only a pointer to `data`, which has to outlive the call.
    // With `drop` the drop is sent even if the enter was refused, which lets a test show that a
    // refused drop does nothing.
    Drag drag(QMimeData &data, bool drop)
    {
        InboxView *view = inbox();
        const QPoint at = view->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(view, &enter);
        // Read before the drop or the leave goes out: both must put the light out again, as the
        // check at the end expects.
        Drag seen{enter.isAccepted(), view->isTargeted()};
        if (drop) {
            QDropEvent dropped(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, {});
            QCoreApplication::sendEvent(view, &dropped);
        } else {
            QDragLeaveEvent leave;
            QCoreApplication::sendEvent(view, &leave);
        }
        settle();
        EXPECT_FALSE(view->isTargeted());
        return seen;
    }
};

TEST_F(InboxScreen, OneNoteGivesTheSingularTitle)
{
    write(str("Inbox/Only.md"), str("# Only\n\nA thought.\n"), daysAgo(2));
    openFolder();
    EXPECT_THAT(texts(inbox()), Contains(str("1 note to sort")));
    EXPECT_THAT(rowTitles(), ElementsAre(str("Only")));
}

TEST_F(InboxScreen, EverySkippedKeepsTheFullCountAndNoInboxZero)
{
    copyDated("collections");
    openFolder();
    // Each round skips whichever row is first by then: three rows, then two, then one. The rows
    // are asked for again because the skipped one is gone from the list.
    for (int i = 0; i < 3; ++i)
        click(named<SurfaceButton>(rows().first(), "rowSkip").value(0));
    EXPECT_TRUE(rows().isEmpty());
    // The title counts the notes lying in the Inbox, not the rows on show, so it stays at 3 with
    // an empty list.
    EXPECT_THAT(texts(inbox()), Contains(str("3 notes to sort")));
    ASSERT_NE(inbox()->showSkippedButton(), nullptr);
    EXPECT_EQ(inbox()->showSkippedButton()->text(), str("Show 3 skipped"));
    EXPECT_THAT(texts(inbox()), Not(Contains(str("Inbox zero"))));

    click(inbox()->showSkippedButton());
    EXPECT_EQ(rows().size(), 3);
    EXPECT_EQ(inbox()->showSkippedButton(), nullptr);
}

TEST_F(InboxScreen, SkippedNotesComeBackAfterAnotherIsFiled)
{
    copyDated("collections");
    openFolder();
    click(named<SurfaceButton>(rowTitled("Podcast idea"), "rowSkip").value(0));
    SelectMenu *choose = named<SelectMenu>(rowTitled("Reading list"), "rowChoose").value(0);
    ASSERT_NE(choose, nullptr);
    trigger(*choose->entries(), str("Areas / Health"));
    settle();
    // Of three notes one is skipped and one filed. The filed one leaves the count and the skipped
    // one does not: one row, "2 notes to sort", "Show 1 skipped".
    EXPECT_THAT(rowTitles(), ElementsAre(str("Call the plumber")));
    EXPECT_THAT(texts(inbox()), Contains(str("2 notes to sort")));
    ASSERT_NE(inbox()->showSkippedButton(), nullptr);
    EXPECT_EQ(inbox()->showSkippedButton()->text(), str("Show 1 skipped"));
    click(inbox()->showSkippedButton());
    EXPECT_THAT(rowTitles(), ElementsAre(str("Call the plumber"), str("Podcast idea")));
}

TEST_F(InboxScreen, WithOnlyInboxAndUnplacedFoldersChooseOffersNothing)
{
    write(str("Inbox/A.md"), str("# A\n"), daysAgo(1));
    write(str("Stuff/B.md"), str("# B\n"), daysAgo(1));
    openFolder();
    SelectMenu *choose = named<SelectMenu>(rows().first(), "rowChoose").value(0);
    ASSERT_NE(choose, nullptr);
    // The menu itself is still there; it just has no entries, as neither the Inbox nor Stuff is
    // offered as a place to file to.
    EXPECT_TRUE(choose->entries()->actions().isEmpty());
}

TEST_F(InboxScreen, InboxZeroOnlyWithNothingUnsorted)
{
    write(str("Inbox/Last.md"), str("# Last\n"), daysAgo(1));
    // Gives the menu its "Projects / Website" entry, so that the last unsorted note has somewhere
    // to go.
    write(str("Projects/Website/Plan.md"), str("# Plan\n"), daysAgo(1));
    openFolder();
    EXPECT_THAT(texts(inbox()), Not(Contains(str("Inbox zero"))));

    SelectMenu *choose = named<SelectMenu>(rows().first(), "rowChoose").value(0);
    ASSERT_NE(choose, nullptr);
    trigger(*choose->entries(), str("Projects / Website"));
    settle();
    EXPECT_THAT(texts(inbox()), Contains(str("Inbox zero")));
    EXPECT_THAT(texts(inbox()), Contains(str("Everything has a home. New captures will land here.")));
    // At Inbox zero there is no list at all, rather than one without rows.
    EXPECT_EQ(inbox()->list(), nullptr);
}

TEST_F(InboxScreen, RowsShowThreeOfFiveTagsAndNoHeadingAsPreview)
{
    copyDated("collections");
    openFolder();
    QStringList chips;
    for (TagChip *chip : named<TagChip>(rowTitled("Call the plumber"), "rowTag"))
        chips << chip->name();
    // The first three tags in their order; the other two get no chip.
    EXPECT_THAT(chips, ElementsAre(str("home"), str("errands"), str("urgent")));
    EXPECT_THAT(labels(rowTitled("Call the plumber"), "rowPreview"),
                ElementsAre(str("The kitchen sink leaks again, ask about the pipe under it.")));
    EXPECT_TRUE(named<TagChip>(rowTitled("Reading list"), "rowTag").isEmpty());
    // Only a heading below the title: no preview line.
    EXPECT_TRUE(labels(rowTitled("Podcast idea"), "rowPreview").isEmpty());
}

// The title's text starts where its preview's does.
TEST_F(InboxScreen, ARowsTitleTextStartsWhereItsPreviewDoes)
{
    copyDated("collections");
    openFolder();
    InboxView *view = inbox();
    // Positions mean something only once the window has a size and its layout has run, hence the
    // resize, the show and the settling before anything is measured.
    view->window()->resize(1280, 800);
    view->window()->show();
    settle();
    Row *row = rowTitled("Call the plumber");
    ASSERT_TRUE(row);
    const QList<Label *> titles = named<Label>(row, "rowTitleText");
    const QList<Label *> previews = named<Label>(row, "rowPreview");
    ASSERT_EQ(titles.size(), 1);
    ASSERT_EQ(previews.size(), 1);
    // Measures where the contents begin, not the label's edge, in the row's coordinates. A label
    // at x 10 with a left margin of 4 and one at x 14 without a margin both give 14.
    const auto textLeft = [row](const Label *label) { return label->mapTo(row, label->contentsRect().topLeft()).x(); };
    EXPECT_EQ(textLeft(titles[0]), textLeft(previews[0]));
}

TEST_F(InboxScreen, ListShowsFiftyAtATime)
{
    // The number is padded to three digits, as in "Note 007.md", while the heading inside has it
    // plain.
    for (int i = 0; i < 120; ++i)
        folder.writeText(QStringLiteral("Inbox/Note %1.md").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("# Note %1\n").arg(i));
    openFolder();
    Paged *list = inbox()->list();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->model()->rowCount(), 50);
    ASSERT_NE(list->showMoreButton(), nullptr);
    // The button tells how many are still held back: 120 - 50 = 70, then 120 - 100 = 20. The last
    // page adds only those 20, and the button goes.
    EXPECT_EQ(list->showMoreButton()->text(), str("Show more (70)"));
    click(list->showMoreButton());
    EXPECT_EQ(list->model()->rowCount(), 100);
    EXPECT_EQ(list->showMoreButton()->text(), str("Show more (20)"));
    click(list->showMoreButton());
    EXPECT_EQ(list->model()->rowCount(), 120);
    EXPECT_EQ(list->showMoreButton(), nullptr);
    for (int row = 0; row < 120; ++row)
        EXPECT_TRUE(qobject_cast<Row *>(list->rowWidget(list->model()->index(row, 0)))) << row;
}

TEST_F(InboxScreen, ManyNotesMakeNoWidgetPerNote)
{
    // A short and a long Inbox, every row of both shown: the long one holds no more widgets
    // than the short one, and fewer rows than it shows.
    const auto widgetsFor = [this](int notes) {
        TempFolder vault;
        for (int i = 0; i < notes; ++i)
            vault.writeText(QStringLiteral("Inbox/Note %1.md").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("# Note %1\n\nA line.\n").arg(i));
        // Each round gets its own vault, model and window, so the two counts differ only by the
        // number of notes.
        model = std::make_unique<AppModel>();
        model->setVault(Vault(vault.path()));
        model->rescan();
        showRoot();
        show(Route::inbox);
        Paged *list = inbox()->list();
        // An EXPECT, as ASSERT returns without a value and cannot stand in a lambda that returns
        // one. The lines below therefore allow for a null list.
        EXPECT_TRUE(list);
        // Pages of fifty: 60 notes take one click, 400 take seven.
        while (list && list->showMoreButton())
            click(list->showMoreButton());
        EXPECT_EQ(list ? list->model()->rowCount() : 0, notes);
        const auto made = std::pair(int(QApplication::allWidgets().size()), int(rows().size()));
        // The window and the model go before `vault` is deleted with the end of the lambda.
        // allWidgets() covers the whole application, so widgets left from this round would be
        // counted in the next.
        root.reset();
        model.reset();
        settle();
        return made;
    };
    const auto [few, fewRows] = widgetsFor(60);
    const auto [lots, lotsRows] = widgetsFor(400);
    EXPECT_GT(fewRows, 0);
    EXPECT_EQ(lotsRows, fewRows);
    EXPECT_EQ(lots, few);
    EXPECT_LT(lotsRows, 50);
}

TEST_F(InboxScreen, ARowScrolledIntoSightIsItsOwnNote)
{
    // Newest first: "Note 000" on top, "Note 119" the last row.
    for (int i = 0; i < 120; ++i)
        write(QStringLiteral("Inbox/Note %1.md").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("# Note %1\n\nA line.\n").arg(i),
              daysAgo(1).addSecs(-60 * i));
    openFolder();
    Paged *list = inbox()->list();
    ASSERT_NE(list, nullptr);
    click(list->showMoreButton());
    click(list->showMoreButton());
    QScrollBar *scroll = inbox()->page()->verticalScrollBar();
    scroll->setValue(scroll->maximum());
    settle();
    QWidget *sight = inbox()->page()->viewport();
    Row *lowest = nullptr;
    for (Row *row : rows()) {
        // The row's rectangle in the viewport's coordinates. A row widget may exist while hidden
        // or out of sight, so only visible ones that meet the viewport count, and the one with the
        // largest y wins.
        const QRect shown(row->mapTo(sight, QPoint()), row->size());
        if (row->isVisible() && sight->rect().intersects(shown) && (!lowest || shown.y() > lowest->mapTo(sight, QPoint()).y()))
            lowest = row;
    }
    ASSERT_NE(lowest, nullptr);
    EXPECT_EQ(lowest->accessibleName(), str("Note 119"));
    EXPECT_THAT(labels(lowest, "rowPreview"), ElementsAre(str("A line.")));
    // Its buttons act on its own note.
    click(named<SurfaceButton>(lowest, "rowSkip").value(0));
    // The path shows which note the button acted on, which the title on the row alone would not.
    EXPECT_THAT(inbox()->skipped(), ElementsAre(str("Inbox/Note 119.md")));
    // With "Note 119" skipped the list is a row shorter, and "Note 118" is now at its end.
    scroll->setValue(scroll->maximum());
    settle();
    Row *title = nullptr;
    for (Row *row : rows())
        if (row->accessibleName() == str("Note 118"))
            title = row;
    ASSERT_NE(title, nullptr);
    click(named<SurfaceButton>(title, "rowTitle").value(0));
    // Asks the model directly, since inbox() would leave the note again.
    EXPECT_EQ(model->route(), Route::noteWith(str("Inbox/Note 118.md")));
}

TEST_F(InboxScreen, FilingShowsWhereAndUndoBringsTheNoteBack)
{
    copyDated("collections");
    openFolder();
    SelectMenu *choose = named<SelectMenu>(rowTitled("Reading list"), "rowChoose").value(0);
    ASSERT_NE(choose, nullptr);
    QStringList entries;
    for (const QAction *action : choose->entries()->actions())
        entries << action->text();
    EXPECT_THAT(entries, Contains(str("Projects / Website / Assets")));
    trigger(*choose->entries(), str("Projects / Website"));
    settle();
    ASSERT_TRUE(model->toast());
    EXPECT_EQ(model->toast()->message, str("Moved to Projects / Website"));
    // Filing moves the file itself and keeps its name; the undo below has to bring back both the
    // file and its row.
    EXPECT_TRUE(QFileInfo::exists(folder.file(str("Projects/Website/Reading list.md"))));
    EXPECT_THAT(rowTitles(), Not(Contains(str("Reading list"))));

    model->undoToast();
    settle();
    EXPECT_TRUE(QFileInfo::exists(folder.file(str("Inbox/Reading list.md"))));
    EXPECT_THAT(rowTitles(), Contains(str("Reading list")));
}

TEST_F(InboxScreen, OnlyLinksAndMailLightTheScreen)
{
    copyDated("collections");
    openFolder();
    QList<QUrl> imported;
    InboxView::setDropImport([&](const QUrl &url, std::function<void()> done) {
        imported << url;
        done();
    });
    QMimeData text;
    text.setText(str("just some words"));
    const Drag plain = drag(text, true);
    EXPECT_FALSE(plain.accepted);
    EXPECT_FALSE(plain.targeted);

    QMimeData link;
    link.setUrls({QUrl(str("https://example.org/page")), QUrl::fromLocalFile(str("/tmp/a mail.eml"))});
    const Drag lit = drag(link, false);
    EXPECT_TRUE(lit.accepted);
    EXPECT_TRUE(lit.targeted);
    // Still empty after the dropped text and after a link that was dragged in and out again:
    // neither may start an import.
    EXPECT_TRUE(imported.isEmpty());

    drag(link, true);
    QMimeData firefox;
    const QString moz = str("https://example.org/other\nA title");
    // This format is UTF-16 text, the address and then the title on the next line. The size is in
    // bytes, two for each code unit, and only the address may reach the import.
    firefox.setData(str("text/x-moz-url"), QByteArray(reinterpret_cast<const char *>(moz.utf16()), moz.size() * 2));
    EXPECT_TRUE(drag(firefox, true).targeted);
    EXPECT_THAT(imported, ElementsAre(QUrl(str("https://example.org/page")), QUrl::fromLocalFile(str("/tmp/a mail.eml")),
                                      QUrl(str("https://example.org/other"))));
}

TEST_F(InboxScreen, WithoutAnImportNothingIsTaken)
{
    copyDated("collections");
    openFolder();
    QMimeData link;
    link.setUrls({QUrl(str("https://example.org/page"))});
    // The same kind of link lights the screen when an import is set, so the refusal here comes
    // from the missing import.
    const Drag seen = drag(link, false);
    EXPECT_FALSE(seen.accepted);
    EXPECT_FALSE(seen.targeted);
}

// Others share the temporary folder: the copy is made new (never through what is there) and
// readable by its owner only, whatever the umask, and goes once the import is done.
TEST_F(InboxScreen, DroppedMailIsCopiedPrivatelyAndRemovedAfterItsImport)
{
    copyDated("collections");
    openFolder();
    struct Seen
    {
        QString path;
        int mode = -1;
        QByteArray bytes;
        std::function<void()> done;
    };
    QList<Seen> seen;
    InboxView::setDropImport([&](const QUrl &url, std::function<void()> done) {
        QFile copy(url.toLocalFile());
        // The mode is read while the import runs, and `done` is kept instead of called, so the
        // copy can be looked at before it is removed.
        Seen entry{url.toLocalFile(), modeOf(url.toLocalFile()), {}, std::move(done)};
        if (copy.open(QIODevice::ReadOnly))
            entry.bytes = copy.readAll();
        seen << entry;
    });
    const QByteArray message = "Message-ID: <1@example.org>\r\nSubject: Hello\r\n\r\nBody\r\n";
    QMimeData mail;
    mail.setData(str("message/rfc822"), message);
    // A umask of 0 takes no permission bits away, so the 0600 found below must have been asked for
    // when the copy was made. The umask belongs to the whole process and is put back right after
    // the drop.
    const mode_t before = ::umask(0);
    const Drag dropped = drag(mail, true);
    ::umask(before);
    EXPECT_TRUE(dropped.targeted);
    ASSERT_EQ(seen.size(), 1);
    const QFileInfo copy(seen.first().path);
    EXPECT_EQ(copy.absolutePath(), QFileInfo(QDir::tempPath()).absoluteFilePath());
    EXPECT_TRUE(QRegularExpression(str("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\.eml$"))
                    .match(copy.fileName())
                    .hasMatch())
        << qPrintable(copy.fileName());
    EXPECT_EQ(seen.first().mode, 0600);
    EXPECT_EQ(seen.first().bytes, message);
    EXPECT_TRUE(copy.exists());
    // The copy must be gone by the time `done` returns; nothing is waited for in between.
    seen.first().done();
    EXPECT_FALSE(QFileInfo::exists(seen.first().path));
}

TEST_F(InboxScreen, AMailCopyGoesIntoTheTemporaryFolderOrNowhere)
{
    // On Unix Qt takes its temporary folder from TMPDIR, so the copy lands inside the test's own
    // folder, where permissions can be changed freely.
    ScopedEnvironment tmp("TMPDIR", folder.mkdir(str("tmp")));
    const std::optional<QString> copy = InboxView::copyMail("one");
    ASSERT_TRUE(copy);
    EXPECT_EQ(QFileInfo(*copy).absolutePath(), folder.file(str("tmp")));
    EXPECT_EQ(modeOf(*copy), 0600);
    EXPECT_EQ(QFile(*copy).size(), 3);
    // A folder it may not write into gives no copy and no error.
    QFile::setPermissions(folder.file(str("tmp")), QFile::ReadOwner | QFile::ExeOwner);
    ObeyPermissions obey;
    EXPECT_FALSE(InboxView::copyMail("two"));
}

} // namespace
} // namespace zelk::test
