// A server source reaching up into the assistant runs.
#include "assistant/AssistantRequest.h"
