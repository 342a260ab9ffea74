// The role a top-level folder plays (Inbox, Projects, ...), its stored raw values and the
// rule that recognises a role from a folder's name alone. Which folder plays which role in
// a given vault is the organisation's business, not this file's.
#pragma once

#include <QList>
#include <QString>
#include <QStringView>
#include <functional>
#include <optional>

namespace zelk {

struct Bucket
{
    enum Value : quint8 { inbox, projects, areas, resources, sources, archive, other };

    constexpr Bucket(Value v = other) : value(v) {}
    constexpr operator Value() const { return value; }

    // "Inbox", "Projects", "Areas", "Resources", "Sources", "Archive", "Other".
    QString rawValue() const;
    // Exactly one of the seven raw values (case-sensitive); nothing otherwise.
    static std::optional<Bucket> fromRawValue(QStringView text);
    // The seven roles in declaration order.
    static QList<Bucket> allCases();
    // The classic structure: projects, areas, resources, archive, inbox.
    static QList<Bucket> structure();
    // The role of `structure` a folder name spells out once leading numbering, blanks, "-",
    // "_" and "." are skipped ("01_projects", "2 - Areas"), compared case-insensitively.
    static std::optional<Bucket> matching(QStringView folderName);

    Value value;
};

inline size_t qHash(Bucket bucket, size_t seed = 0) { return ::qHash(int(bucket.value), seed); }

} // namespace zelk

template<>
struct std::hash<zelk::Bucket>
{
    size_t operator()(zelk::Bucket b) const noexcept { return std::hash<int>()(int(b.value)); }
};
