/*
 * Builds the greeting line from a clock time and a person's name. The model method takes the name
 * from a replaceable function, which by default reads the account entry of the process's real user
 * id and cuts it at the first comma. Without a name, the greeting stands alone.
 */
#include "model/Greeting.h"

#include "design/Catalog.h"
#include "model/AppModel.h"

#include <QDateTime>
#include <QStringList>
#include <pwd.h>
#include <unistd.h>

namespace zelk {

QString Greeting::text(const QTime &time, const QString &fullName)
{
    const int hour = time.hour();
    const QString greeting = hour < 12   ? Catalog::tr("Good morning")
                             : hour < 18 ? Catalog::tr("Good afternoon")
                                         : Catalog::tr("Good evening");
    const QStringList words = fullName.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty())
        return greeting;
    return greeting + QStringLiteral(", ") + words.first();
}

QString Greeting::fullName(const QByteArray &gecos)
{
    const qsizetype comma = gecos.indexOf(',');
    return QString::fromUtf8(comma < 0 ? gecos : gecos.left(comma));
}

QString Greeting::userFullName()
{
    passwd entry{};
    passwd *found = nullptr;
    // sysconf gives -1 when the system states no size, so 16384 bytes are used then.
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    QByteArray buffer(size > 0 ? size : 16384, Qt::Uninitialized);
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), size_t(buffer.size()), &found) != 0 || !found || !found->pw_gecos)
        return {};
    return fullName(QByteArray(found->pw_gecos));
}

std::function<QString()> Greeting::accountName = &Greeting::userFullName;

QString AppModel::greeting(const QDateTime &at) const
{
    // Calling an empty std::function throws, so an unset one counts as no name.
    return Greeting::text(at.time(), Greeting::accountName ? Greeting::accountName() : QString());
}

} // namespace zelk
