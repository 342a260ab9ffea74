// The Today screen's side column over real vaults: the Inbox card's count, its five rows and
// "Open Inbox", or "Nothing to sort"; a row opening its note; the daily-note button creating
// today's journal note from the "daily" template and opening it; the meetings card's connect
// prompt before the calendar is connected.
#include "TodayFixture.h"
#include "app/InLanguage.h"
#include "app/TextFit.h"

#include "design/Controls.h"
#include "design/ElidedLabel.h"
#include "model/AppModel.h"
#include "services/VaultItems.h"
#include "views/today/TodayMail.h"
#include "views/today/TodayMeeting.h"
#include "views/today/TodaySide.h"
#include "views/today/TodayView.h"

#include <QFile>
#include <QTranslator>
#include <gmock/gmock.h>

namespace zelk::test {
namespace {

class TodaySide : public TodayTest
{
protected:
    // `count` notes in the Inbox, "Note 1" the newest.
    void writeInbox(int count)
    {
        for (int i = count; i >= 1; --i) {
            const QString path = vault.writeText(u"Inbox/Note %1.md"_s.arg(i), u"# Note %1\n"_s.arg(i));
            QFile file(path);
            file.open(QIODevice::ReadWrite);
            file.setFileTime(todayNow.addSecs(-3600 * i), QFileDevice::FileModificationTime);
        }
    }
};

TEST_F(TodaySide, EightUnsortedShowTheCountFiveRowsAndOpenInbox)
{
    writeInbox(8);
    open(u"empty"_s);
    QFile::remove(vault.file(u"Inbox/Welcome.md"_s));
    model.rescan();
    ASSERT_TRUE(waitUntil([&] { return model.unsorted().size() == 8; }));
    TodayView view(&model);
    TodayInboxCard *inbox = view.inboxCard();
    EXPECT_EQ(inbox->header()->countText(), u"8"_s);
    ASSERT_EQ(inbox->rows().size(), 5);
    EXPECT_EQ(inbox->rows().first()->titleLabel()->text(), u"Note 1"_s);
    ASSERT_TRUE(inbox->openLink());
    EXPECT_FALSE(inbox->emptyLine());

    QTest::mouseClick(inbox->rows().at(2), Qt::LeftButton);
    EXPECT_EQ(model.route(), Route::noteWith(u"Inbox/Note 3.md"_s));
    QTest::mouseClick(inbox->openLink(), Qt::LeftButton);
    EXPECT_EQ(model.route(), Route(Route::inbox));
}

class TodayInLanguage : public InLanguage<TodaySide>
{
};

// The screen as wide as the detail area of a 1280-point window: no text cut in any language,
// "Open Inbox" whole beside the card's title.
TEST_P(TodayInLanguage, NoTextIsCut)
{
    writeInbox(8);
    open(u"empty"_s);
    model.rescan();
    ASSERT_TRUE(waitUntil([&] { return model.unsorted().size() >= 8; }));
    TodayView view(&model);
    view.resize(1040, 800);
    view.show();
    settleEvents();
    ASSERT_TRUE(view.inboxCard()->openLink());
    EXPECT_EQ(cutTexts(&view), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Languages, TodayInLanguage, ::testing::ValuesIn(languages), languageName);

TEST_F(TodaySide, NoUnsortedNotesSayNothingToSortWithoutALink)
{
    open(u"empty"_s);
    QFile::remove(vault.file(u"Inbox/Welcome.md"_s));
    model.rescan();
    ASSERT_TRUE(waitUntil([&] { return model.unsorted().isEmpty(); }));
    TodayView view(&model);
    TodayInboxCard *inbox = view.inboxCard();
    ASSERT_TRUE(inbox->emptyLine());
    EXPECT_EQ(inbox->emptyLine()->text(), u"Nothing to sort"_s);
    EXPECT_FALSE(inbox->openLink());
    EXPECT_TRUE(inbox->header()->countText().isEmpty());
    EXPECT_TRUE(inbox->rows().isEmpty());

    // A note arriving in the Inbox shows at the next snapshot.
    vault.writeText(u"Inbox/Arrived.md"_s, u"# Arrived\n"_s);
    model.rescan();
    ASSERT_TRUE(waitUntil([&] { return inbox->rows().size() == 1; }));
    EXPECT_EQ(inbox->header()->countText(), u"1"_s);
}

TEST_F(TodaySide, DailyNoteCreatesTodaysJournalNoteFromTheDailyTemplateAndOpensIt)
{
    open(u"empty"_s);
    VaultItems::save(Vault(vault.path()),
                     VaultItem(VaultItem::Kind::template_, u"daily"_s, u"Daily"_s, u"A day"_s, u"## Plan for {{title}}\n"_s));
    TodayView view(&model);
    QTest::mouseClick(view.dailyNote(), Qt::LeftButton);
    // Today is the model's day (its clock), in the vault's journal folder.
    ASSERT_EQ(model.route().kind, Route::note);
    const QString id = model.route().payload;
    EXPECT_TRUE(id.endsWith(u"Journal/2026-03-31.md"_s)) << id.toStdString();
    EXPECT_FALSE(model.errorMessage());
    QFile note(vault.file(id));
    ASSERT_TRUE(note.open(QIODevice::ReadOnly));
    EXPECT_THAT(QString::fromUtf8(note.readAll()).toStdString(), ::testing::HasSubstr("## Plan for 2026-03-31"));

    // A second click opens the same note and leaves it as it is.
    vault.writeText(id, u"# 2026-03-31\n\nWritten.\n"_s);
    model.setRoute(Route::today);
    QTest::mouseClick(view.dailyNote(), Qt::LeftButton);
    EXPECT_EQ(model.route(), Route::noteWith(id));
    QFile again(vault.file(id));
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    EXPECT_EQ(again.readAll(), "# 2026-03-31\n\nWritten.\n");
}

TEST_F(TodaySide, WithoutCalendarAccessBothSpansShowTheConnectPrompt)
{
    open(u"empty"_s);
    TodayView view(&model);
    for (const TodaySpan span : {TodaySpan::today, TodaySpan::week}) {
        view.setSpan(span);
        TodayMeetingsCard *card = view.meetingsCard();
        ASSERT_TRUE(card->connectText());
        EXPECT_EQ(card->connectText()->text(), u"See your appointments here too"_s);
        ASSERT_TRUE(card->connectButton());
        EXPECT_EQ(card->connectButton()->text(), u"Connect your calendar"_s);
        EXPECT_FALSE(card->timeline());
        EXPECT_TRUE(card->rows().isEmpty());
    }
    // The first screen without anything: no next-meeting card, no suggestions card.
    EXPECT_TRUE(view.nextCard()->isHidden());
    EXPECT_TRUE(view.suggestionsCard()->isHidden());
    EXPECT_FALSE(view.mailCard()->isHidden());
}

} // namespace
} // namespace zelk::test
