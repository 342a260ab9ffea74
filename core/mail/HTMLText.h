// HTML mail bodies as readable plain text (a fixed chain of replacements, no DOM), character
// references, and the one-line preview of a message. The scans that a pattern would repeat from
// every "<" of unclosed markup are done in one pass, so hostile or huge bodies stay linear.
#pragma once

#include <QString>

namespace zelk::MIME {

QString plainTextFromHTML(const QString &html);
// The first `length` characters of the text (plain or HTML) on one line, without markup,
// web addresses or invisible characters.
QString snippet(const QString &text, int length);
// Named (a fixed table) and numeric character references; unknown ones stay as written.
QString decodeEntities(const QString &text);

} // namespace zelk::MIME
