// Inline Markdown of one block of text (emphasis, strong emphasis, code spans, links and
// autolinks, backslash escapes) as escaped HTML for a rich-text label. Only the tags made here
// reach the label: raw HTML, entities and block syntax stay literal text, and every line break
// is kept. Follows CommonMark's inline rules, so a line renders as GitHub's renderer shows it.
#pragma once

#include <QString>

namespace zelk::InlineMarkdown {

// The HTML of the text's inline content: <em>, <strong>, <code>, <a href="...">, <br />, and
// text escaped as &amp; &lt; &gt; &quot;. Link addresses are percent-encoded; a "javascript:",
// "vbscript:", "file:" or "data:" address becomes empty.
QString html(const QString &markdown);

// The same, as a label's rich text that keeps runs of spaces.
QString labelText(const QString &markdown);

} // namespace zelk::InlineMarkdown
