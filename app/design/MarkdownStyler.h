// What the note editor's live Markdown styling reads to resolve links, embeds and tag colours:
// one program-wide snapshot that the application model replaces with every scan it applies.
// A plain value on the main thread; assigning it triggers nothing.
#pragma once

#include "vault/VaultSnapshot.h"

namespace zelk {

class MarkdownStyler
{
public:
    static VaultSnapshot snapshot;
};

} // namespace zelk
