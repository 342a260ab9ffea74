/*
 * Lists the preset tag colours and turns stored hexadecimal text into a QColor. A tag's own colour
 * is looked up in the styler's current snapshot and read by parse, so a tag without an entry and a
 * text that does not read both give nullopt.
 */
#include "design/TagColors.h"

#include "design/MarkdownStyler.h"

#include "support/Regex.h"

namespace zelk::TagColors {

QList<TagColor> all()
{
    return {
        {QStringLiteral("C8483C"), QStringLiteral("Red")},
        {QStringLiteral("A86A12"), QStringLiteral("Amber")},
        {QStringLiteral("2F855A"), QStringLiteral("Green")},
        {QStringLiteral("1F6FA8"), QStringLiteral("Blue")},
        {QStringLiteral("84408F"), QStringLiteral("Purple")},
        {QStringLiteral("C0366B"), QStringLiteral("Pink")},
    };
}

std::optional<QColor> parse(const QString &text)
{
    // Qt's reader alone takes "0x", a sign and surrounding blanks; a stored colour is digits only.
    static const Regex hexadecimal(QStringLiteral("[0-9A-Fa-f]{1,8}"));
    if (!hexadecimal.matchesWhole(text))
        return std::nullopt;
    bool ok = false;
    const uint value = text.toUInt(&ok, 16);
    if (!ok)
        return std::nullopt;
    // Digits above the low six are dropped and short texts count from the right: "FF2F855A" gives
    // 2F855A, "FF" gives pure blue.
    return QColor(int((value >> 16) & 0xFF), int((value >> 8) & 0xFF), int(value & 0xFF));
}

std::optional<QColor> custom(const QString &tag)
{
    const QMap<QString, QString> &colors = MarkdownStyler::snapshot.appearance.tagColors;
    const auto found = colors.constFind(tag);
    if (found == colors.constEnd())
        return std::nullopt;
    return parse(*found);
}

} // namespace zelk::TagColors
