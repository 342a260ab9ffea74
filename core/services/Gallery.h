// The built-in gallery: 19 skills, 12 note templates and 10 colour themes that the system
// carries, each with its texts in English, Portuguese and Spanish. Constant data; installing an
// entry is saving its VaultItem into the vault.
#pragma once

#include "services/VaultItems.h"
#include "vault/Language.h"

#include <vector>

namespace zelk {

struct Gallery
{
    // Every entry in catalogue order, made from its kind, id and texts in `language`.
    static std::vector<VaultItem> items(Guide::Language language);
};

} // namespace zelk
