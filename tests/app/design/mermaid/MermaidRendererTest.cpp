// The Mermaid renderer against the real web engine and the pinned Mermaid library: pictures of
// real diagram sources read back pixel by pixel, the queue's once-only rule, failures, resets
// and the page's refusal to run a source as script.
#include "DesignTestSupport.h"
#include "TestSupport.h"

#include "design/Appearance.h"
#include "design/MermaidRenderer.h"

#include <QSignalSpy>
#include <QWebEnginePage>
#include <QWebEngineUrlRequestJob>
#include <gtest/gtest.h>

using namespace zelk;
using namespace zelk::test;

// Prepares the web engine before the application object exists, which is too late a moment for it
// once a test is running.
void zelk::test::beforeApplication()
{
    MermaidRenderer::prepareEngine();
}

namespace {

// The longest wait for a renderer to become idle. Waits end as soon as it is, so the full minute
// is spent only when a test is about to fail.
constexpr int renderLimitMs = 60000;

// Gives the text of a diagram fixture: "flowchart" reads mermaid/flowchart.mmd.
QString source(const char *name)
{
    return QString::fromUtf8(fixture(QStringLiteral("mermaid/%1.mmd").arg(QLatin1String(name))));
}

// True once nothing is being drawn, false if the limit passes first. Idle does not mean drawn: a
// failed source ends the wait too, so callers go on to check cached() or hasFailed().
bool idle(MermaidRenderer &renderer)
{
    return waitUntil([&] { return !renderer.isRendering(); }, renderLimitMs);
}

QColor rgb(quint32 value)
{
    // This constructor ignores the alpha bits and gives an opaque colour. Comparing a pixel with
    // rgb(0x25252A) therefore checks that it is opaque as well.
    return QColor(QRgb(value));
}

// Columns (in pixels) holding a pixel within `tolerance` of the colour.
QList<int> columnsWith(const QImage &image, const QColor &colour, int tolerance = 24)
{
    QList<int> columns;
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y) {
            const QColor pixel = image.pixelColor(x, y);
            // Leaves out transparent and half-covered pixels, whose colour says little. Leaving
            // the inner loop at the first match lists a column once, so the result is ascending
            // and its first and last entries are the outermost matches.
            if (pixel.alpha() > 200 && colourDistance(pixel, colour) <= tolerance) {
                columns << x;
                break;
            }
        }
    return columns;
}

class MermaidRendererTest : public ::testing::Test
{
protected:
    // The appearance is shared by the whole process. It is set to light before and after each
    // test, so a test that turns it dark does not affect the next.
    void SetUp() override { useAppearance(false); }
    void TearDown() override { useAppearance(false); }

    // A picture of the source from a renderer of its own, in the appearance in force.
    QImage picture(const QString &text)
    {
        MermaidRenderer renderer;
        // Connected before the request, so that no signal is missed.
        QSignalSpy rendered(&renderer, &MermaidRenderer::rendered);
        renderer.request(text);
        EXPECT_TRUE(idle(renderer));
        EXPECT_EQ(rendered.count(), 1);
        // A failed drawing gives a null image, which stays null through the conversion; callers
        // assert on that before reading pixels. The common format lets them compare colours
        // directly.
        return renderer.cached(text).value_or(QImage()).convertToFormat(QImage::Format_ARGB32);
    }
};

TEST_F(MermaidRendererTest, FlowchartIsDrawnAtTwoPixelsPerPointWithItsNodesJoinedAndLabelled)
{
    const QImage image = picture(source("flowchart"));
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.devicePixelRatio(), 2);
    const QSizeF points = image.deviceIndependentSize();
    // Its natural width, not the 300 points an SVG without a size shrinks to.
    EXPECT_GT(points.width(), 400);
    EXPECT_GT(points.height(), 40);
    EXPECT_LE(points.width(), 900);
    // The picture has two pixels per point: 450 points make 900 pixels.
    EXPECT_EQ(image.width(), qRound(points.width() * 2));

    // Left to right: node borders at both ends, the connections' colour between them, and the
    // labels' ink inside the nodes.
    const QList<int> borders = columnsWith(image, rgb(0x5457B8));
    ASSERT_FALSE(borders.isEmpty());
    // In a picture 1000 pixels wide, the first border must lie left of column 200 and the last
    // right of column 750.
    EXPECT_LT(borders.first(), image.width() / 5);
    EXPECT_GT(borders.last(), image.width() * 3 / 4);
    const QList<int> lines = columnsWith(image, rgb(0x5F5F66), 16);
    ASSERT_FALSE(lines.isEmpty());
    // Looks for the connections in the middle half, columns 251 to 749 of 1000, so a match at the
    // edges does not count.
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](int x) { return x > image.width() / 4 && x < image.width() * 3 / 4; }));
    // The wide tolerance takes in the softened edges of the letters. Asking for more than 20
    // columns keeps a few stray dark pixels from passing as labels.
    EXPECT_GT(columnsWith(image, rgb(0x1D1D1F), 40).size(), 20);
    // Transparent around the drawing in the light appearance.
    EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0);
}

TEST_F(MermaidRendererTest, DarkPageHasItsBackgroundAndTheDarkColours)
{
    // Must come before picture(), whose renderer takes the appearance in force.
    useAppearance(true);
    const QImage image = picture(source("flowchart"));
    ASSERT_FALSE(image.isNull());
    // Checks two opposite corners, one pixel in from the edges, for exactly the background colour.
    // A background covering just part of the picture would miss one of them.
    EXPECT_EQ(image.pixelColor(1, 1), rgb(0x25252A));
    EXPECT_EQ(image.pixelColor(image.width() - 2, image.height() - 2), rgb(0x25252A));
    EXPECT_FALSE(columnsWith(image, rgb(0x8B8EE8)).isEmpty());
    EXPECT_FALSE(columnsWith(image, rgb(0x2E2F52), 16).isEmpty());
    // The tolerance is narrow because the colour must be absent: a wider one could also match
    // other pale pixels of the drawing.
    EXPECT_TRUE(columnsWith(image, rgb(0xEEEEFA), 4).isEmpty()) << "no light node fill";
}

TEST_F(MermaidRendererTest, OneSourceRequestedThreeTimesIsDrawnAndAnnouncedOnce)
{
    MermaidRenderer renderer;
    QSignalSpy rendered(&renderer, &MermaidRenderer::rendered);
    const QString text = source("flowchart");
    // The three requests are made before the event loop runs, so the later two meet a source that
    // is still waiting or being drawn.
    renderer.request(text);
    renderer.request(text);
    renderer.request(text);
    ASSERT_TRUE(idle(renderer));
    EXPECT_EQ(rendered.count(), 1);
    EXPECT_TRUE(renderer.cached(text));

    // Cached: nothing starts, nothing is posted.
    renderer.request(text);
    EXPECT_FALSE(renderer.isRendering());
    // Gives a signal posted by the last request the chance to arrive. Without this the count below
    // could not notice it.
    QCoreApplication::processEvents();
    EXPECT_EQ(rendered.count(), 1);
}

TEST_F(MermaidRendererTest, TwoSourcesComeInOrderOneSignalEach)
{
    MermaidRenderer renderer;
    const QString first = source("flowchart");
    const QString second = source("sequence");
    QStringList announced;
    // Notes at each signal which of the two pictures can be had. "10" followed by "11" shows that
    // the first was drawn before the second, and that a picture is in the cache by the time it is
    // announced.
    QObject::connect(&renderer, &MermaidRenderer::rendered, [&] {
        announced << QStringLiteral("%1%2").arg(renderer.cached(first) ? 1 : 0).arg(renderer.cached(second) ? 1 : 0);
    });
    renderer.request(first);
    renderer.request(second);
    ASSERT_TRUE(idle(renderer));
    EXPECT_EQ(announced, (QStringList{QStringLiteral("10"), QStringLiteral("11")}));
}

TEST_F(MermaidRendererTest, SyntaxErrorFailsSilentlyAndIsNotTriedAgainUntilReset)
{
    MermaidRenderer renderer;
    QSignalSpy rendered(&renderer, &MermaidRenderer::rendered);
    const QString broken = source("broken");
    const QString good = source("sequence");
    // The broken source goes first, so the good one has to be drawn by a renderer that has just
    // met a failure.
    renderer.request(broken);
    renderer.request(good);
    ASSERT_TRUE(idle(renderer));
    EXPECT_TRUE(renderer.hasFailed(broken));
    EXPECT_FALSE(renderer.cached(broken));
    // The page survives the failure: the next source is drawn.
    EXPECT_TRUE(renderer.cached(good));
    EXPECT_EQ(rendered.count(), 1);

    // The failure is remembered, so asking again starts nothing.
    renderer.request(broken);
    EXPECT_FALSE(renderer.isRendering());

    // The signal is counted right after the call, without running the event loop: reset()
    // announces itself before it returns. It forgets failures and pictures alike.
    renderer.reset();
    EXPECT_EQ(rendered.count(), 2);
    EXPECT_FALSE(renderer.hasFailed(broken));
    EXPECT_FALSE(renderer.cached(good));
    renderer.request(broken);
    EXPECT_TRUE(renderer.isRendering());
    ASSERT_TRUE(idle(renderer));
    EXPECT_TRUE(renderer.hasFailed(broken));
    // Still the one picture and the one reset, as the second failure is silent too.
    EXPECT_EQ(rendered.count(), 2);
}

TEST_F(MermaidRendererTest, WithoutTheLibraryEverySourceFailsSilently)
{
    MermaidRenderer::Options options;
    // Stands in for a library that cannot be read.
    options.library = [] { return std::optional<QString>(); };
    MermaidRenderer renderer(options);
    QSignalSpy rendered(&renderer, &MermaidRenderer::rendered);
    renderer.request(source("flowchart"));
    renderer.request(source("sequence"));
    ASSERT_TRUE(idle(renderer));
    EXPECT_TRUE(renderer.hasFailed(source("flowchart")));
    EXPECT_TRUE(renderer.hasFailed(source("sequence")));
    EXPECT_EQ(rendered.count(), 0);
    // No page is kept when there is no library to draw with.
    EXPECT_EQ(renderer.webPage(), nullptr);
}

TEST_F(MermaidRendererTest, AChangeOfAppearanceResetsOnceAndTheNextPageIsDark)
{
    MermaidRenderer renderer;
    QSignalSpy rendered(&renderer, &MermaidRenderer::rendered);
    const QString text = source("flowchart");
    renderer.request(text);
    ASSERT_TRUE(idle(renderer));
    ASSERT_EQ(rendered.count(), 1);
    // The corner is transparent in light and opaque in dark, which tells below which appearance a
    // picture was drawn in.
    EXPECT_EQ(renderer.cached(text)->convertToFormat(QImage::Format_ARGB32).pixelColor(0, 0).alpha(), 0);

    // The effects are checked without running the event loop, so the change must have cleared the
    // cache, dropped the page and sent its one signal by the time this call returns.
    useAppearance(true);
    EXPECT_EQ(rendered.count(), 2);
    EXPECT_FALSE(renderer.cached(text));
    EXPECT_EQ(renderer.webPage(), nullptr);

    renderer.request(text);
    ASSERT_TRUE(idle(renderer));
    // The three signals are the light picture, the reset and the dark picture.
    ASSERT_EQ(rendered.count(), 3);
    EXPECT_EQ(renderer.cached(text)->convertToFormat(QImage::Format_ARGB32).pixelColor(1, 1), rgb(0x25252A));
}

TEST_F(MermaidRendererTest, ADrawingUnderWayDuringAResetIsDroppedAndDrawnAnewInTheNewColours)
{
    MermaidRenderer renderer;
    QSignalSpy rendered(&renderer, &MermaidRenderer::rendered);
    const QString text = source("flowchart");
    renderer.request(text);
    // The page is ready once the drawing script has been handed to it.
    ASSERT_TRUE(waitUntil([&] { return renderer.webPage() != nullptr; }, renderLimitMs));
    // Changes the appearance while the light drawing is under way. The single signal counted next
    // is the reset's, since no picture has been announced yet.
    useAppearance(true);
    EXPECT_EQ(rendered.count(), 1);
    // The restyling the reset causes asks again; the source is queued for the new page.
    renderer.request(text);
    ASSERT_TRUE(idle(renderer));
    EXPECT_FALSE(renderer.hasFailed(text));
    // One signal for the reset and one for the dark picture. A light picture arriving late would
    // make three.
    ASSERT_EQ(rendered.count(), 2);
    ASSERT_TRUE(renderer.cached(text));
    EXPECT_EQ(renderer.cached(text)->convertToFormat(QImage::Format_ARGB32).pixelColor(1, 1), rgb(0x25252A));
}

TEST_F(MermaidRendererTest, ASourceBuiltToBreakOutOfItsStringNeverRunsAsScript)
{
    MermaidRenderer renderer;
    // Each source tries to end the text it is embedded in by a different means: backslashes and
    // quotes, a template expression, the Unicode line separators, or closing the surrounding
    // function. Any that succeeded would set the same global variable, which is read back at the
    // end.
    const QStringList sources{
        source("breakout"),
        QStringLiteral("flowchart LR\n  A --> B\n%% \\\"); window.zelkBrokeOut = 5; (\"\\"),
        QStringLiteral("\"); window.zelkBrokeOut = 6; //"),
        QStringLiteral("'), window.zelkBrokeOut = 7, ('"),
        QStringLiteral("`${window.zelkBrokeOut = 8}`"),
        QStringLiteral("\u2028window.zelkBrokeOut = 9;\u2029"),
        QStringLiteral("})(''); window.zelkBrokeOut = 10; (async function () {"),
    };
    for (const QString &text : sources)
        renderer.request(text);
    ASSERT_TRUE(idle(renderer));
    EXPECT_TRUE(renderer.cached(sources.first())) << "the breakout fixture is a valid flowchart";
    QWebEnginePage *page = renderer.webPage();
    ASSERT_NE(page, nullptr);
    // Starts with a value that differs from the expected answer, so a reply that never came could
    // not pass for "undefined".
    QVariant seen = QStringLiteral("unanswered");
    bool answered = false;
    // typeof gives "undefined" for a global that was never set, without raising an error. Had one
    // of the assignments run, it would give "number".
    page->runJavaScript(QStringLiteral("typeof window.zelkBrokeOut"), [&](const QVariant &value) {
        seen = value;
        answered = true;
    });
    ASSERT_TRUE(waitUntil([&] { return answered; }));
    EXPECT_EQ(seen.toString(), QStringLiteral("undefined"));
}

TEST_F(MermaidRendererTest, ThePageNavigatesNowhere)
{
    MermaidRenderer renderer;
    renderer.request(source("flowchart"));
    ASSERT_TRUE(idle(renderer));
    QWebEnginePage *page = renderer.webPage();
    ASSERT_NE(page, nullptr);
    bool asked = false;
    // Tries both ways out, replacing the page's address and opening a new window. The closing true
    // gives the script a plain result to hand to the callback.
    page->runJavaScript(QStringLiteral("location.href = 'data:text/html,<p>elsewhere</p>'; "
                                       "window.open('zelk-mermaid:diagram'); true"),
                        [&](const QVariant &) { asked = true; });
    // The answer shows that the script has run, not that its navigations are settled, as the
    // engine decides those on its own time.
    ASSERT_TRUE(waitUntil([&] { return asked; }));
    // A whole drawing later the navigations have long been decided: the page is still the
    // diagram page, and it still draws.
    renderer.request(source("sequence"));
    ASSERT_TRUE(idle(renderer));
    EXPECT_TRUE(renderer.cached(source("sequence")));
    EXPECT_EQ(page->url(), MermaidRenderer::pageUrl());
    // The same page object is still in use, so the second drawing was not rescued by a newly made
    // page.
    EXPECT_EQ(renderer.webPage(), page);
}

TEST_F(MermaidRendererTest, APageThatNeverFinishesLoadingFailsAtTheLimit)
{
    MermaidRenderer::Options options;
    // Far shorter than the minute idle() allows, so it is the renderer's own limit that ends the
    // wait.
    options.limit = std::chrono::milliseconds(3000);
    // The engine owns the jobs and may delete them while they are held, hence the guarded
    // pointers. The list still counts a deleted job, which is enough to show that the page was
    // asked for.
    QList<QPointer<QWebEngineUrlRequestJob>> held;
    // Takes the request and never answers it, which leaves the page loading.
    options.serve = [&](QWebEngineUrlRequestJob *job, const QByteArray &) { held << job; };
    MermaidRenderer renderer(options);
    QSignalSpy rendered(&renderer, &MermaidRenderer::rendered);
    const QString text = source("flowchart");
    renderer.request(text);
    ASSERT_TRUE(idle(renderer));
    EXPECT_FALSE(held.isEmpty()) << "the page was asked for";
    EXPECT_TRUE(renderer.hasFailed(text));
    EXPECT_EQ(rendered.count(), 0);
    // The page that did not load is dropped along with the failure.
    EXPECT_EQ(renderer.webPage(), nullptr);
}

TEST_F(MermaidRendererTest, AWideDiagramIsLaidOutWithinNinehundredPoints)
{
    // Builds a chain of 31 nodes from 30 links, the first being N0[Step number 0] --> N1[Step
    // number 1], to get a diagram far wider than the limit.
    QString chain = QStringLiteral("flowchart LR\n");
    for (int i = 0; i < 30; ++i)
        chain += QStringLiteral("    N%1[Step number %1] --> N%2[Step number %2]\n").arg(i).arg(i + 1);
    const QImage image = picture(chain);
    ASSERT_FALSE(image.isNull());
    EXPECT_LE(image.deviceIndependentSize().width(), 900);
    // The lower bound shows that the diagram is fitted to the available width and not shrunk much
    // further.
    EXPECT_GT(image.deviceIndependentSize().width(), 800);
}

} // namespace
