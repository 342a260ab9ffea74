// The six colours a tag can be given, and the reading of a stored colour text. The text is
// what the vault's appearance file keeps for the tag: hexadecimal RRGGBB without "#".
// Main thread only.
#pragma once

#include <QColor>
#include <QList>
#include <QMap>
#include <QString>
#include <optional>

namespace zelk {

struct TagColor
{
    // Six upper-case hexadecimal digits, as stored.
    QString hex;
    // Catalog key, translated when shown.
    QString name;

    friend bool operator==(const TagColor &, const TagColor &) = default;
};

namespace TagColors {

// Red, Amber, Green, Blue, Purple, Pink: the menu's order.
QList<TagColor> all();

// A stored colour text read as 0xRRGGBB: only one to eight hexadecimal digits and nothing
// else count ("0x2F855A", "#2F855A", " C8483C" and "" do not); the low 24 bits are the colour.
std::optional<QColor> parse(const QString &text);

// The custom colour of a tag, if its stored text reads: from the tag colours of the snapshot
// the styler holds (MarkdownStyler::snapshot), read when a chip is painted.
std::optional<QColor> custom(const QString &tag);

} // namespace TagColors

} // namespace zelk
