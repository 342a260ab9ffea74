// The mascot in one of its six poses, drawn in the ink colour of the current appearance
// (its picture's own colours ignored). A pose whose picture is missing takes no space.
#pragma once

#include "support/RawValue.h"

#include <QImage>
#include <QWidget>
#include <optional>

namespace zelk {

class Mascot : public QWidget
{
    Q_OBJECT

public:
    struct Pose : RawValueEnum<Pose>
    {
        enum Value : quint8 { hello, blink, happy, think, sleep, idea };
        // The case names ("think").
        static constexpr std::array<QStringView, 6> rawValues{u"hello", u"blink", u"happy", u"think", u"sleep", u"idea"};

        constexpr Pose(Value v = hello) : value(v) {}
        constexpr operator Value() const { return value; }

        Value value;
    };

    // `size` is the side of the square in points.
    Mascot(Pose pose, int size, QWidget *parent = nullptr);

    Pose pose() const { return m_pose; }
    bool hasPicture() const { return m_picture.has_value(); }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Pose m_pose;
    int m_size;
    std::optional<QImage> m_picture;
};

} // namespace zelk
