// What one styling pass over a note's Markdown produced: runs of character styles and the side
// tables of badges, marks, links, pictures and diagram names, all at QString (UTF-16) indices
// into the whole text. A plain value; the highlighter turns it into layout formats and the
// drawing paints the side tables behind the text.
#pragma once

#include "views/editor/DrawnImage.h"

#include <QFont>
#include <QString>
#include <QStringList>
#include <vector>

namespace zelk {

struct TextRange
{
    qsizetype start = 0;
    qsizetype length = 0;

    qsizetype end() const { return start + length; }
    bool contains(qsizetype index) const { return index >= start && index < end(); }
    // Shares at least one character with [from, to).
    bool meets(qsizetype from, qsizetype to) const { return start < to && from < end(); }
    friend bool operator==(const TextRange &, const TextRange &) = default;
};

// A character style, as far as a pass set it; unset fields keep what lies beneath (in the end
// the base look of the note).
struct TextStyle
{
    enum class Family : quint8 { inherit, system, mono };
    enum class Ink : quint8 { inherit, ink, ink2, ink3, link, clear, green, amber, danger, accent };
    enum class Fill : quint8 { none, code, note, tip, warning, danger };

    Family family = Family::inherit;
    // Points; 0 keeps the size beneath. Hidden markup is 0.1.
    float size = 0;
    // 0 keeps the weight beneath.
    quint16 weight = 0;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    Ink ink = Ink::inherit;
    Fill fill = Fill::none;
    // The height in points the line must take to make room for a picture drawn below it.
    float room = 0;

    static TextStyle hidden();
    bool isHidden() const { return size > 0 && size < 0.5f && ink == Ink::clear; }
    // This style over `beneath`: every field set here wins.
    TextStyle over(const TextStyle &beneath) const;
    // A short fixed description ("hidden", "semibold 22", "ink3 strike"), for reading results.
    QString describe() const;

    friend bool operator==(const TextStyle &, const TextStyle &) = default;
};

struct StyleRun
{
    TextRange range;
    TextStyle style;
    friend bool operator==(const StyleRun &, const StyleRun &) = default;
};

// A rounded badge of the badge fill behind a note link's text or a tag.
struct StyleBadge
{
    TextRange range;
    friend bool operator==(const StyleBadge &, const StyleBadge &) = default;
};

struct StyleMark
{
    enum class Kind : quint8 { bullet, quote, rule, open, done };
    qsizetype index = 0;
    Kind kind = Kind::bullet;
    static QString name(Kind kind);
    friend bool operator==(const StyleMark &, const StyleMark &) = default;
};

// "zelk-note:…", "zelk-tag:…", "zelk-task:…" or the address of a web link.
struct StyleLink
{
    TextRange range;
    QString target;
    friend bool operator==(const StyleLink &, const StyleLink &) = default;
};

// A picture drawn in place of the hidden source `range`.
struct StyleImage
{
    TextRange range;
    DrawnImage image;
    friend bool operator==(const StyleImage &, const StyleImage &) = default;
};

// A canvas embed: clicking its picture opens the diagram.
struct StyleDiagram
{
    qsizetype index = 0;
    QString name;
    friend bool operator==(const StyleDiagram &, const StyleDiagram &) = default;
};

struct StyleResult
{
    // Sorted, not overlapping; text without a run keeps the base look.
    std::vector<StyleRun> runs;
    // Each table sorted by its start.
    std::vector<StyleBadge> badges;
    std::vector<StyleMark> marks;
    std::vector<StyleLink> links;
    std::vector<StyleImage> images;
    std::vector<StyleDiagram> diagrams;
    // The fenced blocks: a part styled on its own must hold each of them whole.
    std::vector<TextRange> fences;

    // Every position moved by `by`.
    void shift(qsizetype by);
    // The text changed at `position`: `removed` characters gave way to `added`. What followed
    // moves along; what lay in the removed text is dropped.
    void edited(qsizetype position, qsizetype removed, qsizetype added);
    // Everything in `part` replaced by `inside`, the part's own result (at whole-text positions).
    void replacePart(const TextRange &part, StyleResult &&inside);

    // The link over a character, if any.
    const StyleLink *linkAt(qsizetype index) const;
    // The picture whose source holds the character, if any.
    const StyleImage *imageAt(qsizetype index) const;

    // One line per entry, in a fixed form ("run 0+2 hidden", "mark 4 done", "link 0+6 zelk-tag:x").
    QStringList describe() const;

    friend bool operator==(const StyleResult &, const StyleResult &) = default;
};

} // namespace zelk
