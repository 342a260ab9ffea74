// The wrapping row's placement, a pure function of the width and the sizes, and the layout
// placing real widgets where it says.
#include "design/FlowLayout.h"

#include <QWidget>
#include <gtest/gtest.h>

namespace zelk::test {
namespace {

// Checks the wrapping row first as plain arithmetic, then on real widgets. Each table row gives a
// width and item sizes to FlowLayout::arrange and compares the origins and the total size it
// returns, with no widget involved. The last test puts fixed-size widgets in a layout and expects
// the same rules to show in its height, its size hint and the widgets' geometry.
struct ArrangeCase
{
    const char *name;
    int width;
    QList<QSize> sizes;
    QList<QPoint> origins;
    QSize size;
};

class FlowLayoutArrange : public ::testing::TestWithParam<ArrangeCase>
{
};

TEST_P(FlowLayoutArrange, PlacesEachItem)
{
    const ArrangeCase &row = GetParam();
    const FlowLayout::Arrangement arranged = FlowLayout::arrange(row.width, row.sizes);
    EXPECT_EQ(arranged.origins, row.origins);
    EXPECT_EQ(arranged.size, row.size);
}

// In the wrapping row 40 + 6 + 55 = 101 passes 100, so the second item starts a line at 20 + 6 =
// 26. The third follows at 55 + 6 = 61, which makes the size 71 by 26 + 24 = 50.
INSTANTIATE_TEST_SUITE_P(Cases, FlowLayoutArrange, ::testing::Values(
    ArrangeCase{"Nothing", 100, {}, {}, QSize(0, 0)},
    ArrangeCase{"OneLine", 100, {QSize(40, 20), QSize(30, 22)}, {QPoint(0, 0), QPoint(46, 0)}, QSize(76, 22)},
    // 40 + 6 + 54 = 100 exactly fits; one more point does not.
    ArrangeCase{"ExactlyTheWidth", 100, {QSize(40, 20), QSize(54, 20)}, {QPoint(0, 0), QPoint(46, 0)}, QSize(100, 20)},
    ArrangeCase{"WrapsWhenPastTheEdge", 100, {QSize(40, 20), QSize(55, 24), QSize(10, 20)},
                {QPoint(0, 0), QPoint(0, 26), QPoint(61, 26)}, QSize(71, 50)},
    ArrangeCase{"TooWideSitsAlone", 100, {QSize(30, 20), QSize(150, 20), QSize(30, 20)},
                {QPoint(0, 0), QPoint(0, 26), QPoint(0, 52)}, QSize(150, 72)},
    ArrangeCase{"TooWideFirst", 100, {QSize(150, 20)}, {QPoint(0, 0)}, QSize(150, 20)}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(FlowLayoutWidgets, AreSetWhereTheArrangementSays)
{
    QWidget host;
    auto *flow = new FlowLayout(&host, 6);
    QList<QWidget *> chips;
    for (int width : {80, 90, 70}) {
        auto *chip = new QWidget(&host);
        chip->setFixedSize(width, 22);
        flow->addWidget(chip);
        chips << chip;
    }
    // 80 + 6 + 90 = 176 fits in 200, but the third chip would reach 252, so there are two lines:
    // 22 + 6 + 22 = 50. The size hint is the unwrapped line.
    EXPECT_EQ(flow->heightForWidth(200), 50);
    EXPECT_EQ(flow->sizeHint(), QSize(252, 22));
    host.resize(200, 60);
    flow->setGeometry(QRect(0, 0, 200, 60));
    EXPECT_EQ(chips.at(0)->geometry(), QRect(0, 0, 80, 22));
    EXPECT_EQ(chips.at(1)->geometry(), QRect(86, 0, 90, 22));
    EXPECT_EQ(chips.at(2)->geometry(), QRect(0, 28, 70, 22));
}

} // namespace
} // namespace zelk::test
