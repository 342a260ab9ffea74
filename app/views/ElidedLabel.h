// One line of text in a theme colour, cut with an ellipsis when its width is short; it asks
// for no width of its own, so a long text never widens what holds it.
#pragma once

#include "design/Theme.h"

#include <QWidget>

namespace zelk {

class ElidedLabel : public QWidget
{
    Q_OBJECT

public:
    ElidedLabel(const QString &text, const QFont &font, const ZColor &color, QWidget *parent = nullptr);
    void setText(const QString &text);
    // Where the ellipsis goes: at the end (the default) or in the middle (a path).
    void setElideMode(Qt::TextElideMode mode);
    const QString &text() const { return m_text; }
    // The text as drawn now.
    QString shownText() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    ZColor m_color;
    Qt::TextElideMode m_mode = Qt::ElideRight;
};

} // namespace zelk
