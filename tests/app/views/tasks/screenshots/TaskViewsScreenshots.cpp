// Draws the task views at 1280 by 800 over a copy of the fixture vault, its clock on Wednesday
// 4 March 2026, light and dark: a list of task rows, a board of task cards, the task menu open
// over a row with its Duration submenu, and the edit, due-date and removal questions.
// Usage: taskviews_screenshots [output folder]; build/screenshots/tasks by default.
#include "../../screenshots/ScreenshotSupport.h"

#include "design/Appearance.h"
#include "design/ModalHost.h"
#include "design/PageElements.h"
#include "design/Shapes.h"
#include "model/AppModel.h"
#include "model/ReminderScheduler.h"
#include "views/shell/RootView.h"
#include "views/tasks/TaskMenu.h"
#include "views/tasks/TaskViews.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QGridLayout>
#include <QPainter>
#include <QSettings>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QVBoxLayout>
#include <cstdio>

using namespace zelk;

namespace {

constexpr QSize pageSize(1280, 800);
const QDateTime wednesday(QDate(2026, 3, 4), QTime(10, 30));

QString outputDir;
// A failed write, a wrong pixel or a missing item sets this and nothing clears it, so the other
// pictures are still drawn.
bool failed = false;

// The window's surface with the detail card on it, as the shell lays screens out.
class Page : public QWidget
{
public:
    Page()
    {
        setFixedSize(pageSize);
        auto *outer = new QVBoxLayout(this);
        outer->setContentsMargins(20, 20, 20, 20);
        card = new QWidget(this);
        outer->addWidget(card);
        content = new QVBoxLayout(card);
        content->setContentsMargins(32, 28, 32, 28);
        content->setSpacing(0);
    }

    QWidget *card;
    QVBoxLayout *content;

protected:
    void paintEvent(QPaintEvent *) override
    {
        // The card is a plain child widget that draws no background, so the page paints the panel
        // beneath it, from geometry that is right only once the layout has run.
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillRect(rect(), Theme::surface().color());
        Shapes::fill(painter, QRectF(card->geometry()), 16, Theme::panel.color());
    }
};

// Pool jobs end first so that the results they queued are there to process; those may start more
// jobs, hence several rounds. Without a running event loop processEvents leaves deferred deletions
// alone, so they are sent by hand. Animations are not waited for.
void settle()
{
    for (int i = 0; i < 5; ++i) {
        QThreadPool::globalInstance()->waitForDone();
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

void save(const QImage &image, const QString &name)
{
    const QString path = QDir(outputDir).filePath(name + QStringLiteral(".png"));
    if (!image.save(path)) {
        std::fprintf(stderr, "could not write %s\n", qPrintable(path));
        failed = true;
    }
}

// Checks a pixel against the colour the theme promises there.
void probe(const QImage &image, QPoint at, QColor expected, const char *what)
{
    // The match is exact, alpha aside. The point is in image pixels, which equal the page's
    // coordinates at a device pixel ratio of 1.
    const QColor found = image.pixelColor(at);
    if (found.rgb() != expected.rgb()) {
        std::fprintf(stderr, "%s at (%d, %d) is %s, not %s\n", what, at.x(), at.y(), qPrintable(found.name()),
                     qPrintable(expected.name()));
        failed = true;
    }
}

// Only files are visited, hidden ones included, so an empty folder is not carried over. A file at
// from/a/b.md becomes to/a/b.md, and its folder is made first because QFile::copy creates none.
void copyTree(const QString &from, const QString &to)
{
    QDirIterator it(from, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString target = QDir(to).filePath(QDir(from).relativeFilePath(file));
        QDir().mkpath(QFileInfo(target).path());
        QFile::copy(file, target);
    }
}

// Must come before a grab or a coordinate mapping: settling runs the layout, so positions and
// sizes hold on return.
void show(QWidget *page)
{
    page->show();
    page->activateWindow();
    QApplication::setActiveWindow(page);
    settle();
}

// A popup drawn where it opens over the page.
void paintPopup(QImage &shot, const QWidget *page, QWidget *popup)
{
    QPainter painter(&shot);
    // Popups are windows of their own and are missing from the page's grab. Their position is
    // global: with the page at (100, 50), a popup at (400, 300) lands at (300, 250).
    painter.drawPixmap(page->mapFromGlobal(popup->pos()), popup->grab());
}

// The rows of every task, as a list screen shows them, under a heading.
void addRows(AppModel &model, Page &page)
{
    page.content->addWidget(new SectionLabel(QStringLiteral("Week plan"), page.card));
    for (const TaskItem &task : model.tasks())
        page.content->addWidget(new TaskRow(&model, task, page.card));
    page.content->addStretch(1);
}

void rowsPage(AppModel &model, const QString &suffix, bool dark)
{
    Page page;
    addRows(model, page);
    show(&page);
    const QImage shot = page.grab().toImage();
    // (10, 10) falls in the 20-pixel margin outside the card. The colours are written out because
    // Page paints from Theme, and comparing with Theme would only check it against itself.
    probe(shot, QPoint(10, 10), dark ? QColor(0x19191C) : QColor(0xF5F5F2), "surface");
    // 30 pixels above the card's bottom edge at 780, in the stretch under the rows; it shows the
    // bare panel as long as the rows end above y = 750.
    probe(shot, QPoint(640, 780 - 30), dark ? QColor(0x25252A) : QColor(0xFFFFFF), "panel");
    save(shot, QStringLiteral("rows-") + suffix);
}

// Every task's card, in three columns of the board's width, top-aligned.
void cardsPage(AppModel &model, const QString &suffix, bool dark)
{
    Page page;
    page.content->addWidget(new SectionLabel(QStringLiteral("Week plan"), page.card));
    auto *columns = new QHBoxLayout;
    columns->setSpacing(16);
    QList<QVBoxLayout *> stacks;
    for (int i = 0; i < 3; ++i) {
        stacks << new QVBoxLayout;
        stacks.last()->setSpacing(10);
        columns->addLayout(stacks.last(), 1);
    }
    const TaskList tasks = model.tasks();
    // Deals the tasks out in turn: with seven, the columns get 0, 3, 6, then 1, 4, then 2, 5.
    for (qsizetype i = 0; i < tasks.size(); ++i)
        stacks[i % 3]->addWidget(new TaskCard(&model, tasks[i], page.card));
    for (QVBoxLayout *stack : stacks)
        stack->addStretch(1);
    page.content->addLayout(columns);
    show(&page);
    const QImage shot = page.grab().toImage();
    // Inside the first card, beside its check.
    const QList<TaskCard *> cards = page.findChildren<TaskCard *>();
    // Without tasks the check is skipped and the picture still saved. The point is mapped to the
    // page because the image starts at the page's corner.
    if (!cards.isEmpty()) {
        const QWidget *first = cards.first();
        probe(shot, first->mapTo(&page, QPoint(first->width() - 6, first->height() / 2)),
              dark ? QColor(0x25252A) : QColor(0xFFFFFF), "card");
    }
    save(shot, QStringLiteral("cards-") + suffix);
}

void menuPage(AppModel &model, const QString &suffix)
{
    Page page;
    addRows(model, page);
    show(&page);
    const QList<TaskRow *> rows = page.findChildren<TaskRow *>();
    TaskRow *row = nullptr;
    // There is no break, so the last row with a start time wins.
    for (TaskRow *candidate : rows)
        if (candidate->task().start)
            row = candidate;
    if (!row) {
        std::fprintf(stderr, "no timed task to open the menu of\n");
        failed = true;
        return;
    }
    TaskMenu *menu = TaskMenu::popUp(&model, row->task(), row->mapToGlobal(QPoint(420, row->height() / 2)));
    settle();
    QAction *duration = nullptr;
    for (QAction *action : menu->actions())
        if (action->menu() && action->text() == QStringLiteral("Duration"))
            duration = action;
    if (!duration) {
        std::fprintf(stderr, "the menu has no Duration entry\n");
        failed = true;
        return;
    }
    // Highlights the entry as a pointer over it would; the submenu is then placed by hand at the
    // entry's top right corner.
    menu->setActiveAction(duration);
    QMenu *submenu = duration->menu();
    submenu->popup(menu->mapToGlobal(menu->actionGeometry(duration).topRight()));
    settle();
    QImage shot = page.grab().toImage();
    // The submenu is painted last so that it lies on top where the two overlap.
    paintPopup(shot, &page, menu);
    paintPopup(shot, &page, submenu);
    save(shot, QStringLiteral("menu-") + suffix);
    // Puts both popups away and runs pending deletions while the page and its row still exist.
    submenu->hide();
    menu->close();
    settle();
}

void questionPages(AppModel &model, const QString &suffix)
{
    const TaskItem *call = nullptr;
    for (const TaskItem &task : model.tasks())
        if (task.title == QStringLiteral("Call Ana"))
            call = &task;
    if (!call) {
        std::fprintf(stderr, "no task to ask about\n");
        failed = true;
        return;
    }
    const TaskItem task = *call;
    const QList<std::pair<QString, std::function<void()>>> questions{
        {QStringLiteral("edit"), [&] { model.askToEdit(task); }},
        {QStringLiteral("due"), [&] { model.askForDue(task); }},
        {QStringLiteral("remove"), [&] { model.askToRemove(task); }},
    };
    for (const auto &[name, ask] : questions) {
        Page page;
        addRows(model, page);
        auto *host = new ModalHost(page.card, &page);
        model.present(host);
        show(&page);
        ask();
        // Jumps the appearance animation to its end; settle does not wait for it, so the grab
        // could otherwise catch the question half shown.
        host->appearance()->setCurrentTime(host->appearance()->duration());
        settle();
        save(page.grab().toImage(), QStringLiteral("question-") + name + QLatin1Char('-') + suffix);
        // Clears the question before the page and its host are destroyed, so the next round starts
        // with none.
        model.setModal(std::nullopt);
    }
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    // Set before QApplication and any QSettings exist, so that settings and data go to the
    // temporary home and not to the user's own.
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/.config")).toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/.local/share")).toUtf8());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    outputDir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(ZELK_SCREENSHOTS);
    QDir().mkpath(outputDir);

    QTemporaryDir vault;
    copyTree(QStringLiteral(ZELK_TEST_DATA "/vault"), vault.path());

    for (const bool dark : {false, true}) {
        screenshots::useAppearance(dark);
        const QString suffix = dark ? QStringLiteral("dark") : QStringLiteral("light");

        AppModel model;
        // Clock and command runner are in place before the vault is read, so the scheduler works
        // from the fixed time throughout. The runner launches nothing and reports 1 at once.
        model.reminders()->setClock([] { return wednesday; });
        model.reminders()->setCommandRunner([](const QStringList &, std::function<void(int)> done) { done(1); });
        model.setVault(Vault(vault.path()));
        model.rescan();
        // The root view gives Qt's own widgets (the menus) the theme's palette, as in the program.
        { RootView root(&model); }

        rowsPage(model, suffix, dark);
        cardsPage(model, suffix, dark);
        menuPage(model, suffix);
        questionPages(model, suffix);
    }
    return failed ? 1 : 0;
}
