// Draws the design system's pieces into PNGs, 1280 by 800, in the light and the dark
// appearance: the controls page, the folder art closed and open, each kind of modal card over
// a page, the icon picker, and the diagram primitives (every node outline in every preset colour,
// custom colours and a smoothed pen drawing). Usage: design_gallery [output folder].
#include "../../views/screenshots/ScreenshotSupport.h"
#include "design/Appearance.h"
#include "design/Controls.h"
#include "design/DiagramPrimitives.h"
#include "design/FolderArt.h"
#include "design/IconPicker.h"
#include "design/ModalHost.h"
#include "design/PageElements.h"
#include "design/Paged.h"
#include "design/PointerButton.h"
#include "design/MarkdownStyler.h"
#include "design/TagColors.h"
#include "design/Theme.h"
#include "model/AppModel.h"

#include <QApplication>
#include <QDir>
#include <QEnterEvent>
#include <QGridLayout>
#include <QMenu>
#include <QPainter>
#include <QSettings>
#include <QStringListModel>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>
#include <cstdio>

using namespace zelk;

namespace {

// Shared by the page, the content behind a card and the icon picker's composed image, so that the
// three line up.
constexpr QSize pageSize(1280, 800);

// A page in the surface colour, the window everything here is drawn in.
class Page : public QWidget
{
public:
    Page()
    {
        // The size is fixed so that neither the layout nor the window system can change it, and
        // the grabbed pictures keep the same dimensions.
        setFixedSize(pageSize);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // The colour is looked up at each paint, so the page takes the appearance in force when it
        // is drawn. Child widgets are painted over it afterwards.
        painter.fillRect(rect(), Theme::surface().color());
    }
};

// Handling one event can post others, such as layout requests and repaints, so a single pass may
// leave work behind. Five rounds let those follow-ups run before a picture is taken.
void settle()
{
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

// Shows the window and makes it the active one inside Qt as well, without waiting for a window
// manager to do it. The hover helper below counts on this, and on the layout having given the
// controls their sizes.
void activate(QWidget *window)
{
    window->show();
    window->activateWindow();
    QApplication::setActiveWindow(window);
    settle();
}

// The pointer over a control in the active window, its animation run to the end.
void hover(QWidget *widget, QVariantAnimation *animation)
{
    const QPointF inside(widget->width() / 2.0, widget->height() / 2.0);
    QEnterEvent event(inside, inside, widget->mapToGlobal(inside));
    QApplication::sendEvent(widget, &event);
    // The event goes first, so that the widget has taken note of the pointer before its animation
    // is moved. Jumping to the end keeps the picture independent of how much time has passed.
    animation->setCurrentTime(animation->duration());
}

// Set once in main before the first page is drawn; the functions that write pictures build their
// paths from it.
QString outputDir;
int written = 0;

// Grabs the widget into a PNG named after it in the output folder. Pending events run first, so
// that the layout is finished. The first picture that cannot be written ends the program with
// status 1, so a run that reaches the last line of main has written them all.
void save(QWidget *widget, const QString &name)
{
    settle();
    const QString path = outputDir + QLatin1Char('/') + name + QStringLiteral(".png");
    if (!widget->grab().save(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::exit(1);
    }
    ++written;
}

QLabel *caption(const QString &text, QWidget *parent)
{
    return new Label(text, Theme::font(11), Theme::ink3, parent);
}

// Builds the page in full, then shows it, then puts chosen controls into their hovered state, and
// only then saves. The page lives on the stack and owns the widgets made here with new, so they go
// when the function returns and the next appearance starts from new ones.
void controlsPage(const QString &suffix)
{
    Page page;
    auto *outer = new QHBoxLayout(&page);
    outer->setContentsMargins(40, 36, 40, 36);
    outer->setSpacing(48);

    // Left column: titles, buttons, fields and menus.
    auto *left = new QVBoxLayout;
    left->setSpacing(12);
    left->addWidget(new PageTitle(QStringLiteral("Design system"), QStringLiteral("Every control, as the screens compose it"), &page));
    left->addSpacing(8);
    left->addWidget(new SectionLabel(QStringLiteral("Buttons"), &page));
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(14);
    auto *primary = new PrimaryButton(QStringLiteral("Create note"), false, &page);
    auto *primaryHover = new PrimaryButton(QStringLiteral("Hovered"), false, &page);
    auto *large = new PrimaryButton(QStringLiteral("Open vault"), true, &page);
    auto *secondary = new SecondaryButton(QStringLiteral("Cancel"), false, &page);
    auto *secondaryHover = new SecondaryButton(QStringLiteral("Hovered"), false, &page);
    auto *small = new SecondaryButton(QStringLiteral("Show more (12)"), true, &page);
    auto *quiet = new QuietButton(QStringLiteral("Clear"), 12, Theme::ink2, &page);
    // The quiet button is left out of this row; it shares the next one with the disabled button.
    for (QWidget *w : QList<QWidget *>{primary, primaryHover, large, secondary, secondaryHover, small})
        buttons->addWidget(w, 0, Qt::AlignVCenter);
    buttons->addStretch(1);
    left->addLayout(buttons);
    auto *disabled = new PrimaryButton(QStringLiteral("Add (disabled)"), false, &page);
    disabled->setEnabled(false);
    // The faded look is set here by hand, next to the disabled state, to show the button as its
    // caption describes it.
    disabled->setDrawnOpacity(0.5);
    auto *row2 = new QHBoxLayout;
    row2->setSpacing(14);
    row2->addWidget(quiet);
    row2->addWidget(disabled);
    row2->addWidget(caption(QStringLiteral("confirm button while the prompt is blank"), &page));
    row2->addStretch(1);
    left->addLayout(row2);

    left->addWidget(new SectionLabel(QStringLiteral("Surfaces"), &page));
    auto *surfaces = new QVBoxLayout;
    surfaces->setSpacing(2);
    // The number says how a row is shown: 1 is selected, 2 is hovered and 0 is plain. Selection is
    // passed to the constructor, while hovering has to wait until the window is shown.
    const QList<std::pair<QString, int>> rows = {{QStringLiteral("Selected row"), 1},
                                                 {QStringLiteral("Hovered row"), 2},
                                                 {QStringLiteral("Plain row"), 0}};
    QList<SurfaceButton *> hovered;
    for (const auto &[text, state] : rows) {
        auto *surface = new SurfaceButton(state == 1, 8, &page);
        auto *layout = new QHBoxLayout(surface);
        layout->setContentsMargins(12, 8, 12, 8);
        layout->addWidget(new Label(text, Theme::font(13), Theme::ink, surface));
        layout->addStretch(1);
        surface->setFixedWidth(420);
        surfaces->addWidget(surface);
        // Only remembered for now: the hover helper takes the middle of the widget from its size,
        // which the layout has not settled yet.
        if (state == 2)
            hovered << surface;
    }
    left->addLayout(surfaces);

    left->addWidget(new SectionLabel(QStringLiteral("Fields and menus"), &page));
    auto *field = new ZelkField(QStringLiteral("Search notes"), 28, Theme::panel, &page);
    auto *filled = new ZelkField(QStringLiteral("Tag"), 34, Theme::surface(), &page);
    // One field is left empty and the other given text, so the picture has both states.
    filled->setText(QStringLiteral("reading-list"));
    field->setFixedWidth(420);
    filled->setFixedWidth(420);
    left->addWidget(field);
    left->addWidget(filled);
    auto *menus = new QHBoxLayout;
    menus->setSpacing(10);
    auto *week = new SelectMenu(QStringLiteral("Week"), 30, false, &page);
    week->entries()->addAction(QStringLiteral("Day"));
    week->entries()->addAction(QStringLiteral("Week"));
    menus->addWidget(week);
    menus->addWidget(new SelectMenu(QStringLiteral("Claude, default model"), 36, false, &page));
    menus->addStretch(1);
    left->addLayout(menus);
    auto *wide = new SelectMenu(QStringLiteral("Full width menu"), 30, true, &page);
    wide->setFixedWidth(420);
    left->addWidget(wide);

    left->addWidget(new SectionLabel(QStringLiteral("Icons, logos and breadcrumbs"), &page));
    auto *icons = new QHBoxLayout;
    icons->setSpacing(12);
    icons->addWidget(new Icon(QStringLiteral("chevron-down"), 16, Theme::ink, &page));
    icons->addWidget(new Icon(QStringLiteral("inbox"), 20, Theme::ink2, &page));
    icons->addWidget(new Logo(QStringLiteral("zelk"), 24, &page));
    icons->addWidget(new Breadcrumbs(QStringLiteral("Projects/Website redesign/Assets"), {}, &page));
    icons->addStretch(1);
    left->addLayout(icons);
    // The stretch takes up the height left over, so the sections stay together at the top instead
    // of spreading over the page.
    left->addStretch(1);
    // Both columns are added with stretch 1. Of the 1280 pixels, 80 go to the margins and 48 to
    // the gap, which leaves 1152, or 576 for each column as long as its contents fit.
    outer->addLayout(left, 1);

    // Right column: rows, chips, meters and a paged list.
    auto *right = new QVBoxLayout;
    right->setSpacing(12);
    right->addWidget(new SectionLabel(QStringLiteral("Rows and status"), &page));
    const QList<std::pair<QString, ZColor>> statuses = {{QStringLiteral("Connected to Claude Code"), Theme::green},
                                                        {QStringLiteral("Waiting for approval"), Theme::amber},
                                                        {QStringLiteral("Not signed in"), Theme::ink3}};
    auto *list = new QVBoxLayout;
    list->setSpacing(0);
    for (const auto &[text, colour] : statuses) {
        auto *row = new Row(36, &page);
        row->content()->addWidget(new StatusDot(colour, row));
        row->content()->addWidget(new Label(text, Theme::font(13), Theme::ink, row));
        // The stretch pushes the meter to the far end of the row, so the meters line up whatever
        // the length of the text.
        row->content()->addStretch(1);
        row->content()->addWidget(new DotMeter(2, 3, 5, Theme::line, row));
        list->addWidget(row);
    }
    right->addLayout(list);

    right->addWidget(new SectionLabel(QStringLiteral("Tag chips"), &page));
    // Keyed by the tag's name in lower case, the same form the chips below are given; a key with
    // capitals would not be the name they carry.
    QMap<QString, QString> colours;
    for (const TagColor &c : TagColors::all())
        colours.insert(c.name.toLower(), c.hex);
    colours.insert(QStringLiteral("hash"), QStringLiteral("#2F855A"));
    colours.insert(QStringLiteral("hex"), QStringLiteral("0x2F855A"));
    // The colours go into a snapshot shared by the whole process, not into the chips, so it has to
    // be filled before they are made and drawn. It is not reset afterwards; the second appearance
    // writes the same map again.
    MarkdownStyler::snapshot.appearance.tagColors = colours;
    auto *chips = new QGridLayout;
    chips->setHorizontalSpacing(8);
    chips->setVerticalSpacing(8);
    // Counts on through the loops and single chips below, so the chips fill one grid of four
    // columns: number 5 lands in row 1, column 1. The increment follows the comma, after the chip
    // has been placed.
    int i = 0;
    for (const TagColor &c : TagColors::all())
        chips->addWidget(new TagChip(c.name.toLower(), false, &page), i / 4, i % 4, Qt::AlignLeft), ++i;
    for (const QString &plain : {QStringLiteral("plain"), QStringLiteral("hash"), QStringLiteral("hex")})
        chips->addWidget(new TagChip(plain, false, &page), i / 4, i % 4, Qt::AlignLeft), ++i;
    chips->addWidget(new TagChip(QStringLiteral("soft"), true, &page), i / 4, i % 4, Qt::AlignLeft), ++i;
    chips->addWidget(new TagChip(QStringLiteral("green"), true, &page), i / 4, i % 4, Qt::AlignLeft), ++i;
    right->addLayout(chips);
    right->addWidget(caption(QStringLiteral("hash and hex hold \"#2F855A\" and \"0x2F855A\": default colours"), &page));

    right->addWidget(new SectionLabel(QStringLiteral("Dot meters"), &page));
    auto *meters = new QHBoxLayout;
    meters->setSpacing(18);
    // An empty, a part-filled and a full meter, and at the end a total of zero with a value above
    // it, which has to be drawn without trouble from the missing total.
    for (const auto &[value, total] : QList<std::pair<int, int>>{{0, 3}, {1, 3}, {1, 2}, {3, 3}, {5, 0}})
        meters->addWidget(new DotMeter(value, total, 5, Theme::line, &page));
    meters->addStretch(1);
    right->addLayout(meters);

    right->addWidget(new SectionLabel(QStringLiteral("Paged list"), &page));
    QStringList notes;
    for (int n = 1; n <= 17; ++n)
        notes << QStringLiteral("Meeting notes %1").arg(n);
    auto *items = new QStringListModel(notes, &page);
    auto *paged = new Paged(items, 5, 2, nullptr, &page);
    // The view's palette is copied, changed and set again, since palette() gives read-only access.
    // The ink becomes one plain colour here, which is enough because the page is built anew for
    // each appearance.
    QPalette palette = paged->view()->palette();
    palette.setColor(QPalette::Text, Theme::ink.color());
    paged->view()->setPalette(palette);
    paged->view()->setFont(Theme::font(13));
    right->addWidget(paged);
    right->addStretch(1);
    outer->addLayout(right, 1);

    // Showing the page comes before the hovering below: the controls need their final sizes and an
    // active window by then.
    activate(&page);
    hover(primaryHover, primaryHover->hoverBorder()->progress()->animation());
    hover(secondaryHover, secondaryHover->hoverBorder()->progress()->animation());
    for (SurfaceButton *surface : hovered)
        hover(surface, surface->animation());
    save(&page, QStringLiteral("controls-") + suffix);
}

// A grid with closed folders in the first row and open ones in the second, and one more paper from
// column to column except the last, which jumps from two to four.
void folderArtPage(const QString &suffix)
{
    Page page;
    auto *layout = new QGridLayout(&page);
    layout->setContentsMargins(40, 60, 40, 60);
    layout->setHorizontalSpacing(16);
    layout->setVerticalSpacing(20);
    const QList<FolderArt::Paper> papers = {
        {QStringLiteral("a"), QStringLiteral("Homepage hero copy")},
        {QStringLiteral("b"), QStringLiteral("Brand colours and type scale for the relaunch")},
        {QStringLiteral("c"), QStringLiteral("Launch checklist")},
        {QStringLiteral("d"), QStringLiteral("Never drawn: a fourth paper")}};
    // A count of 3 stands for the full folder and is turned into 4 below, so that the art is
    // handed one paper more than it draws. The last column is therefore made from mid(0, 4) and
    // captioned "4 papers, closed" or "4 papers, open".
    const QList<int> counts = {0, 1, 2, 3};
    // Used both as the grid's row and as the flag for the open folder.
    for (int open = 0; open < 2; ++open)
        for (int column = 0; column < counts.size(); ++column) {
            auto *cell = new QVBoxLayout;
            cell->addWidget(new FolderArt(papers.mid(0, counts[column] == 3 ? 4 : counts[column]), open == 1, &page),
                            0, Qt::AlignHCenter);
            // The second argument is the plural ending, empty for a count of one: "0 papers,
            // closed" but "1 paper, closed".
            cell->addWidget(caption(QStringLiteral("%1 paper%2, %3").arg(counts[column] == 3 ? 4 : counts[column])
                                        .arg(counts[column] == 1 ? QString() : QStringLiteral("s"))
                                        .arg(open ? QStringLiteral("open") : QStringLiteral("closed")), &page),
                            0, Qt::AlignHCenter);
            layout->addLayout(cell, open, column);
        }
    activate(&page);
    save(&page, QStringLiteral("folder-art-") + suffix);
}

// Every node outline in every swatch's colours, a few custom colours, and a pen drawing with
// the points it was recorded at, as the diagram canvas will draw them.
class DiagramPrimitivesPage : public Page
{
protected:
    void paintEvent(QPaintEvent *event) override
    {
        // The base class fills the background and has to run first, or it would cover the drawing.
        // Its painter has ended by the time it returns, which matters because a widget can have
        // only one active painter at a time.
        Page::paintEvent(event);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setFont(Theme::font(11));
        // A value may be empty, for a preset without a colour of its own; it is captioned "none"
        // and still goes through the palette like the others.
        std::vector<std::optional<QString>> values;
        for (const DiagramPreset &preset : DiagramPalette::presets)
            values.push_back(preset.value());
        // Three ways to write a custom colour: six digits, here in lower case, three digits, and
        // eight digits.
        for (const char *custom : {"#2f855a", "#FFF", "#1A2B3C4D"})
            values.push_back(QString::fromLatin1(custom));
        // Cells are 96 by 56 and repeat every 120 across and every 96 down, which leaves gaps of
        // 24 and 40. Column 3 starts at 40 + 360 = 400 and row 2 at 56 + 192 = 248.
        const QRectF cell(0, 0, 96, 56);
        for (std::size_t column = 0; column < values.size(); ++column) {
            const double x = 40 + double(column) * 120;
            painter.setPen(Theme::ink3.color());
            painter.drawText(QRectF(x, 24, cell.width(), 20), Qt::AlignCenter,
                             values[column] ? *values[column] : QStringLiteral("none"));
            const DiagramColors colours = DiagramPalette::colors(values[column]);
            for (std::size_t row = 0; row < allDiagramShapes.size(); ++row) {
                const QRectF frame = cell.translated(x, 56 + double(row) * 96);
                const QPainterPath outline = NodeOutline{allDiagramShapes[row]}.path(frame);
                // Filled before it is stroked: the line is centred on the outline, so filling
                // second would cover its inner half.
                painter.fillPath(outline, colours.fill.color());
                painter.strokePath(outline, QPen(colours.stroke, 1.5));
            }
        }
        // A miniature keeps the same corners: the outlines at a quarter of the size.
        for (std::size_t row = 0; row < allDiagramShapes.size(); ++row) {
            // The shape's index moves along x here, 40 per shape, so the miniatures stand in one
            // line instead of a column.
            const QPainterPath outline = NodeOutline{allDiagramShapes[row]}.path(QRectF(40 + double(row) * 40, 560, 24, 14));
            painter.strokePath(outline, QPen(DiagramPalette::colors(std::nullopt).stroke, 1));
        }
        std::vector<QPointF> points;
        // Twenty-five points from x = 300 to 828 along a sine wave, with each odd one pushed down
        // by 14. That zigzag is what the smoothing has to work on: point 1 lies at about 640 -
        // 19.6 + 14 = 634.4.
        for (int i = 0; i <= 24; ++i)
            points.emplace_back(300 + i * 22, 640 - 60 * std::sin(i / 3.0) + (i % 2) * 14);
        painter.strokePath(smoothPath(points), QPen(DiagramPalette::colors(QStringLiteral("5")).stroke, 2.5,
                                                     Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        // Without a pen the dots are plain discs of radius 2. They are drawn after the curve and
        // at the recorded points, so the picture shows how far the smoothed line departs from
        // them.
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::ink3.color());
        for (const QPointF &point : points)
            painter.drawEllipse(point, 2, 2);
    }
};

void diagramPrimitivesPage(const QString &suffix)
{
    DiagramPrimitivesPage page;
    activate(&page);
    save(&page, QStringLiteral("diagram-primitives-") + suffix);
}

// A page behind the card, so the backdrop has something to shade.
QWidget *pageContent(QWidget *parent)
{
    auto *content = new QWidget(parent);
    // Placed by hand because the page has no layout of its own to size its children.
    content->setGeometry(QRect(QPoint(0, 0), pageSize));
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(48, 40, 48, 40);
    layout->addWidget(new PageTitle(QStringLiteral("Inbox"), QStringLiteral("12 notes to sort"), content));
    for (const QString &title : {QStringLiteral("Call the plumber"), QStringLiteral("Book club picks"),
                                 QStringLiteral("Ideas for the garden"), QStringLiteral("Receipts")}) {
        auto *row = new Row(44, content);
        row->content()->addWidget(new Label(title, Theme::font(14), Theme::ink, row));
        row->content()->addStretch(1);
        row->content()->addWidget(new TagChip(QStringLiteral("home"), true, row));
        layout->addWidget(row);
    }
    layout->addStretch(1);
    // The caller that shows a card passes this widget to the modal host; for the icon picker it is
    // enough that the page owns it.
    return content;
}

// Collects one request for each kind of card first, then draws each over a page of its own. A new
// page, model and host each time means that nothing of one card carries over into the next
// picture.
void modalPages(const QString &suffix)
{
    struct Kind
    {
        // Becomes part of the picture's file name, so it has to differ between kinds or a later
        // card would overwrite an earlier one.
        QString name;
        ModalRequest request;
    };
    QList<Kind> kinds;
    {
        ModalRequest r;
        r.title = QStringLiteral("New folder");
        r.message = QStringLiteral("Name the folder. It is created inside Projects.");
        r.pose = Mascot::Pose::idea;
        r.kind = ModalRequest::Prompt{QStringLiteral("Folder name"), QStringLiteral("Create"), QStringLiteral("Website redesign"), {}};
        kinds.append({QStringLiteral("prompt"), r});
    }
    {
        ModalRequest r;
        r.title = QStringLiteral("New tag");
        r.pose = Mascot::Pose::hello;
        // No message and blank text, to be compared with the prompt above, which has both.
        r.kind = ModalRequest::Prompt{QStringLiteral("Tag"), QStringLiteral("Add"), QString(), {}};
        kinds.append({QStringLiteral("prompt-blank"), r});
    }
    {
        ModalRequest r;
        r.title = QStringLiteral("Due date");
        r.message = QStringLiteral("When should \"Call the plumber\" be done?");
        r.pose = Mascot::Pose::blink;
        // A fixed date and time, so that the picture does not change with the day it is made on.
        r.kind = ModalRequest::DatePrompt{QDateTime(QDate(2026, 3, 5), QTime(9, 0)), {}};
        kinds.append({QStringLiteral("date"), r});
    }
    {
        ModalRequest r;
        r.title = QStringLiteral("Move to Trash?");
        r.message = QStringLiteral("\"Receipts\" and its 14 notes go to the Trash. You can put them back from there.");
        r.pose = Mascot::Pose::think;
        r.kind = ModalRequest::Confirm{QStringLiteral("Move to Trash"), {}};
        kinds.append({QStringLiteral("confirm"), r});
    }
    kinds.append({QStringLiteral("notice"),
                  ModalRequest::notice(QStringLiteral("Something went wrong"),
                                       QStringLiteral("The note could not be saved because the disk is full. Free some space and try "
                                                      "again; nothing you typed is lost."),
                                       Mascot::Pose::think)});
    for (const Kind &kind : kinds) {
        Page page;
        // Declared after the page and so destroyed before it: the model goes while the host, a
        // child of the page, still exists.
        AppModel model;
        QWidget *content = pageContent(&page);
        auto *host = new ModalHost(content, &page);
        // The model is given its host before the request is set, so that the card has somewhere to
        // appear.
        model.present(host);
        activate(&page);
        model.setModal(kind.request);
        // Moves the card's appearing to its end, so that it is not caught half-way in.
        host->appearance()->setCurrentTime(host->appearance()->duration());
        // Both parts are filled in by one call, giving names such as "modal-prompt-dark".
        save(&page, QStringLiteral("modal-%1-%2").arg(kind.name, suffix));
    }
}

void iconPickerPage(const QString &suffix)
{
    FolderNode folder;
    folder.id = QStringLiteral("Projects/Website redesign");
    folder.name = QStringLiteral("Website redesign");
    Page page;
    pageContent(&page);
    activate(&page);
    // On the stack with the page as its parent, so it has to be declared after the page: it is
    // then destroyed first and leaves its parent. The other way round, the page would try to
    // delete an object it did not allocate.
    IconPicker picker(folder, QStringLiteral("\U0001F680"), &page);
    // Lets the picker be shown, and so laid out, without a window of its own appearing on the
    // screen; its picture is grabbed and placed by hand below.
    picker.setAttribute(Qt::WA_DontShowOnScreen);
    picker.show();
    settle();
    // The sheet over its window: the window shaded, the sheet at the top centre.
    QImage image(pageSize, QImage::Format_ARGB32_Premultiplied);
    {
        QPainter painter(&image);
        page.render(&painter);
        QColor shade = Theme::shade.color();
        // The shade goes over the page but under the sheet, which is drawn last and keeps its own
        // colours.
        shade.setAlphaF(0.12f);
        painter.fillRect(image.rect(), shade);
        const QPixmap sheet = picker.grab();
        // Centred across and 40 from the top: a sheet 400 wide would start at (1280 - 400) / 2 =
        // 440.
        painter.drawPixmap((pageSize.width() - sheet.width()) / 2, 40, sheet);
    }
    const QString path = outputDir + QStringLiteral("/icon-picker-") + suffix + QStringLiteral(".png");
    // The save helper grabs a widget, while this picture was put together from two, so it is
    // written here with the same exit on failure and the same count.
    if (!image.save(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::exit(1);
    }
    ++written;
}

} // namespace

int main(int argc, char **argv)
{
    // Settings of our own: the appearance is switched through the stored choice.
    QTemporaryDir config;
    // Has to be set before anything opens the settings, as Qt takes their folder from it. The
    // temporary folder is declared first in main, so it outlasts the application and is removed at
    // the end.
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    // With no platform asked for and no display, the pages are drawn offscreen. This comes before
    // the application object, which picks its platform when it is made; a platform already set is
    // left alone.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    outputDir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath() + QStringLiteral("/screenshots/design");
    // Makes the missing parent folders too and accepts a folder that is already there. If it
    // cannot be made, the first picture fails to save and ends the run.
    QDir().mkpath(outputDir);

    // The appearance is switched before any page is built, because some colours are fixed while
    // building. Each round writes nine pictures, five of them cards, so a complete run reports 18.
    for (const bool dark : {false, true}) {
        screenshots::useAppearance(dark);
        const QString suffix = dark ? QStringLiteral("dark") : QStringLiteral("light");
        controlsPage(suffix);
        folderArtPage(suffix);
        modalPages(suffix);
        iconPickerPage(suffix);
        diagramPrimitivesPage(suffix);
    }
    std::printf("wrote %d pictures to %s\n", written, qPrintable(outputDir));
    return 0;
}
