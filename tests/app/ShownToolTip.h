// What a tooltip shows the user: Qt shows its text as written unless the text looks like markup,
// and then renders it as rich text, so tags vanish and entities turn into characters.
#pragma once

#include <QString>
#include <QTextDocument>

namespace zelk::test {

inline QString shownToolTip(const QString &tip)
{
    if (!Qt::mightBeRichText(tip))
        return tip;
    QTextDocument document;
    document.setHtml(tip);
    return document.toPlainText();
}

// Outside texts that markup would change: tags, entities, a link, spacing and a line break.
inline const QStringList &markupLikeTexts()
{
    static const QStringList texts{
        QStringLiteral("<b>Quota</b> reached"),
        QStringLiteral("Tom &amp; Jerry & co"),
        QStringLiteral("<a href=\"https://example.com\">open</a> <img src=\"x.png\">"),
        QStringLiteral("two  spaces\tand a tab"),
        QStringLiteral("first line\n<i>second</i>"),
        QStringLiteral("Plain words"),
    };
    return texts;
}

} // namespace zelk::test
