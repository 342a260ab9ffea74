/*
 * Answers each question about a slash command from one constant table. The enumerator's value is
 * its row number, so name, glyph, keywords and title are read straight from the row, while looking
 * up a name or a typed query walks the rows from the top. That makes table order the order of the
 * full list and of the matches. Titles are stored as catalog keys and translated at each call.
 */
#include "views/editor/SlashCommand.h"

#include "design/Catalog.h"
#include "support/Text.h"

#include <iterator>

namespace zelk::SlashCommands {

namespace {

struct Entry
{
    SlashCommand command;
    const char *name;
    // The untranslated key; title() turns it into the text shown.
    const char *title;
    const char16_t *glyph;
    const char *keywords;
};

// The titles are catalog keys, marked for the translation tools where they are looked up.
constexpr Entry entries[] = {
    {SlashCommand::text, "text", QT_TRANSLATE_NOOP("Catalog", "Text"), u"Aa", "text paragraph plain"},
    {SlashCommand::h1, "h1", QT_TRANSLATE_NOOP("Catalog", "Heading 1"), u"H1", "h1 heading title"},
    {SlashCommand::h2, "h2", QT_TRANSLATE_NOOP("Catalog", "Heading 2"), u"H2", "h2 heading title"},
    {SlashCommand::h3, "h3", QT_TRANSLATE_NOOP("Catalog", "Heading 3"), u"H3", "h3 heading title"},
    {SlashCommand::bullet, "bullet", QT_TRANSLATE_NOOP("Catalog", "Bulleted list"), u"\u2022", "bullet list ul"},
    {SlashCommand::numbered, "numbered", QT_TRANSLATE_NOOP("Catalog", "Numbered list"), u"1.", "numbered list ol"},
    {SlashCommand::task, "task", QT_TRANSLATE_NOOP("Catalog", "Task"), u"[ ]", "task todo check"},
    {SlashCommand::quote, "quote", QT_TRANSLATE_NOOP("Catalog", "Quote"), u"\u201D", "quote blockquote"},
    {SlashCommand::callout, "callout", QT_TRANSLATE_NOOP("Catalog", "Callout"), u"!", "callout admonition note tip warning"},
    {SlashCommand::code, "code", QT_TRANSLATE_NOOP("Catalog", "Code block"), u"{ }", "code snippet"},
    {SlashCommand::query, "query", QT_TRANSLATE_NOOP("Catalog", "Note list"), u"?", "query dataview list view table"},
    {SlashCommand::mermaid, "mermaid", QT_TRANSLATE_NOOP("Catalog", "Mermaid diagram"), u"M", "mermaid diagram flowchart chart"},
    {SlashCommand::diagram, "diagram", QT_TRANSLATE_NOOP("Catalog", "Diagram"), u"\u25C7", "diagram canvas drawing embed"},
    {SlashCommand::divider, "divider", QT_TRANSLATE_NOOP("Catalog", "Divider"), u"\u2014", "divider line rule hr"},
    {SlashCommand::bold, "bold", QT_TRANSLATE_NOOP("Catalog", "Bold"), u"B", "bold strong"},
    {SlashCommand::italic, "italic", QT_TRANSLATE_NOOP("Catalog", "Italic"), u"I", "italic em"},
    {SlashCommand::link, "link", QT_TRANSLATE_NOOP("Catalog", "Link a note"), u"@", "link note mention"},
    {SlashCommand::tag, "tag", QT_TRANSLATE_NOOP("Catalog", "Add a tag"), u"#", "tag label"},
    {SlashCommand::today, "today", QT_TRANSLATE_NOOP("Catalog", "Today's date"), u"31", "date today"},
};

// Runs at compile time, because entry() trusts the position of a row. Swapping the h1 and h2 rows
// would put the value 2 at index 1 and stop the build. Adding a row means raising the 19 as well.
constexpr bool inTableOrder()
{
    for (int i = 0; i < int(std::size(entries)); ++i)
        if (int(entries[i].command) != i)
            return false;
    return std::size(entries) == 19;
}
static_assert(inTableOrder(), "one entry per command, in the enumeration's order");

// The index is not checked, so `command` must be one of the enumerators.
const Entry &entry(SlashCommand command) { return entries[int(command)]; }

} // namespace

const std::vector<SlashCommand> &all()
{
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid.
    static const std::vector<SlashCommand> commands = [] {
        std::vector<SlashCommand> list;
        for (const Entry &e : entries)
            list.push_back(e.command);
        return list;
    }();
    return commands;
}

std::optional<SlashCommand> fromName(const QString &raw)
{
    // An exact, case-sensitive comparison: "h2" is found, "H2" is not.
    for (const Entry &e : entries)
        if (raw == QLatin1StringView(e.name))
            return e.command;
    return std::nullopt;
}

QString name(SlashCommand command) { return QString::fromLatin1(entry(command).name); }
QString title(SlashCommand command) { return Catalog::tr(entry(command).title); }
QString glyph(SlashCommand command) { return QString::fromUtf16(entry(command).glyph); }
QString keywords(SlashCommand command) { return QString::fromLatin1(entry(command).keywords); }

std::vector<SlashCommand> matching(const QString &query)
{
    if (query.isEmpty())
        return all();
    std::vector<SlashCommand> found;
    // The translated title and the English keywords are both searched, so English words keep
    // working in other languages. The query must appear as one unbroken piece: "list" finds
    // bullet, numbered and query, but "h1 title" misses the keywords "h1 heading title".
    for (const Entry &e : entries)
        if (Text::containsIgnoringCaseAndDiacritics(title(e.command), query) ||
            Text::containsIgnoringCaseAndDiacritics(QString::fromLatin1(e.keywords), query))
            found.push_back(e.command);
    return found;
}

} // namespace zelk::SlashCommands
