// The 19 formats the "/" completion offers: each with its title (a catalog key), the glyph of
// its row, English keywords and what choosing it does to the text (see EditorController).
// Plain values; matching is case- and diacritic-insensitive.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace zelk {

enum class SlashCommand {
    text, h1, h2, h3, bullet, numbered, task, quote, callout, code, query, mermaid, diagram, divider, bold,
    italic, link, tag, today
};

namespace SlashCommands {

// Every command in table order.
const std::vector<SlashCommand> &all();
// The case whose name is `raw` ("h2", "today"), if any.
std::optional<SlashCommand> fromName(const QString &raw);
QString name(SlashCommand command);
// Translated.
QString title(SlashCommand command);
QString glyph(SlashCommand command);
QString keywords(SlashCommand command);
// The commands whose title, else keywords, contain the query (all for an empty one), in
// table order.
std::vector<SlashCommand> matching(const QString &query);

} // namespace SlashCommands

} // namespace zelk
