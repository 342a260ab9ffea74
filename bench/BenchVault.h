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

// A vault of `count` notes: the five role folders, subfolders of 100 notes, notes of about
// 700 bytes with front matter, headings, tags, links and task lines. With `padding`, each note
// gets that many more bytes of prose; every hundredth note's prose names `rareWord`.
inline QString vaultOnDisk(int count, int padding = 0, const QString &rareWord = QString())
{
    static QTemporaryDir base(QDir::tempPath() + QStringLiteral("/zelk-bench-XXXXXX"));
    const QString root = base.path() + QStringLiteral("/vault-") + QString::number(count) + QLatin1Char('-')
        + QString::number(padding);
    if (QDir(root).exists())
        return root;
    const QStringList places = {QStringLiteral("Inbox"), QStringLiteral("Projects"), QStringLiteral("Areas"),
                                QStringLiteral("Resources"), QStringLiteral("Archive")};
    QDir().mkpath(root + QStringLiteral("/.zelk"));
    const QDateTime lastChanged = QDateTime::currentDateTimeUtc().addDays(-1);
    for (int i = 0; i < count; ++i) {
        const QString folder = root + QLatin1Char('/') + places[i % places.size()] + QStringLiteral("/Topic ")
            + QString::number(i / 500);
        if (i % 500 < 5)
            QDir().mkpath(folder);
        QFile file(folder + QStringLiteral("/Note ") + QString::number(i) + QStringLiteral(".md"));
        file.open(QIODevice::WriteOnly);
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
        if (padding > 0) {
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
