// A diagram source reaching sideways into the services layer, which it does not link.
#include "services/Proposal.h"
