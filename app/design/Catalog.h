// The string catalog the screens look their texts up in: the core's one (support/Catalog),
// shared with the core's own user-facing texts. Counted texts are numerus messages:
// Catalog::tr("%n notes", nullptr, count).
#pragma once

#include "support/Catalog.h"
