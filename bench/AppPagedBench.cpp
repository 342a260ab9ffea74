// A list of 5,000 note rows shown a page at a time (`Paged`: 50 rows, then "Show more") against
// a plain QListView over the same 5,000 rows, in the same run: the time to the first painted
// page, the time to every row through "Show more" (and the plain list scrolled to its end),
// and the resident memory each adds. Both draw with the same row delegate in a 1280 by 800
// window on the offscreen platform. Neither shows its scroll bar: the style's pictures of a bar
// whose handle changes size on every page would be timed, not the lists.
#include "BenchReport.h"

#include "design/Controls.h"
#include "design/Paged.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

using namespace zelk;

namespace {

constexpr int rows = 5000;
constexpr QSize window(1280, 800);

struct NoteRow
{
    QString title;
    QString folder;
    QString modified;
};

class NoteRows : public QAbstractListModel
{
public:
    NoteRows()
    {
        m_rows.reserve(rows);
        for (int i = 0; i < rows; ++i)
            m_rows.append({QStringLiteral("Meeting notes %1: roadmap and hiring").arg(i),
                           QStringLiteral("Projects/Team %1").arg(i % 40),
                           QStringLiteral("Mar %1").arg(i % 28 + 1)});
    }
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role != Qt::DisplayRole || !index.isValid())
            return {};
        return QVariant::fromValue(index.row());
    }
    const NoteRow &row(int i) const { return m_rows[i]; }

private:
    QList<NoteRow> m_rows;
};

// A note row: title over folder and date, 44 high.
class NoteRowDelegate : public QStyledItemDelegate
{
public:
    explicit NoteRowDelegate(const NoteRows *rows) : m_rows(rows) {}

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const NoteRow &row = m_rows->row(index.data().toInt());
        painter->save();
        painter->setFont(m_title);
        painter->setPen(Qt::black);
        painter->drawText(option.rect.adjusted(12, 4, -12, -22), Qt::AlignLeft | Qt::AlignVCenter, row.title);
        painter->setFont(m_meta);
        painter->setPen(Qt::darkGray);
        painter->drawText(option.rect.adjusted(12, 24, -12, -4), Qt::AlignLeft | Qt::AlignVCenter,
                          row.folder + QStringLiteral(" · ") + row.modified);
        painter->fillRect(QRect(option.rect.left(), option.rect.top(), option.rect.width(), 1), QColor(0, 0, 0, 23));
        painter->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override { return {400, 44}; }

private:
    const NoteRows *m_rows;
    QFont m_title = [] { QFont f; f.setPixelSize(13); return f; }();
    QFont m_meta = [] { QFont f; f.setPixelSize(11); return f; }();
};

// The screen around the list: it scrolls, as a page of the application does.
// The 5,000 notes, made once: the lists are timed, not the notes.
NoteRows &noteRows()
{
    static NoteRows rows;
    return rows;
}

// Rows of one height may say so to either list: neither then asks each row for its size.
bool uniformRows = false;

struct PagedScreen
{
    PagedScreen() : delegate(&noteRows())
    {
        scroll.resize(window);
        paged = new Paged(&noteRows(), 50, 0, &delegate);
        paged->view()->setUniformItemSizes(uniformRows);
        scroll.setWidget(paged);
        scroll.setWidgetResizable(true);
        scroll.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll.show();
    }
    NoteRowDelegate delegate;
    QScrollArea scroll;
    Paged *paged = nullptr;
};

struct PlainScreen
{
    PlainScreen() : delegate(&noteRows())
    {
        view.resize(window);
        view.setUniformItemSizes(uniformRows);
        view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Scrolled by points, as the page around the paged list is.
        view.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        view.setModel(&noteRows());
        view.setItemDelegate(&delegate);
        view.show();
    }
    NoteRowDelegate delegate;
    QListView view;
};

void paint(QWidget *widget)
{
    QCoreApplication::processEvents();
    QImage image(window, QImage::Format_ARGB32_Premultiplied);
    widget->render(&image);
    benchmark::DoNotOptimize(image.constBits());
}

void firstPagePaged(benchmark::State &state)
{
    for (auto _ : state) {
        PagedScreen screen;
        paint(&screen.scroll);
        state.PauseTiming();
        screen.scroll.hide();
        state.ResumeTiming();
    }
}

void firstPagePlain(benchmark::State &state)
{
    for (auto _ : state) {
        PlainScreen screen;
        paint(&screen.view);
        state.PauseTiming();
        screen.view.hide();
        state.ResumeTiming();
    }
}

// Every row through "Show more", one page at a time, each page painted; then the last rows.
void allRowsPaged(benchmark::State &state)
{
    uniformRows = state.range(0) != 0;
    for (auto _ : state) {
        state.PauseTiming();
        PagedScreen screen;
        paint(&screen.scroll);
        state.ResumeTiming();
        while (SecondaryButton *more = screen.paged->showMoreButton()) {
            more->click();
            paint(&screen.scroll);
        }
        screen.scroll.verticalScrollBar()->setValue(screen.scroll.verticalScrollBar()->maximum());
        paint(&screen.scroll);
        if (screen.paged->view()->model()->rowCount() != rows)
            state.SkipWithError("not every row was shown");
    }
}

void allRowsPlain(benchmark::State &state)
{
    uniformRows = state.range(0) != 0;
    for (auto _ : state) {
        state.PauseTiming();
        PlainScreen screen;
        paint(&screen.view);
        state.ResumeTiming();
        // Scrolled through 50 rows at a time, each step painted, then to the end.
        QScrollBar *bar = screen.view.verticalScrollBar();
        int steps = 0;
        for (int value = 0; value < bar->maximum(); value += 50 * 44, ++steps) {
            bar->setValue(value);
            paint(&screen.view);
        }
        bar->setValue(bar->maximum());
        paint(&screen.view);
        if (steps != rows / 50)
            state.SkipWithError("the plain list was not scrolled through every page");
    }
}

// Run in a child of its own: the resident memory one screen adds once its first page is painted.
int measureMemory(const QByteArray &which)
{
    // The notes themselves, fonts and the paint engine are there before the count starts.
    noteRows();
    paint(new QWidget);
    const long before = bench::residentKiB();
    std::unique_ptr<PagedScreen> paged;
    std::unique_ptr<PlainScreen> plain;
    if (which == "paged") {
        paged = std::make_unique<PagedScreen>();
        paint(&paged->scroll);
    } else {
        plain = std::make_unique<PlainScreen>();
        paint(&plain->view);
    }
    std::printf("%ld\n", bench::residentKiB() - before);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc > 1 && QByteArray(argv[1]).startsWith("--memory="))
        return measureMemory(QByteArray(argv[1]).mid(9));

    benchmark::RegisterBenchmark("FirstPage/Paged", firstPagePaged)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(200);
    benchmark::RegisterBenchmark("FirstPage/Plain", firstPagePlain)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(200);
    benchmark::RegisterBenchmark("AllRows/Paged", allRowsPaged)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3)->Arg(0);
    benchmark::RegisterBenchmark("AllRows/Plain", allRowsPlain)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3)->Arg(0);
    benchmark::RegisterBenchmark("AllRowsUniform/Paged", allRowsPaged)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3)->Arg(1);
    benchmark::RegisterBenchmark("AllRowsUniform/Plain", allRowsPlain)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3)->Arg(1);
    benchmark::Initialize(&argc, argv);
    noteRows();
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto time = [&](const QString &prefix) {
        for (auto it = reporter.times.cbegin(); it != reporter.times.cend(); ++it)
            if (it.key().startsWith(prefix + QLatin1Char('/')) || it.key() == prefix)
                return it.value();
        return 0.0;
    };
    auto ratio = [&](const char *name) {
        const double plain = time(QStringLiteral("%1/Plain").arg(QLatin1String(name)));
        return plain > 0 ? time(QStringLiteral("%1/Paged").arg(QLatin1String(name))) / plain : 0.0;
    };
    const long pagedMemory = bench::memoryOf(QStringLiteral("paged"));
    const long plainMemory = bench::memoryOf(QStringLiteral("plain"));
    std::printf("%d note rows, Paged / plain QListView: first painted page %.2fx, every row through \"Show more\" "
                "%.2fx (rows declared of one height: %.2fx), resident memory added %.2fx (%ld KiB / %ld KiB)\n",
                rows, ratio("FirstPage"), ratio("AllRows"), ratio("AllRowsUniform"),
                plainMemory > 0 ? double(pagedMemory) / double(plainMemory) : 0.0, pagedMemory, plainMemory);
    benchmark::Shutdown();
    return 0;
}
