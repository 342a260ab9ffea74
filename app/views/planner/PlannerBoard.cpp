/*
 * Lays out the planner as a header, an optional backlog and a row of day columns, and keeps them
 * in step with the stored settings, the model's planner day and the agenda. The toggles and day
 * buttons write only to PlannerSettings or the model; the change signals come back through
 * follow(), which decides whether events must be loaded and then calls rebuild(). A load answers
 * through a callback that stores the events and rebuilds again. rebuild() reuses columns by date,
 * hands each its own events and ends in layoutDays(), which also runs on a resize.
 */
#include "views/planner/PlannerBoard.h"

#include "design/Appearance.h"
#include "design/Catalog.h"
#include "design/Controls.h"
#include "design/DisplayText.h"
#include "design/ElidedLabel.h"
#include "design/PageElements.h"
#include "design/PointerButton.h"
#include "design/Popups.h"
#include "design/ScrollPage.h"
#include "design/Shapes.h"
#include "design/Toggle.h"
#include "model/AppModel.h"
#include "model/PlannerSettings.h"
#include "views/planner/PlannerColumns.h"
#include "views/planner/PlannerHours.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

namespace zelk {

using namespace Qt::Literals::StringLiterals;

// A click does not flip the button itself: the board sets the selection from the stored setting in
// rebuild(), so the button cannot drift from the setting.
class PlannerToggle : public SurfaceButton
{
public:
    PlannerToggle(const QString &text, QWidget *parent) : SurfaceButton(false, 6, parent)
    {
        setText(text);
        setFont(Theme::font(12, QFont::Medium));
        // Measured once, so the font has to be set before this line, and a later change of text
        // would not resize the button.
        setFixedSize(Button::textWidth(font(), text) + 20, 26);
    }

    void setOn(bool on)
    {
        setSelected(on);
        update();
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        // The base draws the surface first; the label goes on top of it.
        SurfaceButton::paintEvent(event);
        QPainter painter(this);
        painter.setFont(font());
        painter.setPen((isSelected() ? Theme::ink : Theme::ink2).color());
        painter.drawText(rect(), Qt::AlignCenter, text());
    }
};

namespace {

// An icon button of the header: the icon at 16 in ink2, centred in a square.
SurfaceButton *iconButton(const QString &icon, const QString &tip, int side, QWidget *parent)
{
    auto *button = new SurfaceButton(false, 6, parent);
    button->setFixedSize(side, side);
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    auto *layout = new QHBoxLayout(button);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *picture = new Icon(icon, 16, Theme::ink2, button);
    // The picture lies over the button as a child; letting the mouse pass through it keeps presses
    // and hovering with the button.
    picture->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(picture, 0, Qt::AlignCenter);
    return button;
}

// For locales that write weekday names in lower case: "jueves, 5 mar" becomes "Jueves, 5 mar". An
// empty text is returned as it is.
QString upperFirst(QString text)
{
    if (!text.isEmpty())
        text.replace(0, 1, text.left(1).toUpper());
    return text;
}

} // namespace

SurfaceButton *plannerIconButton(const QString &icon, const QString &tip, int side, QWidget *parent)
{
    return iconButton(icon, tip, side, parent);
}

// --- PlannerSettingsPopup ---

PlannerSettingsPopup::PlannerSettingsPopup(QWidget *parent) : QFrame(parent, Qt::Popup)
{
    Popups::prepare(this);
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(16, 16, 16, 16);
    stack->setSpacing(12);
    auto *weekends = new QHBoxLayout;
    weekends->setSpacing(12);
    weekends->addWidget(new Label(Catalog::tr("Hide Saturdays and Sundays"), Theme::font(13), Theme::ink, this));
    weekends->addStretch(1);
    m_weekends = new ZelkToggle(PlannerSettings::shared().hidesWeekends(), this);
    weekends->addWidget(m_weekends);
    stack->addLayout(weekends);

    auto *hours = new QHBoxLayout;
    hours->setSpacing(6);
    m_hours = new Label(QString(), Theme::font(13), Theme::ink, this);
    hours->addWidget(m_hours);
    hours->addStretch(1);
    m_fewer = iconButton(u"minus"_s, QString(), 24, this);
    m_more = iconButton(u"plus"_s, QString(), 24, this);
    hours->addWidget(m_fewer);
    hours->addWidget(m_more);
    stack->addLayout(hours);

    // The lambdas below capture this reference, which names the shared object and not a local, so
    // they do not dangle once the constructor has returned.
    PlannerSettings &settings = PlannerSettings::shared();
    connect(m_weekends, &ZelkToggle::switched, this, [](bool on) { PlannerSettings::shared().setHidesWeekends(on); });
    connect(m_fewer, &QAbstractButton::clicked, this, [&settings] { settings.setWorkHours(settings.workHours() - 1); });
    connect(m_more, &QAbstractButton::clicked, this, [&settings] { settings.setWorkHours(settings.workHours() + 1); });
    connect(&settings, &PlannerSettings::changed, this, &PlannerSettingsPopup::follow);
    // Fills the hours label, empty until now, and sets which of the two buttons are enabled.
    follow();
}

QString PlannerSettingsPopup::hoursText(int hours)
{
    return Catalog::fill(Catalog::tr("Work hours per day: %lld"), {QString::number(hours)});
}

// Reads everything from the store, so a change made elsewhere while the popup is open shows here
// too.
void PlannerSettingsPopup::follow()
{
    const PlannerSettings &settings = PlannerSettings::shared();
    m_weekends->setOn(settings.hidesWeekends());
    m_hours->setText(hoursText(settings.workHours()));
    // At either limit the matching button is disabled, so a click cannot ask for a value beyond
    // it.
    m_fewer->setEnabled(settings.workHours() > PlannerSettings::fewestWorkHours);
    m_more->setEnabled(settings.workHours() < PlannerSettings::mostWorkHours);
}

void PlannerSettingsPopup::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal corner = Popups::radius(this, 10);
    Shapes::fill(painter, rect(), corner, Theme::panel.color());
    Shapes::strokeInside(painter, rect(), corner, Theme::line.color());
}

// Hiding ends the popup's life, whatever caused it, so it cannot be shown a second time. Deletion
// is deferred because this still runs inside the popup's own event handler.
void PlannerSettingsPopup::hideEvent(QHideEvent *event)
{
    QFrame::hideEvent(event);
    Q_EMIT closed();
    deleteLater();
}

// --- PlannerBoard ---

QDate PlannerBoard::firstDay(const QDate &anchor, int days, const QLocale &locale)
{
    // An invalid date has no weekday to count back from, so it is handed back unchanged.
    if (days == 1 || !anchor.isValid())
        return anchor;
    // Counts the days back to the week's start; the + 7 keeps the remainder from going negative.
    // For Thursday, Mar 5, a week from Sunday gives (4 - 7 + 7) % 7 = 4, so Mar 1; a week from
    // Monday gives (4 - 1 + 7) % 7 = 3, so Mar 2.
    const int back = (anchor.dayOfWeek() - int(locale.firstDayOfWeek()) + 7) % 7;
    return anchor.addDays(-back);
}

QList<QDate> PlannerBoard::shownDays(const QDate &first, int days, bool hidesWeekends, const QLocale &locale)
{
    const QList<Qt::DayOfWeek> weekdays = locale.weekdays();
    QList<QDate> shown;
    for (int i = 0; i < days; ++i) {
        const QDate date = first.addDays(i);
        // Dates past the end of QDate's range are left out, so the list can be shorter than
        // `days`, and is empty for an invalid first day.
        if (!date.isValid())
            continue;
        // A day planner shows its day even when that is a weekend day and weekends are hidden.
        if (days == 1 || !hidesWeekends || weekdays.contains(Qt::DayOfWeek(date.dayOfWeek())))
            shown << date;
    }
    return shown;
}

QString PlannerBoard::title(const QList<QDate> &shown, const QDate &anchor, int days, const QLocale &locale)
{
    // Built from the days really shown: with weekends hidden, the week of Monday, Mar 2 ends at
    // Friday, Mar 6. A week without any shown day falls through to the anchor's own title.
    if (days > 1 && !shown.isEmpty()) {
        const QDate &first = shown.first();
        const QDate &last = shown.last();
        const bool sameMonth = first.year() == last.year() && first.month() == last.month();
        return DisplayText::formatted(first.startOfDay(), sameMonth ? u"d"_s : u"dMMM"_s, locale) + u" \u2013 "_s
               + DisplayText::formatted(last.startOfDay(), u"dMMM"_s, locale);
    }
    return upperFirst(DisplayText::formatted(anchor.startOfDay(), u"EEEEdMMM"_s, locale));
}

// Anything but 1 becomes 7, so step(), load() and the tooltips can count on those two values.
PlannerBoard::PlannerBoard(AppModel *model, int days, QWidget *picker, QWidget *parent)
    : QWidget(parent), m_model(model), m_days(days == 1 ? 1 : 7), m_minute(new QTimer(this))
{
    setObjectName(u"PlannerBoard"_s);
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(16, 20, 16, 16);
    stack->setSpacing(16);

    auto *header = new QHBoxLayout;
    header->setSpacing(8);
    m_title = new ElidedLabel(QString(), Theme::font(titleSize, QFont::DemiBold), Theme::ink, this);
    // The ignored width lets the title shrink below its text instead of widening the board;
    // fitTitle() then picks a font size for the width it got.
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    header->addWidget(m_title, 1, Qt::AlignVCenter);
    m_backlogToggle = new PlannerToggle(Catalog::tr("Backlog"), this);
    m_hoursToggle = new PlannerToggle(Catalog::tr("Hours"), this);
    header->addWidget(m_backlogToggle, 0, Qt::AlignVCenter);
    header->addWidget(m_hoursToggle, 0, Qt::AlignVCenter);
    // The picker may be null. Otherwise the board becomes its parent and deletes it along with
    // itself.
    if (picker) {
        picker->setParent(this);
        picker->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        header->addWidget(picker, 0, Qt::AlignVCenter);
    }
    m_today = new SecondaryButton(Catalog::tr("Today"), true, this);
    header->addWidget(m_today, 0, Qt::AlignVCenter);
    m_previous = iconButton(u"chevron-left"_s, m_days == 1 ? Catalog::tr("Previous day") : Catalog::tr("Previous week"), 26, this);
    m_next = iconButton(u"chevron-right"_s, m_days == 1 ? Catalog::tr("Next day") : Catalog::tr("Next week"), 26, this);
    m_settings = iconButton(u"settings"_s, Catalog::tr("Planner settings"), 26, this);
    for (QWidget *button : {static_cast<QWidget *>(m_previous), static_cast<QWidget *>(m_next), static_cast<QWidget *>(m_settings)})
        header->addWidget(button, 0, Qt::AlignVCenter);
    stack->addLayout(header);

    // The body has no layout of its own: layoutDays() places the backlog and the scroll area in it
    // by hand.
    m_body = new QWidget(this);
    m_area = new QScrollArea(m_body);
    m_area->setFrameShape(QFrame::NoFrame);
    // layoutDays() sizes the row itself, so the area must not stretch it to the viewport.
    m_area->setWidgetResizable(false);
    m_area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    ScrollPage::styleIndicator(m_area->horizontalScrollBar());
    m_area->viewport()->setAutoFillBackground(false);
    m_row = new QWidget;
    m_row->setAutoFillBackground(false);
    m_area->setWidget(m_row);
    // QScrollArea::setWidget turns the background fill on for its widget, so it has to be turned
    // off again after that call.
    m_row->setAutoFillBackground(false);
    stack->addWidget(m_body, 1);

    PlannerSettings &settings = PlannerSettings::shared();
    connect(m_backlogToggle, &QAbstractButton::clicked, this, [&settings] { settings.setShowsBacklog(!settings.showsBacklog()); });
    connect(m_hoursToggle, &QAbstractButton::clicked, this, [&settings] { settings.setShowsHours(!settings.showsHours()); });
    connect(m_today, &QAbstractButton::clicked, this, [this] { m_model->setPlannerDay(m_model->now().date()); });
    connect(m_previous, &QAbstractButton::clicked, this, [this] { step(-m_days); });
    connect(m_next, &QAbstractButton::clicked, this, [this] { step(m_days); });
    connect(m_settings, &QAbstractButton::clicked, this, &PlannerBoard::openSettings);

    connect(&settings, &PlannerSettings::changed, this, &PlannerBoard::follow);
    connect(model, &AppModel::plannerDayChanged, this, &PlannerBoard::follow);
    // Tasks are not part of the load key, so a task change redraws without asking the agenda for
    // events.
    connect(model, &AppModel::tasksChanged, this, &PlannerBoard::rebuild);
    connect(model->agenda(), &CalendarAgenda::revisionChanged, this, &PlannerBoard::follow);
    connect(model->agenda(), &CalendarAgenda::statusChanged, this, &PlannerBoard::follow);
    connect(&Appearance::shared(), &Appearance::changed, this, qOverload<>(&QWidget::update));
    // Today moves at midnight; looked at each minute, so a clock set meanwhile is followed too.
    connect(m_minute, &QTimer::timeout, this, [this] {
        if (TaskDay::string(m_model->now()) != m_drawnToday)
            rebuild();
    });
    m_minute->start(60000);
    // The board is not visible yet, so this builds the columns without loading; the first load
    // waits for showEvent().
    follow();
}

QDate PlannerBoard::firstDay() const { return firstDay(m_model->plannerDay(), m_days, m_locale); }

QList<QDate> PlannerBoard::shownDays() const
{
    return shownDays(firstDay(), m_days, PlannerSettings::shared().hidesWeekends(), m_locale);
}

SurfaceButton *PlannerBoard::backlogButton() const { return m_backlogToggle; }
SurfaceButton *PlannerBoard::hoursButton() const { return m_hoursToggle; }

// Moves the planner day by a whole period, so a week planner keeps the weekday. A step beyond
// QDate's range is ignored.
void PlannerBoard::step(int days)
{
    const QDate next = m_model->plannerDay().addDays(days);
    if (next.isValid())
        m_model->setPlannerDay(next);
}

void PlannerBoard::openSettings()
{
    // The pointer becomes null once the popup has deleted itself, which is what allows the next
    // one to be opened.
    if (m_popup)
        return;
    m_popup = new PlannerSettingsPopup(this);
    m_settings->setSelected(true);
    connect(m_popup, &PlannerSettingsPopup::closed, this, [this] { m_settings->setSelected(false); });
    // The popup needs its final size before the move, which lines up the right edges: with the
    // button's right edge at x 900 and a popup 280 wide, it starts at 620, 6 below the button.
    m_popup->adjustSize();
    const QPoint corner = m_settings->mapToGlobal(QPoint(m_settings->width(), m_settings->height() + 6));
    m_popup->move(corner.x() - m_popup->width(), corner.y());
    m_popup->show();
}

void PlannerBoard::follow()
{
    // Names what a load depends on: the first day, the agenda's revision and the number of days.
    // Focusing another day of the same week leaves it unchanged, so nothing is loaded.
    const QString key = firstDay().toString(Qt::ISODate) + QString::number(m_model->agenda()->revision()) + QString::number(m_days);
    const bool periodChanged = firstDay() != m_laidOutFirst;
    // Only a new period asks for a scroll to the planner day; focusing another day within the week
    // leaves the scroll position alone.
    if (periodChanged) {
        m_laidOutFirst = firstDay();
        m_scrollPending = true;
    }
    // The key is stored only when a load really starts. A change that arrives while the board is
    // hidden is caught up by showEvent().
    if (key != m_loadKey && isVisible()) {
        m_loadKey = key;
        load();
    }
    // Runs without waiting for the load. Events of the earlier period may still be held then, but
    // they match none of the new dates in rebuild().
    rebuild();
}

void PlannerBoard::load()
{
    // Numbers the request so that its answer can be told from a later one's.
    const int generation = ++m_loadGeneration;
    const QDate first = firstDay();
    // The range runs from midnight to midnight: for a week from Mar 2 it ends as Mar 9 begins.
    // Hidden weekend days are included, so showing them later needs no new load.
    QDate end = first.addDays(m_days);
    if (!end.isValid())
        end = first;
    QPointer<PlannerBoard> board(this);
    plannerEvents(m_model->agenda(), first.startOfDay(), end.startOfDay(), [board, generation](const QList<AgendaEvent> &events) {
        // The answer may come after the board is gone or after a newer request: if loads 1 and 2
        // are out and 1 answers last, it is dropped because the generation is already 2.
        if (!board || generation != board->m_loadGeneration)
            return;
        board->m_events = events;
        ++board->m_loads;
        board->rebuild();
    });
}

void PlannerBoard::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Shows that come from the window system, such as restoring a minimised window, do not reload.
    if (event->spontaneous())
        return;
    // A built key is never empty, so clearing the stored one makes follow() load even when period
    // and revision are the same as before.
    m_loadKey.clear();
    m_model->agenda()->refresh();
    follow();
}

void PlannerBoard::rebuild()
{
    const PlannerSettings &settings = PlannerSettings::shared();
    const QString today = TaskDay::string(m_model->now());
    // The minute timer compares against this, so it rebuilds only once the date has moved on.
    m_drawnToday = today;
    const QList<QDate> shown = shownDays();
    m_title->setText(title(shown, m_model->plannerDay(), m_days, m_locale));
    // Has to follow setText(), as the size depends on the new text.
    fitTitle();
    m_backlogToggle->setOn(settings.showsBacklog());
    m_hoursToggle->setOn(settings.showsHours());

    if (settings.showsBacklog() && !m_backlog) {
        m_backlog = new PlannerBacklog(m_model, m_body);
        // A child created while its parent is already visible stays hidden until it is shown.
        m_backlog->show();
    } else if (!settings.showsBacklog() && m_backlog) {
        // deleteLater() waits for the event loop; hiding first takes the backlog off the screen at
        // once.
        m_backlog->hide();
        m_backlog->deleteLater();
        m_backlog = nullptr;
    }
    if (m_backlog)
        m_backlog->refresh(today);

    // Columns are kept by their day, so what is typed into one stays.
    QList<PlannerDay *> columns;
    for (const QDate &date : shown) {
        PlannerDay *column = nullptr;
        for (PlannerDay *old : std::as_const(m_columns))
            if (old->day() == date)
                column = old;
        if (!column) {
            column = new PlannerDay(m_model, date, m_row);
            connect(column, &PlannerDay::focusRequested, m_model, &AppModel::setPlannerDay);
            column->show();
        }
        columns << column;
    }
    // Columns whose day is no longer shown go here. A column's focusRequested goes to the model
    // and may lead back into rebuild(), so a column is not deleted on the spot.
    for (PlannerDay *old : std::as_const(m_columns)) {
        if (!columns.contains(old)) {
            old->hide();
            old->deleteLater();
        }
    }
    m_columns = columns;
    const int workHours = settings.workHours();
    for (PlannerDay *column : std::as_const(m_columns)) {
        // Each event goes to the day it starts on in local time: one from 23:00 on Mar 5 to 01:00
        // appears on Mar 5 only. Events with a blockID are left out.
        QList<AgendaEvent> own;
        for (const AgendaEvent &event : std::as_const(m_events))
            if (!event.blockID && event.start.toLocalTime().date() == column->day())
                own << event;
        column->refresh(today, column->day() == m_model->plannerDay(), own, workHours);
    }
    // Last, because both the backlog and the number of columns may have changed.
    layoutDays();
}

void PlannerBoard::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fitTitle();
    layoutDays();
}

void PlannerBoard::fitTitle()
{
    // Down to half its size before the title is cut.
    const int room = m_title->width();
    // Starts at full size each time, so the title grows back when room returns. The loop steps
    // from 26 down by 1 and stops at 13, which is used even if the text is still too wide.
    qreal size = titleSize;
    while (size > titleSize / 2 && Button::textWidth(Theme::font(size, QFont::DemiBold), m_title->text()) > room)
        size -= 1;
    m_title->setFont(Theme::font(size, QFont::DemiBold));
}

void PlannerBoard::layoutDays()
{
    // The body's geometry is the layout's; it is read after the layout placed it.
    layout()->activate();
    const QRect body = m_body->rect();
    const int height = body.height();
    int left = 0;
    if (m_backlog) {
        m_backlog->setGeometry(0, 0, backlogWidth, height);
        left = backlogWidth + backlogGap;
    }
    const int room = body.width() - left;
    const qsizetype n = m_columns.size();
    // Seven columns fit from a room of 7 * 300 + 6 * 8 = 2148, five from 1532. The backlog and its
    // gap take 292 of the body before that.
    const double width = n > 0 ? double(room - daySpacing * (n - 1)) / double(n) : double(room);
    const bool fits = width >= narrowestDay;
    // The fitting layout puts the bar back to 0, so changing to the scrolling one must bring the
    // planner day into view again.
    if (fits != m_fits && !fits)
        m_scrollPending = true;
    m_fits = fits;
    if (fits) {
        m_area->setGeometry(left, 0, std::max(room, 0), height);
        m_row->resize(std::max(room, 0), height);
        for (qsizetype i = 0; i < n; ++i) {
            // Both edges are rounded from the exact position, so errors do not add up. With a room
            // of 2200 and seven columns the exact width is 307.43: the first spans 0 to 307, the
            // second 315 to 623, and the last ends at exactly 2200.
            const int x0 = int(std::lround(double(i) * (width + daySpacing)));
            const int x1 = int(std::lround(double(i) * (width + daySpacing) + width));
            m_columns[i]->setGeometry(x0, 0, x1 - x0, height);
        }
        m_area->horizontalScrollBar()->setValue(0);
        return;
    }
    // Kept at least one column wide, even where the body has less room than that.
    const int areaWidth = std::max(room, narrowestDay);
    m_area->setGeometry(left, 0, areaWidth, height);
    const int total = int(n) * narrowestDay + daySpacing * int(std::max<qsizetype>(n - 1, 0));
    // The row leaves out the height of the horizontal bar, so the columns end above it.
    m_row->resize(total, std::max(height - m_area->horizontalScrollBar()->sizeHint().height(), 0));
    for (qsizetype i = 0; i < n; ++i)
        m_columns[i]->setGeometry(int(i) * (narrowestDay + daySpacing), 0, narrowestDay, m_row->height());
    // While the board is hidden the request stays pending. Once visible it is used up, even if the
    // planner day is a hidden weekend day and no column matches; the bar then stays where it is.
    // The third column would scroll to 2 * 308 = 616.
    if (m_scrollPending && isVisible()) {
        m_scrollPending = false;
        for (qsizetype i = 0; i < n; ++i)
            if (m_columns[i]->day() == m_model->plannerDay())
                m_area->horizontalScrollBar()->setValue(int(i) * (narrowestDay + daySpacing));
    }
}

} // namespace zelk
