// Generated vaults for the benchmarks: in memory, a snapshot of the given size whose notes link
// to each other and share tags, repeatable from run to run (a fixed pseudo-random sequence); on
// disk, a folder of note files.
#pragma once

#include "vault/VaultSnapshot.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>

namespace zelk::bench {

class Sequence
{
public:
    explicit Sequence(quint64 seed) : m_state(seed) {}
    quint32 next(quint32 bound)
    {
        m_state = m_state * 6364136223846793005ULL + 1442695040888963407ULL;
        return quint32((m_state >> 33) % bound);
    }

private:
    quint64 m_state;
};

struct Place
{
    Bucket role;
    QString folder;
    int collections; // subfolders; 0 puts the notes straight into the place
    int share;       // relative share of the notes
};

// `count` notes spread over the places; each links to three others by title (one in ten
// links names no note) and half carry one of 50 tags.
inline VaultSnapshot generatedVault(int count, const QList<Place> &places, quint64 seed = 1)
{
    Sequence random(seed);
    const QDateTime base(QDate(2024, 6, 1), QTime(12, 0), QTimeZone::utc());
    int shares = 0;
    for (const Place &place : places)
        shares += place.share;

    FolderNode root{QString(), QStringLiteral("Vault"), Bucket::other, {}, {}};
    QList<Note> notes;
    notes.reserve(count);
    int made = 0;
    for (const Place &place : places) {
        FolderNode top{place.folder, place.folder, place.role, {}, {}};
        const int inPlace = place.share * count / shares;
        const int folders = std::max(place.collections, 1);
        for (int f = 0; f < folders; ++f) {
            FolderNode collection{place.folder + QStringLiteral("/C%1").arg(f), QStringLiteral("C%1").arg(f),
                                  place.role, {}, {}};
            for (int i = f; i < inPlace; i += folders) {
                const int n = made + i;
                Note note;
                const QString folderID = place.collections ? collection.id : top.id;
                note.title = QStringLiteral("Note %1").arg(n);
                note.id = folderID + QStringLiteral("/Note %1.md").arg(n);
                note.bucket = place.role;
                const bool bare = place.role == Bucket::resources && random.next(3) == 0;
                if (!bare) {
                    for (int l = 0; l < 3; ++l) {
                        const quint32 target = random.next(count + count / 9);
                        note.links << QStringLiteral("Note %1").arg(target);
                    }
                    if (random.next(2) == 0)
                        note.tags << QStringLiteral("tag%1").arg(random.next(50));
                }
                note.body = QStringLiteral("Some text of note %1 about things worth knowing, with a little "
                                           "more prose so that bodies have a realistic length.\n")
                                .arg(n);
                note.modified = base.addSecs(-qint64(random.next(400)) * 86400);
                note.created = note.modified;
                (place.collections ? collection.notes : top.notes) << note;
                notes << note;
            }
            if (place.collections)
                top.folders << collection;
        }
        made += inPlace;
        root.folders << top;
    }
    return VaultSnapshot(notes, root, Organization::para(), VaultAppearance{});
}

// What the notes of a vault on disk look like.
enum class NoteShapes {
    // Every note alike: about 700 bytes (the vault the older benchmarks compare across runs).
    uniform,
    // As users' vaults hold them: most notes with front matter (a title, tags, some a created
    // date), some with none; inline tags; tasks due on days around today (some overdue, some due
    // today, some later, some done); sizes from one line to hundreds of paragraphs, most short
    // and a few very long. Due days are counted from the day the vault is written.
    lifelike,
};

namespace detail {

// One note of a lifelike vault, `i` of `count`, its shape drawn from `random`; one note in a
// hundred names `rareWord`.
inline QByteArray lifelikeNote(int i, int count, Sequence &random, const QDate &today, const QString &rareWord)
{
    static const QStringList words = QStringLiteral(
        "garden project meeting budget plan review draft launch client design notes idea research summary "
        "follow call email report team quarter goal schedule website copy domain recipe bread running health "
        "reading article coffee café naïve Zürich Straße déjà résumé Über École the of and with for about to "
        "in on a is was what next week people decided left numbers like").split(QLatin1Char(' '));
    const auto sentence = [&](int length) {
        QString text;
        for (int w = 0; w < length; ++w) {
            if (w > 0)
                text += QLatin1Char(' ');
            text += words[int(random.next(quint32(words.size())))];
        }
        return text;
    };
    const auto day = [&](int offset) { return today.addDays(offset).toString(Qt::ISODate); };
    const auto note = [&]() { return QString::number(random.next(quint32(count))); };

    // Paragraphs: three notes in ten a single line, most a handful, one in a hundred a long
    // document of hundreds.
    const quint32 size = random.next(100);
    int paragraphs = 0;
    if (size >= 99)
        paragraphs = 100 + int(random.next(200));
    else if (size >= 80)
        paragraphs = 6 + int(random.next(30));
    else if (size >= 30)
        paragraphs = 1 + int(random.next(6));
    QString text;
    const quint32 front = random.next(10);
    if (front < 8) {
        text += QStringLiteral("---\ntitle: Note %1\n").arg(i);
        if (front < 6)
            text += QStringLiteral("tags: [%1, topic%2]\n").arg(i % 3 ? QStringLiteral("work") : QStringLiteral("home"))
                        .arg(random.next(60));
        if (front < 3)
            text += QStringLiteral("created: %1\n").arg(day(-int(random.next(700))));
        text += QStringLiteral("---\n");
    }
    if (paragraphs == 0) {
        text += sentence(4 + int(random.next(12))) + QStringLiteral(" #idea\n");
    } else {
        text += QStringLiteral("# Note %1\n\n").arg(i);
    }
    for (int p = 0; p < paragraphs; ++p) {
        const quint32 kind = random.next(20);
        if (kind < 3) {
            // A few tasks: overdue, due today, later, undated, done.
            for (int t = 0, tasks = 1 + int(random.next(4)); t < tasks; ++t) {
                const quint32 due = random.next(6);
                text += due == 5 ? QStringLiteral("- [x] ") : QStringLiteral("- [ ] ");
                text += sentence(3 + int(random.next(6)));
                if (due == 0)
                    text += QStringLiteral(" #due/") + day(-1 - int(random.next(30)));
                else if (due == 1)
                    text += QStringLiteral(" #due/") + day(0);
                else if (due == 2)
                    text += QStringLiteral(" #due/") + day(1 + int(random.next(60)));
                if (random.next(8) == 0)
                    text += QStringLiteral(" #prio/high");
                text += QLatin1Char('\n');
            }
            text += QLatin1Char('\n');
        } else if (kind < 4) {
            text += QStringLiteral("## ") + sentence(3) + QStringLiteral("\n\n");
        } else {
            text += sentence(20 + int(random.next(60)));
            if (random.next(3) == 0)
                text += QStringLiteral(" See [[Note %1]].").arg(note());
            if (random.next(4) == 0)
                text += QStringLiteral(" #project/p%1").arg(random.next(40));
            text += QStringLiteral("\n\n");
        }
    }
    if (i % 100 == 0 && !rareWord.isEmpty())
        text += QStringLiteral("The ") + rareWord + QStringLiteral(" came up again.\n");
    return text.toUtf8();
}

} // namespace detail

// A vault of `count` notes: the five role folders, subfolders of 100 notes, notes of about
// 700 bytes with front matter, headings, tags, links and task lines (or, with `shapes`
// lifelike, of the shapes and sizes of users' notes). With `padding`, each uniform note gets
// that many more bytes of prose; every hundredth note's prose names `rareWord`.
inline QString vaultOnDisk(int count, int padding = 0, const QString &rareWord = QString(),
                           NoteShapes shapes = NoteShapes::uniform)
{
    static QTemporaryDir base(QDir::tempPath() + QStringLiteral("/zelk-bench-XXXXXX"));
    const QString root = base.path() + QStringLiteral("/vault-") + QString::number(count) + QLatin1Char('-')
        + QString::number(padding) + (shapes == NoteShapes::lifelike ? QStringLiteral("-lifelike") : QString());
    if (QDir(root).exists())
        return root;
    const QStringList places = {QStringLiteral("Inbox"), QStringLiteral("Projects"), QStringLiteral("Areas"),
                                QStringLiteral("Resources"), QStringLiteral("Archive")};
    QDir().mkpath(root + QStringLiteral("/.zelk"));
    const QDateTime lastChanged = QDateTime::currentDateTimeUtc().addDays(-1);
    const QDate today = QDate::currentDate();
    Sequence random(quint64(count) + 1);
    for (int i = 0; i < count; ++i) {
        const QString folder = root + QLatin1Char('/') + places[i % places.size()] + QStringLiteral("/Topic ")
            + QString::number(i / 500);
        if (i % 500 < 5)
            QDir().mkpath(folder);
        QFile file(folder + QStringLiteral("/Note ") + QString::number(i) + QStringLiteral(".md"));
        file.open(QIODevice::WriteOnly);
        if (shapes == NoteShapes::lifelike)
            file.write(detail::lifelikeNote(i, count, random, today, rareWord));
        else
            file.write(QStringLiteral(
                "---\ntitle: Note %1\ntags: [work, topic%2]\n---\n# Note %1\n\n"
                "Some prose about #project/site%3 and [[Note %4]] with a link to [[Note %5|an alias]].\n"
                "A second paragraph mentions `inline code` and #idea, with a longer sentence that goes on\n"
                "for a while to give the note a realistic size and a few words more to read and scan.\n\n"
                "## Tasks\n- [ ] Call about %1 #due/2024-06-%6 #prio/high\n- [ ] Draft the outline #at/09:00\n"
                "- [x] Done already\n  - [ ] Nested step with [[Note %4]]\n\n"
                "```\ncode block with #notatag and - [ ] not a task\n```\n\nClosing line.\n")
                           .arg(i).arg(i % 50).arg(i % 7).arg((i + 1) % count).arg((i + 7) % count)
                           .arg(i % 28 + 1, 2, 10, QLatin1Char('0'))
                           .toUtf8());
        if (padding > 0 && shapes == NoteShapes::uniform) {
            static const QString prose = QStringLiteral(
                "More words about the week, the people met and what is left to decide, written the way "
                "notes usually are: in half sentences, with names, dates and a few numbers like 42.\n");
            QString extra;
            extra.reserve(padding + prose.size());
            if (i % 100 == 0 && !rareWord.isEmpty())
                extra += QStringLiteral("The ") + rareWord + QStringLiteral(" came up again.\n");
            while (extra.size() < padding)
                extra += prose;
            file.write(extra.toUtf8());
        }
        // Notes of a real vault were mostly changed long before a scan (a note changed just
        // before its reading is read again by the next scan, whatever its stamp says).
        file.setFileTime(lastChanged, QFileDevice::FileModificationTime);
    }
    return root;
}

} // namespace zelk::bench
