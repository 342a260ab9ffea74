// Text in a theme colour, cut with an ellipsis when its width is short; it asks for no width of
// its own, so a long text never widens what holds it. One line by default (the text's own line
// breaks shown as spaces); with more lines allowed it wraps at word boundaries and cuts only its
// last line. A one-line text that is cut shows whole as its tooltip.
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
    // Leading by default; the vertical part is always centred.
    void setAlignment(Qt::Alignment alignment);
    // At most `lines` lines (1 or more).
    void setMaximumLines(int lines);
    int maximumLines() const { return m_lines; }
    // The text as drawn now: one line, or the wrapped lines at the current width.
    QString shownText() const;
    QStringList shownLines() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return m_lines > 1; }
    int heightForWidth(int width) const override;

    // The lines such a label shows of `text` at `width`, for views that paint their texts.
    static QStringList lines(const QFont &font, const QString &text, int width, int lines = 1,
                             Qt::TextElideMode mode = Qt::ElideRight);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;

private:
    void showWholeWhenCut();

    QStringList lines(int width) const;
    static QString oneLine(const QString &text);

    QString m_text;
    ZColor m_color;
    Qt::Alignment m_alignment = Qt::AlignLeft;
    int m_lines = 1;
    Qt::TextElideMode m_mode = Qt::ElideRight;
    // The tooltip this label set to show its cut text whole; empty while it is not cut.
    QString m_wholeTip;
    bool m_settingTip = false;
    // The view gave the label a tooltip of its own.
    bool m_viewsTip = false;
};

} // namespace zelk
