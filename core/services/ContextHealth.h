// Context health checks: what makes the vault a poorer source of context (broken wiki links,
// duplicate notes, projects without a context note, stale, empty and unconnected reference
// notes). One pure pass over a snapshot: never touches the disk, never fails, keeps no state.
#pragma once

#include "vault/VaultSnapshot.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringView>
#include <array>
#include <optional>

namespace zelk {

struct ContextIssue
{
    enum class Kind { brokenLink, duplicate, missingContext, stale, empty, isolated };
    static constexpr std::array<QStringView, 6> rawValues{u"broken_link", u"duplicate", u"missing_context",
                                                          u"stale", u"empty", u"isolated"};

    Kind kind = Kind::brokenLink;
    QString path;  // the note's id, or the folder's id for missingContext
    QString title; // the note's title, or the folder's name
    bool isFolder = false;
    // brokenLink: the link text as the note holds it; duplicate: the id of the earlier note.
    std::optional<QString> detail;

    // Raw value of the kind, "|", path, "|", detail (empty when none): unique within one result.
    QString id() const;

    static QString rawValue(Kind kind);
    // Only an exactly equal raw value gives a kind.
    static std::optional<Kind> kindFromRawValue(QStringView rawValue);
    static const QList<Kind> &allKinds();

    bool operator==(const ContextIssue &) const = default;
};

size_t qHash(const ContextIssue &issue, size_t seed = 0);

struct ContextHealth
{
    static constexpr int staleAfterDays = 180;

    // Broken links, duplicates, missing context notes, stale, empty and isolated notes, in
    // that order.
    static QList<ContextIssue> check(const VaultSnapshot &snapshot, const QDateTime &now);
};

} // namespace zelk
