// The small status label of the cards: a 6-point circle (filled with the dot colour, else a
// ring in ink3) and medium 11-point text in ink2 on a 20-high capsule of the surface colour.
// It keeps exactly the size of its content: a long text neither wraps nor is cut. The plain
// form (a note's name on a task row) has no circle and is cut with an ellipsis at its widest.
// Main thread only.
#pragma once

#include "design/Theme.h"

#include <QWidget>
#include <optional>

namespace zelk {

class Chip : public QWidget
{
    Q_OBJECT

public:
    static constexpr int chipHeight = 20;

    // `text` is shown as it is (callers translate it).
    Chip(const QString &text, const std::optional<ZColor> &dot, QWidget *parent = nullptr);
    // No circle; at most `maximumWidth` wide, the text cut to fit.
    static Chip *plain(const QString &text, int maximumWidth, QWidget *parent = nullptr);

    const QString &text() const { return m_text; }
    const std::optional<ZColor> &dot() const { return m_dot; }
    bool hasCircle() const { return m_circle; }
    // The text as painted now.
    QString shownText() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    // The natural size of a chip, and its painting into `box` (20 high), for views that draw
    // chips themselves (a list's delegate).
    static QSize naturalSize(const QString &text, bool circle = true);
    static void paint(QPainter &painter, const QRectF &box, const QString &text, const std::optional<ZColor> &dot,
                      bool circle = true);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    std::optional<ZColor> m_dot;
    bool m_circle = true;
};

} // namespace zelk
