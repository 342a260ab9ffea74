// The fast paths of a scanned snapshot against the plain ones, over a generated vault on disk
// whose texts fold in every awkward way (ß, the Kelvin sign, final sigma, dotted İ, decomposed
// accents, ligatures, emoji): the search through the notes' folded forms, in parallel and paged,
// and the indexed lookups, each compared with a plain pass written here.
#include "NoteModelPrinting.h"
#include "TestSupport.h"

#include "support/Text.h"
#include "support/TextFile.h"
#include "vault/MarkdownFile.h"
#include "vault/NoteSearch.h"
#include "vault/Vault.h"
#include "vault/VaultSnapshot.h"

#include <QFile>
#include <QHash>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <fcntl.h>
#include <sys/stat.h>

using namespace zelk;

namespace zelk::test {
// VaultTesting.h: the files opened below `root` while `action` runs.
QHash<QString, int> filesOpened(const QString &root, const std::function<void()> &action);
} // namespace zelk::test

namespace {

QString u(const char16_t *text) { return QString::fromUtf16(text); }

// Words whose folded forms differ from their ASCII lower case in different ways.
const QStringList &words()
{
    static const QStringList list{
        u(u"garden"), u(u"Project"), u(u"MEETING"), u(u"marzipan"), u(u"Marzipan"), u(u"café"), u(u"Café"),
        u(u"CAFÉ"), u(u"cafe\u0301"), u(u"Straße"), u(u"STRASSE"), u(u"naïve"), u(u"\u212Aelvin"), u(u"\uFB00ort"),
        u(u"Σίσυφος"), u(u"ΣΊΣΥΦΟΣ"), u(u"İstanbul"), u(u"istanbul"), u(u"😀"), u(u"ǅemal"), u(u"ΐ"), u(u"Zürich"),
        u(u"jalapeño"), u(u"—"), u(u"déjà"), u(u"ÉCOLE"), u(u"Ǆ"), u(u"ﬁle"), u(u"file"),
        // The long s folds to an ASCII letter, and so does the ligature: an ASCII query still
        // finds them in a text that is otherwise folded as read.
        u(u"\u017Ftop"), u(u"ŉ"),
        // Marks out of their canonical order (no composed form), and a mark after a letter
        // that folds to another one.
        u(u"\u05D0\u05B9\u05B0"), u(u"J\u030C")};
    return list;
}

class Sequence
{
public:
    explicit Sequence(quint64 seed) : m_state(seed) {}
    int next(int bound)
    {
        m_state = m_state * 6364136223846793005ULL + 1442695040888963407ULL;
        return int((m_state >> 33) % quint64(bound));
    }

private:
    quint64 m_state;
};

// About 700 notes in a few folders, more than one run of the parallel search.
void writeVault(const test::TempFolder &temp)
{
    Sequence random(7);
    const QStringList folders{u(u"Inbox"), u(u"Projects/Web"), u(u"Projects/Café"), u(u"Areas"), u(u"Archive")};
    for (int i = 0; i < 700; ++i) {
        const QString folder = folders[i % folders.size()];
        QString text;
        if (random.next(4) == 0)
            text += u(u"---\ntags: [") + words()[random.next(words().size())].toLower() + u(u"]\n---\n");
        if (random.next(3) != 0)
            text += u(u"# ") + words()[random.next(words().size())] + u(u" ") + QString::number(i) + u(u"\n\n");
        for (int line = 0; line < 3 + random.next(4); ++line) {
            QStringList picked;
            for (int w = 0; w < 12; ++w)
                picked << words()[random.next(words().size())];
            text += picked.join(QLatin1Char(' '));
            if (random.next(4) == 0)
                text += u(u" #") + words()[random.next(words().size())];
            text += u(u"\n");
        }
        if (random.next(2) == 0)
            text += u(u"- [ ] ") + words()[random.next(words().size())] + u(u"\n");
        if (random.next(2) == 0)
            text += u(u"See [[") + words()[random.next(words().size())] + u(u" ") + QString::number(random.next(700))
                + u(u"]] and [[Note ") + QString::number(random.next(700)) + u(u"|alias]].\n");
        const QString name = random.next(5) == 0 ? u(u"Note ") + QString::number(i)
                                                 : words()[random.next(words().size())] + u(u" ") + QString::number(i);
        const QString path = temp.writeText(u(u"vault/") + folder + u(u"/") + name + u(u".md"), text);
        // A handful of distinct times, so that ties fall back to the scan order.
        const struct timespec time{1700000000 + random.next(6) * 86400, 0};
        const struct timespec times[2] = {time, time};
        ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0);
    }
}

// The rule as written down: the folded note texts contain the folded query.
QList<Note> plainSearch(const VaultSnapshot &snapshot, const QString &query)
{
    const QString trimmed = Text::trimBlanks(query);
    if (trimmed.isEmpty())
        return {};
    const QString needle = Text::foldCase(trimmed);
    QList<Note> inTitle;
    QList<Note> elsewhere;
    for (const Note &note : snapshot.notes) {
        if (Text::foldCase(note.title).contains(needle))
            inTitle << note;
        else if (Text::foldCase(note.body.text()).contains(needle)
                 || std::any_of(note.tags.begin(), note.tags.end(),
                                [&](const QString &tag) { return Text::foldCase(tag).contains(needle); }))
            elsewhere << note;
    }
    const auto newestFirst = [](const Note &a, const Note &b) { return a.modified > b.modified; };
    std::stable_sort(inTitle.begin(), inTitle.end(), newestFirst);
    std::stable_sort(elsewhere.begin(), elsewhere.end(), newestFirst);
    return inTitle + elsewhere;
}

QString lowerKey(const QString &text) { return text.toLower().normalized(QString::NormalizationForm_C); }

QStringList ids(const QList<Note> &notes) { return test::pluck(notes, &Note::id); }
QStringList ids(const QList<const Note *> &notes)
{
    QStringList out;
    for (const Note *note : notes)
        out << note->id;
    return out;
}

class SnapshotIndex : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        temp = new test::TempFolder;
        writeVault(*temp);
        snapshot = new VaultSnapshot(Vault(temp->file(QStringLiteral("vault"))).scan());
    }
    static void TearDownTestSuite()
    {
        delete snapshot;
        delete temp;
    }

    // The same notes without their folded forms: every search folds as it goes.
    static VaultSnapshot withoutForms()
    {
        return VaultSnapshot(snapshot->notes, snapshot->root, snapshot->organization, snapshot->appearance);
    }

    static inline test::TempFolder *temp = nullptr;
    static inline VaultSnapshot *snapshot = nullptr;
};

const QStringList &queries()
{
    static const QStringList list{
        u(u"marzipan"), u(u"MARZIPAN"), u(u"café"), u(u"CAFÉ"), u(u"cafe\u0301"), u(u"cafe"), u(u"strasse"),
        u(u"STRASSE"), u(u"straße"), u(u"ß"), u(u"k"), u(u"\u212A"), u(u"kelvin"), u(u"ff"), u(u"\uFB00"),
        u(u"σ"), u(u"Σ"), u(u"ς"), u(u"σίσυφος"), u(u"i\u0307"), u(u"İ"), u(u"istanbul"), u(u"😀"), u(u"\xD83D"),
        u(u"ǆ"), u(u"ǅ"), u(u"ΐ"), u(u"ι\u0308\u0301"), u(u"e"), u(u"\u00A0 Note 1\t"), u(u"note"), u(u"[["),
        u(u"fi"), u(u"FILE"), u(u"zürich"), u(u"é"), u(u"—"), u(u""), u(u"   "), u(u"nothing-at-all"),
        u(u"a"), u(u"Z"), u(u"\u01F0"), u(u"j\u030C"), u(u"\u05B0"), u(u"\u05D0\u05B0\u05B9"),
        u(u"stop"), u(u"STOP"), u(u"ss"), u(u"st"), u(u"\u017F"), u(u"'n"), u(u"ʼn"), u(u"ffo")};
    return list;
}

} // namespace

TEST_F(SnapshotIndex, AFoldedFormIsKeptOnlyWhereFoldingAsReadWouldDiffer)
{
    ASSERT_GE(snapshot->notes.size(), 700);
    const SearchForms *forms = snapshot->searchForms();
    ASSERT_TRUE(forms);
    EXPECT_TRUE(forms->isFor(snapshot->notes));
    qsizetype kept = 0;
    for (qsizetype i = 0; i < snapshot->notes.size(); ++i) {
        ASSERT_TRUE(forms->holds(snapshot->notes, i)) << snapshot->notes[i].id.toStdString();
        kept += forms->keptBytes(i) > 0;
    }
    // The vocabulary has decomposed accents and the Kelvin sign, which composing turns into K.
    EXPECT_GT(kept, 0);
    for (const char16_t *text : {u"Plain ASCII TEXT", u"zürich café — déjà", u"ZÜRICH", u"Straße", u"İstanbul"})
        EXPECT_EQ(FoldedText(u(text)).extraBytes(), 0) << u(text).toStdString();
    for (const char16_t *text : {u"cafe\u0301", u"\u212Aelvin"})
        EXPECT_GT(FoldedText(u(text)).extraBytes(), 0) << u(text).toStdString();
}

TEST_F(SnapshotIndex, EachBodyIsItsFilesBytesAfterTheFrontMatter)
{
    for (const Note &note : snapshot->notes) {
        const QString body = MarkdownFile::parse(TextFile::read(note.url)).body;
        EXPECT_EQ(note.body.utf8(), body.toUtf8()) << note.id.toStdString();
        EXPECT_EQ(note.body.text(), body) << note.id.toStdString();
    }
    // A mark of byte order is no part of the text; a body made of text keeps it all.
    const QString path = temp->writeText(QStringLiteral("bom/Note.md"), u(u"\uFEFF---\ntitle: Ü\n---\n😀 Straße\r\n"));
    const VaultSnapshot withMark = Vault(temp->file(QStringLiteral("bom"))).scan();
    ASSERT_EQ(withMark.notes.size(), 1);
    EXPECT_EQ(withMark.notes[0].body, u(u"😀 Straße\r\n"));
    EXPECT_EQ(withMark.notes[0].body.utf8(), QByteArray("\xF0\x9F\x98\x80 Stra\xC3\x9F" "e\r\n"));
    EXPECT_EQ(withMark.notes[0].url, path);
    EXPECT_EQ(NoteBody(u(u"😀 Straße")).text(), u(u"😀 Straße"));
}

TEST_F(SnapshotIndex, SearchThroughTheFoldedFormsEqualsTheFoldingSearchAndThePlainRule)
{
    const VaultSnapshot folding = withoutForms();
    for (const QString &query : queries()) {
        const QStringList expected = ids(plainSearch(*snapshot, query));
        EXPECT_EQ(ids(snapshot->search(query)), expected) << query.toStdString();
        EXPECT_EQ(ids(folding.search(query)), expected) << query.toStdString();
    }
}

// A rescan takes most notes from the cache with their forms, and parses the changed ones: each
// note is searched through its own form, the search equals the plain rule, and notes not
// changed are not read again.
TEST_F(SnapshotIndex, ARescanSearchesNotesTakenFromTheCacheThroughTheirOwnForms)
{
    test::TempFolder other;
    writeVault(other);
    const QString root = other.file(u(u"vault"));
    Vault vault(root);
    const VaultSnapshot first = vault.scan();
    ASSERT_GE(first.notes.size(), 700);
    // Three notes get the words whose forms are kept or folded as read, and a fourth goes, so
    // that every place after it moves.
    const QList<qsizetype> changed{3, 300, 650};
    for (qsizetype place : changed) {
        const QString path = first.notes[place].url;
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(u(u"# \u212Aelvin cafe\u0301 rewritten\nZÜRICH Straße \uFB00ort #\u212Aelvin\n").toUtf8());
        file.close();
        const struct timespec time{1700000000 + 30 * 86400, 0};
        const struct timespec times[2] = {time, time};
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
    }
    ASSERT_TRUE(QFile::remove(first.notes[100].url));
    VaultSnapshot again;
    const QHash<QString, int> opened = test::filesOpened(root, [&] { again = vault.scan(); });
    ASSERT_EQ(again.notes.size(), first.notes.size() - 1);
    QStringList read;
    for (auto it = opened.begin(); it != opened.end(); ++it)
        if (it.key().endsWith(u(u".md")))
            read << it.key();
    EXPECT_EQ(read.size(), changed.size());
    ASSERT_TRUE(again.searchForms());
    EXPECT_TRUE(again.searchForms()->isFor(again.notes));
    const VaultSnapshot folding(again.notes, again.root, again.organization, again.appearance);
    for (const QString &query : queries() + QStringList{u(u"kelvin"), u(u"rewritten"), u(u"\u212A")}) {
        const QStringList expected = ids(plainSearch(again, query));
        EXPECT_EQ(ids(again.search(query)), expected) << query.toStdString();
        EXPECT_EQ(ids(folding.search(query)), expected) << query.toStdString();
    }
}

TEST_F(SnapshotIndex, APageIsThatSliceOfTheWholeOrderAndCountsEveryMatch)
{
    struct Page { qsizetype offset; qsizetype limit; };
    const Page pages[] = {{0, 20}, {0, 1}, {5, 7}, {0, 100000}, {300, 50}, {100000, 20}, {0, 0}};
    for (const QString &query : {u(u"e"), u(u"café"), u(u"marzipan"), u(u"note"), u(u"nothing-at-all")}) {
        const QStringList all = ids(snapshot->search(query));
        for (const Page &page : pages) {
            const VaultSnapshot::SearchPage found = snapshot->searchPage(query, page.offset, page.limit);
            EXPECT_EQ(found.total, all.size()) << query.toStdString();
            EXPECT_EQ(ids(found.notes), all.mid(std::min(page.offset, all.size()), page.limit))
                << query.toStdString() << " at " << page.offset << "+" << page.limit;
        }
    }
}

TEST_F(SnapshotIndex, ANoteChangedAfterTheScanIsSearchedByItsNewText)
{
    VaultSnapshot copy = *snapshot;
    copy.notes[3].body = u(u"ÜBERRASCHUNG");
    copy.notes[4].title = u(u"Überraschung");
    copy.notes[5].tags = QStringList{u(u"überraschung")};
    const QStringList found = ids(copy.search(u(u"überraschung")));
    EXPECT_EQ(found, ids(plainSearch(copy, u(u"überraschung"))));
    ASSERT_EQ(found.size(), 3);
    EXPECT_EQ(found.first(), copy.notes[4].id); // the title match first
    EXPECT_TRUE(snapshot->search(u(u"überraschung")).isEmpty());
}

TEST_F(SnapshotIndex, BacklinksEqualThePassOverEveryNote)
{
    for (const Note &note : snapshot->notes) {
        const QString title = lowerKey(note.title);
        const QString name = lowerKey(note.fileName());
        QStringList expected;
        for (const Note &other : snapshot->notes) {
            if (Text::exactlyEqual(other.id, note.id))
                continue;
            if (std::any_of(other.links.begin(), other.links.end(), [&](const QString &link) {
                    const QString key = lowerKey(link);
                    return key == title || key == name;
                }))
                expected << other.id;
        }
        ASSERT_EQ(ids(snapshot->backlinks(note)), expected) << note.id.toStdString();
    }
}

TEST_F(SnapshotIndex, TagsTitlesIdsAndTasksEqualThePassOverEveryNote)
{
    QStringList tags;
    for (const Note &note : snapshot->notes)
        tags += note.tags;
    tags << u(u"café") << u(u"cafe\u0301") << u(u"CAFÉ") << u(u"missing");
    tags.removeDuplicates();
    for (const QString &tag : tags) {
        QList<Note> expected;
        for (const Note &note : snapshot->notes)
            if (std::any_of(note.tags.begin(), note.tags.end(), [&](const QString &t) { return Text::exactlyEqual(t, tag); }))
                expected << note;
        std::stable_sort(expected.begin(), expected.end(), [](const Note &a, const Note &b) { return a.modified > b.modified; });
        EXPECT_EQ(ids(snapshot->notesTagged(tag)), ids(expected)) << tag.toStdString();
    }

    QHash<QString, qint64> tally;
    for (const Note &note : snapshot->notes)
        for (const QString &tag : note.tags)
            ++tally[Text::normalizedNFC(tag)];
    qint64 counted = 0;
    for (const TagCount &count : snapshot->tags()) {
        EXPECT_EQ(count.count, tally.value(Text::normalizedNFC(count.name))) << count.name.toStdString();
        counted += count.count;
    }
    qint64 uses = 0;
    for (qint64 value : std::as_const(tally))
        uses += value;
    EXPECT_EQ(counted, uses);

    for (const Note &note : snapshot->notes) {
        for (const QString &id : {note.id, note.id.normalized(QString::NormalizationForm_D)}) {
            const Note *found = snapshot->noteWithID(id);
            const auto expected = std::find_if(snapshot->notes.begin(), snapshot->notes.end(),
                                               [&](const Note &n) { return Text::exactlyEqual(n.id, id); });
            ASSERT_TRUE(found);
            EXPECT_EQ(found, &*expected);
        }
        for (const QString &title : {note.title, note.title.toUpper(), note.title.normalized(QString::NormalizationForm_D)}) {
            QList<const Note *> expected;
            for (const Note &other : snapshot->notes)
                if (Text::foldCase(other.title) == Text::foldCase(title))
                    expected << &other;
            EXPECT_EQ(snapshot->notesTitled(title), expected) << title.toStdString();
        }
        for (const TaskItem &task : note.tasks) {
            const TaskItem *found = snapshot->taskWithID(task.id());
            ASSERT_TRUE(found);
            EXPECT_EQ(found->id(), task.id());
            EXPECT_EQ(found->noteID, note.id);
        }
    }
    EXPECT_EQ(snapshot->noteWithID(u(u"Inbox/missing.md")), nullptr);
    EXPECT_EQ(snapshot->taskWithID(u(u"Inbox/missing.md#1")), nullptr);
}

TEST_F(SnapshotIndex, ACopyWhoseNotesChangedAnswersFromItsOwnNotes)
{
    const Note target = snapshot->notes[10];
    const QList<Note> before = snapshot->backlinks(target);
    VaultSnapshot copy = *snapshot;
    copy.notes[0].links = QStringList{target.title.toUpper()};
    copy.notes[0].tags = QStringList{u(u"fresh-tag")};
    const QList<Note> after = copy.backlinks(target);
    EXPECT_TRUE(ids(after).contains(copy.notes[0].id) || copy.notes[0].id == target.id);
    EXPECT_EQ(ids(copy.notesTagged(u(u"fresh-tag"))), QStringList{copy.notes[0].id});
    // The original keeps its own answers, before and after the copy asked.
    EXPECT_EQ(ids(snapshot->backlinks(target)), ids(before));
    EXPECT_TRUE(snapshot->notesTagged(u(u"fresh-tag")).isEmpty());
}

// The lookups find notes by their keys' hashes (qHash folded to 32 bits) and check each note
// found against the key itself: notes whose keys share a hash, found here by trying names until
// two do, never answer for each other.
TEST(SnapshotIndexHashes, NotesWhoseKeysShareAHashNeverAnswerForEachOther)
{
    auto hashOf = [](QStringView key) {
        const size_t hash = qHash(key);
        return quint32(hash ^ (quint64(hash) >> 32));
    };
    auto sharingAHash = [&](const QString &pattern) {
        QHash<quint32, int> seen;
        for (int k = 0;; ++k) {
            const auto found = seen.constFind(hashOf(pattern.arg(k)));
            if (found != seen.constEnd())
                return std::pair{*found, k};
            seen.insert(hashOf(pattern.arg(k)), k);
        }
    };
    // Titles, tags and link targets are these names; the ids and task ids are theirs.
    const auto [a, b] = sharingAHash(u(u"n%1"));
    const auto [c, d] = sharingAHash(u(u"n%1.md"));
    const auto [e, f] = sharingAHash(u(u"n%1.md#0"));
    const QString na = u(u"n%1").arg(a), nb = u(u"n%1").arg(b);
    ASSERT_EQ(hashOf(na), hashOf(nb));
    test::TempFolder temp;
    temp.writeText(u(u"vault/Titles/a.md"), u(u"# ") + na + u(u"\n#") + na + u(u"\n"));
    temp.writeText(u(u"vault/Titles/b.md"), u(u"# ") + nb + u(u"\n#") + nb + u(u"\n"));
    temp.writeText(u(u"vault/Links/to a.md"), u(u"[[") + na + u(u"]]\n"));
    // Of the ids and task ids, only the first of each pair is there.
    temp.writeText(u(u"vault/n%1.md").arg(c), u(u"id\n"));
    temp.writeText(u(u"vault/n%1.md").arg(e), u(u"- [ ] task\n"));
    const VaultSnapshot snapshot = Vault(temp.file(u(u"vault"))).scan();
    const Note *titledA = snapshot.noteWithID(u(u"Titles/a.md"));
    const Note *titledB = snapshot.noteWithID(u(u"Titles/b.md"));
    ASSERT_TRUE(titledA && titledB);

    EXPECT_EQ(ids(snapshot.notesTitled(na)), QStringList{u(u"Titles/a.md")});
    EXPECT_EQ(ids(snapshot.notesTitled(nb)), QStringList{u(u"Titles/b.md")});
    EXPECT_EQ(ids(snapshot.notesTagged(na)), QStringList{u(u"Titles/a.md")});
    EXPECT_EQ(ids(snapshot.notesTagged(nb)), QStringList{u(u"Titles/b.md")});
    EXPECT_EQ(ids(snapshot.backlinks(*titledA)), QStringList{u(u"Links/to a.md")});
    EXPECT_TRUE(snapshot.backlinks(*titledB).isEmpty());
    ASSERT_TRUE(snapshot.noteWithID(u(u"n%1.md").arg(c)));
    EXPECT_EQ(snapshot.noteWithID(u(u"n%1.md").arg(c))->id, u(u"n%1.md").arg(c));
    EXPECT_EQ(snapshot.noteWithID(u(u"n%1.md").arg(d)), nullptr);
    ASSERT_TRUE(snapshot.taskWithID(u(u"n%1.md#0").arg(e)));
    EXPECT_EQ(snapshot.taskWithID(u(u"n%1.md#0").arg(e))->id(), u(u"n%1.md#0").arg(e));
    EXPECT_EQ(snapshot.taskWithID(u(u"n%1.md#0").arg(f)), nullptr);
}
