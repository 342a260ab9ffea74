/*
 * Checks the list of issues that ContextHealth finds in a vault: broken links, duplicates, missing
 * context, and stale, empty or isolated notes. A test writes notes with chosen modification times,
 * and check() scans the vault and judges it against one fixed moment, so that ages come out the
 * same on any day. Results are mostly compared as issue ids in report order, which covers kind,
 * path, detail and sorting together. The last test compares BacklinkIndex with the backlink query
 * of the snapshot itself.
 */
#include "ServicesFixture.h"
#include "services/ContextHealth.h"
#include "services/Sources.h"
#include "support/Text.h"

#include <gtest/gtest.h>

using namespace zelk;
using namespace zelk::test;

namespace {

// Must stay above now, which is built from it: globals within one source file are initialised from
// top to bottom.
const QTimeZone berlin("Europe/Berlin");
// Summer time; half a year earlier is winter time, so calendar days and fixed days differ.
const QDateTime now(QDate(2024, 6, 15), QTime(12, 0), berlin);
constexpr qint64 day = 86400;

// An id reads "kind|path|detail", and the last part stays blank when an issue has no detail. The
// order of the issues is kept.
QStringList ids(const QList<ContextIssue> &issues)
{
    QStringList out;
    for (const ContextIssue &issue : issues)
        out << issue.id();
    return out;
}

QList<ContextIssue> check(const FixtureVault &vault)
{
    return ContextHealth::check(vault.scan(), now);
}

} // namespace

TEST(ContextHealth, FixtureVaultGivesEveryKindInOrder)
{
    FixtureVault vault;
    vault.copy(QStringLiteral("health"), now.addSecs(-day));
    vault.folder(QStringLiteral("Projects/Empty project"));
    // Forgotten.md is past the limit of 180 days and turns up below as stale, empty and isolated:
    // one note can have several issues. Empty draft.md is as old but is listed only as empty, and
    // Clip.md under Sources is not listed as stale despite its 400 days.
    vault.touch(QStringLiteral("Resources/Forgotten.md"), now.addSecs(-200 * day));
    vault.touch(QStringLiteral("Projects/Website/Empty draft.md"), now.addSecs(-200 * day));
    vault.touch(QStringLiteral("Sources/Clip.md"), now.addSecs(-400 * day));
    // These two stand on either side of the limit. Exactly 180 days is still fresh, and one second
    // more is stale.
    vault.touch(QStringLiteral("Resources/Boundary.md"), now.addSecs(-180 * day));
    vault.touch(QStringLiteral("Resources/Just past.md"), now.addSecs(-180 * day - 1));

    const QList<ContextIssue> issues = check(vault);
    const QStringList expected{
        // Code-point order of the link texts; the same text twice is one issue.
        QStringLiteral("broken_link|Inbox/Ideas.md|Apple notes"),
        QStringLiteral("broken_link|Inbox/Ideas.md|Missing"),
        QStringLiteral("broken_link|Inbox/Ideas.md|Zebra notes"),
        QStringLiteral("broken_link|Inbox/Ideas.md|missing"),
        // "C plan" sorts before "b plan" by code point, though the scan lists b first.
        QStringLiteral("duplicate|Areas/Health/b plan.md|Areas/Health/C plan.md"),
        QStringLiteral("missing_context|Projects/Deep|"),
        QStringLiteral("missing_context|Projects/Launch|"),
        QStringLiteral("missing_context|Projects/Unmarked|"),
        QStringLiteral("stale|Resources/Forgotten.md|"),
        QStringLiteral("stale|Resources/Just past.md|"),
        QStringLiteral("empty|Projects/Website/Empty draft.md|"),
        QStringLiteral("empty|Resources/Forgotten.md|"),
        QStringLiteral("isolated|Resources/Forgotten.md|"),
        QStringLiteral("isolated|Resources/Lonely.md|"),
    };
    // Kinds come in a fixed order, and within a kind the issues are sorted by path. The empty
    // project folder is absent, so a project without notes is not asked for context.
    EXPECT_EQ(ids(issues), expected);

    // The records themselves: titles, folder flag and detail.
    ASSERT_EQ(issues.size(), expected.size());
    EXPECT_EQ(issues[1], (ContextIssue{ContextIssue::Kind::brokenLink, QStringLiteral("Inbox/Ideas.md"),
                                       QStringLiteral("Ideas"), false, QStringLiteral("Missing")}));
    // The title is reported as written, with its run of three spaces, although duplicates are
    // compared without regard to spacing.
    EXPECT_EQ(issues[4].title, QStringLiteral("Weekly   Plan"));
    EXPECT_EQ(issues[5], (ContextIssue{ContextIssue::Kind::missingContext, QStringLiteral("Projects/Deep"),
                                       QStringLiteral("Deep"), true, std::nullopt}));
    EXPECT_EQ(issues[8].title, QStringLiteral("Forgotten"));
    EXPECT_FALSE(issues[8].detail.has_value());

    // The id must tell issues apart even where one note has several, so no two ids in the list may
    // be equal.
    QSet<QString> unique(expected.begin(), expected.end());
    EXPECT_EQ(unique.size(), expected.size());
}

TEST(ContextHealth, EmptySnapshotHasNoIssues)
{
    EXPECT_TRUE(ContextHealth::check(VaultSnapshot::empty(), now).isEmpty());
}

TEST(ContextHealth, StaleCutoffIsAFixedIntervalNotCalendarDays)
{
    // Across the change from summer to winter time, 180 calendar days before noon would be an
    // hour later than 180 days of 86,400 seconds.
    FixtureVault vault;
    // The cutoff is 180 × 86,400 seconds before noon in summer time, which is 11:00 winter time on
    // 18 December. Exact.md lies right on it and is fresh; Older.md, at 10:59:59, is stale.
    vault.note(QStringLiteral("Resources/Exact.md"), QStringLiteral("text #t\n"), now.addSecs(-180 * day));
    vault.note(QStringLiteral("Resources/Older.md"), QStringLiteral("text #t\n"), now.addSecs(-180 * day - 1));
    // Going back by calendar days keeps the local hour, so this note is dated 11:59:59. That is
    // after the cutoff at 11:00, so it is fresh; a cutoff counted in calendar days would call it
    // stale.
    vault.note(QStringLiteral("Resources/Calendar.md"), QStringLiteral("text #t\n"), now.addDays(-180).addSecs(-1));
    EXPECT_EQ(ids(check(vault)), (QStringList{QStringLiteral("stale|Resources/Older.md|")}));
}

TEST(ContextHealth, LongBodyKeysStartAtFortyCharacters)
{
    // Characters are user-perceived: e + U+0301 is one character in two code units.
    const QString base = QStringLiteral("Exactly forty characters, counted here");
    ASSERT_EQ(base.size(), 38);
    // This has 39 characters in 40 code units, so a limit that counted QString::size() would
    // wrongly let it through. Adding the full stop gives the fortieth character.
    const QString thirtyNine = base + QStringLiteral("e\u0301");
    const QString forty = thirtyNine + QStringLiteral(".");
    // The titles given through this helper all differ in this test, so a match can come only from
    // the body.
    const auto titled = [](const char *title, const QString &body) {
        return QStringLiteral("---\ntitle: %1\n---\n").arg(QLatin1String(title)) + body;
    };
    FixtureVault vault;
    const QDateTime when = now.addSecs(-day);
    vault.note(QStringLiteral("Areas/a.md"), titled("One", thirtyNine), when);
    vault.note(QStringLiteral("Areas/b.md"), titled("Two", thirtyNine), when);
    // The same forty characters in other case and spacing.
    vault.note(QStringLiteral("Areas/c.md"), titled("Three", forty), when);
    vault.note(QStringLiteral("Areas/d.md"),
               titled("Four", QStringLiteral("  ") + QString(forty).toUpper().replace(u' ', QStringLiteral(" \n\t ")) + u'\n'),
               when);
    // The 39-character bodies of a and b are identical and still not reported. The body of d
    // matches c despite upper case, line breaks, tabs and outer blanks, so the key ignores case
    // and the kind and amount of white space.
    EXPECT_EQ(ids(check(vault)), (QStringList{QStringLiteral("duplicate|Areas/d.md|Areas/c.md")}));
}

TEST(ContextHealth, DuplicateKeysChainAndNameTheFirstOwner)
{
    // Both bodies are well over the limit of forty characters, so each of them serves as a key
    // next to the title.
    const QString bodyX = QStringLiteral("The first long body, well over forty characters long.");
    const QString bodyY = QStringLiteral("The second long body, also over forty characters long.");
    const auto titled = [](const char *title, const QString &body) {
        return QStringLiteral("---\ntitle: %1\n---\n").arg(QLatin1String(title)) + body;
    };
    FixtureVault vault;
    const QDateTime when = now.addSecs(-day);
    // A becomes first owner of title T and of the first body. B repeats the title and so names A,
    // yet it is also the first owner of the second body. C shares only that body and therefore
    // names B: a note that is itself a duplicate still registers its new keys.
    vault.note(QStringLiteral("Areas/A.md"), titled("T", bodyX), when);
    vault.note(QStringLiteral("Areas/B.md"), titled("T", bodyY), when);
    vault.note(QStringLiteral("Areas/C.md"), titled("U", bodyY), when);
    // Three notes of one title: both later ones name the first.
    vault.note(QStringLiteral("Areas/D.md"), QStringLiteral("# Same\n"), when);
    vault.note(QStringLiteral("Areas/E.md"), QStringLiteral("# same\n"), when);
    vault.note(QStringLiteral("Areas/F.md"), QStringLiteral("# SAME\n"), when);
    // Title and body both repeat A: one issue, by the title key.
    vault.note(QStringLiteral("Areas/G.md"), titled("t", bodyX), when);
    // The body repeats C's, the title nobody's: named after B, which first owned that body.
    vault.note(QStringLiteral("Areas/H.md"), titled("V", bodyY), when);
    // The same title with the accent composed and decomposed.
    vault.note(QStringLiteral("Areas/I.md"), QStringLiteral("# Cr\u00e8me\n"), when);
    vault.note(QStringLiteral("Areas/J.md"), QStringLiteral("# CRE\u0300ME\n"), when);
    EXPECT_EQ(ids(check(vault)), (QStringList{
                                     QStringLiteral("duplicate|Areas/B.md|Areas/A.md"),
                                     QStringLiteral("duplicate|Areas/C.md|Areas/B.md"),
                                     QStringLiteral("duplicate|Areas/E.md|Areas/D.md"),
                                     QStringLiteral("duplicate|Areas/F.md|Areas/D.md"),
                                     QStringLiteral("duplicate|Areas/G.md|Areas/A.md"),
                                     QStringLiteral("duplicate|Areas/H.md|Areas/B.md"),
                                     QStringLiteral("duplicate|Areas/J.md|Areas/I.md"),
                                 }));
}

TEST(ContextHealth, ProjectsNoteThatIsEmptyIsNeitherStaleNorIsolated)
{
    FixtureVault vault;
    // The marker in the front matter is enough to give the project its context, and this note is
    // not reported as empty although it has no body.
    vault.note(QStringLiteral("Projects/Site/Context.md"), QStringLiteral("---\nzelk: true\n---\n"), now);
    // Front matter alone counts as empty. At 300 days the note is also past the limit, yet it gets
    // just the one issue.
    vault.note(QStringLiteral("Projects/Site/Blank.md"), QStringLiteral("---\ntitle: Blank\n---\n"), now.addSecs(-300 * day));
    vault.note(QStringLiteral("Other.md"), QStringLiteral(""), now);
    EXPECT_EQ(ids(check(vault)), (QStringList{QStringLiteral("empty|Other.md|"),
                                              QStringLiteral("empty|Projects/Site/Blank.md|")}));
}

TEST(ContextHealth, WithoutAProjectsFolderNoContextIsMissing)
{
    FixtureVault vault;
    // Under the default organisation "Projekte" plays no role.
    vault.note(QStringLiteral("Projekte/Site/Plan.md"), QStringLiteral("Plan\n"), now);
    // Neither missing context nor any other issue may appear: the folder is treated as an ordinary
    // one.
    EXPECT_TRUE(check(vault).isEmpty());
}

TEST(ContextHealth, IsolationFollowsBacklinksByTitleOrFileNameButNotSelf)
{
    FixtureVault vault;
    const QDateTime when = now.addSecs(-day);
    vault.note(QStringLiteral("Resources/by-title.md"), QStringLiteral("# Café Guide\n\nText\n"), when);
    // This one has no heading, so the link [[by file|alias]] reaches it by its file name. The
    // alias after the bar takes no part in the match.
    vault.note(QStringLiteral("Resources/By File.md"), QStringLiteral("Text\n"), when);
    vault.note(QStringLiteral("Resources/Alone.md"), QStringLiteral("Text\n"), when);
    // Links in other case and with the accent written as two code points still reach them.
    vault.note(QStringLiteral("Inbox/Hub.md"),
               QStringLiteral("[[CAFE\u0301 GUIDE]] [[by file|alias]] [[Projects/Alone]]\n"), when);
    // [[Projects/Alone]] names a path where no note lies. It is broken and must not count as a
    // link to Resources/Alone.md, which therefore stays isolated.
    EXPECT_EQ(ids(check(vault)), (QStringList{QStringLiteral("broken_link|Inbox/Hub.md|Projects/Alone"),
                                              QStringLiteral("isolated|Resources/Alone.md|")}));
}

TEST(ContextHealth, ALinkRepeatedInAnotherNormalFormIsOneIssue)
{
    FixtureVault vault;
    vault.note(QStringLiteral("Inbox/Trip.md"),
               QStringLiteral("[[Caf\u00e9 list]] [[Cafe\u0301 list]] [[Caf\u00e9 list]] [[CAF\u00c9 list]]\n"),
               now.addSecs(-day));
    const QList<ContextIssue> issues = check(vault);
    // Four links leave two issues. The composed and decomposed spellings fall together with the
    // exact repeat, while the spelling in capitals stays separate because case matters here.
    ASSERT_EQ(issues.size(), 2);
    // Capitals sort first by code point: "CAF" comes before "Caf", as A is below a.
    EXPECT_EQ(issues[0].detail, QStringLiteral("CAF\u00c9 list"));
    // The merged issue shows the spelling that came first in the note, here the composed one.
    EXPECT_TRUE(Text::exactlyEqual(*issues[1].detail, QStringLiteral("Caf\u00e9 list")));
}

TEST(ContextHealth, KindsAndRawValues)
{
    QStringList raw;
    // The order of allKinds() is also the order in which the report groups its issues. Each raw
    // value must lead back to its own kind.
    for (ContextIssue::Kind kind : ContextIssue::allKinds()) {
        raw << ContextIssue::rawValue(kind);
        EXPECT_EQ(ContextIssue::kindFromRawValue(ContextIssue::rawValue(kind)), kind);
    }
    EXPECT_EQ(raw, (QStringList{QStringLiteral("broken_link"), QStringLiteral("duplicate"),
                                QStringLiteral("missing_context"), QStringLiteral("stale"),
                                QStringLiteral("empty"), QStringLiteral("isolated")}));
    // The lookup is exact: other case, a space for the underscore or a trailing blank gives no
    // kind.
    for (const char *text : {"Broken_link", "broken link", "stale ", ""})
        EXPECT_FALSE(ContextIssue::kindFromRawValue(QString::fromUtf8(text)).has_value()) << text;
}

// The index that replaces a scan of every note per question must agree with the snapshot's
// own backlink query, note by note.
TEST(BacklinkIndex, AgreesWithTheSnapshotsBacklinks)
{
    FixtureVault vault;
    const QDateTime when = now.addSecs(-day);
    const QStringList names{QStringLiteral("Alpha"), QStringLiteral("beta"), QStringLiteral("Gamma ray"),
                            QStringLiteral("Delta"), QStringLiteral("épée"), QStringLiteral("Zeta")};
    for (int i = 0; i < 24; ++i) {
        // Six names in four rounds give 24 different titles: plain for the first six, then with
        // the suffix 1, 2 or 3. For i = 7 the name is "beta1".
        const QString name = names[i % names.size()] + (i >= 6 ? QString::number(i / 6) : QString());
        QString body = QStringLiteral("# %1 title\n\n").arg(name);
        // Each note links to a few others by title, file name or in another case, and some to themselves.
        for (int k : {i * 7 % 24, i * 5 % 13, i})
            if ((i + k) % 3 != 0) {
                const QString other = names[k % names.size()] + (k >= 6 ? QString::number(k / 6) : QString());
                body += (k % 2 ? QStringLiteral("[[%1]] ").arg(other.toUpper())
                               : QStringLiteral("[[%1 title|x]] ").arg(other));
            }
        vault.note(QStringLiteral("Resources/%1.md").arg(name), body, when);
    }
    const VaultSnapshot snapshot = vault.scan();
    ASSERT_EQ(snapshot.notes.size(), 24);
    const BacklinkIndex index(snapshot);
    int linked = 0;
    for (const Note &note : snapshot.notes) {
        const bool expected = !snapshot.backlinks(note).isEmpty();
        EXPECT_EQ(index.hasBacklinks(note), expected) << note.id.toStdString();
        linked += expected;
    }
    // Both answers must occur, some notes with backlinks and some without; otherwise an index with
    // one constant answer would pass.
    EXPECT_GT(linked, 3);
    EXPECT_LT(linked, 24);
}
