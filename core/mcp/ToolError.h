// The server's own errors: a refusal or failure worded by the server (ToolError), and the
// failure of an approved proposal that ran into such a message (ProposalError).
// Their text reaches the client or the user unchanged; nothing else is added to it.
#pragma once

#include "support/Errors.h"

namespace zelk {

class ToolError : public Error
{
public:
    using Error::Error;
};

class ProposalError : public Error
{
public:
    using Error::Error;
    const QString &message() const { return description(); }
};

} // namespace zelk
