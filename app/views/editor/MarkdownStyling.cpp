// The styling pass: each construct's pattern enumerated once over the whole text, in a fixed
// order, a later pass overriding what an earlier one set on the same characters. Styles are
// kept per character as indices into a small table of distinct styles, so a pass costs only
// the characters it touches; side entries are dropped when a later pass replaces every
// attribute under their first character (a fence or a picture over them).
#include "design/Catalog.h"
#include "design/DiagramSnapshot.h"
#include "design/DisplayText.h"
#include "design/MarkdownStyler.h"
#include "design/MermaidRenderer.h"
#include "design/Theme.h"
#include "support/Regex.h"
#include "vault/NoteQuery.h"
#include "views/editor/StyleResult.h"
#include "views/editor/TableRenderer.h"
#include "views/editor/VaultImages.h"

#include <QGuiApplication>
#include <QHash>
#include <algorithm>

namespace zelk {

namespace {

// The enumerators index the table in pattern(), so both lists must keep the same order;
// patternCount gives the table its size. The order in which the passes run is set by the calls in
// decorate(), not here.
enum Pattern {
    heading, bold, italic, code, bullet, numbered, quote, rule, fence, task, callout, table,
    imageEmbed, imageLink, webLink, noteLink, diagramEmbed, tag, patternCount
};

// The table is built on the first call and reused by later ones. The group numbers belong to the
// contract with decorate(): in bold, for instance, groups 1 and 3 are the asterisks and 2 the
// text, so adding a capturing group shifts what a pass styles. Use (?:...) for grouping alone.
const Regex &pattern(Pattern which)
{
    static const Regex compiled[patternCount] = {
        Regex(QStringLiteral("^(#{1,3}) (.+)$"), Regex::Multiline),
        Regex(QStringLiteral("(\\*\\*)(?=\\S)(.+?)(?<=\\S)(\\*\\*)")),
        Regex(QStringLiteral("(?<![*\\w])(\\*)(?=[^\\s*])([^*\\n]+?)(\\*)(?![*\\w])")),
        Regex(QStringLiteral("`[^`\\n]+`")),
        Regex(QStringLiteral("^\\s*(- )(?!\\[[ xX]\\] )"), Regex::Multiline),
        Regex(QStringLiteral("^\\s*(\\d+\\.) "), Regex::Multiline),
        Regex(QStringLiteral("^(> )(.*)$"), Regex::Multiline),
        Regex(QStringLiteral("^---$"), Regex::Multiline),
        Regex(QStringLiteral("^```[^\\n]*\\n[\\s\\S]*?^```$"), Regex::Multiline),
        Regex(QStringLiteral("^\\s*(- \\[([ xX])\\] )(.*)$"), Regex::Multiline),
        Regex(QStringLiteral("^(> \\[!(note|tip|info|warning|danger)\\][ \\t]*)(.*)((?:\\n>.*)*)$"),
              Regex::Multiline | Regex::CaseInsensitive),
        Regex(QStringLiteral("^[ \\t]*\\|?[^\\n]*\\|[^\\n]*\\n[ \\t]*\\|?[ \\t:|-]*-[ \\t:|-]*\\n"
                             "(?:[ \\t]*\\|?[^\\n]*\\|[^\\n]*(?:\\n|$))*"),
              Regex::Multiline),
        Regex(QStringLiteral("^!\\[\\[([^\\]\\n]+\\.(?:png|jpe?g|gif|webp|heic))(?:\\|[^\\]\\n]*)?\\]\\][ \\t]*$"),
              Regex::Multiline | Regex::CaseInsensitive),
        Regex(QStringLiteral("^!\\[[^\\]\\n]*\\]\\((?!https?:)([^)\\n]+\\.(?:png|jpe?g|gif|webp|heic))\\)[ \\t]*$"),
              Regex::Multiline | Regex::CaseInsensitive),
        Regex(QStringLiteral("(?<!!)(\\[)([^\\]\\n]+)(\\]\\()(https?://[^)\\s]+)(\\))")),
        Regex(QStringLiteral("(?<!!)(\\[\\[)([^\\]\\n]+)(\\]\\])")),
        Regex(QStringLiteral("^!\\[\\[([^\\]\\n]+)\\.canvas\\]\\][ \\t]*$"), Regex::Multiline),
        Regex(QStringLiteral("(?<![\\w/#])#[\\p{L}][\\p{L}\\p{N}_/-]*")),
    };
    return compiled[which];
}

// Hashes the same fields that tell two styles apart. A field missing here would merely cause more
// collisions, since StyleKey's comparison has the last word.
size_t hashStyle(const TextStyle &s)
{
    return qHashMulti(0, quint8(s.family), s.size, s.weight, s.italic, s.underline, s.strike, quint8(s.ink),
                      quint8(s.fill), s.room);
}

// Gives TextStyle a hash and an equality under a type of this namespace, so that it can be a QHash
// key in Styling::intern().
struct StyleKey
{
    TextStyle style;
    friend bool operator==(const StyleKey &, const StyleKey &) = default;
};
size_t qHash(const StyleKey &key, size_t seed = 0) { return hashStyle(key.style) ^ seed; }

TextStyle font(TextStyle::Family family, float size, QFont::Weight weight)
{
    TextStyle style;
    style.family = family;
    style.size = size;
    style.weight = quint16(weight);
    return style;
}

TextStyle ink(TextStyle::Ink ink)
{
    TextStyle style;
    style.ink = ink;
    return style;
}

// Expects the kind in lower case, which the callout pass sees to because its pattern ignores case.
// "info" has no branch of its own and shares the look of "note" through the last return.
TextStyle::Fill calloutFill(const QString &kind)
{
    if (kind == u"tip")
        return TextStyle::Fill::tip;
    if (kind == u"warning")
        return TextStyle::Fill::warning;
    if (kind == u"danger")
        return TextStyle::Fill::danger;
    return TextStyle::Fill::note;
}

TextStyle::Ink calloutInk(TextStyle::Fill fill)
{
    switch (fill) {
    case TextStyle::Fill::tip: return TextStyle::Ink::green;
    case TextStyle::Fill::warning: return TextStyle::Ink::amber;
    case TextStyle::Fill::danger: return TextStyle::Ink::danger;
    default: return TextStyle::Ink::accent;
    }
}

// The working state of one pass. Positions are offsets into m_text, which is a view, so the text
// behind it must outlive the object. Style index 0 is the untouched base look. Passes call set,
// replace, hide and the entry methods in the order they should override each other; result() then
// folds the characters into runs.
class Styling
{
public:
    Styling(QStringView text, const std::optional<TextRange> &active, qreal width)
        : m_text(text), m_active(active), m_width(width), m_index(size_t(text.size()), 0)
    {
        // Seeds the table and its reverse lookup with the default style as index 0, the value
        // m_index is filled with. Both are needed: without the lookup entry, an equal style would
        // get a second index and show up as a run.
        m_styles.push_back(TextStyle{});
        m_interned.insert(StyleKey{TextStyle{}}, 0);
    }

    QStringView text() const { return m_text; }
    const std::optional<TextRange> &active() const { return m_active; }
    qreal width() const { return m_width; }

    // Inside the caret's line: its start ≤ index < its end.
    bool onActiveLine(qsizetype index) const { return m_active && m_active->contains(index); }
    // The caret line's start lies inside [from, to).
    bool activeStartsIn(qsizetype from, qsizetype to) const
    {
        return m_active && m_active->start >= from && m_active->start < to;
    }

    // Sets the given fields over [from, to).
    void set(qsizetype from, qsizetype to, const TextStyle &style)
    {
        apply(from, to, [&](const TextStyle &beneath) { return style.over(beneath); });
    }
    // Every attribute over [from, to) becomes `style`, side entries there included.
    void replace(qsizetype from, qsizetype to, const TextStyle &style)
    {
        apply(from, to, [&](const TextStyle &) { return style; });
        // The stamps are allocated at the first replacement, so a text without fences or pictures
        // does not pay for them.
        if (m_replaced.empty())
            m_replaced.assign(m_index.size(), 0);
        // One counter numbers replacements and entries alike, which is how kept() knows what came
        // first. A badge set at step 3 under a fence replaced at step 4 is dropped; a picture
        // entered at step 6 after its own replacement at step 5 stays.
        const quint32 step = ++m_step;
        // The maximum turns a reversed range into an empty one. Unlike in apply(), the bounds are
        // not clamped here, so they have to lie within the text.
        std::fill(m_replaced.begin() + from, m_replaced.begin() + std::max(from, to), step);
    }
    // Markup: dimmed on the caret's line, otherwise next to no room and invisible.
    void hide(qsizetype from, qsizetype to)
    {
        if (from >= to)
            return;
        // The first character decides for the whole range, so the markup passed in must not reach
        // across lines.
        if (onActiveLine(from))
            set(from, to, ink(TextStyle::Ink::ink3));
        else
            set(from, to, TextStyle::hidden());
    }
    void hideGroup(const RegexMatch &match, int group)
    {
        // A group that took no part in the match has no usable offsets and is skipped.
        if (match.matched(group))
            hide(match.start(group), match.end(group));
    }

    // Styles the characters and records two entries over the same range, the badge to be drawn and
    // the link to be followed. Each has its own step, but a later replacement of the first
    // character drops both.
    void badge(qsizetype from, qsizetype to, const QString &target)
    {
        TextStyle style = font(TextStyle::Family::system, 14, QFont::Medium);
        style.ink = TextStyle::Ink::link;
        set(from, to, style);
        m_badges.push_back({{{from, to - from}}, ++m_step});
        link(from, to, target);
    }
    void link(qsizetype from, qsizetype to, const QString &target)
    {
        m_links.push_back({{{from, to - from}, target}, ++m_step});
    }
    // Records the mark without touching the text; the passes give the characters beneath a clear
    // ink themselves, so that the mark takes their place.
    void mark(qsizetype index, StyleMark::Kind kind) { m_marks.push_back({{index, kind}, ++m_step}); }
    void diagram(qsizetype index, const QString &name) { m_diagrams.push_back({{index, name}, ++m_step}); }
    void fences(std::vector<TextRange> ranges) { m_fences = std::move(ranges); }

    // Hides the source under a picture and reserves the picture's height on the last source line.
    // The replacement has to come before the entry is pushed: the entry then has the higher step
    // and outlives it, while badges and links set earlier in the range are dropped.
    void attach(const DrawnImage &image, qsizetype from, qsizetype to)
    {
        if (from >= to)
            return;
        TextStyle hidden = TextStyle::hidden();
        hidden.family = TextStyle::Family::system;
        replace(from, to, hidden);
        // Pictures shrink to the width but are never enlarged, and a width of 0 means no limit. At
        // width 560, a picture of 1120 by 800 gets scale 0.5 and a room of 400 + 14 = 414. The
        // inner maximum avoids dividing by a zero width.
        const qreal scale = m_width > 0 ? std::min<qreal>(1, m_width / std::max<qreal>(image.size.width(), 1)) : 1;
        // The line of the last character: after the last line feed before it.
        qsizetype lastLine = from;
        // Searching from to - 2 skips a line feed that is itself the last character. For
        // "```\nab\n```" with from 0 and to 10, the search starts at 8, finds the feed at 6 and
        // makes 7 the last line's start. The condition also keeps the search position from going
        // negative, which lastIndexOf would count from the end.
        if (to - 2 >= from) {
            const qsizetype feed = m_text.lastIndexOf(u'\n', to - 2);
            if (feed >= from)
                lastLine = feed + 1;
        }
        TextStyle room = hidden;
        // The room goes on one line alone; set on the whole range, a source of several lines would
        // reserve the height once per line.
        room.room = float(scale * image.size.height() + 14);
        set(lastLine, to, room);
        m_images.push_back({{{from, to - from}, image}, ++m_step});
    }

    // Folds neighbouring characters with the same index into runs. They come out in order and
    // never overlap, which the binary searches in edited() and replacePart() depend on.
    StyleResult result() const
    {
        StyleResult result;
        for (qsizetype i = 0, n = qsizetype(m_index.size()); i < n;) {
            const quint16 at = m_index[size_t(i)];
            qsizetype j = i + 1;
            while (j < n && m_index[size_t(j)] == at)
                ++j;
            // Characters in the base look yield no run, so gaps between runs mean the default
            // style.
            if (at != 0)
                result.runs.push_back({{i, j - i}, m_styles[at]});
            i = j;
        }
        kept(m_badges, result.badges, [](const StyleBadge &b) { return b.range.start; });
        kept(m_marks, result.marks, [](const StyleMark &m) { return m.index; });
        kept(m_links, result.links, [](const StyleLink &l) { return l.range.start; });
        kept(m_images, result.images, [](const StyleImage &i) { return i.range.start; });
        kept(m_diagrams, result.diagrams, [](const StyleDiagram &d) { return d.index; });
        result.fences = m_fences;
        return result;
    }

private:
    // A side entry with the step at which it was made, to be compared in kept() with the stamps of
    // later replacements.
    template<typename T>
    struct Entry
    {
        T value;
        quint32 step;
    };

    template<typename Change>
    void apply(qsizetype from, qsizetype to, const Change &change)
    {
        // Clamping lets a caller pass a range that sticks out of the text; an empty or reversed
        // one changes nothing.
        from = std::max<qsizetype>(from, 0);
        to = std::min<qsizetype>(to, qsizetype(m_index.size()));
        // Neighbouring characters mostly share a style: remember the last translation.
        quint16 lastOld = 0xFFFF, lastNew = 0;
        for (qsizetype i = from; i < to; ++i) {
            quint16 &at = m_index[size_t(i)];
            if (at != lastOld) {
                lastOld = at;
                // The change returns a new style by value before intern() may append to m_styles,
                // so the reference into the vector is no longer used when the vector reallocates.
                lastNew = intern(change(m_styles[at]));
            }
            at = lastNew;
        }
    }

    // Returns the index of an equal style or appends a new one. Equal styles therefore always
    // share an index, and result() can compare indices instead of styles.
    quint16 intern(const TextStyle &style)
    {
        const auto found = m_interned.constFind(StyleKey{style});
        if (found != m_interned.cend())
            return *found;
        const auto index = quint16(m_styles.size());
        m_styles.push_back(style);
        m_interned.insert(StyleKey{style}, index);
        return index;
    }

    // The entries not replaced after they were set, in the order of the text.
    template<typename T, typename Start>
    void kept(const std::vector<Entry<T>> &entries, std::vector<T> &into, const Start &start) const
    {
        for (const Entry<T> &entry : entries) {
            const qsizetype at = start(entry.value);
            // Strictly smaller means the last replacement of the entry's first character came
            // before the entry. With no replacement at all, or a start past the stamped
            // characters, the entry stays.
            if (m_replaced.empty() || at >= qsizetype(m_replaced.size()) || m_replaced[size_t(at)] < entry.step)
                into.push_back(entry.value);
        }
        // Passes add entries construct by construct, not by position, while linkAt(), imageAt()
        // and the cutting of entries search by start. The stable sort leaves entries with the same
        // start in the order they were set.
        std::stable_sort(into.begin(), into.end(), [&](const T &a, const T &b) { return start(a) < start(b); });
    }

    QStringView m_text;
    std::optional<TextRange> m_active;
    qreal m_width;
    std::vector<quint16> m_index;
    std::vector<TextStyle> m_styles;
    QHash<StyleKey, quint16> m_interned;
    // Per character, the step of the last replace() over it, 0 for none; empty until the first
    // replacement.
    std::vector<quint32> m_replaced;
    quint32 m_step = 0;
    std::vector<Entry<StyleBadge>> m_badges;
    std::vector<Entry<StyleMark>> m_marks;
    std::vector<Entry<StyleLink>> m_links;
    std::vector<Entry<StyleImage>> m_images;
    std::vector<Entry<StyleDiagram>> m_diagrams;
    std::vector<TextRange> m_fences;
};

// The visitor returns nothing, so an early return inside one skips that match and cannot end the
// enumeration.
void each(Pattern which, QStringView text, const std::function<void(const RegexMatch &)> &visit)
{
    pattern(which).forEachMatch(text, [&](const RegexMatch &match) {
        visit(match);
        return true;
    });
}

// Names the ink explicitly because fences put this style in with replace(), which inherits nothing
// from beneath.
TextStyle rawBase()
{
    TextStyle style = font(TextStyle::Family::mono, 13, QFont::Normal);
    style.ink = TextStyle::Ink::ink;
    return style;
}

// Draws a query block's results as a table picture over its source. It runs after the fence pass,
// so a block whose line holds the caret, or for which no picture comes back, simply keeps the code
// look it already has.
void drawQuery(Styling &styling, const TextRange &block)
{
    const QStringView source = styling.text().mid(block.start, block.length);
    if (!source.startsWith(u"```query\n"))
        return;
    if (styling.active() && styling.active()->meets(block.start, block.end()))
        return;
    // The opening line is 9 characters and the closing backticks are 3, hence 12. An 18-character
    // block "```query\ntag:x\n```" yields 6 characters, "tag:x" with its line feed; a block
    // without a body yields an empty query.
    const QString query = source.mid(9, std::max<qsizetype>(0, source.size() - 12)).toString();
    const QList<Note> found = NoteQuery::parse(query).run(MarkdownStyler::snapshot);
    QStringList lines{QStringLiteral("| ") + Catalog::tr("Note") + QStringLiteral(" | ") + Catalog::tr("Location") +
                          QStringLiteral(" | ") + Catalog::tr("Edited") + QStringLiteral(" |"),
                      QStringLiteral("| --- | --- | --- |")};
    for (const Note &note : found) {
        QString title = note.title;
        // An unescaped bar would end the cell: the title "a|b" goes in as "a\|b".
        title.replace(u'|', QStringLiteral("\\|"));
        lines << QStringLiteral("| ") + title + QStringLiteral(" | ") + DisplayText::breadcrumb(note.folderPath()) +
                     QStringLiteral(" | ") + DisplayText::relativeLabel(note.modified) + QStringLiteral(" |");
    }
    // The row has three cells like the header, so an empty result is still a well-formed table.
    if (found.isEmpty())
        lines << QStringLiteral("| ") + Catalog::tr("Nothing found") + QStringLiteral(" |  |  |");
    if (const auto image = TableRenderer::image(lines.join(u'\n'), styling.width()))
        styling.attach(*image, block.start, block.end());
}

} // namespace

// The characters stay in the text, so offsets are unaffected. The size is 0.1 and not 0 because
// over() reads 0 as "not set" and would keep the size beneath.
TextStyle TextStyle::hidden()
{
    TextStyle style;
    style.size = 0.1f;
    style.ink = Ink::clear;
    return style;
}

// Lays this style over another: a field at its neutral value (inherit, none, 0 or false) lets the
// one beneath through. Hence set() can add italic, underline or strike but not take them away;
// that needs Styling::replace(). Italic with weight 0 over a semibold text gives semibold italic.
TextStyle TextStyle::over(const TextStyle &beneath) const
{
    TextStyle result = beneath;
    if (family != Family::inherit)
        result.family = family;
    if (size != 0)
        result.size = size;
    if (weight != 0)
        result.weight = weight;
    result.italic = beneath.italic || italic;
    result.underline = beneath.underline || underline;
    result.strike = beneath.strike || strike;
    if (ink != Ink::inherit)
        result.ink = ink;
    if (fill != Fill::none)
        result.fill = fill;
    if (room != 0)
        result.room = room;
    return result;
}

// A compact text form with the parts in a fixed order and neutral fields left out. The last source
// line under a picture reads "hidden room:414", for example. A hidden style does not mention its
// size or ink, as both are implied.
QString TextStyle::describe() const
{
    if (isHidden() && room == 0)
        return QStringLiteral("hidden");
    QStringList parts;
    if (isHidden())
        parts << QStringLiteral("hidden");
    if (family == Family::mono)
        parts << QStringLiteral("mono");
    if (weight == QFont::DemiBold)
        parts << QStringLiteral("semibold");
    else if (weight == QFont::Medium)
        parts << QStringLiteral("medium");
    else if (weight != 0 && weight != QFont::Normal)
        parts << QString::number(weight);
    if (italic)
        parts << QStringLiteral("italic");
    if (size != 0 && !isHidden())
        parts << QString::number(size);
    // Indexed by the enum's value, as are the fill names below and the names of marks, so these
    // lists must follow the order of their enumerators.
    static const char *const inks[] = {"", "ink", "ink2", "ink3", "link", "clear", "green", "amber", "danger", "accent"};
    if (ink != Ink::inherit && !isHidden())
        parts << QString::fromLatin1(inks[int(ink)]);
    if (underline)
        parts << QStringLiteral("underline");
    if (strike)
        parts << QStringLiteral("strike");
    static const char *const fills[] = {"", "code", "note", "tip", "warning", "danger"};
    if (fill != Fill::none)
        parts << QStringLiteral("fill:") + QString::fromLatin1(fills[int(fill)]);
    if (room != 0)
        parts << QStringLiteral("room:") + QString::number(room);
    return parts.join(u' ');
}

QString StyleMark::name(Kind kind)
{
    static const char *const names[] = {"bullet", "quote", "rule", "open", "done"};
    return QString::fromLatin1(names[int(kind)]);
}

// Needs the links sorted by start, as result() leaves them. Gives null before the first link and
// in the gaps between links. The pointer leads into the vector, so it holds only until the entries
// change.
const StyleLink *StyleResult::linkAt(qsizetype index) const
{
    // Links do not overlap; the last one starting at or before the index is the candidate.
    auto after = std::upper_bound(links.begin(), links.end(), index,
                                  [](qsizetype at, const StyleLink &link) { return at < link.range.start; });
    if (after == links.begin())
        return nullptr;
    const StyleLink &link = *std::prev(after);
    return link.range.contains(index) ? &link : nullptr;
}

// The same search as linkAt(), with the same conditions, over the pictures.
const StyleImage *StyleResult::imageAt(qsizetype index) const
{
    auto after = std::upper_bound(images.begin(), images.end(), index,
                                  [](qsizetype at, const StyleImage &image) { return at < image.range.start; });
    if (after == images.begin())
        return nullptr;
    const StyleImage &image = *std::prev(after);
    return image.range.contains(index) ? &image : nullptr;
}

namespace {

// Overloads of startOf() and move() let the templates below treat entries alike whether they hold
// a range or a single index. Runs have no startOf(), since they are cut by their ends as well and
// handled separately.
qsizetype startOf(const StyleBadge &e) { return e.range.start; }
qsizetype startOf(const StyleMark &e) { return e.index; }
qsizetype startOf(const StyleLink &e) { return e.range.start; }
qsizetype startOf(const StyleImage &e) { return e.range.start; }
qsizetype startOf(const StyleDiagram &e) { return e.index; }
qsizetype startOf(const TextRange &e) { return e.start; }
void move(StyleRun &e, qsizetype by) { e.range.start += by; }
void move(StyleBadge &e, qsizetype by) { e.range.start += by; }
void move(StyleMark &e, qsizetype by) { e.index += by; }
void move(StyleImage &e, qsizetype by) { e.range.start += by; }
void move(StyleDiagram &e, qsizetype by) { e.index += by; }
void move(TextRange &e, qsizetype by) { e.start += by; }
// Rebuilds a task's target from the new start instead of adding to the old number. A link at 40
// moved by 5 starts at 45 and names 45.
void move(StyleLink &e, qsizetype by)
{
    e.range.start += by;
    // A task's link names its own offset.
    if (e.target.startsWith(u"zelk-task:"))
        e.target = QStringLiteral("zelk-task:") + QString::number(e.range.start);
}

template<typename T>
void shiftAll(std::vector<T> &entries, qsizetype by)
{
    for (T &entry : entries)
        move(entry, by);
}

// Entries starting in [from, to) go, those at or after `to` move by `by`. The entries lie in
// order of their starts: the cut is one stretch, and what lies before it stays untouched.
template<typename T>
void cutAndMove(std::vector<T> &entries, qsizetype from, qsizetype to, qsizetype by)
{
    // For a pure insertion, from equals to: nothing is cut, and an entry starting exactly there
    // moves along. With 3 characters inserted at 10, an entry at 10 goes to 13.
    const auto first = std::lower_bound(entries.begin(), entries.end(), from,
                                        [](const T &entry, qsizetype at) { return startOf(entry) < at; });
    const auto last = std::lower_bound(first, entries.end(), to, [](const T &entry, qsizetype at) { return startOf(entry) < at; });
    const auto rest = entries.erase(first, last);
    if (by != 0)
        for (auto entry = rest; entry != entries.end(); ++entry)
            move(*entry, by);
}

// Inserts the new entries as one block at the place of the first. This keeps the order only if
// nothing in the target lies between their starts, so callers cut that stretch first.
template<typename T>
void insertSorted(std::vector<T> &entries, std::vector<T> &&more)
{
    if (more.empty())
        return;
    const qsizetype first = startOf(more.front());
    auto at = std::lower_bound(entries.begin(), entries.end(), first,
                               [](const T &entry, qsizetype start) { return startOf(entry) < start; });
    entries.insert(at, std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
}

} // namespace

// Turns offsets within a part into offsets within the whole text.
void StyleResult::shift(qsizetype by)
{
    if (by == 0)
        return;
    shiftAll(runs, by);
    shiftAll(badges, by);
    shiftAll(marks, by);
    shiftAll(links, by);
    shiftAll(images, by);
    shiftAll(diagrams, by);
    shiftAll(fences, by);
}

// Positions are those before the edit. With position 10, 4 characters removed and 6 added, a run
// over [5, 12) is cut to [5, 10), one over [12, 20) goes altogether because it starts inside the
// edit, and one over [20, 25) moves to [22, 27).
void StyleResult::edited(qsizetype position, qsizetype removed, qsizetype added)
{
    const qsizetype by = added - removed;
    // Runs crossing the edit keep their start and lose what lay in it; the caller styles that
    // part again. The runs lie in order and apart: those before the edit stay untouched.
    auto kept = std::lower_bound(runs.begin(), runs.end(), position,
                                 [](const StyleRun &run, qsizetype at) { return run.range.end() <= at; });
    for (auto run = kept; run != runs.end(); ++run) {
        if (run->range.start >= position + removed) {
            run->range.start += by;
        } else if (run->range.start < position) {
            run->range.length = position - run->range.start;
        } else {
            continue;
        }
        // Survivors are copied down over dropped runs in the same vector; until the first one is
        // dropped, both iterators are equal and nothing is copied.
        if (kept != run)
            *kept = *run;
        ++kept;
    }
    runs.erase(kept, runs.end());
    cutAndMove(badges, position, position + removed, by);
    cutAndMove(marks, position, position + removed, by);
    cutAndMove(links, position, position + removed, by);
    cutAndMove(images, position, position + removed, by);
    cutAndMove(diagrams, position, position + removed, by);
    // A fence holding the edit grows or shrinks with it.
    for (TextRange &fence : fences)
        if (fence.start < position && fence.end() >= position + removed)
            fence.length += by;
    // Moves the fences starting at or after the edit. Those grown above start before it, so no
    // fence is adjusted twice.
    cutAndMove(fences, position, position + removed, by);
}

// Swaps in the styling of one part while the text keeps its length. The offsets of `inside` must
// already be those of the whole text, as decorate() returns them.
void StyleResult::replacePart(const TextRange &part, StyleResult &&inside)
{
    // The runs lie in order and apart: those meeting the part are one stretch, whose ends are
    // kept where they stick out of it, with the part's own runs between them.
    const auto first = std::lower_bound(runs.begin(), runs.end(), part.start,
                                        [](const StyleRun &run, qsizetype at) { return run.range.end() <= at; });
    const auto last = std::lower_bound(first, runs.end(), part.end(),
                                       [](const StyleRun &run, qsizetype at) { return run.range.start < at; });
    std::vector<StyleRun> middle;
    middle.reserve(inside.runs.size() + 2);
    // One run can supply both ends: with the part [10, 20) and a run over [5, 30), this keeps [5,
    // 10) and the tail below keeps [20, 30), the new runs going between them.
    if (first != last && first->range.start < part.start)
        middle.push_back({{first->range.start, part.start - first->range.start}, first->style});
    middle.insert(middle.end(), std::make_move_iterator(inside.runs.begin()), std::make_move_iterator(inside.runs.end()));
    if (first != last && (last - 1)->range.end() > part.end())
        middle.push_back({{part.end(), (last - 1)->range.end() - part.end()}, (last - 1)->style});
    // The ends were copied into `middle` beforehand, as erasing invalidates the iterators they
    // were read through.
    const auto at = runs.erase(first, last);
    runs.insert(at, std::make_move_iterator(middle.begin()), std::make_move_iterator(middle.end()));
    // Entries are chosen by their start alone, so one that starts before the part stays even if it
    // reaches into it. Parts therefore have to begin where no construct is cut in two.
    cutAndMove(badges, part.start, part.end(), 0);
    insertSorted(badges, std::move(inside.badges));
    cutAndMove(marks, part.start, part.end(), 0);
    insertSorted(marks, std::move(inside.marks));
    cutAndMove(links, part.start, part.end(), 0);
    insertSorted(links, std::move(inside.links));
    cutAndMove(images, part.start, part.end(), 0);
    insertSorted(images, std::move(inside.images));
    cutAndMove(diagrams, part.start, part.end(), 0);
    insertSorted(diagrams, std::move(inside.diagrams));
    cutAndMove(fences, part.start, part.end(), 0);
    insertSorted(fences, std::move(inside.fences));
}

// One line per entry, grouped by type; a range is written as start+length, so 5+3 covers the
// characters 5 to 7. Fences are not listed.
QStringList StyleResult::describe() const
{
    QStringList lines;
    const auto range = [](const TextRange &r) { return QStringLiteral("%1+%2").arg(r.start).arg(r.length); };
    for (const StyleRun &run : runs)
        lines << QStringLiteral("run ") + range(run.range) + u' ' + run.style.describe();
    for (const StyleBadge &badge : badges)
        lines << QStringLiteral("badge ") + range(badge.range);
    for (const StyleMark &mark : marks)
        lines << QStringLiteral("mark %1 ").arg(mark.index) + StyleMark::name(mark.kind);
    for (const StyleLink &link : links)
        lines << QStringLiteral("link ") + range(link.range) + u' ' + link.target;
    for (const StyleImage &image : images)
        lines << QStringLiteral("image ") + range(image.range) +
                     QStringLiteral(" %1x%2").arg(image.image.size.width()).arg(image.image.size.height());
    for (const StyleDiagram &diagram : diagrams)
        lines << QStringLiteral("diagram %1 ").arg(diagram.index) + diagram.name;
    return lines;
}

// The bold, italic and callout title styles in decorate() repeat the size 15, and rawBase()
// repeats the 13, so a change here has to be made there too.
QFont MarkdownStyler::baseFont(bool raw)
{
    if (!raw)
        return Theme::font(15);
    return Theme::monospaced(13);
}

// The range includes the closing line feed, which belongs to the line it ends. In "ab\ncd", index
// 2 gives {0, 3} and index 3 gives {3, 2}. Past a final feed the range is empty. Index 0 is
// handled apart because a search from -1 would start at the end of the text.
TextRange MarkdownStyler::lineAt(QStringView text, qsizetype index)
{
    index = std::clamp<qsizetype>(index, 0, text.size());
    const qsizetype start = index == 0 ? 0 : text.lastIndexOf(u'\n', index - 1) + 1;
    const qsizetype feed = text.indexOf(u'\n', index);
    const qsizetype end = feed < 0 ? text.size() : feed + 1;
    return {start, end - start};
}

StyleResult MarkdownStyler::decorate(const QString &text, const std::optional<TextRange> &activeLine, qreal width)
{
    return decorate(text, activeLine, width, TextRange{0, text.size()});
}

StyleResult MarkdownStyler::decorate(const QString &whole, const std::optional<TextRange> &wholeActive, qreal width,
                                     const TextRange &part)
{
    using Ink = TextStyle::Ink;
    using Family = TextStyle::Family;
    // The passes see only the part; positions are the part's until the end.
    const QStringView text = QStringView(whole).mid(part.start, part.length);
    std::optional<TextRange> activeLine = wholeActive;
    // A caret line before the part gets a negative start and one after it a start past the end;
    // neither contains a position of the part, so its markup is hidden as usual.
    if (activeLine)
        activeLine->start -= part.start;
    Styling s(text, activeLine, width);

    each(heading, text, [&](const RegexMatch &m) {
        const qsizetype level = m.length(1);
        s.set(m.start(), m.end(), font(Family::system, level == 1 ? 22 : level == 2 ? 18 : 16, QFont::DemiBold));
        // The hashes and the space after them go: for "## Title" the level is 2 and 3 characters
        // are hidden. This follows the font, because the tiny size must override the heading's.
        s.hide(m.start(), m.start() + level + 1);
    });
    each(bold, text, [&](const RegexMatch &m) {
        s.set(m.start(2), m.end(2), font(Family::system, 15, QFont::DemiBold));
        s.hideGroup(m, 1);
        s.hideGroup(m, 3);
    });
    each(italic, text, [&](const RegexMatch &m) {
        TextStyle style = font(Family::system, 15, QFont::Normal);
        // Clears the weight that font() filled in, so that italic inside bold stays bold.
        style.weight = 0;
        style.italic = true;
        s.set(m.start(2), m.end(2), style);
        s.hideGroup(m, 1);
        s.hideGroup(m, 3);
    });
    // The leading \s* of this pattern can also match empty lines above, so the mark is placed at
    // the start of the group and not of the match. The numbered and task passes use their groups
    // for the same reason.
    each(bullet, text, [&](const RegexMatch &m) {
        s.set(m.start(1), m.end(1), ink(Ink::clear));
        s.mark(m.start(1), StyleMark::Kind::bullet);
    });
    each(numbered, text, [&](const RegexMatch &m) { s.set(m.start(1), m.end(1), ink(Ink::link)); });
    each(quote, text, [&](const RegexMatch &m) {
        s.set(m.start(1), m.end(1), ink(Ink::clear));
        s.mark(m.start(1), StyleMark::Kind::quote);
        s.set(m.start(2), m.end(2), ink(Ink::ink2));
    });
    // On the caret's line the dashes are dimmed and get no mark, so that they can be seen and
    // edited.
    each(rule, text, [&](const RegexMatch &m) {
        if (!activeLine || !activeLine->contains(m.start())) {
            s.set(m.start(), m.end(), ink(Ink::clear));
            s.mark(m.start(), StyleMark::Kind::rule);
        } else {
            s.set(m.start(), m.end(), ink(Ink::ink3));
        }
    });
    each(task, text, [&](const RegexMatch &m) {
        const bool done = m.capturedView(2) != u" ";
        s.set(m.start(1), m.end(1), ink(Ink::clear));
        s.mark(m.start(1), done ? StyleMark::Kind::done : StyleMark::Kind::open);
        // The target needs the offset in the whole text, while the range still counts from the
        // part. The final shift brings the range there and rebuilds the same number; for a part
        // starting at 0 it does nothing and the target already fits.
        s.link(m.start(1), m.end(1), QStringLiteral("zelk-task:") + QString::number(part.start + m.start(1)));
        if (done) {
            TextStyle struck = ink(Ink::ink3);
            struck.strike = true;
            s.set(m.start(3), m.end(3), struck);
        }
    });
    each(code, text, [&](const RegexMatch &m) {
        TextStyle style = font(Family::mono, 13.5f, QFont::Normal);
        style.fill = TextStyle::Fill::code;
        s.set(m.start(), m.end(), style);
        s.hide(m.start(), m.start() + 1);
        s.hide(m.end() - 1, m.end());
    });
    each(noteLink, text, [&](const RegexMatch &m) {
        // The brackets go even on the caret's line: the badge is the link.
        s.set(m.start(1), m.end(1), TextStyle::hidden());
        s.set(m.start(3), m.end(3), TextStyle::hidden());
        // The target takes everything between the brackets as typed: [[A|B]] gives
        // "zelk-note:A|B".
        s.badge(m.start(2), m.end(2), QStringLiteral("zelk-note:") + m.captured(2));
    });
    each(diagramEmbed, text, [&](const RegexMatch &m) {
        if (s.activeStartsIn(m.start(), m.end()))
            return;
        const QString name = m.captured(1);
        // Without a snapshot the embed keeps showing its source.
        if (const auto picture = DiagramSnapshot::image(name)) {
            s.attach(DrawnImage::fromImage(*picture, QStringLiteral("canvas:") + QString::number(picture->cacheKey())),
                     m.start(), m.end());
            // Has to follow attach(), whose replacement would otherwise drop this entry as well.
            s.diagram(m.start(), name);
        }
    });
    each(tag, text, [&](const RegexMatch &m) {
        s.badge(m.start(), m.end(), QStringLiteral("zelk-tag:") + m.capturedView().mid(1).toString());
    });

    std::vector<TextRange> fences;
    // Fences wipe what the passes above set inside them: in a C block, "#define" first becomes a
    // tag badge and is dropped here. Those passes can thus ignore fences, whereas the picture, web
    // link and table passes below run later and ask outsideFences().
    each(fence, text, [&](const RegexMatch &m) {
        fences.push_back({m.start(), m.length()});
        TextStyle raw = rawBase();
        raw.fill = TextStyle::Fill::code;
        s.replace(m.start(), m.end(), raw);
        const qsizetype firstFeed = text.indexOf(u'\n', m.start());
        const qsizetype firstEnd = firstFeed < 0 || firstFeed >= m.end() ? m.end() : firstFeed + 1;
        s.set(m.start(), firstEnd, ink(Ink::ink3));
        // The pattern ends in a line of exactly three backticks, so the last three characters are
        // the closing ones.
        s.set(m.end() - 3, m.end(), ink(Ink::ink3));
        const QStringView block = m.capturedView();
        if (MarkdownStyler::drawsMermaid && block.startsWith(u"```mermaid\n") && !s.activeStartsIn(m.start(), m.end())) {
            // The opening line is 11 characters and the closing backticks 3, which makes 14; what
            // lies between is the source used both to look up and to request the picture.
            const QString source = block.mid(11, std::max<qsizetype>(0, block.size() - 14)).toString();
            MermaidRenderer &renderer = MermaidRenderer::shared();
            if (const auto picture = renderer.cached(source))
                s.attach(DrawnImage::fromImage(*picture, QStringLiteral("mermaid:") +
                                                             QString::number(picture->cacheKey())),
                         m.start(), m.end());
            else
                renderer.request(source);
        }
    });
    // The search finds the first fence ending after `from`. Later fences start further on, so if
    // this one does not meet the range, none does.
    const auto outsideFences = [&](qsizetype from, qsizetype to) {
        // Fences are in the order of the text and do not overlap.
        auto after = std::lower_bound(fences.begin(), fences.end(), from,
                                      [](const TextRange &f, qsizetype at) { return f.end() <= at; });
        return after == fences.end() || !after->meets(from, to);
    };
    for (const TextRange &block : fences)
        drawQuery(s, block);
    // Passes a copy, since the lambda above still reads the local list in the passes that follow.
    s.fences(fences);

    // Adds to the quote pass, which has already styled these lines: the fill covers the whole
    // block, then the marker is hidden and the title gets the colour of its kind. An empty title
    // is an empty range and changes nothing.
    each(callout, text, [&](const RegexMatch &m) {
        const TextStyle::Fill fill = calloutFill(m.captured(2).toLower());
        TextStyle background;
        background.fill = fill;
        s.set(m.start(), m.end(), background);
        s.hideGroup(m, 1);
        TextStyle title = font(Family::system, 15, QFont::DemiBold);
        title.ink = calloutInk(fill);
        s.set(m.start(3), m.end(3), title);
    });
    for (const Pattern images : {imageEmbed, imageLink}) {
        each(images, text, [&](const RegexMatch &m) {
            if (!outsideFences(m.start(), m.end()) || s.onActiveLine(m.start()))
                return;
            // The captured name stops before a bar, so "![[pic.png|300]]" asks for "pic.png". If
            // no picture is found, the line stays as written.
            if (const auto picture = VaultImages::image(m.captured(1)))
                s.attach(*picture, m.start(), m.end());
        });
    }
    each(webLink, text, [&](const RegexMatch &m) {
        if (!outsideFences(m.start(), m.end()))
            return;
        // Brackets, parentheses and address are hidden group by group, leaving the label. On the
        // caret's line they are dimmed instead, so that the address can be edited.
        for (const int group : {1, 3, 4, 5})
            s.hideGroup(m, group);
        TextStyle label = ink(Ink::link);
        label.underline = true;
        s.set(m.start(2), m.end(2), label);
        s.link(m.start(2), m.end(2), m.captured(4));
    });
    each(table, text, [&](const RegexMatch &m) {
        if (!outsideFences(m.start(), m.end()))
            return;
        // The pattern may take in the line feed after the last row. It is left out so that it is
        // not hidden with the table and still separates it from the next line.
        const qsizetype end = m.length() > 0 && text.at(m.end() - 1) == u'\n' ? m.end() - 1 : m.end();
        if (activeLine && activeLine->meets(m.start(), end + 1))
            return;
        // Being the last pass, it also drops the badges and links set inside the cells, as the
        // picture replaces their characters.
        if (const auto picture = TableRenderer::image(text.mid(m.start(), end - m.start()).toString(), width))
            s.attach(*picture, m.start(), end);
    });
    // Up to here ranges count from the part; the shift gives callers, and replacePart(), offsets
    // of the whole text.
    StyleResult result = s.result();
    result.shift(part.start);
    return result;
}

// The drawing function holds its own copy of the image, which shares the pixels and keeps them
// alive for as long as the entry exists. The size is in device-independent units: 800 pixels at a
// ratio of 2 count as 400. Saving and restoring keeps the render hint from leaking into later
// drawing.
DrawnImage DrawnImage::fromImage(const QImage &image, const QString &identity)
{
    return {image.deviceIndependentSize(),
            [image](QPainter &painter, const QRectF &target) {
                painter.save();
                painter.setRenderHint(QPainter::SmoothPixmapTransform);
                painter.drawImage(target, image);
                painter.restore();
            },
            identity};
}

} // namespace zelk
