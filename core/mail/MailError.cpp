/*
 * Turns an error kind into the sentence the user sees; the constructor hands the result to the
 * base class, so the wording is fixed when the error is made.
 */
#include "mail/MailError.h"

#include "support/Catalog.h"

namespace zelk {

// Must not depend on an object: the constructor calls it before m_kind and m_reply are
// initialised.
QString MailError::message(Kind kind, const QString &reply)
{
    switch (kind) {
    case Kind::refused:
        return Catalog::tr("The mail server refused: %1").arg(reply);
    case Kind::cantConnect:
        return Catalog::tr("Zelk couldn't reach the mail server.");
    case Kind::closed:
        return Catalog::tr("The mail server closed the connection.");
    case Kind::timedOut:
        return Catalog::tr("The mail server took too long to answer.");
    case Kind::wrongPassword:
        return Catalog::tr("The address or password wasn't accepted. Check that it's an app password, not your main one.");
    case Kind::insecureServer:
        return Catalog::tr("Zelk only sends passwords over an encrypted connection.");
    case Kind::noPassword:
        return Catalog::tr("This account's password is missing. Connect it again.");
    case Kind::noFolder:
        return Catalog::tr("This account has no folder for that.");
    case Kind::folderChanged:
        return Catalog::tr("This email's folder changed on the server and was synced again. Open the email once more.");
    }
    // Reached only by a value outside the enumeration. Having no default case above lets a
    // compiler warn when a new kind lacks its sentence.
    return QString();
}

} // namespace zelk
