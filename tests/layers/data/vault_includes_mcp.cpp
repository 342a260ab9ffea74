// A vault source reaching up into the server layer.
#include "mcp/MCPServer.h"
