// The role a top-level folder plays (Inbox, Projects, ...), its stored raw values and the
// rule that recognises a role from a folder's name alone. Which folder plays which role in
// a given vault is the organisation's business, not this file's.
#pragma once

#include "support/RawValue.h"

#include <QList>
#include <QString>
#include <QStringView>
#include <functional>
#include <optional>

namespace zelk {

struct Bucket : RawValueEnum<Bucket>
{
    enum Value : quint8 { inbox, projects, areas, resources, sources, archive, other };
    static constexpr std::array<QStringView, 7> rawValues{u"Inbox", u"Projects", u"Areas", u"Resources",
                                                          u"Sources", u"Archive", u"Other"};

    constexpr Bucket(Value v = other) : value(v) {}
    constexpr operator Value() const { return value; }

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
