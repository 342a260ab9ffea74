// The mail sheets' costs, each beside its peer in the same run. A 3 MB newsletter in the HTML
// mail view (its own scheme, request rules and profile) until the load finished, beside a plain
// QWebEngineView loading the same page from a file; medians of 5 fresh views. Attaching a
// 200 MB file in the composer: the longest main-thread stall (gaps between 1 ms timer ticks)
// beside the stall of QFile::readAll of that file on the main thread. Needs a display server:
//   QTWEBENGINE_DISABLE_SANDBOX=1 xvfb-run -a build/bench/bench_AppShellMailSheetsBench
#include "model/AppModel.h"
#include "model/MailModel.h"
#include "views/mail/MailComposer.h"
#include "views/mail/MailHtmlView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>

using namespace zelk;

namespace {

// Runs the event loop until `done`; the longest gap between 1 ms ticks meanwhile, in ms.
double waitFor(const std::function<bool()> &done)
{
    QEventLoop loop;
    QTimer tick;
    QElapsedTimer since;
    since.start();
    double longest = 0;
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        longest = std::max(longest, since.nsecsElapsed() / 1e6);
        since.restart();
        if (done())
            loop.quit();
    });
    tick.start(1);
    loop.exec();
    return longest;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

QString newsletter()
{
    QString html;
    int i = 0;
    while (html.size() < 3 * 1024 * 1024)
        html += QStringLiteral("<table width=\"600\"><tr><td style=\"padding:12px;font:14px sans-serif\"><h2>Story %1</h2>"
                               "<p>Paragraph of a long newsletter with <a href=\"https://example.com/%1\">a link</a> and "
                               "<img src=\"https://images.example.com/%1.png\" width=\"80\" height=\"60\"> an image.</p>"
                               "</td></tr></table>\n")
                    .arg(++i);
    return html;
}

// Milliseconds from `start` until the view's load finished, in a fresh shown view.
template<typename View>
double untilLoaded(const std::function<void(View &)> &start)
{
    View view;
    view.resize(1000, 800);
    view.show();
    bool finished = false;
    QObject::connect(&view, &QWebEngineView::loadFinished, [&] { finished = true; });
    QElapsedTimer timer;
    timer.start();
    start(view);
    waitFor([&] { return finished; });
    return timer.nsecsElapsed() / 1e6;
}

double mailView(const QString &html)
{
    return untilLoaded<MailHtmlView>([&](MailHtmlView &view) { view.showMail(html, false); });
}

double plainView(const QString &file)
{
    return untilLoaded<QWebEngineView>([&](QWebEngineView &view) { view.load(QUrl::fromLocalFile(file)); });
}

} // namespace

int main(int argc, char **argv)
{
    MailHtmlView::prepareEngine();
    QApplication app(argc, argv);
    QTemporaryDir dir;

    const QString html = newsletter();
    const QString page = dir.filePath(QStringLiteral("newsletter.html"));
    {
        QFile out(page);
        out.open(QIODevice::WriteOnly);
        out.write(MailHtmlView::pageText(html, false).toUtf8());
    }
    mailView(QStringLiteral("<p>warm</p>"));
    plainView(page);
    std::vector<double> ours;
    std::vector<double> theirs;
    for (int run = 0; run < 5; ++run) {
        ours.push_back(mailView(html));
        theirs.push_back(plainView(page));
    }
    std::printf("3 MB newsletter until loaded: mail view %.1f ms, plain QWebEngineView %.1f ms, ratio %.2f\n",
                median(ours), median(theirs), median(ours) / median(theirs));

    const QString big = dir.filePath(QStringLiteral("big.bin"));
    {
        QFile out(big);
        out.open(QIODevice::WriteOnly);
        const QByteArray block(1024 * 1024, 'x');
        for (int i = 0; i < 200; ++i)
            out.write(block);
    }
    MailModelOptions options;
    options.directory = dir.filePath(QStringLiteral("support"));
    options.password = [](const QString &) { return std::optional<QString>(); };
    auto *mail = new MailModel(options);
    AppModel model;
    model.setMail(mail);
    waitFor([&] { return mail->hasStore(); });

    std::vector<double> attachStalls;
    std::vector<double> readStalls;
    for (int run = 0; run < 3; ++run) {
        MailComposer composer(&model, MailDraft::make(QStringLiteral("A"), {}, {}, {}, {}, {}, {}, {}, false));
        composer.show();
        composer.chooseFiles = [&](QWidget *) { return QStringList{big}; };
        QElapsedTimer since;
        since.start();
        composer.attach();
        const double first = since.nsecsElapsed() / 1e6;
        attachStalls.push_back(std::max(first, waitFor([&] { return !composer.isAttaching(); })));
        if (composer.files().size() != 1 || composer.files()[0].data.size() != 200 * 1024 * 1024)
            std::fprintf(stderr, "the file was not attached\n");

        QElapsedTimer read;
        read.start();
        QFile file(big);
        file.open(QIODevice::ReadOnly);
        const QByteArray bytes = file.readAll();
        readStalls.push_back(read.nsecsElapsed() / 1e6);
        if (bytes.size() != 200 * 1024 * 1024)
            std::fprintf(stderr, "short read\n");
    }
    std::printf("attaching 200 MB, longest main-thread stall: composer %.1f ms, QFile::readAll %.1f ms, ratio %.3f\n",
                median(attachStalls), median(readStalls), median(attachStalls) / median(readStalls));
    return 0;
}
