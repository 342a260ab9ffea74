/*
 * Defines the two program-wide values: an empty snapshot, and Mermaid drawing on.
 */
#include "design/MarkdownStyler.h"

namespace zelk {

VaultSnapshot MarkdownStyler::snapshot = VaultSnapshot::empty();
bool MarkdownStyler::drawsMermaid = true;

} // namespace zelk
