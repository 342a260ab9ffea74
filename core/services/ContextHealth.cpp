/*
 * Checks a vault snapshot for context that needs attention and returns the findings as one flat
 * list. ContextHealth::check() first narrows the notes to candidates, then runs the checks one
 * after another, so issues come out grouped: broken links, duplicates, projects without context,
 * stale, empty, isolated. The candidates are pointers into the snapshot, which must therefore stay
 * alive and unchanged during the check. Only the project check looks at folders; the others report
 * notes.
 */
#include "services/ContextHealth.h"

#include "services/ProjectContext.h"
#include "services/Sources.h"
#include "support/RawValue.h"
#include "support/Text.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace zelk {

namespace {

const QString meetingTranscriptTag = QStringLiteral("meeting-transcript");

// Application pages, Sources and Archive, meeting transcripts and imported conversations are
// material the user does not curate as context; the note checks leave them alone.
bool isCandidate(const Note &note)
{
    // The bucket is tested as well as the tags, so an untagged note in Sources or Archive is left
    // out too.
    if (note.isZelkPage || note.bucket == Bucket::sources || note.bucket == Bucket::archive)
        return false;
    return !note.tags.contains(meetingTranscriptTag) && !note.tags.contains(Sources::conversationTag);
}

// Lower case, split at white space of any kind, joined by single spaces; composed, so that
// canonically equivalent texts (a decomposed accent from a file name) give the same key.
QString normalised(const QString &text)
{
    return Text::normalizedNFC(Text::collapseWhiteSpace(text.toLower()));
}

// Whether the text has at least `count` user-perceived characters, without counting them all.
bool hasAtLeastCharacters(const QString &text, int count)
{
    // A character takes at least one UTF-16 unit, so a text with fewer units than `count` can't
    // have enough characters.
    if (text.size() < count)
        return false;
    // Cuts to one character less than asked and looks for a remainder. With 40, a text of 39
    // characters survives the cut whole and fails, while one of 40 loses its last and passes.
    return Text::firstCharacters(text, count - 1).size() < text.size();
}

// Shorter bodies are never compared, so two notes that hold only the same brief line aren't called
// duplicates.
constexpr int longBodyCharacters = 40;

void addBrokenLinks(const VaultSnapshot &snapshot, const QList<const Note *> &candidates,
                    QList<ContextIssue> &issues)
{
    QSet<QString> known;
    known.reserve(snapshot.notes.size() * 2);
    // Every note counts as a target, not only the candidates, so a link into the archive isn't
    // broken. A note can be named by its title or its file name.
    for (const Note &note : snapshot.notes) {
        known.insert(BacklinkIndex::key(note.title));
        known.insert(BacklinkIndex::key(note.fileName()));
    }
    for (const Note *note : candidates) {
        QStringList links = note->links;
        // Sorting makes the order of issues independent of where the links stand in the note.
        std::sort(links.begin(), links.end(), Text::codePointLess);
        // Repeats are exactly equal texts: a composed and a decomposed accent are one link.
        QSet<QString> seen;
        for (const QString &link : std::as_const(links)) {
            const QString form = Text::normalizedNFC(link);
            if (seen.contains(form))
                continue;
            seen.insert(form);
            // Cuts at the first heading or alias mark: "Plan#Goals|see" is looked up as "Plan".
            // Without a mark the whole link is used.
            qsizetype cut = link.size();
            for (qsizetype i = 0; i < link.size(); ++i) {
                if (link[i] == u'#' || link[i] == u'|') {
                    cut = i;
                    break;
                }
            }
            const QString target = BacklinkIndex::key(link.left(cut));
            // An empty target such as "#Goals" points within the note itself. A target with a dot,
            // such as "photo.png", may name a file and is not judged.
            if (target.isEmpty() || target.contains(u'.') || known.contains(target))
                continue;
            issues.append(ContextIssue{ContextIssue::Kind::brokenLink, note->id, note->title, false, link});
        }
    }
}

void addDuplicates(const QList<const Note *> &candidates, QList<ContextIssue> &issues)
{
    // Ordered by id, so which note counts as the first and which as its duplicate doesn't depend
    // on the scan order.
    QList<const Note *> byID = candidates;
    std::stable_sort(byID.begin(), byID.end(),
                     [](const Note *a, const Note *b) { return Text::codePointLess(a->id, b->id); });
    QHash<QString, QString> owners; // key → id of the first note that had it
    owners.reserve(byID.size() * 2);
    for (const Note *note : std::as_const(byID)) {
        // The prefixes keep one note's title from matching another's body. The title key comes
        // first, so a title match is the one reported.
        QStringList keys{QStringLiteral("title:") + normalised(note->title)};
        const QString body = normalised(note->body);
        if (hasAtLeastCharacters(body, longBodyCharacters))
            keys.append(QStringLiteral("body:") + body);

        for (const QString &key : std::as_const(keys)) {
            const auto owner = owners.constFind(key);
            if (owner != owners.cend()) {
                issues.append(ContextIssue{ContextIssue::Kind::duplicate, note->id, note->title, false, *owner});
                // One issue per note, even when both title and body match.
                break;
            }
        }
        // Keys are added only after the check, so a note can't match itself. A duplicate still
        // adds its new keys: if B repeats A's title but has its own long body, a later C with that
        // body is reported against B.
        for (const QString &key : std::as_const(keys)) {
            if (!owners.contains(key))
                owners.insert(key, note->id);
        }
    }
}

void addMissingContext(const VaultSnapshot &snapshot, QList<ContextIssue> &issues)
{
    const std::optional<FolderNode> projects = snapshot.bucket(Bucket::projects);
    if (!projects)
        return;
    for (const FolderNode &folder : projects->folders) {
        // Looks only at folders directly inside the projects folder. One without any notes,
        // subfolders included, isn't reported.
        if (!ProjectContext::context(folder) && folder.noteCount() >= 1)
            issues.append(ContextIssue{ContextIssue::Kind::missingContext, folder.id, folder.name, true, std::nullopt});
    }
}

} // namespace

QString ContextIssue::id() const
{
    // The detail keeps several broken links of one note apart; without a detail the id ends in
    // "|".
    return rawValue(kind) + u'|' + path + u'|' + detail.value_or(QString());
}

QString ContextIssue::rawValue(Kind kind)
{
    // The kind's number is the index, so rawValues must keep the order of the enum.
    return rawValues[std::size_t(kind)].toString();
}

std::optional<ContextIssue::Kind> ContextIssue::kindFromRawValue(QStringView rawValue)
{
    return caseWithRawValue<Kind>(rawValue, rawValues);
}

const QList<ContextIssue::Kind> &ContextIssue::allKinds()
{
    static const QList<Kind> kinds = [] {
        QList<Kind> all;
        for (std::size_t i = 0; i < rawValues.size(); ++i)
            all.append(Kind(i));
        return all;
    }();
    return kinds;
}

size_t qHash(const ContextIssue &issue, size_t seed)
{
    // Whether a detail exists is hashed apart from its text, so none and an empty one feed
    // different values.
    return qHashMulti(seed, int(issue.kind), issue.path, issue.title, issue.isFolder,
                      issue.detail.value_or(QString()), issue.detail.has_value());
}

QList<ContextIssue> ContextHealth::check(const VaultSnapshot &snapshot, const QDateTime &now)
{
    QList<const Note *> candidates;
    candidates.reserve(snapshot.notes.size());
    for (const Note &note : snapshot.notes) {
        if (isCandidate(note))
            candidates.append(&note);
    }

    QList<ContextIssue> issues;
    addBrokenLinks(snapshot, candidates, issues);
    addDuplicates(candidates, issues);
    addMissingContext(snapshot, issues);

    const auto noteIssue = [](ContextIssue::Kind kind, const Note *note) {
        return ContextIssue{kind, note->id, note->title, false, std::nullopt};
    };

    // A fixed interval, not calendar days.
    const QDateTime cutoff = now.addSecs(-qint64(staleAfterDays) * 86400);
    for (const Note *note : std::as_const(candidates)) {
        // Strictly older: a note modified exactly at the cutoff isn't stale yet.
        if (note->bucket == Bucket::resources && note->modified < cutoff)
            issues.append(noteIssue(ContextIssue::Kind::stale, note));
    }
    for (const Note *note : std::as_const(candidates)) {
        // A body of nothing but white space counts as empty.
        if (Text::trimWhiteSpace(note->body.text()).isEmpty())
            issues.append(noteIssue(ContextIssue::Kind::empty, note));
    }

    // The backlink index is built once, and only when some note needs the question answered.
    std::optional<BacklinkIndex> backlinks;
    for (const Note *note : std::as_const(candidates)) {
        // One link or one tag is enough to count as connected, and these cheap tests spare most
        // lookups in the index.
        if (note->bucket != Bucket::resources || !note->links.isEmpty() || !note->tags.isEmpty())
            continue;
        if (!backlinks)
            backlinks.emplace(snapshot);
        if (!backlinks->hasBacklinks(*note))
            issues.append(noteIssue(ContextIssue::Kind::isolated, note));
    }
    return issues;
}

} // namespace zelk
