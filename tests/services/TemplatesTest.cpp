/*
 * Checks the way from a template to a journal note. TemplateFields::fill puts title, date and time
 * into the text, and JournalNote chooses folder and file name and writes the filled text only if
 * nothing has that name yet. openToday joins these steps with the body of the vault's daily
 * template. The fill tests pass in a fixed moment, zone and locale, but open and openToday read
 * the clock, so tests that compare a written date allow for midnight passing during the run.
 */
#include "services/Templates.h"
#include "services/VaultItems.h"
#include "support/Errors.h"
#include "support/TimeStyle.h"
#include "vault/VaultError.h"
#include "ServicesFixture.h"

#include <QFileInfo>
#include <gtest/gtest.h>

using namespace zelk;
using zelk::test::str;

namespace {

// A named zone keeps the results independent of the zone of the machine that runs the tests.
const QTimeZone lisbon("Europe/Lisbon");
// The one-digit hour shows the padding: {{time}} gives 09:05, not 9:05.
const QDateTime morning(QDate(2026, 12, 20), QTime(9, 5), lisbon);

struct FillCase
{
    const char *name;
    // The underscore is needed because template is a C++ keyword.
    const char *template_;
    const char *title;
    const char *expected;
};

void PrintTo(const FillCase &c, std::ostream *os) { *os << c.name; }

class Fill : public testing::TestWithParam<FillCase> {};

} // namespace

TEST_P(Fill, ReplacesThePlaceholders)
{
    const FillCase &c = GetParam();
    EXPECT_EQ(TemplateFields::fill(str(c.template_), str(c.title), morning, lisbon, QLocale::c()), str(c.expected));
}

// A field must match to the letter, so {{ date }} and {{Date}} stay as text. The title is inserted
// after date and time; in the other order a title of "{{date}}" would be filled in as well. It
// also goes in literally, with "$1" and "\0" kept.
INSTANTIATE_TEST_SUITE_P(Table, Fill, testing::Values(
    FillCase{"daily", "# {{date}}\n\n## Focus\n\n- [ ] \n\n## Notes\n\n", "x", "# 2026-12-20\n\n## Focus\n\n- [ ] \n\n## Notes\n\n"},
    FillCase{"no_placeholders", "## Why\n\n{date} {{ date }} {{Date}} {{DATE}}", "x", "## Why\n\n{date} {{ date }} {{Date}} {{DATE}}"},
    FillCase{"every_occurrence", "{{title}} / {{title}} at {{time}}", "Plan", "Plan / Plan at 09:05"},
    FillCase{"unknown_fields_stay", "{{author}} {{date}}{{date}}", "x", "{{author}} 2026-12-202026-12-20"},
    FillCase{"title_goes_in_last", "# {{title}}", "{{date}} at {{time}}", "# {{date}} at {{time}}"},
    FillCase{"title_taken_literally", "{{title}}", "$1 \\0 &", "$1 \\0 &"},
    FillCase{"empty_title", "[{{title}}]", "", "[]"}),
    [](const testing::TestParamInfo<FillCase> &info) { return std::string(info.param.name); });

TEST(TemplateFields, DateAndTimeAreTheZonesDay)
{
    // 23:30 in Lisbon is already the next day in Tokyo.
    const QDateTime lateEvening(QDate(2026, 12, 20), QTime(23, 30), lisbon);
    // Lisbon is on UTC in December and Tokyo nine hours ahead, so 23:30 on the 20th becomes 08:30
    // on the 21st.
    EXPECT_EQ(TemplateFields::fill(QStringLiteral("{{date}} {{time}}"), {}, lateEvening, QTimeZone("Asia/Tokyo"), QLocale::c()),
              QStringLiteral("2026-12-21 08:30"));
}

TEST(TemplateFields, TimeInTheLocalesShortStyle)
{
    const QDateTime afternoon(QDate(2026, 12, 20), QTime(14, 5), lisbon);
    EXPECT_EQ(TemplateFields::fill(QStringLiteral("{{time}}"), {}, afternoon, lisbon, QLocale(QLocale::English, QLocale::UnitedStates)),
              QStringLiteral("2:05 PM"));
    EXPECT_EQ(TemplateFields::fill(QStringLiteral("{{time}}"), {}, afternoon, lisbon, QLocale(QLocale::Portuguese, QLocale::Brazil)),
              QStringLiteral("14:05"));
    // Qt's C locale would add seconds; hours and minutes only.
    EXPECT_EQ(TimeStyle::shortTime(QTime(14, 5, 59), QLocale::c()), QStringLiteral("14:05"));
}

TEST(JournalNote, FolderNames)
{
    EXPECT_EQ(JournalNote::folderName(Guide::Language::english), QStringLiteral("Journal"));
    EXPECT_EQ(JournalNote::folderName(Guide::Language::portuguese), str("Diário"));
    EXPECT_EQ(JournalNote::folderName(Guide::Language::spanish), QStringLiteral("Diario"));
}

TEST(JournalNote, FolderInResourcesElseInbox)
{
    // An empty snapshot still yields the default Resources folder; no folder has to exist on disk.
    EXPECT_EQ(JournalNote::folder(VaultSnapshot::empty(), Guide::Language::english), QStringLiteral("Resources/Journal"));

    test::FixtureVault vault;
    vault.folder(QStringLiteral("3 Recursos"));
    vault.folder(QStringLiteral("1 Entrada"));
    VaultSnapshot snapshot = vault.scan();
    // Set on the snapshot in memory, so no organization file is needed. Resources has to stay last
    // in this list, because removeLast below takes it away to reach the inbox case.
    snapshot.organization = Organization{Organization::Method::custom,
                                         {{Bucket::inbox, QStringLiteral("1 Entrada")}, {Bucket::resources, QStringLiteral("3 Recursos")}}};
    EXPECT_EQ(JournalNote::folder(snapshot, Guide::Language::portuguese), str("3 Recursos/Diário"));
    snapshot.organization.places.removeLast();
    EXPECT_EQ(JournalNote::folder(snapshot, Guide::Language::spanish), QStringLiteral("1 Entrada/Diario"));
    // With no places at all the plain name Inbox is used, although the folder "1 Entrada" is still
    // there on disk.
    snapshot.organization.places.clear();
    EXPECT_EQ(JournalNote::folder(snapshot, Guide::Language::english), QStringLiteral("Inbox/Journal"));
}

// A week runs from Monday to Sunday and belongs to the year that holds its Thursday. 1 January
// 2027 is a Friday whose Thursday is 31 December 2026, hence 2026-W53; 30 December 2024 is a
// Monday whose Thursday is 2 January 2025, hence 2025-W01.
TEST(JournalNote, WeekTitles)
{
    const QTimeZone utc = QTimeZone::utc();
    EXPECT_EQ(JournalNote::weekTitle(QDateTime(QDate(2026, 12, 20), QTime(12, 0), utc), utc), QStringLiteral("2026-W51"));
    // The week-numbering year, not the calendar year, at both ends of a year.
    EXPECT_EQ(JournalNote::weekTitle(QDateTime(QDate(2027, 1, 1), QTime(12, 0), utc), utc), QStringLiteral("2026-W53"));
    EXPECT_EQ(JournalNote::weekTitle(QDateTime(QDate(2024, 12, 30), QTime(12, 0), utc), utc), QStringLiteral("2025-W01"));
    EXPECT_EQ(JournalNote::weekTitle(QDateTime(QDate(2026, 1, 5), QTime(12, 0), utc), utc), QStringLiteral("2026-W02"));
    // Sunday 23:30 in UTC is Monday in Tokyo: the next week.
    EXPECT_EQ(JournalNote::weekTitle(QDateTime(QDate(2026, 12, 20), QTime(23, 30), utc), QTimeZone("Asia/Tokyo")),
              QStringLiteral("2026-W52"));
}

TEST(JournalNote, CreatedOnceFromTheTemplate)
{
    test::TempFolder folder;
    const Vault vault(folder.path());
    const QString folderPath = QStringLiteral("Resources/") + JournalNote::folderName(Guide::Language::portuguese);
    const QString template_ = QStringLiteral("# {{date}}\n\n## Foco\n\n- [ ] \n\n## {{title}}\n");

    // The name fills {{title}}, while {{date}} comes from the clock, so the two dates in the note
    // normally differ.
    const QString id = JournalNote::open(vault, QStringLiteral("2026-12-20"), folderPath, template_);
    EXPECT_EQ(id, str("Resources/Diário/2026-12-20.md"));
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    // Tolerates a run that crosses midnight between the write and this line.
    const QString written = str(folder.read(id).constData());
    EXPECT_TRUE(written == QStringLiteral("# ") + today + QStringLiteral("\n\n## Foco\n\n- [ ] \n\n## 2026-12-20\n")
                || written.startsWith(QStringLiteral("# ") + QDate::currentDate().addDays(-1).toString(Qt::ISODate)))
        << written.toStdString();

    // The second call finds the note and writes nothing, whatever the template now says.
    const QFileInfo before(folder.file(id));
    // A different template is passed on purpose of the check below: if the note were written
    // again, its text would become "other".
    const QString again = JournalNote::open(vault, QStringLiteral("2026-12-20"), folderPath, QStringLiteral("other"));
    EXPECT_EQ(again, id);
    EXPECT_EQ(str(folder.read(id).constData()), written);
    EXPECT_EQ(QFileInfo(folder.file(id)).fileTime(QFileDevice::FileModificationTime),
              before.fileTime(QFileDevice::FileModificationTime));
    // Also rules out a second note under a numbered or otherwise altered name.
    EXPECT_EQ(QDir(folder.file(folderPath)).entryList(QDir::Files), QStringList{QStringLiteral("2026-12-20.md")});
}

TEST(JournalNote, ExistingNoteOrFolderIsReturnedUnchanged)
{
    test::TempFolder folder;
    const Vault vault(folder.path());
    folder.writeText(QStringLiteral("Journal/2026-12-20.md"), QStringLiteral("my own words"));
    EXPECT_EQ(JournalNote::open(vault, QStringLiteral("2026-12-20"), QStringLiteral("Journal"), QStringLiteral("# {{date}}")),
              QStringLiteral("Journal/2026-12-20.md"));
    EXPECT_EQ(folder.read(QStringLiteral("Journal/2026-12-20.md")), QByteArray("my own words"));

    // A folder that has the note's name counts as existing too, so open returns its id and leaves
    // it a folder.
    folder.mkdir(QStringLiteral("Journal/2026-12-21.md"));
    EXPECT_EQ(JournalNote::open(vault, QStringLiteral("2026-12-21"), QStringLiteral("Journal"), QStringLiteral("x")),
              QStringLiteral("Journal/2026-12-21.md"));
    EXPECT_TRUE(QFileInfo(folder.file(QStringLiteral("Journal/2026-12-21.md"))).isDir());
}

TEST(JournalNote, NamesWithSlashesAndColons)
{
    test::TempFolder folder;
    const Vault vault(folder.path());
    const QString id = JournalNote::open(vault, QStringLiteral("Week 51/2026: plan"), QStringLiteral("Journal"), QStringLiteral("# {{title}}"));
    // A slash kept in the name would create a subfolder "Week 51". Only the file name is altered;
    // the {{title}} in the text keeps the slash and the colon.
    EXPECT_EQ(id, QStringLiteral("Journal/Week 51 2026 plan.md"));
    EXPECT_EQ(folder.read(id), QByteArray("# Week 51/2026: plan"));
    // The same title leads to the same altered file name, so the second call finds the first note.
    EXPECT_EQ(JournalNote::open(vault, QStringLiteral("Week 51/2026: plan"), QStringLiteral("Journal"), {}), id);
}

TEST(JournalNote, RootFolder)
{
    test::TempFolder folder;
    const Vault vault(folder.path());
    // An empty folder path means the vault's root, and the id then has no leading slash.
    EXPECT_EQ(JournalNote::open(vault, QStringLiteral("2026-12-20"), QString(), {}), QStringLiteral("2026-12-20.md"));
    EXPECT_TRUE(QFileInfo::exists(folder.file(QStringLiteral("2026-12-20.md"))));
}

TEST(JournalNote, FailuresWriteNothing)
{
    test::TempFolder folder;
    const Vault vault(folder.path());
    // The last name is not empty as given, but nothing is left of it once the slash and the blanks
    // are gone.
    for (const QString &name : {QString(), QStringLiteral(".hidden"), QStringLiteral(" / ")}) {
        try {
            JournalNote::open(vault, name, QStringLiteral("Journal"), {});
            ADD_FAILURE() << name.toStdString();
        } catch (const VaultError &error) {
            EXPECT_EQ(error, VaultError::invalidName()) << name.toStdString();
        }
    }
    try {
        JournalNote::open(vault, QStringLiteral("2026-12-20"), QStringLiteral("../elsewhere"), {});
        ADD_FAILURE();
    } catch (const VaultError &error) {
        EXPECT_EQ(error.kind(), VaultError::Kind::outsideVault);
    }
    // Hidden entries and folders are listed too, so a refused name must not even leave an empty
    // Journal folder behind.
    EXPECT_TRUE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
}

TEST(JournalNote, TodayFromTheInstalledDailyTemplate)
{
    // The way both programs open today's note: the installed "daily" template's body.
    test::TempFolder folder;
    const Vault vault(folder.path());
    // A vault without a daily template gives an empty text, not an error.
    EXPECT_EQ(JournalNote::dailyTemplate(vault), QString());
    // A skill with the same name must not be mistaken for the template: the kind counts as well as
    // the name.
    VaultItems::save(vault, VaultItem(VaultItem::Kind::skill, QStringLiteral("daily"), QStringLiteral("Not a template"), {},
                                      QStringLiteral("skill body")));
    EXPECT_EQ(JournalNote::dailyTemplate(vault), QString());
    VaultItems::save(vault, VaultItem(VaultItem::Kind::template_, QStringLiteral("daily"), QStringLiteral("Daily note"),
                                      QStringLiteral("Used when you open Today."), QStringLiteral("# {{title}}\n\n## Focus")));
    EXPECT_EQ(JournalNote::dailyTemplate(vault), QStringLiteral("# {{title}}\n\n## Focus"));

    // openToday reads the clock itself, so the date is taken before and after it; if midnight
    // falls between, the id matches one of the two.
    const QString before = QDate::currentDate().toString(Qt::ISODate);
    const QString id = JournalNote::openToday(vault, vault.scan(), Guide::Language::spanish);
    const QString after = QDate::currentDate().toString(Qt::ISODate);
    EXPECT_TRUE(id == QStringLiteral("Resources/Diario/") + before + QStringLiteral(".md")
                || id == QStringLiteral("Resources/Diario/") + after + QStringLiteral(".md")) << id.toStdString();
    // "Resources/Diario/" is 17 characters long, so mid(17, 10) is the date in the id. Taking the
    // title from there keeps the check right across midnight.
    EXPECT_EQ(folder.read(id), (QStringLiteral("# ") + id.mid(17, 10) + QStringLiteral("\n\n## Focus")).toUtf8());
    EXPECT_EQ(JournalNote::openToday(vault, vault.scan(), Guide::Language::spanish), id);
}
