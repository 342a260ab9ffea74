// What the note editor's live Markdown styling reads to resolve links, embeds and tag colours:
// one program-wide snapshot that the application model replaces with every scan it applies.
// A plain value on the main thread; assigning it triggers nothing.
#pragma once

#include "vault/VaultSnapshot.h"

#include <QFont>
#include <optional>

namespace zelk {

struct StyleResult;
struct TextRange;

class MarkdownStyler
{
public:
    static VaultSnapshot snapshot;
    // Whether Mermaid blocks are drawn by the shared renderer; off in programs that run no web
    // engine (widget tests on the offscreen platform), where every block keeps its source.
    static bool drawsMermaid;

    // The live look of a note's Markdown, computed from the text alone (and the caches of
    // tables, pictures, Mermaid and diagram snapshots): the caret's line, when there is one,
    // shows its markup dimmed and its embeds as source; `width` is the room for pictures.
    // Defined with the editor (views/editor/MarkdownStyling.cpp), whose layers it uses.
    static StyleResult decorate(const QString &text, const std::optional<TextRange> &activeLine, qreal width);
    // The same for one part of the text that starts at a line's start, ends at a line's end and
    // cuts no construct (see the highlighter): positions are the whole text's.
    static StyleResult decorate(const QString &text, const std::optional<TextRange> &activeLine, qreal width,
                                const TextRange &part);
    // The note's base font: 15 points, or the 13-point monospaced font of the raw source.
    static QFont baseFont(bool raw);
    // The line holding `index`, its line feed included.
    static TextRange lineAt(QStringView text, qsizetype index);
};

} // namespace zelk
