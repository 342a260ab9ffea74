// The .canvas file: JSON Canvas 1.0 plus our own "shape", "line" and "strokes" keys. The one
// reader and writer of diagram files; it never touches the disk. Unknown keys of the file, its
// nodes and its edges are carried through; the written text depends only on the document.
#pragma once

#include "diagram/Diagram.h"
#include "support/Errors.h"

namespace zelk {

// A diagram file that cannot be read (not JSON, wrong shape, a required key missing), or a
// document holding a number that cannot be written.
class CanvasFormatError : public Error
{
public:
    using Error::Error;
};

struct CanvasFormat
{
    // Blank text is the empty diagram. Throws CanvasFormatError; there is no partial result.
    static Diagram parse(const QString &text);
    // Pretty, keys sorted at every depth, "/" unescaped, one final line feed.
    // Throws CanvasFormatError for a number that is not finite.
    static QString serialized(const Diagram &diagram);
};

} // namespace zelk
