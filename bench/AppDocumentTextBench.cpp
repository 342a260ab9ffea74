// Recognition of 10 generated page images by the application (libtesseract, Portuguese,
// English and Spanish) beside the `tesseract` program on the same images and languages, in the
// same run; and a link title fetch of an endless page from a loopback server: how long it takes
// and how many bytes it reads before giving up.
#include "BenchReport.h"
#include "model/DocumentText.h"
#include "model/LinkTitleFetcher.h"

#include <QEventLoop>
#include <QFont>
#include <QFutureWatcher>
#include <QGuiApplication>
#include <QPainter>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

using namespace zelk;

namespace {

// Also the divisor that turns the time of one iteration into seconds per page in main.
constexpr int pageCount = 10;

// Half an A4 page at 144 dpi, ten lines of text in three languages.
QList<QImage> pageImages()
{
    static const char *lines[] = {
        "Resumo da reunião de planejamento do trimestre", "The team agreed on the roadmap for the next release",
        "El presupuesto se revisará la próxima semana", "Próximos passos: contratar dois engenheiros",
        "Risks include delays in the hardware supply", "Los clientes pidieron mejor documentación",
        "A equipe de suporte precisa de treinamento", "Travel for the conference is approved",
        "La formación empieza el lunes por la mañana", "Decisões registradas por todos os presentes"};
    QList<QImage> images;
    for (int page = 0; page < pageCount; ++page) {
        QImage image(1190, 842, QImage::Format_Grayscale8);
        image.fill(Qt::white);
        QPainter painter(&image);
        QFont font(QStringLiteral("Liberation Sans"));
        font.setPixelSize(30);
        painter.setFont(font);
        for (int line = 0; line < 10; ++line)
            painter.drawText(80, 100 + line * 66, QString::fromUtf8(lines[(line + page) % 10]) + QStringLiteral(" %1").arg(page + 1));
        images << image;
    }
    return images;
}

// These three carry data between main and the benchmarks: main fills imageFiles before the run,
// and endlessPage leaves its byte count in endlessBytes for the final printout. The folder lives
// until the program ends, so the saved pages stay readable throughout.
QTemporaryDir folder;
QStringList imageFiles;
qint64 endlessBytes = 0;

// The pages are painted before the loop, so drawing them is not part of the time. DoNotOptimize
// keeps the compiler from dropping a result that nobody reads.
void ours(benchmark::State &state)
{
    const QList<QImage> images = pageImages();
    for (auto _ : state)
        for (const QImage &image : images)
            benchmark::DoNotOptimize(DocumentText::recognize(image));
}

// Starts a new process for each page, so the program's start-up, its language loading and its
// decoding of the PNG count in its time.
void tesseractProgram(benchmark::State &state)
{
    for (auto _ : state) {
        for (const QString &file : imageFiles) {
            QProcess process;
            // The languages come from the same constant the application uses, and 144 dpi matches
            // the size at which the pages were drawn. The "stdout" argument sends the text to
            // standard output instead of a file.
            process.start(QStringLiteral("tesseract"), {file, QStringLiteral("stdout"), QStringLiteral("-l"),
                                                        QString::fromLatin1(DocumentText::languages),
                                                        QStringLiteral("--dpi"), QStringLiteral("144")});
            // A program that cannot start, runs past two minutes or returns an error ends the
            // benchmark here, so a partial time does not enter the comparison.
            if (!process.waitForFinished(120000) || process.exitCode() != 0) {
                state.SkipWithError("the tesseract program failed");
                return;
            }
        }
    }
}

// Streams an endless HTML page, without a title, as fast as the client reads.
class EndlessServer : public QObject
{
public:
    EndlessServer()
    {
        // No port is given, so the system picks a free one; port() reads it afterwards.
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            QTcpSocket *socket = m_server.nextPendingConnection();
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            // The header has no Content-Length, so to the client the body lasts until the
            // connection closes. The title element never comes.
            connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                socket->readAll();
                socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n\r\n<html><head>");
            });
            // The write of the header sets this off, and each later write keeps it going. New data
            // is added when less than 64 KiB is waiting, so the buffer stays small however slowly
            // the client reads.
            connect(socket, &QTcpSocket::bytesWritten, socket, [socket] {
                if (socket->bytesToWrite() < 65536)
                    socket->write(QByteArray(65536, 'x'));
            });
        });
    }
    quint16 port() const { return m_server.serverPort(); }

private:
    QTcpServer m_server;
};

void endlessPage(benchmark::State &state)
{
    EndlessServer server;
    LinkTitleFetcher::Options options;
    const quint16 port = server.port();
    // Returns the loopback address for a URL on this server's host and port, and nullopt for any
    // other URL. The port is captured by value, so the function does not depend on the server
    // object.
    options.vet = [port](const QUrl &url) -> std::optional<QStringList> {
        if (url.host() == QLatin1String("127.0.0.1") && url.port() == port)
            return QStringList(QStringLiteral("127.0.0.1"));
        return std::nullopt;
    };
    qint64 bytes = 0;
    for (auto _ : state) {
        QFutureWatcher<LinkTitleFetcher::Outcome> watcher;
        QEventLoop loop;
        // Connected before setFuture, so a fetch that ends quickly cannot finish unnoticed; the
        // isFinished check below avoids entering a loop that nothing would quit.
        QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
        watcher.setFuture(LinkTitleFetcher::fetch(QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(port)), options));
        if (!watcher.isFinished())
            loop.exec();
        bytes = watcher.result().bytesRead;
        if (watcher.result().title)
            state.SkipWithError("an endless page gave a title");
    }
    // Keeps the count of the last iteration, since the variable is overwritten on each round.
    endlessBytes = bytes;
    state.counters["bytes_read"] = double(bytes);
}

} // namespace

int main(int argc, char **argv)
{
    // A platform chosen by the caller is respected; offscreen is the fallback.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QList<QImage> images = pageImages();
    for (int i = 0; i < images.size(); ++i) {
        imageFiles << folder.filePath(QStringLiteral("page-%1.png").arg(i + 1));
        images[i].save(imageFiles.last());
    }

    // Registered here rather than by macro, after the page files have been written. Real time is
    // used because the compared work runs in a child process, whose CPU time the benchmark's own
    // thread clock would not show.
    benchmark::RegisterBenchmark("Recognize10Pages", ours)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(2);
    benchmark::RegisterBenchmark("TesseractProgram10Pages", tesseractProgram)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(2);
    benchmark::RegisterBenchmark("EndlessPage", endlessPage)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
    benchmark::Initialize(&argc, argv);
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The names include the suffix that Iterations adds, so the number must change in both places.
    // When a filter leaves out either benchmark, the test below skips the comparison.
    const double ourTime = reporter.times.value(QStringLiteral("Recognize10Pages/iterations:2"));
    const double theirs = reporter.times.value(QStringLiteral("TesseractProgram10Pages/iterations:2"));
    if (ourTime > 0 && theirs > 0)
        std::printf("recognition: %.3f s per page, the tesseract program %.3f s per page: ours / theirs = %.2fx\n",
                    ourTime / pageCount, theirs / pageCount,
                    ourTime / theirs);
    std::printf("endless page: %.1f ms until the fetch gave up, %lld bytes read\n",
                reporter.times.value(QStringLiteral("EndlessPage/iterations:5")), static_cast<long long>(endlessBytes));
    benchmark::Shutdown();
    return 0;
}
