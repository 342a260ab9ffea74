// Pictures of diagram embeds over a real vault folder: found by title or path, drawn as the
// miniature on the surface colour, kept per appearance until the file's date changes, and
// forgotten with the vault. Also where the miniature places a diagram in its area.
#include "DesignTestSupport.h"
#include "TestSupport.h"

#include "design/DiagramSnapshot.h"
#include "design/DiagramThumbnail.h"
#include "model/AppModel.h"

#include "diagram/CanvasFormat.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace zelk;
using namespace zelk::test;

namespace {

const QColor lightSurface(QRgb(0xF5F5F2));
const QColor darkSurface(QRgb(0x19191C));

// Sets the modification time without altering the content: the file has to be open for
// `setFileTime`, and ReadWrite, unlike WriteOnly, does not truncate it. A failed ASSERT returns
// from this helper only; the calling test carries on.
void touch(const QString &path, const QDateTime &when)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(when, QFileDevice::FileModificationTime));
}

// No picture becomes a null image, so tests can check `isNull()` before reading pixels. Converting
// everything to one format lets `==` compare two pictures by their pixels.
QImage argb(const std::optional<QImage> &image)
{
    return image ? image->convertToFormat(QImage::Format_ARGB32) : QImage();
}

// The pixels of the picture holding the colour (within a small distance).
int pixelsOf(const QImage &image, const QColor &colour, int tolerance = 6)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += colourDistance(image.pixelColor(x, y), colour) <= tolerance;
    return count;
}

class DiagramSnapshotTest : public ::testing::Test
{
protected:
    // Both "Flow" files are dated about an hour back, the one in Projects 60 seconds after the
    // root one, so a test that touches either with the current time makes it the newer. The vault
    // is set last, once the dates are in place.
    void SetUp() override
    {
        useAppearance(false);
        copyFolder(fixturePath(QStringLiteral("snapshot-vault")), folder.path());
        const QDateTime base = QDateTime::currentDateTimeUtc().addSecs(-3600);
        touch(folder.file(QStringLiteral("Flow.canvas")), base);
        touch(folder.file(QStringLiteral("Projects/Flow.canvas")), base.addSecs(60));
        DiagramSnapshot::setVault(Vault(folder.path()));
    }
    // The vault and the appearance are held outside the fixture and would leak into the next test;
    // the vault is let go while `folder` still exists.
    void TearDown() override
    {
        DiagramSnapshot::setVault(std::nullopt);
        useAppearance(false);
    }

    TempFolder folder;
};

TEST_F(DiagramSnapshotTest, PictureIsTheMiniatureOnTheSurfaceAtTwoPixelsPerPoint)
{
    const QImage light = argb(DiagramSnapshot::image(QStringLiteral("Flow")));
    ASSERT_FALSE(light.isNull());
    // 560 by 240 points at two pixels per point.
    EXPECT_EQ(light.size(), QSize(1120, 480));
    EXPECT_EQ(light.devicePixelRatio(), 2);
    EXPECT_EQ(light.pixelColor(0, 0), lightSurface);
    EXPECT_EQ(light.pixelColor(1119, 479), lightSurface);
    // The newer "Flow" is the one diamond in red: its stroke and fill are drawn.
    EXPECT_GT(pixelsOf(light, QColor(QRgb(0xC8483C)), 20), 100);
    EXPECT_GT(pixelsOf(light, QColor(QRgb(0xFDECEC))), 1000);

    useAppearance(true);
    const QImage dark = argb(DiagramSnapshot::image(QStringLiteral("Flow")));
    ASSERT_FALSE(dark.isNull());
    EXPECT_EQ(dark.pixelColor(0, 0), darkSurface);
    // In dark the red stroke is blended 0.72 towards the surface: its red channel goes from 200
    // towards 25 and ends at 74, far from the 253 of the light fill counted here.
    EXPECT_EQ(pixelsOf(dark, QColor(QRgb(0xFDECEC))), 0) << "the dark fill is the blended stroke";
}

// The two nodes span 600 by 100. The width alone would allow (560 - 24) / 600, about 0.89, so the
// 0.6 cap decides and the drawing is 360 by 60. Centring puts it at ((560 - 360) / 2, (240 - 60) /
// 2) = (100, 90), and the second node starts at 100 + 400 * 0.6 = 340.
TEST_F(DiagramSnapshotTest, NodesConnectionsAndLabelsLandWhereTheMiniaturePlacesThem)
{
    // The root Flow, made the newer: nodes (0, 0) and (400, 0), 200 by 100, joined right to left.
    // In 560 by 240 at scale 0.6 they land at (100, 90) and (340, 90), 120 by 60 points.
    touch(folder.file(QStringLiteral("Flow.canvas")), QDateTime::currentDateTimeUtc());
    // Drops any file list read before the touch, so that "Flow" resolves by the new date to the
    // root file.
    DiagramSnapshot::clearFiles();
    const QImage image = argb(DiagramSnapshot::image(QStringLiteral("Flow")));
    ASSERT_FALSE(image.isNull());
    // Takes points, as the positions above are given, and doubles them to reach the pixel.
    auto at = [&](double x, double y) { return image.pixelColor(int(x * 2), int(y * 2)); };
    EXPECT_LE(colourDistance(at(105, 95), QColor(Qt::white)), 2) << "no colour fills with the panel";
    // Samples on a stroke get a wide tolerance because antialiasing mixes the thin line with what
    // lies beside it; samples inside a fill allow only 2.
    EXPECT_LE(colourDistance(at(100, 120), QColor(QRgb(0x3E6B4F))), 40) << "default stroke on the left edge";
    EXPECT_LE(colourDistance(at(400, 100), QColor(QRgb(0xE6F4EC))), 2) << "preset 4 fills the ellipse";
    EXPECT_LE(colourDistance(at(400, 90), QColor(QRgb(0x2F855A))), 40) << "its stroke at the top";
    // The ellipse is centred on (400, 120) with radii 60 and 30. This point is 55 and 28 away, and
    // (55/60)² + (28/30)² is about 1.71, above 1 and so outside.
    EXPECT_LE(colourDistance(at(345, 92), lightSurface), 2) << "outside the ellipse, inside its frame";
    EXPECT_LE(colourDistance(at(280, 120), QColor(QRgb(0x77777E))), 40) << "the connection between them";
    // The label's ink inside the first node, centred on it.
    int ink = 0;
    // Counts pixels close to the text colour over the whole node. The node's own stroke does not
    // count as ink: its green channel is 107 against 29, a distance of 78 where 60 is the limit.
    for (int y = 90 * 2; y < 150 * 2; ++y)
        for (int x = 100 * 2; x < 220 * 2; ++x)
            ink += colourDistance(image.pixelColor(x, y), QColor(QRgb(0x1D1D1F))) <= 60;
    EXPECT_GT(ink, 30);
    // Looks again at the first 40 of the node's 120 points, where a label aligned to the left
    // would leave ink.
    int left = 0;
    for (int y = 90 * 2; y < 150 * 2; ++y)
        for (int x = 100 * 2; x < 140 * 2; ++x)
            left += colourDistance(image.pixelColor(x, y), QColor(QRgb(0x1D1D1F))) <= 60;
    EXPECT_EQ(left, 0) << "a short label stays in the middle";
}

TEST_F(DiagramSnapshotTest, LightAndDarkAreKeptSideBySideAndARepeatReadsNoFile)
{
    // The newer of the two "Flow"s.
    const QImage light = argb(DiagramSnapshot::image(QStringLiteral("Flow")));
    useAppearance(true);
    const QImage dark = argb(DiagramSnapshot::image(QStringLiteral("Flow")));
    ASSERT_FALSE(light.isNull());
    ASSERT_FALSE(dark.isNull());
    EXPECT_NE(light, dark);

    // The file is broken now, its date kept: both pictures still come from the cache.
    const QString path = folder.file(QStringLiteral("Projects/Flow.canvas"));
    // Read before the write, which would otherwise move the modification time and hide whether the
    // cache was used.
    const QDateTime date = QFileInfo(path).lastModified();
    folder.write(QStringLiteral("Projects/Flow.canvas"), "not a diagram");
    touch(path, date);
    // Dark is still the chosen appearance here, so its picture is compared first; the light one
    // then shows that drawing dark did not replace it.
    EXPECT_EQ(argb(DiagramSnapshot::image(QStringLiteral("Flow"))), dark);
    useAppearance(false);
    EXPECT_EQ(argb(DiagramSnapshot::image(QStringLiteral("Flow"))), light);
}

TEST_F(DiagramSnapshotTest, ANewerDateRedrawsOnceTheFileListIsCleared)
{
    const QImage before = argb(DiagramSnapshot::image(QStringLiteral("Projects/Flow")));
    ASSERT_FALSE(before.isNull());
    const QString path = folder.file(QStringLiteral("Projects/Flow.canvas"));
    folder.write(QStringLiteral("Projects/Flow.canvas"),
                 R"({"nodes": [{"id": "p", "type": "text", "text": "Ship", "x": 0, "y": 0, "width": 80, "height": 80, "color": "5"}]})");
    touch(path, QDateTime::currentDateTimeUtc());
    // The list read before still holds the old date.
    EXPECT_EQ(argb(DiagramSnapshot::image(QStringLiteral("Projects/Flow"))), before);
    // Only now is the new date seen, and the picture kept under the old one no longer answers the
    // lookup.
    DiagramSnapshot::clearFiles();
    const QImage after = argb(DiagramSnapshot::image(QStringLiteral("Projects/Flow")));
    ASSERT_FALSE(after.isNull());
    EXPECT_NE(after, before);
    // The 80 by 80 node is capped at scale 0.6, so it is 48 points or 96 pixels a side; 50 stroke
    // pixels are far fewer than its outline holds.
    EXPECT_GT(pixelsOf(after, QColor(QRgb(0x2A7F9E)), 20), 50);
}

TEST_F(DiagramSnapshotTest, OfTwoDiagramsWithOneTitleTheNewerWinsAndEachPathFindsItsOwn)
{
    // "Flow" is the title of both files and also the root file's path without its extension, yet
    // the date decides: the file in Projects is 60 seconds newer and wins.
    EXPECT_EQ(DiagramSnapshot::file(QStringLiteral("Flow"))->id, QStringLiteral("Projects/Flow.canvas"));
    EXPECT_EQ(DiagramSnapshot::file(QStringLiteral("Projects/Flow"))->id, QStringLiteral("Projects/Flow.canvas"));
    // Now the root one is newer; the list is read again.
    touch(folder.file(QStringLiteral("Flow.canvas")), QDateTime::currentDateTimeUtc());
    DiagramSnapshot::clearFiles();
    EXPECT_EQ(DiagramSnapshot::file(QStringLiteral("Flow"))->id, QStringLiteral("Flow.canvas"));
    EXPECT_EQ(DiagramSnapshot::file(QStringLiteral("Projects/Flow"))->id, QStringLiteral("Projects/Flow.canvas"));
    EXPECT_NE(argb(DiagramSnapshot::image(QStringLiteral("Flow"))), argb(DiagramSnapshot::image(QStringLiteral("Projects/Flow"))));
}

struct NoneCase
{
    const char *name;
    // GoogleTest finds this by argument-dependent lookup and prints the case's name in place of
    // its raw bytes.
    friend void PrintTo(const NoneCase &c, std::ostream *os) { *os << c.name; }
    const char *lookup;
    bool withVault;
};

// WithParamInterface adds the parameter without a second `::testing::Test` base, so the vault from
// SetUp is in place before each case.
class DiagramSnapshotNone : public DiagramSnapshotTest, public ::testing::WithParamInterface<NoneCase> {};

TEST_P(DiagramSnapshotNone, GivesNoPicture)
{
    // "Flow" is found in the other tests, so in this case the missing vault is the only reason for
    // getting no picture.
    if (!GetParam().withVault)
        DiagramSnapshot::setVault(std::nullopt);
    const QString name = QString::fromUtf8(GetParam().lookup);
    EXPECT_FALSE(DiagramSnapshot::image(name));
    // Failures are not remembered: the same lookup is tried again (and fails again).
    EXPECT_FALSE(DiagramSnapshot::image(name));
}

// Lookups match letter case exactly and leave the extension out: "Flow.canvas" is a file's id and
// still finds nothing. The name field becomes part of the test's name, so it has to be unique and
// free of spaces.
INSTANTIATE_TEST_SUITE_P(Lookups, DiagramSnapshotNone,
                         ::testing::Values(NoneCase{"OtherLetterCase", "flow", true},
                                           NoneCase{"PathInOtherCase", "projects/Flow", true},
                                           NoneCase{"WithExtension", "Flow.canvas", true},
                                           NoneCase{"InvalidCanvas", "Broken", true},
                                           NoneCase{"Missing", "Nothing here", true},
                                           NoneCase{"NoVault", "Flow", false}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(DiagramSnapshotTest, AnEmptyDiagramIsTheBackgroundOnly)
{
    const QImage image = argb(DiagramSnapshot::image(QStringLiteral("Empty")));
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(1120, 480));
    // With tolerance 0, a single pixel off the surface colour fails the test.
    EXPECT_EQ(pixelsOf(image, lightSurface, 0), 1120 * 480);
}

TEST_F(DiagramSnapshotTest, AChangeOfVaultInTheModelEmptiesTheCache)
{
    AppModel model;
    model.setVault(Vault(folder.path()));
    const QImage before = argb(DiagramSnapshot::image(QStringLiteral("Flow")));
    ASSERT_FALSE(before.isNull());
    // Other content under the same date: only a forgotten picture shows it.
    const QString path = folder.file(QStringLiteral("Projects/Flow.canvas"));
    const QDateTime date = QFileInfo(path).lastModified();
    folder.write(QStringLiteral("Projects/Flow.canvas"),
                 R"({"nodes": [{"id": "q", "type": "text", "x": 0, "y": 0, "width": 40, "height": 300, "color": "6"}]})");
    touch(path, date);
    EXPECT_EQ(argb(DiagramSnapshot::image(QStringLiteral("Flow"))), before);
    // The folder and the file's date are the same as before, so a cache that checked only those
    // would return the old picture; setting the vault has to drop it by itself.
    model.setVault(Vault(folder.path()));
    const QImage after = argb(DiagramSnapshot::image(QStringLiteral("Flow")));
    EXPECT_NE(after, before);
    model.setVault(std::nullopt);
    EXPECT_FALSE(DiagramSnapshot::image(QStringLiteral("Flow")));
}

// ---- Where the miniature places a diagram ---------------------------------------------------

struct PlacementCase
{
    const char *name;
    friend void PrintTo(const PlacementCase &c, std::ostream *os) { *os << c.name; }
    // `node` is in diagram coordinates, while `drawn` is where it should land within `area`, in
    // points.
    QRectF node;
    QSizeF area;
    double scale;
    QRectF drawn;
};

class DiagramThumbnailPlacement : public ::testing::TestWithParam<PlacementCase> {};

// The single node is the diagram's whole extent, so the scale and the centring can be worked out
// from its rectangle alone.
TEST_P(DiagramThumbnailPlacement, ScalesToFitAndCentres)
{
    const PlacementCase &c = GetParam();
    Diagram diagram;
    diagram.nodes.push_back(DiagramNode::make(QStringLiteral("n"), c.node.x(), c.node.y(), c.node.width(),
                                              c.node.height(), std::nullopt, DiagramShape::rectangle));
    const std::optional<DiagramThumbnail::Placement> place = DiagramThumbnail::placement(diagram, c.area);
    ASSERT_TRUE(place);
    EXPECT_NEAR(place->scale, c.scale, 1e-9);
    const QRectF drawn = place->map(c.node);
    EXPECT_NEAR(drawn.x(), c.drawn.x(), 1e-9);
    EXPECT_NEAR(drawn.y(), c.drawn.y(), 1e-9);
    EXPECT_NEAR(drawn.width(), c.drawn.width(), 1e-9);
    EXPECT_NEAR(drawn.height(), c.drawn.height(), 1e-9);
}

// Centring halves what is left over. WideAndFlat is 50 * 0.46 = 23 high, so it starts at (130 -
// 23) / 2 = 53.5. FarAway is 60 a side and starts at ((560 - 60) / 2, (240 - 60) / 2) = (250, 90),
// with its origin of (5000, -3000) cancelled out.
INSTANTIATE_TEST_SUITE_P(
    Cases, DiagramThumbnailPlacement,
    ::testing::Values(
        // Never above 0.6, centred.
        PlacementCase{"OneNodeInACard", QRectF(0, 0, 200, 100), QSizeF(300, 130), 0.6, QRectF(90, 35, 120, 60)},
        // Wide and flat: (300 - 24) / 600, 12 points of margin left and right.
        PlacementCase{"WideAndFlat", QRectF(0, 0, 600, 50), QSizeF(300, 130), 0.46, QRectF(12, 53.5, 276, 23)},
        // Far from the origin it is still centred.
        PlacementCase{"FarAway", QRectF(5000, -3000, 100, 100), QSizeF(560, 240), 0.6, QRectF(250, 90, 60, 60)}),
    [](const auto &info) { return std::string(info.param.name); });

// Without content there is no placement to draw by, so `paint` has to leave the transparent image
// as it was, background included.
TEST(DiagramThumbnail, DrawsNothingForADiagramWithoutContent)
{
    EXPECT_FALSE(DiagramThumbnail::placement(Diagram{}, QSizeF(560, 240)));
    QImage image(100, 100, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    DiagramThumbnail::paint(painter, Diagram{}, QRectF(0, 0, 100, 100), true, false);
    painter.end();
    EXPECT_EQ(pixelsOf(image, QColor(0, 0, 0, 0), 0), 100 * 100);
}

} // namespace
