/*
 * Recognises this machine by three fixed spellings, without looking the name up.
 */
#include "mail/MailServer.h"

namespace zelk {

bool MailServer::isLocal() const
{
    return host == u"localhost" || host == u"127.0.0.1" || host == u"::1";
}

} // namespace zelk
