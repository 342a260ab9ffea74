#include "design/MarkdownStyler.h"

namespace zelk {

VaultSnapshot MarkdownStyler::snapshot = VaultSnapshot::empty();

} // namespace zelk
