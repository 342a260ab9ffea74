/*
 * Checks NoteQuery in two stages: parse turns lines of "key: value" text into settings, and run
 * applies them to a vault snapshot and returns the matching notes in order. The results test uses
 * one small vault whose titles, dates, tags and folders are chosen so that each filter and sort
 * order gives a distinct list. Notes are compared by title, so titles must stay unique.
 */
#include "vault/NoteQuery.h"

#include "TestSupport.h"
#include <gtest/gtest.h>

using namespace zelk;

namespace {

QString str(const char *text) { return QString::fromUtf8(text); }

// Filled by position, so the order of the fields matters. The defaults let a note leave out
// whatever its cases do not look at.
struct N
{
    const char *id;
    const char *title;
    int modifiedDay;
    int createdDay = 1;
    std::vector<const char *> tags = {};
    const char *body = "";
    bool zelkPage = false;
};

Note note(const N &n)
{
    Note note;
    note.id = str(n.id);
    note.title = str(n.title);
    note.body = str(n.body);
    for (const char *tag : n.tags)
        note.tags << str(tag);
    // Fixed noon in UTC keeps the order independent of the machine's time zone. Two notes with the
    // same day get exactly equal times, which the tie case relies on.
    note.modified = QDateTime(QDate(2024, 5, n.modifiedDay), QTime(12, 0), QTimeZone::utc());
    note.created = QDateTime(QDate(2024, 4, n.createdDay), QTime(12, 0), QTimeZone::utc());
    note.isZelkPage = n.zelkPage;
    return note;
}

VaultSnapshot vault()
{
    // List order is the scan order: Note 10 and note 2 share a modified day, and Note 10 must stay
    // first. The folder of a note is given only by the path in its id.
    const QList<Note> notes = {
        note({"Projects/Site/Note 10.md", "Note 10", 3, 5, {"work"}}),
        note({"Projects/Site/note 2.md", "note 2", 3, 9, {"Work"}, "plan for 10:30 call"}),
        note({"Resources/Old projects/Archive tips.md", "Archive tips", 7, 2, {"work"}}),
        note({"Caf\u00e9/Menu.md", "Menu", 1, 1, {}, "espresso"}),
        note({"Cafe/Beans.md", "Beans", 2, 3}),
        note({"Root note.md", "Root note", 9, 8, {"work"}, "proj at the root"}),
        note({"Projects/Home.md", "Home", 10, 10, {"work"}, "", true}),
    };
    return VaultSnapshot(notes, FolderNode{}, Organization::para(), VaultAppearance{});
}

QStringList titles(const QList<Note> &notes) { return test::pluck(notes, &Note::title); }

QStringList list(std::initializer_list<const char *> parts) { return test::strings(parts); }

} // namespace

TEST(NoteQuery, ParsesSettings)
{
    const NoteQuery defaults;
    EXPECT_EQ(NoteQuery::parse(QString()), defaults);
    // An unknown key, a line without a colon, an empty key and a blank value all leave the
    // defaults alone.
    EXPECT_EQ(NoteQuery::parse(str("colour: red\nnonsense\n: x\nfolder:\nfolder:   \n")), defaults);
    EXPECT_EQ(defaults.sort, str("modified"));
    EXPECT_EQ(defaults.limit, 20);

    // Keys ignore case, values are trimmed, and every # is dropped from a tag. Only the colon
    // after the key separates, so 10:30 survives. Colons in front of a key are skipped, which
    // makes the last line a second sort that replaces Title.
    NoteQuery q = NoteQuery::parse(str("FOLDER:  Projects \r\nTag: #Wo#rk\n\ntext: meet at 10:30\nSort: Title\n::sort: created"));
    EXPECT_EQ(q.folder, str("Projects"));
    EXPECT_EQ(q.tag, str("Work"));
    EXPECT_EQ(q.text, str("meet at 10:30"));
    EXPECT_EQ(q.sort, str("created"));

    q = NoteQuery::parse(str("folder: a\nfolder: b"));
    EXPECT_EQ(q.folder, str("b"));
}

TEST(NoteQuery, LimitsAreClamped)
{
    // Numbers are clamped to 1 through 200, but text that does not parse leaves the earlier value:
    // 7 stays 7 after "abc". A number too large for the type counts as unparsable, giving 20 and
    // not 200.
    const struct { const char *text; qint64 limit; } cases[] = {
        {"limit: 0", 1}, {"limit: -5", 1}, {"limit: 500", 200}, {"limit: +7", 7}, {"limit: abc", 20},
        {"limit: 7\nlimit: abc", 7}, {"limit: 99999999999999999999", 20}, {"limit: 1 0", 20}, {"limit: \u0665", 20},
    };
    for (const auto &c : cases)
        EXPECT_EQ(NoteQuery::parse(str(c.text)).limit, c.limit) << c.text;
}

TEST(NoteQuery, Results)
{
    const VaultSnapshot snapshot = vault();
    // Folder matches part of the path, ignoring case and accents, while tag is case-sensitive.
    // Text does not search folder names, so "proj" finds only the root note's body. Filters
    // combine, and titles sort by numeric value, 2 before 10. An unknown sort falls back to
    // modified, and the limit cuts after sorting.
    const struct { const char *query; QStringList titles; } cases[] = {
        // Newest modified first; equal dates keep scan order; application pages never show.
        {"", list({"Root note", "Archive tips", "Note 10", "note 2", "Beans", "Menu"})},
        {"folder: proj", list({"Archive tips", "Note 10", "note 2"})},
        {"folder: cafe", list({"Beans", "Menu"})},
        {"folder: caf\u00e9", list({"Beans", "Menu"})},
        {"tag: #work\nsort: title", list({"Archive tips", "Note 10", "Root note"})},
        {"tag: Work", list({"note 2"})},
        {"text: 10:30", list({"note 2"})},
        {"text: proj", list({"Root note"})},
        {"folder: projects\ntag: work\ntext: note", list({"Note 10"})},
        {"sort: TITLE", list({"Archive tips", "Beans", "Menu", "note 2", "Note 10", "Root note"})},
        {"sort: created", list({"note 2", "Root note", "Note 10", "Beans", "Archive tips", "Menu"})},
        {"sort: titel\nlimit: 2", list({"Root note", "Archive tips"})},
        {"tag: nothing", {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(titles(NoteQuery::parse(str(c.query)).run(snapshot)), c.titles) << c.query;
}
