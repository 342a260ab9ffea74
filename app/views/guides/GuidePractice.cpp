/*
 * Builds the four exercise pages that can end a guide lesson and handles their clicks.
 * makePractice() turns a practice value into one page, and the PracticePage base gives that page
 * its heading and mascot bubble, with the exercise area added below. Clicks reach a page through a
 * role or a list position, the page changes its own small state, and redraw() or direct setters
 * copy that state to the widgets. The child widgets hold only what they need to paint, so the page
 * stays the one source of truth. `completed` goes out after the state and the widgets are up to
 * date.
 */
#include "views/guides/GuidePractice.h"

#include "design/Catalog.h"
#include "design/Controls.h"
#include "design/Motion.h"
#include "design/PageElements.h"
#include "design/Shapes.h"
#include "design/Theme.h"
#include "model/InterfaceLanguage.h"
#include "vault/Organization.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>
#include <cmath>
#include <numbers>

namespace zelk {

namespace {

// A rounded rectangle behind its children, with a hairline when `outlined`.
Card *backing(const ZColor &fill, qreal radius, bool outlined, QWidget *parent)
{
    auto *card = new Card(fill, radius, parent);
    card->setOutlined(outlined);
    return card;
}

// QColor::rgb() carries an opaque alpha byte on top, so the mask keeps the 24 colour bits and the
// real opacity travels separately as alphaF(). Both colour slots get the same value.
ZColor fixed(const QColor &color)
{
    return {color.rgb() & 0xFFFFFF, color.rgb() & 0xFFFFFF, color.alphaF()};
}

} // namespace

QList<GuidePlace> GuidePlace::taught(const Guide::Guide &guide)
{
    QList<GuidePlace> places;
    if (guide.id == QLatin1String("zelk-method")) {
        // The template's own order and folder names are kept, so the row of buttons follows the
        // method's list rather than the fixed four below.
        const Organization zelk = Organization::templateFor(Organization::Method::zelk, ContentLanguage::app());
        for (const Organization::Place &place : zelk.places)
            places.append({place.role, place.folder});
        return places;
    }
    // The role's raw value doubles as the catalog key, so the titles come out in whatever language
    // lookup() answers in.
    for (Bucket role : {Bucket::projects, Bucket::areas, Bucket::resources, Bucket::archive})
        places.append({role, Catalog::lookup(role.rawValue())});
    return places;
}

// Roles without a case of their own, projects among them, fall through to the plain folder.
QString GuidePlace::icon(Bucket role)
{
    switch (role.value) {
    case Bucket::inbox: return QStringLiteral("inbox");
    case Bucket::areas: return QStringLiteral("areas");
    case Bucket::resources: return QStringLiteral("resources");
    case Bucket::sources: return QStringLiteral("file");
    case Bucket::archive: return QStringLiteral("archive");
    default: return QStringLiteral("folder");
    }
}

// The bubble is made in the initialiser list, so bubble() already works in the body of a derived
// constructor. The column starts with the title and the bubble; addArea() puts the exercise under
// them.
PracticePage::PracticePage(const QString &title, const QString &text, Mascot::Pose pose, QWidget *parent)
    : QWidget(parent), m_bubble(new SpeechBubble(text, pose, this))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(18);
    auto *heading = new Label(title, Theme::font(30, QFont::DemiBold), Theme::ink, this);
    heading->setObjectName(QStringLiteral("practiceTitle"));
    heading->setWordWrap(true);
    column->addWidget(heading);
    column->addWidget(m_bubble);
}

// The cast relies on the constructor having installed a QVBoxLayout on this page. Replacing that
// layout with another kind means changing this line too.
void PracticePage::addArea(QWidget *area)
{
    static_cast<QVBoxLayout *>(layout())->addWidget(area);
}

// The variant's type picks the page at compile time. The final else takes whatever type is left,
// so a new kind of exercise needs its own branch above it, or it is treated as a layers exercise
// and must have `sentences` and `summary` to compile.
PracticePage *makePractice(const Guide::Practice &practice, const QList<GuidePlace> &places, QWidget *parent)
{
    return std::visit(
        [&](const auto &kind) -> PracticePage * {
            using Kind = std::decay_t<decltype(kind)>;
            if constexpr (std::is_same_v<Kind, Guide::Practice::Sorting>)
                return new SortingPractice(kind.items, places, parent);
            else if constexpr (std::is_same_v<Kind, Guide::Practice::Catching>)
                return new CatchingPractice(kind.thoughts, parent);
            else if constexpr (std::is_same_v<Kind, Guide::Practice::Checklist>)
                return new ChecklistPractice(kind.items, parent);
            else
                return new LayersPractice(kind.sentences, kind.summary, parent);
        },
        practice.exercise);
}

// Sorting.

PlaceButton::PlaceButton(const GuidePlace &place, QWidget *parent) : Button(QString(), parent), m_place(place)
{
    setObjectName(QStringLiteral("placeButton"));
    setMinimumHeight(86);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The button's own text is empty because paintEvent() draws the title, so a screen reader gets
    // the title from here.
    setAccessibleName(place.title);
}

// Takes the count and the highlight from the page and repaints. This overload hides
// QWidget::show(), so making the button visible goes through setVisible() or the base class.
void PlaceButton::show(int count, bool amber)
{
    m_count = count;
    m_amber = amber;
    update();
}

// Paints the whole button by hand: box, icon, title and count, stacked and centred as one block.
// Amber replaces the border and icon colours while this place is the page's latest wrong choice.
void PlaceButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        painter.setOpacity(0.5);
    const QRectF box = rect();
    Shapes::fill(painter, box, 12, Theme::surface());
    Shapes::strokeInside(painter, box, 12, m_amber ? Theme::amber.color() : Theme::line.color());
    const QFont titleFont = Theme::font(13, QFont::Medium);
    const QFont countFont = Theme::font(11);
    const qreal titleHeight = QFontMetricsF(titleFont).height();
    const qreal countHeight = QFontMetricsF(countFont).height();
    // Icon 22, gap 6, title, gap 6, count. The `y += 28` further down is the icon plus its gap, so
    // the two must change together.
    const qreal total = 22 + 6 + titleHeight + 6 + countHeight;
    qreal y = (box.height() - total) / 2;
    Icon::paint(painter, GuidePlace::icon(m_place.role), QRectF((box.width() - 22) / 2, y, 22, 22),
                m_amber ? Theme::amber.color() : Theme::accent());
    y += 28;
    // A title wider than the box less 6 px on each side first drops to 80% of its point size, and
    // elision then cuts only what still does not fit. The line keeps the full-size height, so the
    // count below stays in step with the other buttons.
    QFont shown = titleFont;
    if (QFontMetricsF(shown).horizontalAdvance(m_place.title) > box.width() - 12)
        shown.setPointSizeF(shown.pointSizeF() * 0.8);
    painter.setFont(shown);
    painter.setPen(Theme::ink.color());
    painter.drawText(QRectF(6, y, box.width() - 12, titleHeight), Qt::AlignCenter,
                     QFontMetricsF(shown).elidedText(m_place.title, Qt::ElideRight, box.width() - 12));
    y += titleHeight + 6;
    painter.setFont(countFont);
    painter.setPen(Theme::ink3.color());
    painter.drawText(QRectF(0, y, box.width(), countHeight), Qt::AlignCenter, QString::number(m_count));
}

SortingPractice::SortingPractice(const QList<Guide::SortItem> &items, const QList<GuidePlace> &places, QWidget *parent)
    : PracticePage(Catalog::tr("Where does this go?"), Catalog::tr("Pick the folder for each card."), Mascot::Pose::hello, parent),
      m_items(items), m_places(places)
{
    auto *area = new QWidget(this);
    auto *column = new QVBoxLayout(area);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(18);

    // The slot holds both the card and the "All sorted" label, and redraw() shows one of the two
    // at a time.
    auto *cardSlot = new QWidget(area);
    cardSlot->setMinimumHeight(96);
    m_card = backing(Theme::panel, 14, true, cardSlot);
    m_card->setObjectName(QStringLiteral("sortCard"));
    auto *shadow = new QGraphicsDropShadowEffect(m_card);
    shadow->setColor(QColor(0, 0, 0, 15));
    shadow->setBlurRadius(12);
    shadow->setOffset(0, 3);
    m_card->setGraphicsEffect(shadow);
    auto *cardLayout = new QVBoxLayout(m_card);
    cardLayout->setContentsMargins(20, 12, 20, 12);
    m_cardText = new Label(QString(), Theme::font(17, QFont::DemiBold), Theme::ink, m_card);
    m_cardText->setObjectName(QStringLiteral("cardText"));
    m_cardText->setAlignment(Qt::AlignCenter);
    m_cardText->setWordWrap(true);
    cardLayout->addWidget(m_cardText);
    m_allSorted = new Label(Catalog::tr("All sorted"), Theme::font(24, QFont::DemiBold), Theme::accentText(), cardSlot);
    m_allSorted->setObjectName(QStringLiteral("allSorted"));
    m_allSorted->setAlignment(Qt::AlignCenter);
    auto *slotLayout = new QVBoxLayout(cardSlot);
    slotLayout->setContentsMargins(0, 0, 0, 8);
    slotLayout->addWidget(m_card);
    slotLayout->addWidget(m_allSorted);
    // Equal minimum heights keep the slot from shrinking when the label takes the card's place: 84
    // plus the bottom margin of 8 is 92, within the slot's minimum of 96.
    m_card->setMinimumHeight(84);
    m_allSorted->setMinimumHeight(84);
    column->addWidget(cardSlot);

    auto *row = new QHBoxLayout;
    row->setSpacing(10);
    for (const GuidePlace &place : m_places) {
        auto *button = new PlaceButton(place, area);
        // The role is copied into the lambda, so the handler does not depend on the loop variable.
        connect(button, &Button::clicked, this, [this, role = place.role] { choose(role); });
        row->addWidget(button, 1);
        m_buttons.append(button);
    }
    column->addLayout(row);
    addArea(area);

    // The easing stays linear because shakeOffset() makes the swing itself; another curve here
    // would distort the sine.
    m_shake.setDuration(300);
    m_shake.setEasingCurve(QEasingCurve::Linear);
    // Each tick stores the running amount and moves the card. The slot layout has no left margin,
    // so the card rests at x = 0 and the offset can serve as its x position directly.
    connect(&m_shake, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_amount = value.toReal();
        if (m_card->parentWidget()->layout())
            m_card->parentWidget()->layout()->invalidate();
        m_card->move(qRound(shakeOffset()), m_card->y());
    });
    redraw();
}

// One unit of m_amount is two full swings of 7 px to either side, and whole numbers are the rest
// position. At 0.125 the sine's argument is π/2 and the offset is 7; at 0.375 it is -7.
qreal SortingPractice::shakeOffset() const
{
    const qreal value = std::sin(m_amount * std::numbers::pi * 4) * 7;
    // The sine of a whole multiple of 4π comes out as a tiny non-zero number, so values this small
    // are snapped to a clean 0.
    return std::abs(value) < 1e-9 ? 0 : value;
}

// Judges one pick against the current card. A right pick moves on to the next card; a wrong one
// leaves m_index alone, so the same card stays until it is placed correctly. Picks after the last
// card are ignored, and so are picks on an empty list, which opens on "All sorted".
void SortingPractice::choose(Bucket role)
{
    if (m_index >= m_items.size())
        return;
    const Guide::SortItem &card = m_items[m_index];
    if (role == card.answer) {
        m_wrong.reset();
        m_reply = card.why;
        m_sorted[role.value] += 1;
        ++m_index;
        redraw();
        // m_index only grows and the guard above stops it at the end, so this is reached once per
        // page. The signal follows redraw(), so a listener finds the finished page.
        if (m_index == m_items.size())
            Q_EMIT completed();
        return;
    }
    m_wrong = role;
    m_reply = Catalog::tr("Almost. Think about when you'd use it.");
    // Each mistake gets the next unit of the shake's scale: the third runs from 2.0 to 3.0. Both
    // ends are whole numbers, so every shake starts and ends at rest.
    ++m_shakes;
    // A second mistake within the 300 ms cuts the running shake short before its range is changed.
    m_shake.stop();
    // With reduced motion the amount jumps straight to the whole number, where the offset is 0,
    // and the card does not move.
    if (Motion::reduced()) {
        m_amount = m_shakes;
    } else {
        m_shake.setStartValue(qreal(m_shakes - 1));
        m_shake.setEndValue(qreal(m_shakes));
        m_shake.start();
    }
    redraw();
}

// Derives everything visible from m_index, m_reply, m_wrong and m_sorted. It runs at the end of
// the constructor and after each pick that counts.
void SortingPractice::redraw()
{
    const bool done = m_index >= m_items.size();
    m_card->setVisible(!done);
    m_allSorted->setVisible(done);
    if (!done)
        m_cardText->setText(m_items[m_index].text);
    // No reply yet means the opening greeting. Once there is one, m_wrong tells a correction from
    // praise, which is why a right pick must reset it.
    Mascot::Pose pose = Mascot::Pose::hello;
    if (m_reply)
        pose = m_wrong ? Mascot::Pose::think : Mascot::Pose::happy;
    bubble()->set(m_reply.value_or(Catalog::tr("Pick the folder for each card.")), pose);
    // The buttons are disabled once the cards run out, which also makes them paint at half
    // opacity. Amber marks the place last picked wrongly and goes away with the next right pick.
    for (PlaceButton *button : m_buttons) {
        button->setEnabled(!done);
        button->show(sortedCount(button->place().role), m_wrong && *m_wrong == button->place().role);
    }
}

// Catching.

namespace {

// Resting points around the field's centre, in pixels. offset() takes the index modulo 5, so a
// change in the count here must be matched there.
constexpr QPointF bases[5] = {{-190, -52}, {150, -58}, {-40, 4}, {190, 42}, {-170, 58}};

// A thought drawn as a capsule. Its width follows the text with 14 px to spare on each side, and
// the corner radius is half the height.
class ThoughtButton : public Button
{
public:
    ThoughtButton(const QString &text, QWidget *parent) : Button(text, parent)
    {
        setObjectName(QStringLiteral("thought"));
        setFont(Theme::font(13, QFont::Medium));
    }
    QSize sizeHint() const override { return {textWidth(font(), text()) + 28, 36}; }

protected:
    // Clicks in the corners outside the rounded ends do not count, so the clickable shape is the
    // painted one.
    bool hitButton(const QPoint &pos) const override { return Shapes::capsule(rect()).contains(pos); }
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        Shapes::fill(painter, rect(), height() / 2.0, Theme::panel);
        Shapes::strokeInside(painter, rect(), height() / 2.0, Theme::line);
        painter.setFont(font());
        painter.setPen(Theme::ink.color());
        painter.drawText(rect(), Qt::AlignCenter, text());
    }
};

} // namespace

// Each thought drifts up to 16 px sideways and 10 px up or down around its base. The sixth thought
// shares the first one's base, but the phase depends on `i`: at t = 0 thought 0 sits at (-190,
// -42) and thought 5 near (-177, -57).
QPointF CatchingPractice::offset(int i, double t)
{
    const QPointF base = bases[i % 5];
    return {base.x() + 16 * std::sin(1.7 * i + 0.7 * t), base.y() + 10 * std::cos(2.1 * i + 0.9 * t)};
}

CatchingField::CatchingField(const QStringList &thoughts, QWidget *parent) : AnimatedWidget(parent)
{
    setObjectName(QStringLiteral("catchingField"));
    setFixedHeight(170);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    for (int i = 0; i < thoughts.size(); ++i) {
        auto *button = new ThoughtButton(thoughts[i], this);
        // No layout manages these buttons, since place() moves them freely, so each one must be
        // given its size here.
        button->resize(button->sizeHint());
        connect(button, &Button::clicked, this, [this, i] { Q_EMIT picked(i); });
        m_buttons.append(button);
    }
}

// Caught thoughts are hidden, not removed, so an index into m_buttons stays equal to the position
// in `thoughts`. m_caught also feeds moving(), which turns false once the last thought is caught.
void CatchingField::setCaught(const QList<int> &caught)
{
    m_caught = caught;
    for (int i = 0; i < m_buttons.size(); ++i)
        m_buttons[i]->setVisible(!caught.contains(i));
    frame();
}

// Centres each button on its drifting point for the current time. Half the button's size is taken
// off because move() sets the top left corner.
void CatchingField::place()
{
    const double t = time();
    const QPointF centre(width() / 2.0, height() / 2.0);
    for (int i = 0; i < m_buttons.size(); ++i) {
        Button *button = m_buttons[i];
        const QPointF at = centre + CatchingPractice::offset(i, t);
        button->move(qRound(at.x() - button->width() / 2.0), qRound(at.y() - button->height() / 2.0));
    }
}

// The points are measured from the centre, so a new width needs new positions at once.
void CatchingField::resizeEvent(QResizeEvent *event)
{
    AnimatedWidget::resizeEvent(event);
    place();
}

void CatchingField::paintEvent(QPaintEvent *)
{
    // Moving the thoughts belongs to the frame, not to painting; the frame asked for this paint.
}

CatchingPractice::CatchingPractice(const QStringList &thoughts, QWidget *parent)
    : PracticePage(Catalog::tr("Catch the ideas"), Catalog::tr("Click each thought before it floats away."), Mascot::Pose::idea, parent),
      m_thoughts(thoughts), m_field(new CatchingField(thoughts, this))
{
    auto *area = new QWidget(this);
    auto *column = new QVBoxLayout(area);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    // The field was made in the initialiser list, before `area` existed, and moves under it here.
    m_field->setParent(area);
    column->addWidget(m_field);
    auto *bar = backing(Theme::accentSoft(), 12, false, area);
    bar->setFixedHeight(46);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 0, 16, 0);
    row->setSpacing(8);
    // The icon is given a ZColor, so the accent is read once here and wrapped as a fixed colour.
    row->addWidget(new Icon(QStringLiteral("inbox"), 18, fixed(Theme::accent()), bar));
    row->addWidget(new Label(Catalog::tr("Inbox"), Theme::font(13, QFont::Medium), Theme::ink, bar));
    row->addStretch(1);
    m_count = new Label(countText(), Theme::font(13, QFont::Medium), Theme::ink2, bar);
    m_count->setObjectName(QStringLiteral("caughtCount"));
    row->addWidget(m_count);
    column->addWidget(bar);
    addArea(area);
    connect(m_field, &CatchingField::picked, this, &CatchingPractice::catchAt);
}

// Walks the thoughts in order, so the result is ascending whatever order they were caught in.
QList<int> CatchingPractice::remaining() const
{
    QList<int> out;
    for (int i = 0; i < m_thoughts.size(); ++i)
        if (!m_caught.contains(i))
            out.append(i);
    return out;
}

// Positions out of range or already caught are ignored. That keeps m_caught free of duplicates, so
// comparing its size with the number of thoughts is enough to tell that all are in, and
// `completed` is sent once.
void CatchingPractice::catchAt(int position)
{
    if (position < 0 || position >= m_thoughts.size() || m_caught.contains(position))
        return;
    m_caught.append(position);
    m_field->setCaught(m_caught);
    m_count->setText(countText());
    const bool all = m_caught.size() == m_thoughts.size();
    if (all)
        bubble()->set(Catalog::tr("All safe. Sorting can wait."), Mascot::Pose::happy);
    if (all)
        Q_EMIT completed();
}

QList<Button *> CatchingPractice::thoughtButtons() const
{
    return m_field->buttons();
}

QString CatchingPractice::countText() const
{
    return QStringLiteral("%1/%2").arg(m_caught.size()).arg(m_thoughts.size());
}

// Checklist.

ChecklistClock::ChecklistClock(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("checklistClock"));
    setFixedSize(136, 136);
}

// Like the place button's overload, this one hides QWidget::show(); it sets the numbers and
// repaints.
void ChecklistClock::show(int used, int budget)
{
    m_used = used;
    m_budget = budget;
    update();
}

QString ChecklistClock::budgetText() const
{
    return QStringLiteral("/ %1 min").arg(m_budget);
}

void ChecklistClock::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The pen is 14 px wide and centred on its path, so an inset of 7 keeps the stroke inside the
    // widget.
    const QRectF ring = QRectF(rect()).adjusted(7, 7, -7, -7);
    painter.setPen(QPen(Theme::surface().color(), 14));
    painter.drawEllipse(ring);
    // The divisor is at least 1, so an empty list or one worth zero minutes gives 0 instead of a
    // division by zero. Angles are in sixteenths of a degree: 5 of 20 minutes gives 0.25, a span
    // of -1440, or 90° clockwise.
    const double fraction = double(m_used) / std::max(m_budget, 1);
    if (fraction > 0) {
        painter.setPen(QPen(Theme::accent(), 14, Qt::SolidLine, Qt::RoundCap));
        // Qt's angles run counter-clockwise from three o'clock: start at the top, go clockwise.
        painter.drawArc(ring, 90 * 16, -qRound(fraction * 360 * 16));
    }
    const QFont big = Theme::font(34, QFont::DemiBold);
    const QFont small = Theme::font(12);
    const qreal bigHeight = QFontMetricsF(big).height();
    const qreal smallHeight = QFontMetricsF(small).height();
    const qreal top = (height() - bigHeight - smallHeight) / 2;
    painter.setFont(big);
    painter.setPen(Theme::ink.color());
    painter.drawText(QRectF(0, top, width(), bigHeight), Qt::AlignCenter, usedText());
    painter.setFont(small);
    painter.setPen(Theme::ink2.color());
    painter.drawText(QRectF(0, top + bigHeight, width(), smallHeight), Qt::AlignCenter, budgetText());
}

namespace {

// One part of the review: a round tick, the title and its minutes. The checked state is set by the
// page's redraw().
class ReviewRow : public Button
{
public:
    ReviewRow(const Guide::ReviewItem &item, QWidget *parent) : Button(item.title, parent), m_minutes(item.minutes)
    {
        setObjectName(QStringLiteral("reviewRow"));
        setFixedHeight(44);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setCheckable(true);
    }
    QSize sizeHint() const override { return {320, 44}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        Shapes::fill(painter, rect(), 10, Theme::surface());
        const QRectF tick(12, (height() - 22) / 2.0, 22, 22);
        if (isChecked()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(Theme::accent());
            painter.drawEllipse(tick);
            Icon::paint(painter, QStringLiteral("check"), QRectF(tick.center() - QPointF(6, 6), QSizeF(12, 12)), Qt::white);
        }
        // The brush must be cleared first, or this outline would be filled with the accent and
        // cover the check mark. The inset of 0.75 is half the pen's width.
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(Theme::line.color(), 1.5));
        painter.drawEllipse(tick.adjusted(0.75, 0.75, -0.75, -0.75));
        const QString minutes = Catalog::fill(Catalog::tr("%lld min"), {QString::number(m_minutes)});
        const QFont small = Theme::font(12);
        const qreal minutesWidth = QFontMetricsF(small).horizontalAdvance(minutes);
        painter.setFont(Theme::font(14, QFont::Medium));
        painter.setPen(Theme::ink.color());
        // The title starts 10 px after the tick (12 + 22 + 10 = 44) and stops 10 px before the
        // minutes, which end 12 px from the right edge.
        painter.drawText(QRectF(44, 0, width() - 44 - minutesWidth - 22, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
        painter.setFont(small);
        painter.setPen(Theme::ink2.color());
        painter.drawText(QRectF(0, 0, width() - 12, height()), Qt::AlignVCenter | Qt::AlignRight, minutes);
    }

private:
    int m_minutes;
};

} // namespace

ChecklistPractice::ChecklistPractice(const QList<Guide::ReviewItem> &items, QWidget *parent)
    : PracticePage(Catalog::tr("Run a review"), Catalog::tr("Tick each part and watch the clock."), Mascot::Pose::hello, parent),
      m_items(items)
{
    auto *area = new QWidget(this);
    auto *row = new QHBoxLayout(area);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(28);
    m_clock = new ChecklistClock(area);
    row->addWidget(m_clock, 0, Qt::AlignVCenter);
    auto *list = new QVBoxLayout;
    list->setSpacing(8);
    for (int i = 0; i < m_items.size(); ++i) {
        auto *button = new ReviewRow(m_items[i], area);
        // The model decides the tick; the button's own toggling is undone.
        connect(button, &Button::clicked, this, [this, i] { toggle(i); });
        list->addWidget(button);
        m_rows.append(button);
    }
    row->addLayout(list, 1);
    addArea(area);
    redraw();
}

// Sums the minutes of the ticked parts afresh on each call, so no running total can fall out of
// step with m_ticked.
int ChecklistPractice::used() const
{
    int sum = 0;
    for (int i : m_ticked)
        sum += m_items.value(i).minutes;
    return sum;
}

int ChecklistPractice::budget() const
{
    int sum = 0;
    for (const Guide::ReviewItem &item : m_items)
        sum += item.minutes;
    return sum;
}

// Flips one part. QSet::remove() reports whether the position was there, so a failed removal means
// it was unticked and gets inserted: {0, 2} becomes {0}, and a second call restores {0, 2}.
void ChecklistPractice::toggle(int position)
{
    if (position < 0 || position >= m_items.size())
        return;
    QSet<int> copy = m_ticked;
    if (!copy.remove(position))
        copy.insert(position);
    m_ticked = copy;
    redraw();
    if (copy.size() == m_items.size())
        Q_EMIT completed();
}

void ChecklistPractice::redraw()
{
    for (int i = 0; i < m_rows.size(); ++i) {
        // setChecked() emits toggled() but not clicked(), so syncing the rows here does not call
        // toggle() again.
        m_rows[i]->setChecked(m_ticked.contains(i));
        m_rows[i]->update();
    }
    m_clock->show(used(), budget());
    // The sizes suffice because toggle() lets in valid positions only. An empty list counts as
    // finished from the start.
    if (m_ticked.size() == m_items.size())
        bubble()->set(Catalog::tr("That's the whole review. See you next Sunday."), Mascot::Pose::happy);
    else
        bubble()->set(Catalog::tr("Tick each part and watch the clock."), Mascot::Pose::hello);
}

// Layers.

namespace {

// A clickable sentence. The text lives in a child label because it has to wrap, and the button
// paints no more than the amber tint behind it.
class SentenceRow : public Button
{
public:
    SentenceRow(const QString &text, QWidget *parent) : Button(QString(), parent)
    {
        setObjectName(QStringLiteral("sentenceRow"));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(10, 7, 10, 7);
        m_label = new Label(text, Theme::font(15), Theme::ink, this);
        m_label->setObjectName(QStringLiteral("sentence"));
        m_label->setWordWrap(true);
        // Lets the mouse pass through the label to the button beneath; otherwise the label would
        // be the widget under the cursor.
        m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
        layout->addWidget(m_label);
    }
    void show(bool bold, bool tinted)
    {
        m_label->setFont(Theme::font(15, bold ? QFont::Bold : QFont::Normal));
        m_tinted = tinted;
        update();
    }
    bool isTinted() const { return m_tinted; }
    // The size questions are handed to the inner layout, so the row asks for the height its
    // wrapped text needs at a given width.
    QSize sizeHint() const override { return layout()->sizeHint(); }
    QSize minimumSizeHint() const override { return layout()->minimumSize(); }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override { return layout()->totalHeightForWidth(w); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (!m_tinted)
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor amber = Theme::amber.color();
        amber.setAlphaF(0.14);
        Shapes::fill(painter, rect(), 7, amber);
    }

private:
    Label *m_label;
    bool m_tinted = false;
};

class AccentBar : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), Theme::accent()); }
};

} // namespace

LayersPractice::LayersPractice(const QList<Guide::Sentence> &sentences, const QString &summary, QWidget *parent)
    : PracticePage(Catalog::tr("Find what matters"), Catalog::tr("Click the two sentences worth bolding."), Mascot::Pose::think, parent),
      m_sentences(sentences)
{
    auto *card = backing(Theme::panel, 14, true, this);
    card->setObjectName(QStringLiteral("noteCard"));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(4);
    // The summary sits above the sentences from the start, and the redraw() at the end of this
    // constructor hides it until the key sentences are found.
    m_summary = new QWidget(card);
    m_summary->setObjectName(QStringLiteral("summaryLine"));
    auto *line = new QHBoxLayout(m_summary);
    line->setContentsMargins(0, 0, 0, 10);
    line->setSpacing(10);
    auto *bar = new AccentBar(m_summary);
    bar->setFixedWidth(3);
    line->addWidget(bar);
    auto *text = new Label(summary, Theme::font(15, QFont::Medium), Theme::accentText(), m_summary);
    text->setObjectName(QStringLiteral("summary"));
    text->setWordWrap(true);
    line->addWidget(text, 1);
    column->addWidget(m_summary);
    for (int i = 0; i < m_sentences.size(); ++i) {
        auto *row = new SentenceRow(m_sentences[i].text, card);
        connect(row, &Button::clicked, this, [this, i] { tap(i); });
        column->addWidget(row);
        m_rows.append(row);
    }
    addArea(card);
    redraw();
}

// The positions of the key sentences, as a set so that they compare with m_bolded regardless of
// the order of taps.
QSet<int> LayersPractice::keys() const
{
    QSet<int> out;
    for (int i = 0; i < m_sentences.size(); ++i)
        if (m_sentences[i].isKey)
            out.insert(i);
    return out;
}

// Completion is tested first, so a miss after the end does not bring the hint back. Without a miss
// the opening prompt stays, also after the first key sentence is found.
QString LayersPractice::message() const
{
    if (m_bolded == keys())
        return Catalog::tr("Now the note says it in one line.");
    if (!m_missed)
        return Catalog::tr("Click the two sentences worth bolding.");
    return Catalog::tr("That's a detail. What would you want to find in a year?");
}

// A key sentence turns bold and stays so; a detail is only marked as the latest miss. m_bolded
// never shrinks, so once it equals keys() each further tap in range sends `completed` again.
void LayersPractice::tap(int position)
{
    if (position < 0 || position >= m_sentences.size())
        return;
    const bool key = m_sentences[position].isKey;
    if (key)
        m_bolded.insert(position);
    // Holds one miss at most: a new one moves the tint, and a right tap clears it.
    m_missed = key ? std::nullopt : std::optional<int>(position);
    redraw();
    if (m_bolded == keys())
        Q_EMIT completed();
}

void LayersPractice::redraw()
{
    const bool done = m_bolded == keys();
    // The cast holds because the constructor puts nothing but SentenceRow objects into m_rows. An
    // empty m_missed equals no index, so no row is tinted then.
    for (int i = 0; i < m_rows.size(); ++i)
        static_cast<SentenceRow *>(m_rows[i])->show(m_bolded.contains(i), m_missed == i);
    m_summary->setVisible(done);
    const Mascot::Pose pose = done ? Mascot::Pose::happy : (m_missed ? Mascot::Pose::hello : Mascot::Pose::think);
    bubble()->set(message(), pose);
}

} // namespace zelk
