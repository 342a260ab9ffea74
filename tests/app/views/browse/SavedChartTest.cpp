// The saved-notes chart: bar heights and the peak as a table, the texts it reads, hovering by
// real pointer moves with the dimmed bars probed in its picture, and the overview showing the
// last 15 days of a real vault.
#include "shell/ScenesSupport.h"

#include "views/browse/SavedChart.h"
#include "views/home/HomeView.h"

namespace zelk::test {
namespace {

// Makes one entry per count on consecutive days, so index 3 is March 4 by default. The fixed first
// date keeps the expected labels independent of the day the test runs.
QList<DayCount> daysOf(const std::vector<int> &counts, QDate first = QDate(2026, 3, 1))
{
    QList<DayCount> days;
    for (size_t i = 0; i < counts.size(); ++i)
        days.append(DayCount{first.addDays(qint64(i)).startOfDay(), counts[i]});
    return days;
}

struct HeightCase
{
    const char *name;
    // Counts and heights run in parallel, one entry per day.
    std::vector<int> counts;
    std::vector<double> heights;
    int peak; // -1: none
};

void PrintTo(const HeightCase &row, std::ostream *out) { *out << row.name; }

class SavedChartHeights : public ::testing::TestWithParam<HeightCase> {};

TEST_P(SavedChartHeights, ThePeakIsSeventySixAndAnySavedDayAtLeastFour)
{
    const QList<DayCount> days = daysOf(GetParam().counts);
    std::vector<double> heights;
    for (const DayCount &day : days)
        heights.push_back(SavedChart::height(day, days));
    // The doubles are compared exactly, which is why the table spells out 76.0 * 2 / 6 instead of
    // a rounded 25.33.
    EXPECT_EQ(heights, GetParam().heights);
    EXPECT_EQ(SavedChart::peak(days).value_or(-1), GetParam().peak);
}

// A height is 76 times the count over the highest count: 3 of 6 gives 38. One of 100 would give
// 0.76 and is raised to 4 so the day stays visible, but a zero stays 0. With all counts at zero
// the first day still is the peak.
INSTANTIATE_TEST_SUITE_P(
    SavedChart, SavedChartHeights,
    ::testing::Values(HeightCase{"oneAndHundred", {1, 100}, {4, 76}, 1},
                      HeightCase{"singleDay", {0, 0, 5, 0}, {0, 0, 76, 0}, 2},
                      HeightCase{"tiedPeaksEarlierWins", {3, 6, 2, 6}, {38, 76, 76.0 * 2 / 6, 76}, 1},
                      HeightCase{"allZero", {0, 0}, {0, 0}, 0},
                      HeightCase{"empty", {}, {}, -1}),
    [](const auto &info) { return std::string(info.param.name); });

class SavedChartView : public ::testing::Test
{
protected:
    // The light appearance is stored before refresh() is called, so the colours probed in the
    // picture do not depend on the setting of the machine.
    void SetUp() override
    {
        QSettings(QStringLiteral("Zelk"), QStringLiteral("Zelk")).setValue(QStringLiteral("appearance"), QStringLiteral("light"));
        Appearance::shared().refresh();
    }
    // The fixture owns the chart, and each call destroys the one before, so a pointer from an
    // earlier call must not be used again.
    SavedChart *show(const std::vector<int> &counts)
    {
        chart = std::make_unique<SavedChart>(daysOf(counts));
        chart->resize(700, chart->sizeHint().height());
        chart->show();
        settle();
        return chart.get();
    }
    // How opaque the accent is over the card at the middle of a bar.
    double barAlpha(qsizetype index)
    {
        const QImage picture = chart->grab().toImage();
        const QColor found = picture.pixelColor(chart->barRect(index).center().toPoint());
        const QColor under = Theme::surface().color();
        const QColor accent = Theme::accent();
        // The channel where the two differ most says it best.
        double best = 0, alpha = 0;
        for (auto channel : {&QColor::red, &QColor::green, &QColor::blue}) {
            const double span = (accent.*channel)() - (under.*channel)();
            // A wide span keeps 8-bit rounding small: one step off is 0.005 at a span of 200 but
            // 0.05 at 20, more than the tests tolerate. Starting from 0 also skips channels where
            // both colours agree, so nothing is divided by zero.
            if (std::abs(span) > std::abs(best)) {
                best = span;
                alpha = ((found.*channel)() - (under.*channel)()) / span;
            }
        }
        return alpha;
    }
    std::unique_ptr<SavedChart> chart;
};

TEST_F(SavedChartView, NothingSavedShowsTheLineInsteadOfBars)
{
    // Days that are all zero and no days at all must look the same, although the first list has a
    // peak and the second has none.
    for (const std::vector<int> &counts : {std::vector<int>{0, 0, 0}, std::vector<int>{}}) {
        SavedChart *view = show(counts);
        EXPECT_EQ(view->totalText(), str("0 notes"));
        EXPECT_EQ(view->emptyText(), str("Nothing saved yet. New notes will show up here."));
        EXPECT_EQ(view->axis(), (QPair<QString, QString>()));
        EXPECT_TRUE(view->findChildren<QWidget *>(str("savedColumn")).isEmpty());
    }
}

TEST_F(SavedChartView, TheHeadlineStaysFifteenDaysAndTheAxisRunsToToday)
{
    SavedChart *view = show({2, 0, 0, 1, 0, 0, 4});
    EXPECT_EQ(view->headline(), str("Saved in the last 15 days"));
    EXPECT_EQ(view->totalText(), str("7 notes"));
    EXPECT_EQ(view->emptyText(), QString());
    EXPECT_EQ(view->axis(), (QPair<QString, QString>(str("Mar 1"), str("Today"))));
    QStringList names;
    // Days without notes get a column too, so seven counts give seven names.
    for (QWidget *column : view->findChildren<QWidget *>(str("savedColumn")))
        names.append(column->accessibleName());
    EXPECT_EQ(names.size(), 7);
    EXPECT_EQ(names.first(), str("Mar 1, 2 notes"));
    EXPECT_EQ(names.last(), str("Mar 7, 4 notes"));
}

TEST_F(SavedChartView, OfTwoTiedPeaksOnlyTheEarlierCarriesItsCount)
{
    SavedChart *view = show({1, 5, 2, 5});
    EXPECT_EQ(view->textOver(1), str("5"));
    EXPECT_EQ(view->textOver(3), QString());
    EXPECT_EQ(view->textOver(0), QString());
}

TEST_F(SavedChartView, HoveringDimsTheOtherBarsAndTheTooltipReplacesThePeakLabel)
{
    SavedChart *view = show({1, 5, 2, 3});
    EXPECT_NEAR(barAlpha(0), 1.0, 0.02);
    // The pointer goes to the column and not to the bar, so a day can be hovered above a short bar
    // as well.
    QTest::mouseMove(view, view->columnRect(3).center().toPoint());
    settle();
    ASSERT_EQ(view->hovered(), std::optional(view->days()[3].date));
    EXPECT_EQ(view->textOver(3), str("Mar 4 3 notes"));
    EXPECT_EQ(view->textOver(1), QString());
    EXPECT_NEAR(barAlpha(3), 1.0, 0.02);
    // Bars that are not hovered drop to 45 % of the accent, the peak among them.
    EXPECT_NEAR(barAlpha(1), 0.45, 0.02);
    EXPECT_NEAR(barAlpha(0), 0.45, 0.02);

    // Into the neighbour: its day replaces this one; out of the chart: nothing is hovered.
    QTest::mouseMove(view, view->columnRect(2).center().toPoint());
    EXPECT_EQ(view->hovered(), std::optional(view->days()[2].date));
    // The leave event is sent by hand, so the end of the hover does not depend on where the real
    // pointer is.
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(view, &leave);
    EXPECT_EQ(view->hovered(), std::nullopt);
    EXPECT_EQ(view->textOver(1), str("5"));
    EXPECT_NEAR(barAlpha(0), 1.0, 0.02);
}

class SavedChartHome : public SceneTest {};

TEST_F(SavedChartHome, TheOverviewShowsTheLastFifteenDays)
{
    open(str("small"));
    model->setRoute(Route::home);
    settle();
    auto *home = screen<HomeView>();
    ASSERT_NE(home, nullptr);
    auto *chart = home->findChild<SavedChart *>();
    ASSERT_NE(chart, nullptr);
    // An assertion, since last() below needs a list that is not empty.
    ASSERT_EQ(chart->days().size(), 15);
    // The copied notes were all made today.
    EXPECT_EQ(SavedChart::total(chart->days()), qint64(model->snapshot().notes.size()));
    // The last entry is today. As it equals the total checked above, the fourteen days before it
    // add up to zero.
    EXPECT_EQ(chart->days().last().count, int(model->snapshot().notes.size()));
    EXPECT_TRUE(chart->isVisible());
}

} // namespace
} // namespace zelk::test
