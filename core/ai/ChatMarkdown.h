// An assistant's answer as the chat screen shows it: a short list of display blocks (no full
// Markdown engine), wiki-link citations turned into "zelk-note:" links and read back from a
// click, and the notes an answer cites. Pure functions of text; nothing here touches a vault.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>

namespace zelk {

namespace ChatLinks {

inline constexpr QStringView scheme = u"zelk-note";

// Every [[Title]] or [[Title|label]] as the Markdown link [label](zelk-note:Title), the title
// percent-encoded except for letters, marks and digits.
QString linkingNotes(const QString &text);

// The note title a "zelk-note:" link points to (possibly empty); nothing for any other link or
// for an encoding that is not UTF-8.
std::optional<QString> noteTitle(const QString &url);
std::optional<QString> noteTitle(const QUrl &url);

} // namespace ChatLinks

struct ChatBlock
{
    enum class Kind { paragraph, heading, list, quote, code };

    struct Item
    {
        // "•" for an unordered item, "3." for an ordered one.
        QString marker;
        QString text;

        bool operator==(const Item &) const = default;
    };

    Kind kind = Kind::paragraph;
    // The text of every kind but a list.
    QString text;
    QList<Item> items;

    bool operator==(const ChatBlock &) const = default;

    static ChatBlock paragraph(const QString &text) { return {Kind::paragraph, text, {}}; }
    static ChatBlock heading(const QString &text) { return {Kind::heading, text, {}}; }
    static ChatBlock list(const QList<Item> &items) { return {Kind::list, {}, items}; }
    static ChatBlock quote(const QString &text) { return {Kind::quote, text, {}}; }
    static ChatBlock code(const QString &text) { return {Kind::code, text, {}}; }
};

namespace ChatMarkdown {

// Paragraphs, headings, lists, quotes and preformatted text (fenced code, table rows).
QList<ChatBlock> blocks(const QString &text);

// The distinct titles of the notes the text links, in order of first appearance.
QStringList citations(const QString &text);

} // namespace ChatMarkdown

} // namespace zelk
