#include "ai/AIRules.h"

#include "support/Text.h"
#include "support/TextFile.h"

#include <QDir>

namespace zelk::AIRules {

QString url(const QString &vaultRoot)
{
    return QDir(vaultRoot).filePath(QLatin1StringView(fileName));
}

int count(const QString &vaultRoot)
{
    const QString text = TextFile::tryRead(url(vaultRoot)).value_or(QString());
    int rules = 0;
    for (const QString &line : Text::splitLines(text)) {
        if (Text::trimSpacesAndTabs(line).startsWith(QStringLiteral("- ")))
            ++rules;
    }
    return rules;
}

} // namespace zelk::AIRules
