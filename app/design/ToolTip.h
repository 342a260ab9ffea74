// Tooltips that show their text as it is written. Qt reads a tooltip as rich text as soon as it
// looks like markup, so a note's title, a path, an event from someone else's invitation or an
// assistant's message could restyle itself or hide its own words. Any such text becomes a
// tooltip through plain(); the design system's own fixed texts need not.
#pragma once

#include <QString>

namespace zelk::ToolTip {

// Rich text that shows `text` exactly: its markup characters escaped, its spaces and line breaks
// kept, long lines wrapped. Empty for an empty text, which sets no tooltip.
QString plain(const QString &text);

} // namespace zelk::ToolTip
