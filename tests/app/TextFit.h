// Whether a screen shows its texts whole: every visible label and button of a widget tree, in
// whatever language the catalog speaks now. A text is cut when its widget is narrower than the
// text needs (a label on one line, a button narrower than its label asks), when a wrapping label
// or button is lower than its lines, or when a holder on the way to the window clips the widget. A text
// that may be cut (ElidedLabel) must end with an ellipsis and show its whole text as a tooltip.
#pragma once

#include "design/ElidedLabel.h"
#include "design/PointerButton.h"
#include "design/ToolTip.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QLabel>
#include <QTextDocument>

namespace zelk::test {

namespace textfit {

inline QString where(const QWidget *widget, const QString &text)
{
    return QStringLiteral("%1 \"%2\" %3x%4")
        .arg(QString::fromLatin1(widget->metaObject()->className()), text)
        .arg(widget->width())
        .arg(widget->height());
}

// The holder that clips `widget`, else null. Inside a scroll area's viewport a direction it
// scrolls in does not count: what lies beyond is scrolled to, not cut.
inline const QWidget *clippedBy(const QWidget *widget)
{
    QRect area = widget->geometry();
    for (const QWidget *host = widget->parentWidget(); host; host = host->parentWidget()) {
        const auto *scrollArea = host->parentWidget() ? qobject_cast<const QAbstractScrollArea *>(host->parentWidget()) : nullptr;
        const bool scrolls = scrollArea && scrollArea->viewport() == host;
        const bool across = scrolls && scrollArea->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff;
        const bool down = scrolls && scrollArea->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff;
        const QRect room = host->rect();
        const bool fitsAcross = across || (area.left() >= room.left() && area.right() <= room.right());
        const bool fitsDown = down || (area.top() >= room.top() && area.bottom() <= room.bottom());
        const bool fits = fitsAcross && fitsDown;
        if (!fits)
            return host;
        if (host->isWindow() || scrolls)
            break;
        area.translate(host->pos());
    }
    return nullptr;
}

inline bool shownOnScreen(const QWidget *widget)
{
    return widget->isVisible() && widget->width() > 0 && widget->height() > 0;
}

inline int longestLine(const QFontMetrics &metrics, const QString &text)
{
    int widest = 0;
    for (const QString &line : text.split(QLatin1Char('\n')))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    return widest;
}

} // namespace textfit

// One line per cut text, empty when every text under `root` shows whole.
inline QStringList cutTexts(const QWidget *root)
{
    using namespace textfit;
    QStringList cuts;
    QList<const QWidget *> widgets{root};
    for (const QWidget *widget : root->findChildren<QWidget *>())
        widgets.append(widget);
    for (const QWidget *widget : widgets) {
        if (!shownOnScreen(widget))
            continue;
        if (const auto *label = qobject_cast<const QLabel *>(widget)) {
            QString text = label->text();
            if (text.isEmpty() || !label->pixmap().isNull())
                continue;
            const bool rich = label->textFormat() == Qt::RichText
                || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text));
            if (rich) {
                QTextDocument document;
                document.setHtml(text);
                text = document.toPlainText();
            }
            const int room = label->contentsRect().width() - 2 * label->margin() - label->indent() * (label->indent() > 0);
            if (label->wordWrap()) {
                if (label->heightForWidth(label->width()) > label->height() + 1)
                    cuts.append(where(widget, text) + QStringLiteral(" lacks height"));
            } else if (longestLine(label->fontMetrics(), text) > room + 1) {
                cuts.append(where(widget, text) + QStringLiteral(" lacks width"));
            }
            if (const QWidget *host = clippedBy(widget))
                cuts.append(where(widget, text) + QStringLiteral(" clipped by ") + where(host, QString()));
        } else if (const auto *button = qobject_cast<const Button *>(widget)) {
            const QString text = button->text();
            if (text.isEmpty())
                continue;
            if (button->hasHeightForWidth()) {
                if (button->width() + 1 < button->minimumSizeHint().width())
                    cuts.append(where(widget, text) + QStringLiteral(" narrower than its longest word"));
                else if (button->heightForWidth(button->width()) > button->height() + 1)
                    cuts.append(where(widget, text) + QStringLiteral(" lacks height"));
            } else if (button->width() + 1 < button->sizeHint().width()) {
                cuts.append(where(widget, text) + QStringLiteral(" narrower than its label"));
            }
            if (const QWidget *host = clippedBy(widget))
                cuts.append(where(widget, text) + QStringLiteral(" clipped by ") + where(host, QString()));
        } else if (const auto *elided = qobject_cast<const ElidedLabel *>(widget)) {
            const QString shown = elided->shownText();
            if (elided->text().isEmpty() || elided->maximumLines() > 1)
                continue;
            if (shown != elided->text() && elided->toolTip() != ToolTip::plain(elided->text()))
                cuts.append(where(widget, elided->text()) + QStringLiteral(" cut without its whole text as a tooltip"));
            if (const QWidget *host = clippedBy(widget))
                cuts.append(where(widget, elided->text()) + QStringLiteral(" clipped by ") + where(host, QString()));
        }
    }
    return cuts;
}

} // namespace zelk::test
