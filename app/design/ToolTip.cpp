#include "design/ToolTip.h"

namespace zelk::ToolTip {

QString plain(const QString &text)
{
    if (text.isEmpty())
        return text;
    // Starting with a tag, it is always read as rich text, whatever follows.
    return QStringLiteral("<p style=\"white-space:pre-wrap\">") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

} // namespace zelk::ToolTip
