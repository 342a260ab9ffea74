#include "mail/MailError.h"

#include <QCoreApplication>

namespace zelk {

namespace {

QString translated(const char *text)
{
    return QCoreApplication::translate("Catalog", text);
}

} // namespace

QString MailError::message(Kind kind, const QString &reply)
{
    switch (kind) {
    case Kind::refused:
        return translated("The mail server refused: %1").arg(reply);
    case Kind::cantConnect:
        return translated("Zelk couldn't reach the mail server.");
    case Kind::closed:
        return translated("The mail server closed the connection.");
    case Kind::timedOut:
        return translated("The mail server took too long to answer.");
    case Kind::wrongPassword:
        return translated("The address or password wasn't accepted. Check that it's an app password, not your main one.");
    case Kind::insecureServer:
        return translated("Zelk only sends passwords over an encrypted connection.");
    case Kind::noPassword:
        return translated("This account's password is missing. Connect it again.");
    case Kind::noFolder:
        return translated("This account has no folder for that.");
    case Kind::folderChanged:
        return translated("This email's folder changed on the server and was synced again. Open the email once more.");
    }
    return QString();
}

} // namespace zelk
