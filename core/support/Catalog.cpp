/*
 * Fills in one left-to-right pass, taking values by position whichever kind of marker comes next.
 */
#include "support/Catalog.h"

namespace zelk {

QString Catalog::fill(const QString &text, const QStringList &values)
{
    static const QString textMark = QStringLiteral("%@");
    static const QString numberMark = QStringLiteral("%lld");
    QString out;
    qsizetype from = 0;
    qsizetype next = 0;
    while (next < values.size()) {
        const qsizetype atText = text.indexOf(textMark, from);
        const qsizetype atNumber = text.indexOf(numberMark, from);
        if (atText < 0 && atNumber < 0)
            break;
        // In "%lld of %@" the number at 0 comes before the text at 8.
        const bool number = atNumber >= 0 && (atText < 0 || atNumber < atText);
        const qsizetype at = number ? atNumber : atText;
        out += QStringView(text).mid(from, at - from);
        out += values.at(next++);
        from = at + (number ? numberMark.size() : textMark.size());
    }
    // Surplus values are dropped; markers left without a value stay as written.
    out += QStringView(text).mid(from);
    return out;
}

} // namespace zelk
