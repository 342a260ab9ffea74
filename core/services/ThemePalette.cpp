#include "services/ThemePalette.h"

#include "support/Text.h"

#include <QHash>
#include <QString>
#include <cmath>

namespace zelk {

namespace {

// A hexadecimal number as the theme format writes it: an optional sign, then ASCII hex digits,
// at most FFFFFFFF; a minus sign only with the value zero. No prefix, no blanks.
std::optional<quint32> parseHex(QStringView text)
{
    bool negative = false;
    if (!text.isEmpty() && (text.front() == u'+' || text.front() == u'-')) {
        negative = text.front() == u'-';
        text = text.mid(1);
    }
    if (text.isEmpty())
        return std::nullopt;
    quint64 value = 0;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        int digit;
        if (u >= u'0' && u <= u'9')
            digit = u - u'0';
        else if (u >= u'a' && u <= u'f')
            digit = u - u'a' + 10;
        else if (u >= u'A' && u <= u'F')
            digit = u - u'A' + 10;
        else
            return std::nullopt;
        value = value * 16 + quint64(digit);
        if (value > 0xFFFFFFFFull)
            return std::nullopt;
    }
    if (negative && value != 0)
        return std::nullopt;
    return quint32(value);
}

// Cuts at LF, except an LF right after a CR: the pair is one character that breaks no line.
// Empty lines are dropped.
std::vector<QStringView> bodyLines(QStringView text)
{
    std::vector<QStringView> lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'\n' || (i > 0 && text[i - 1] == u'\r'))
            continue;
        if (i > start)
            lines.push_back(text.mid(start, i - start));
        start = i + 1;
    }
    if (text.size() > start)
        lines.push_back(text.mid(start));
    return lines;
}

double linear(quint32 byte)
{
    const double c = double(byte & 0xFF) / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

} // namespace

std::optional<ThemePalette> ThemePalette::parse(QStringView body)
{
    QHash<QString, quint32> values;
    for (QStringView line : bodyLines(body)) {
        // Leading colons are skipped; the key runs to the next colon and the value is all the
        // rest, further colons included. A piece that would be empty is no piece.
        qsizetype keyStart = 0;
        while (keyStart < line.size() && line[keyStart] == u':')
            ++keyStart;
        const qsizetype colon = line.indexOf(u':', keyStart);
        if (keyStart == line.size() || colon < 0 || colon + 1 == line.size())
            return std::nullopt;
        const QString key = Text::trimBlanks(line.mid(keyStart, colon - keyStart));
        const auto value = parseHex(Text::trimBlanks(line.mid(colon + 1)));
        if (!value)
            return std::nullopt;
        values.insert(key, *value);
    }
    const auto accent = values.constFind(QStringLiteral("accent"));
    const auto accentText = values.constFind(QStringLiteral("accentText"));
    const auto accentSoft = values.constFind(QStringLiteral("accentSoft"));
    const auto surface = values.constFind(QStringLiteral("surface"));
    const auto end = values.constEnd();
    if (accent == end || accentText == end || accentSoft == end || surface == end)
        return std::nullopt;
    return ThemePalette{*accent, *accentText, *accentSoft, *surface};
}

double ThemePalette::luminance(quint32 colour)
{
    return 0.2126 * linear(colour >> 16) + 0.7152 * linear(colour >> 8) + 0.0722 * linear(colour);
}

double ThemePalette::contrast(quint32 a, quint32 b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace zelk
