// Generated in-memory vaults for the benchmarks: a snapshot of the given size whose notes link
// to each other and share tags, repeatable from run to run (a fixed pseudo-random sequence).
#pragma once

#include "vault/VaultSnapshot.h"

#include <QDateTime>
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

} // namespace zelk::bench
