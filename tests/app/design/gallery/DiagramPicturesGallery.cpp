// Draws the pictures of diagrams in notes into PNGs, 1280 by 800, light and dark: Mermaid
// diagrams drawn by the renderer in the real web engine, and a vault diagram's embed snapshot.
// Needs a display server (xvfb-run). Usage: diagram_pictures_gallery [output folder].
#include "../../views/screenshots/ScreenshotSupport.h"
#include "design/Appearance.h"
#include "design/DiagramSnapshot.h"
#include "design/MermaidRenderer.h"
#include "design/Theme.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QPainter>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

using namespace zelk;

namespace {

// Reads a file under the test data folder as UTF-8 text. A file that cannot be opened gives an
// empty string.
QString fixture(const QString &name)
{
    QFile file(QStringLiteral(ZELK_TEST_DATA "/") + name);
    file.open(QIODevice::ReadOnly);
    return QString::fromUtf8(file.readAll());
}

// The renderer's pictures of the sources, waiting until it is idle.
QList<QImage> mermaidPictures(const QStringList &sources)
{
    // The renderer lives for this one call, so the dark page cannot be handed pictures drawn for
    // the light one.
    MermaidRenderer renderer;
    for (const QString &source : sources)
        renderer.request(source);
    QEventLoop loop;
    QTimer tick;
    // Polls every 20 ms instead of waiting for a signal: a source that fails announces nothing,
    // and the loop must still end.
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        if (!renderer.isRendering())
            loop.quit();
    });
    tick.start(20);
    // Ends the wait after two minutes at the latest. A source without a picture by then comes out
    // as a null image, which page() reports.
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    loop.exec();
    QList<QImage> pictures;
    // Keeps the order of the sources and puts a null image where none was drawn, because page()
    // matches pictures to places by index.
    for (const QString &source : sources)
        pictures << renderer.cached(source).value_or(QImage());
    return pictures;
}

void caption(QPainter &painter, const QPointF &at, const QString &text)
{
    painter.setFont(Theme::font(12, QFont::Medium));
    painter.setPen(Theme::ink2.color());
    painter.drawText(at, text);
}

bool page(const QString &path, bool dark)
{
    const QList<QImage> mermaid = mermaidPictures({fixture(QStringLiteral("mermaid/flowchart.mmd")),
                                                   fixture(QStringLiteral("mermaid/sequence.mmd"))});
    QImage image(1280, 800, QImage::Format_ARGB32_Premultiplied);
    // The light Mermaid pictures are transparent around the drawing, so this colour shows through
    // them.
    image.fill(Theme::surface().resolved(dark));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    caption(painter, QPointF(40, 30), QStringLiteral("Mermaid flowchart (a note's code block)"));
    caption(painter, QPointF(720, 30), QStringLiteral("Mermaid sequence diagram"));
    caption(painter, QPointF(40, 530), QStringLiteral("Diagram embed ![[Plan]], 560 by 240"));
    caption(painter, QPointF(660, 530), QStringLiteral("Diagram embed ![[Flow]], the newer of two"));
    // One place per Mermaid source, in the same order. A further source needs a further place
    // here, since the loop indexes this list by picture.
    const QList<QPointF> origins{QPointF(40, 46), QPointF(720, 46)};
    for (qsizetype i = 0; i < mermaid.size(); ++i) {
        const QImage &picture = mermaid[i];
        if (picture.isNull()) {
            std::fprintf(stderr, "a Mermaid picture is missing\n");
            return false;
        }
        // Uses the size in points, not pixels: a picture 1200 pixels wide with a ratio of 2 covers
        // 600 units of the page.
        painter.drawImage(QRectF(origins[i], picture.deviceIndependentSize()), picture);
    }
    const std::optional<QImage> plan = DiagramSnapshot::image(QStringLiteral("Plan"));
    const std::optional<QImage> flow = DiagramSnapshot::image(QStringLiteral("Flow"));
    if (!plan || !flow) {
        std::fprintf(stderr, "a diagram snapshot is missing\n");
        return false;
    }
    painter.drawImage(QRectF(QPointF(40, 546), plan->deviceIndependentSize()), *plan);
    painter.drawImage(QRectF(QPointF(660, 546), flow->deviceIndependentSize()), *flow);
    // Finishes painting before the image is encoded and saved.
    painter.end();
    return image.save(path);
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir config;
    // Points the configuration at a temporary folder before anything reads it, so the user's
    // settings neither affect the pictures nor get changed.
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    // Has to run before the QApplication is constructed, while the web engine can still be set up.
    MermaidRenderer::prepareEngine();
    QApplication app(argc, argv);
    const QString outputDir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath() + QStringLiteral("/screenshots/design");
    QDir().mkpath(outputDir);
    // page() asks for snapshots by bare name, so the vault must be set before the first page.
    DiagramSnapshot::setVault(Vault(QStringLiteral(ZELK_TEST_DATA "/snapshot-vault")));
    int written = 0;
    for (const bool dark : {false, true}) {
        // Set before page(), as the renderer draws in the appearance in force.
        screenshots::useAppearance(dark);
        const QString path = outputDir + QStringLiteral("/diagram-pictures-") + (dark ? QStringLiteral("dark") : QStringLiteral("light"))
                           + QStringLiteral(".png");
        // False stands for a missing picture as well as a failed save. The first failure ends the
        // run, so a failed light page leaves no dark one.
        if (!page(path, dark)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
        ++written;
    }
    std::printf("wrote %d pictures to %s\n", written, qPrintable(outputDir));
    return 0;
}
