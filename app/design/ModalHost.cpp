/*
 * Lays a dimmed backdrop over the parent widget and shows one card on it, built afresh for each
 * request id from the request's kind. `present` tears down the old card through `clear`, then
 * `build` fills a new one, disables the content beneath and starts the appearance. A single
 * progress value from 0 to 1 drives the backdrop, the shadow and the card's own effect, so the
 * three move together. Answers close the card first and run the caller's action afterwards.
 * `place` recomputes the geometry on every resize of the parent.
 */
#include "design/ModalHost.h"

#include "design/Appearance.h"
#include "design/Catalog.h"
#include "design/Controls.h"
#include "design/Mascot.h"
#include "design/PointerButton.h"
#include "design/Shapes.h"
#include "design/Theme.h"
#include "support/Text.h"

#include <QCalendarWidget>
#include <QGraphicsEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QShortcut>
#include <QTextCharFormat>
#include <QTextLayout>
#include <QToolButton>
#include <QTimeZone>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

namespace zelk {

namespace {

constexpr int cardPadding = 24;
constexpr qreal cardRadius = 16;
constexpr qreal shadowOpacity = 0.18;
// Also the margin around the card in the shadow image, so building, comparing and drawing that
// image must all use this value.
constexpr int shadowBlur = 30;
constexpr int shadowOffset = 14;
constexpr int appearanceMs = 300;

// A critically damped spring with a response of 0.24 s, over the appearance's duration,
// scaled so that it ends at exactly 1.
qreal spring(qreal progress)
{
    // With x = omega * t the step response is 1 - (1 + x) * e^-x. Over 300 ms x reaches about
    // 7.85, where the response is about 0.997; dividing by that removes the small jump that would
    // otherwise remain at the end. Half way through the time the result is already about 0.91. It
    // rises without overshooting, so the card is never drawn larger than its full size.
    constexpr qreal omega = 2 * M_PI / 0.24;
    constexpr qreal span = omega * appearanceMs / 1000.0;
    auto at = [](qreal x) { return 1 - (1 + x) * std::exp(-x); };
    return at(span * progress) / at(span);
}

// Text that wraps onto as many lines as it needs (inside a word too when one is too long),
// with extra space between lines; it is never cut short.
class Paragraph : public QWidget
{
public:
    Paragraph(const QString &text, const QFont &font, const ZColor &color, qreal lineSpacing, QWidget *parent)
        : QWidget(parent), m_text(text), m_color(color), m_spacing(lineSpacing)
    {
        // The font is kept on the widget itself, because measuring and painting both read it back
        // through `font()`.
        setFont(font);
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Minimum);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    bool hasHeightForWidth() const override { return true; }
    // Line heights may be fractional, so the sum is rounded up; rounding down could clip the last
    // line. Passing no painter makes `layOut` measure only.
    int heightForWidth(int width) const override { return int(std::ceil(layOut(width, nullptr))); }
    QSize sizeHint() const override
    {
        const int width = Button::textWidth(font(), m_text);
        return {width, heightForWidth(width)};
    }
    // A minimum width of 0 lets the layout narrow the text freely; the height is the one needed at
    // the width the widget has now.
    QSize minimumSizeHint() const override { return {0, heightForWidth(width())}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setPen(m_color.color());
        layOut(width(), &painter);
    }

private:
    // Returns the height of the text at this width, and draws it as well when given a painter.
    // Measuring and painting share this one path so that they break lines at the same places;
    // separate code could leave the widget too short for what is drawn.
    qreal layOut(int width, QPainter *painter) const
    {
        // Each line of the text on lines of its own (git's messages come in lines); a line
        // feed inside one layout would be drawn as a blank.
        qreal y = 0;
        // Stays false across line feeds too, so the extra space falls between all neighbouring
        // lines but not above the first. Three lines of 16 with a spacing of 3 come to 16 + 3 + 16
        // + 3 + 16 = 54.
        bool first = true;
        for (const QString &paragraph : m_text.split(QLatin1Char('\n'))) {
            QTextLayout layout(paragraph, font());
            QTextOption option;
            option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
            layout.setTextOption(option);
            layout.beginLayout();
            for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
                if (!first)
                    y += m_spacing;
                first = false;
                // The width has to be set before the height is read, since setting it is what
                // breaks the line. Widths of 0 or less are laid out as 1.
                line.setLineWidth(std::max(width, 1));
                line.setPosition(QPointF(0, y));
                y += line.height();
            }
            layout.endLayout();
            // The lines already carry their own y within the whole text, so each layout is drawn
            // from the origin.
            if (painter)
                layout.draw(painter, QPointF(0, 0));
        }
        return y;
    }

    QString m_text;
    ZColor m_color;
    qreal m_spacing;
};

// The card's face: the panel colour in a rounded rectangle with a hairline inside its edge.
class CardFace : public QWidget
{
public:
    // The card must be able to hold the focus: its shortcuts work only while the focus is on it or
    // inside it, and kinds without an input of their own leave the focus on the card.
    explicit CardFace(QWidget *parent) : QWidget(parent) { setFocusPolicy(Qt::StrongFocus); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        Shapes::fill(painter, rect(), cardRadius, Theme::panel.color());
        Shapes::strokeInside(painter, rect(), cardRadius, Theme::line.color());
    }
};

// Draws its widget grown from 96 % to full size about its centre while fading in.
class ScaleFade : public QGraphicsEffect
{
public:
    explicit ScaleFade(QObject *parent) : QGraphicsEffect(parent) {}

    void setProgress(qreal progress)
    {
        m_progress = progress;
        update();
    }

protected:
    void draw(QPainter *painter) override
    {
        // Once fully shown, the card is painted directly instead of through a scaled pixmap, which
        // keeps its text sharp and saves the detour.
        if (m_progress >= 1) {
            drawSource(painter);
            return;
        }
        QPoint offset;
        const QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
        // The size in logical units, not pixels: on a screen with two pixels per point the
        // pixmap's pixel size would be twice the card's, and the centre would be wrong.
        const QRectF bounds(offset, pixmap.deviceIndependentSize());
        const qreal scale = 0.96 + 0.04 * m_progress;
        painter->save();
        painter->setOpacity(painter->opacity() * m_progress);
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        // The three steps together scale about the centre: it is moved to the origin, scaled there
        // and moved back. Without them the card would grow from the painter's origin. At progress
        // 0.5 the scale is 0.98 and the opacity half.
        painter->translate(bounds.center());
        painter->scale(scale, scale);
        painter->translate(-bounds.center());
        painter->drawPixmap(bounds.topLeft(), pixmap);
        painter->restore();
    }

private:
    qreal m_progress = 0;
};

// A blurred black rounded rectangle: the card's shadow, `blur` wider on every side.
QImage shadowImage(const QSize &card, int blur)
{
    // The image is larger than the card by the blur on each side: a card of 400 by 200 gives 460
    // by 260.
    const int margin = blur;
    QImage image(card + QSize(2 * margin, 2 * margin), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // This block ends the painter before the pixels are read and rewritten directly.
        QPainter painter(&image);
        Shapes::fill(painter, QRectF(margin, margin, card.width(), card.height()), cardRadius, Qt::black);
    }
    // Three box blurs of the alpha channel come close to a Gaussian of radius `blur`.
    const int w = image.width(), h = image.height();
    // Each pass spreads the alpha by `box` pixels, so three passes reach 3 * 10 = 30 for a blur of
    // 30, which is exactly the margin. The shadow therefore fades out within the image and is not
    // cut at its edge.
    const int box = std::max(1, blur / 3);
    std::vector<int> alpha(size_t(w) * size_t(h)), scratch(alpha.size());
    for (int y = 0; y < h; ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < w; ++x)
            alpha[size_t(y) * size_t(w) + size_t(x)] = qAlpha(line[x]);
    }
    // Blurs every row or every column with a running sum, so the cost per pixel does not depend on
    // the width of the box.
    auto pass = [&](bool horizontal) {
        const int length = horizontal ? w : h, lines = horizontal ? h : w;
        for (int l = 0; l < lines; ++l) {
            // Maps a position along the current row or column to its place in the buffer, which
            // lets one loop serve both directions.
            auto at = [&](int i) -> int & {
                return horizontal ? alpha[size_t(l) * size_t(w) + size_t(i)] : alpha[size_t(i) * size_t(w) + size_t(l)];
            };
            int sum = 0;
            // The sum starts with the window around position 0. Positions outside the image count
            // as transparent.
            for (int i = -box; i <= box; ++i)
                sum += (i >= 0 && i < length) ? at(i) : 0;
            for (int i = 0; i < length; ++i) {
                // Results go to `scratch` first because the original value is still needed when it
                // leaves the window. With a box of 10 the window is 21 wide: going from position 0
                // to 1 adds position 11 and drops -10, which lies outside and counts as 0.
                scratch[size_t(i)] = sum / (2 * box + 1);
                const int out = i - box, in = i + box + 1;
                sum += (in < length ? at(in) : 0) - (out >= 0 ? at(out) : 0);
            }
            for (int i = 0; i < length; ++i)
                at(i) = scratch[size_t(i)];
        }
    };
    // A horizontal and a vertical pass together blur in both directions; doing the pair three
    // times smooths the box shape away.
    for (int i = 0; i < 3; ++i) {
        pass(true);
        pass(false);
    }
    // The format is premultiplied, and black has colour parts of 0 at any alpha, so the blurred
    // alpha can be written back without further scaling.
    for (int y = 0; y < h; ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < w; ++x)
            line[x] = qRgba(0, 0, 0, alpha[size_t(y) * size_t(w) + size_t(x)]);
    }
    return image;
}

// The month grid in the card's colours: days in ink (weekends too), weekday names in ink2,
// the chosen day on the accent, the month and year above in ink with plain arrows.
void styleCalendar(QCalendarWidget *calendar)
{
    QPalette palette = calendar->palette();
    for (auto role : {QPalette::Base, QPalette::Window, QPalette::Button, QPalette::AlternateBase})
        palette.setColor(role, Theme::panel.color());
    for (auto role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
        palette.setColor(role, Theme::ink.color());
    palette.setColor(QPalette::Highlight, Theme::accent());
    palette.setColor(QPalette::HighlightedText, Qt::white);
    calendar->setPalette(palette);
    calendar->setFont(Theme::font(13));
    QTextCharFormat day;
    day.setForeground(Theme::ink.color());
    // Qt gives weekend days a colour of their own, which the palette does not override; these
    // formats do.
    calendar->setWeekdayTextFormat(Qt::Saturday, day);
    calendar->setWeekdayTextFormat(Qt::Sunday, day);
    QTextCharFormat header;
    header.setForeground(Theme::ink2.color());
    header.setFont(Theme::font(11, QFont::Medium));
    calendar->setHeaderTextFormat(header);
    // The parts of the navigation bar are reachable only by the object names Qt gives them
    // internally. Each lookup is checked, so a part that is not found simply keeps its default
    // look.
    if (auto *bar = calendar->findChild<QWidget *>(QStringLiteral("qt_calendar_navigationbar"))) {
        QPalette barPalette = bar->palette();
        barPalette.setColor(QPalette::Window, Theme::panel.color());
        barPalette.setColor(QPalette::Highlight, Theme::panel.color());
        barPalette.setColor(QPalette::HighlightedText, Theme::ink.color());
        barPalette.setColor(QPalette::ButtonText, Theme::ink.color());
        bar->setPalette(barPalette);
        // Qt draws this bar on the highlight colour; switching the role puts it on the panel
        // colour set above.
        bar->setBackgroundRole(QPalette::Window);
    }
    const std::pair<const char *, QString> arrows[] = {{"qt_calendar_prevmonth", QStringLiteral("\u2039")},
                                                      {"qt_calendar_nextmonth", QStringLiteral("\u203A")}};
    for (const auto &[name, text] : arrows)
        if (auto *arrow = calendar->findChild<QToolButton *>(QLatin1String(name))) {
            // The icon is removed and the style set to text only, or the arrow text would not
            // replace Qt's own picture.
            arrow->setIcon(QIcon());
            arrow->setText(text);
            arrow->setToolButtonStyle(Qt::ToolButtonTextOnly);
            arrow->setFont(Theme::font(18));
            arrow->setCursor(Qt::PointingHandCursor);
        }
    for (const char *name : {"qt_calendar_monthbutton", "qt_calendar_yearbutton"})
        if (auto *button = calendar->findChild<QToolButton *>(QLatin1String(name))) {
            button->setFont(Theme::font(13, QFont::DemiBold));
            button->setCursor(Qt::PointingHandCursor);
        }
}

// The leading stretch pushes the buttons to the right. The row has no owner until the caller adds
// it to the card's layout, as each branch of `build` does.
QHBoxLayout *buttonRow()
{
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addStretch(1);
    return row;
}

} // namespace

// The parent must not be null: its resizes are watched here, because no layout keeps the host at
// the parent's size. The content is only enabled and disabled, and may be null.
ModalHost::ModalHost(QWidget *content, QWidget *parent)
    : QWidget(parent), m_content(content)
{
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    m_appearance.setDuration(appearanceMs);
    QEasingCurve curve;
    curve.setCustomType(spring);
    m_appearance.setEasingCurve(curve);
    m_appearance.setStartValue(0.0);
    m_appearance.setEndValue(1.0);
    // The cast relies on `build` giving the card no other effect than a `ScaleFade`. The effect
    // repaints the card, while `update` repaints the backdrop and the shadow from the same
    // progress.
    connect(&m_appearance, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_progress = value.toReal();
        if (m_card)
            if (auto *effect = static_cast<ScaleFade *>(m_card->graphicsEffect()))
                effect->setProgress(m_progress);
        update();
    });
    parent->installEventFilter(this);
    QWidget::hide();
}

// The event is only observed: the base class lets it go on, so the parent still handles its own
// resize.
bool ModalHost::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    return QWidget::eventFilter(watched, event);
}

// An empty request takes the card down without emitting `cleared`. A card must be up for the id to
// count, so a request that was dismissed and is presented again gets a new card.
void ModalHost::present(const std::optional<ModalRequest> &request)
{
    if (!request) {
        clear();
        return;
    }
    // The id is the card's identity: the same request again keeps its card.
    if (m_card && request->id == m_shownID)
        return;
    clear();
    build(*request);
}

// Returns the host to its state without a card, and does no harm when there is none. Unlike
// `dismiss` it emits nothing.
void ModalHost::clear()
{
    m_appearance.stop();
    m_progress = 0;
    m_shownID = QUuid();
    if (m_card) {
        // The card may be the one whose button is being clicked: it goes after that returns.
        m_card->hide();
        m_card->deleteLater();
    }
    // The card lives on until the event loop deletes it, so the pointers are dropped now; from
    // here on the other methods see that no card is up.
    m_card = nullptr;
    m_field = nullptr;
    m_calendar = nullptr;
    m_confirm = nullptr;
    m_cancel = nullptr;
    QWidget::hide();
    if (m_content)
        m_content->setEnabled(true);
}

// The way out for Cancel, Escape, the backdrop and every answer. The state is cleared before the
// signal, so a listener may present the next request straight away.
void ModalHost::dismiss()
{
    clear();
    Q_EMIT cleared();
}

// Expects `clear` to have run. All widgets are made children of the card, so deleting the card
// later takes the controls, shortcuts and their connections with it.
void ModalHost::build(const ModalRequest &request)
{
    m_shownID = request.id;
    auto *card = new CardFace(this);
    m_card = card;
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(cardPadding, cardPadding, cardPadding, cardPadding);
    layout->setSpacing(16);

    auto *header = new QHBoxLayout;
    header->setSpacing(14);
    header->setAlignment(Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(6);
    texts->addWidget(new Paragraph(request.title, Theme::font(26, QFont::DemiBold), Theme::ink, 0, card));
    if (request.message)
        texts->addWidget(new Paragraph(*request.message, Theme::font(13), Theme::ink2, 3, card));
    header->addLayout(texts, 1);
    auto *mascot = new Mascot(request.pose, 64, card);
    header->addWidget(mascot, 0, Qt::AlignTop);
    layout->addLayout(header);

    // The shortcut is limited to the card and its children, so these keys keep their usual meaning
    // elsewhere in the window. The card is also the connection's context, which ends the
    // connection with it.
    auto shortcut = [card](QKeySequence keys, auto slot) {
        auto *s = new QShortcut(keys, card);
        s->setContext(Qt::WidgetWithChildrenShortcut);
        QObject::connect(s, &QShortcut::activated, card, slot);
    };
    auto cancelButton = [&](QHBoxLayout *row) {
        m_cancel = new SecondaryButton(Catalog::tr("Cancel"), false, card);
        connect(m_cancel, &QAbstractButton::clicked, this, &ModalHost::dismiss);
        shortcut(QKeySequence(Qt::Key_Escape), [this] { dismiss(); });
        row->addWidget(m_cancel);
    };
    // Return and Enter both answer where Return does.
    auto onReturn = [&](auto answer) {
        // Qt treats the main Return key and the keypad's Enter as two different keys.
        shortcut(QKeySequence(Qt::Key_Return), answer);
        shortcut(QKeySequence(Qt::Key_Enter), answer);
    };

    m_date = QDateTime::currentDateTime();
    QWidget *focus = card;
    if (const auto *prompt = std::get_if<ModalRequest::Prompt>(&request.kind)) {
        m_field = new ZelkField(Catalog::lookup(prompt->placeholder), 36, Theme::panel, card);
        m_field->setText(prompt->initial);
        layout->addWidget(m_field);
        auto *row = buttonRow();
        cancelButton(row);
        m_confirm = new PrimaryButton(Catalog::lookup(prompt->confirm), false, card);
        row->addWidget(m_confirm);
        layout->addLayout(row);
        // Copied into the slots, because the request is only a reference and may be gone by the
        // time the user answers.
        const ModalRequest::Prompt answer = *prompt;
        connect(m_confirm, &QAbstractButton::clicked, this, [this, answer] { submit(answer); });
        // Return reaches the answer through the field only.
        connect(m_field, &ZelkField::submitted, this, [this, answer] { submit(answer); });
        connect(m_field, &ZelkField::textChanged, this, &ModalHost::updateConfirm);
        // The initial text was set before the signal was connected, so the button's first state
        // has to be worked out here.
        updateConfirm();
        QPointer<ZelkField> field = m_field;
        // The focus goes to the card at the end of `build` and moves on to the field after this
        // delay. With the field as the timer's context, nothing runs if the card is deleted first.
        QTimer::singleShot(focusDelayMs, m_field, [field] {
            if (field)
                field->lineEdit()->setFocus(Qt::OtherFocusReason);
        });
    } else if (const auto *datePrompt = std::get_if<ModalRequest::DatePrompt>(&request.kind)) {
        m_date = datePrompt->initial;
        m_calendar = new QCalendarWidget(card);
        m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
        m_calendar->setGridVisible(false);
        // Selected before the signal is connected, so the initial day does not count as a change
        // by the user.
        m_calendar->setSelectedDate(m_date.date());
        m_calendar->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        styleCalendar(m_calendar);
        connect(m_calendar, &QCalendarWidget::selectionChanged, this, [this] {
            // The day changes; the time of day stays as it came.
            m_date = QDateTime(m_calendar->selectedDate(), m_date.time(), m_date.timeZone());
        });
        layout->addWidget(m_calendar);
        auto *row = buttonRow();
        cancelButton(row);
        m_confirm = new PrimaryButton(Catalog::tr("Save"), false, card);
        row->addWidget(m_confirm);
        layout->addLayout(row);
        const auto action = datePrompt->action;
        auto save = [this, action] {
            // The date is taken before `dismiss`, whose listeners may present another request and
            // so overwrite `m_date`. The action runs last, so that a card it brings up is not
            // closed again by this answer.
            const QDateTime chosen = m_date;
            dismiss();
            if (action)
                action(chosen);
        };
        connect(m_confirm, &QAbstractButton::clicked, this, save);
        onReturn(save);
        focus = m_calendar;
    } else if (const auto *confirm = std::get_if<ModalRequest::Confirm>(&request.kind)) {
        auto *row = buttonRow();
        cancelButton(row);
        m_confirm = confirm->destructive ? PrimaryButton::destructive(Catalog::lookup(confirm->confirm), card)
                                         : new PrimaryButton(Catalog::lookup(confirm->confirm), false, card);
        row->addWidget(m_confirm);
        layout->addLayout(row);
        const auto action = confirm->action;
        // Same order as for a date: close first, then act, so the action may present a follow-up
        // card.
        auto answer = [this, action] {
            dismiss();
            if (action)
                action();
        };
        connect(m_confirm, &QAbstractButton::clicked, this, answer);
        onReturn(answer);
    } else {
        // A notice: only "OK" or Return; Escape leaves it open.
        auto *row = buttonRow();
        m_confirm = new PrimaryButton(Catalog::tr("OK"), false, card);
        row->addWidget(m_confirm);
        layout->addLayout(row);
        connect(m_confirm, &QAbstractButton::clicked, this, &ModalHost::dismiss);
        onReturn([this] { dismiss(); });
    }

    auto *effect = new ScaleFade(card);
    card->setGraphicsEffect(effect);
    // Disabled before the focus is set, so that neither keys nor Tab reach the content while the
    // card is up. `clear` enables it again.
    if (m_content)
        m_content->setEnabled(false);
    // Sized before it is shown, so the card does not first appear at a default size.
    place();
    QWidget::show();
    raise();
    card->show();
    focus->setFocus(Qt::OtherFocusReason);
    m_appearance.start();
}

void ModalHost::updateConfirm()
{
    if (!m_field || !m_confirm)
        return;
    // Blank text counts as empty: three spaces leave the button disabled and drawn at half
    // opacity.
    const bool empty = Text::trimWhiteSpace(m_field->text()).isEmpty();
    m_confirm->setEnabled(!empty);
    m_confirm->setDrawnOpacity(empty ? 0.5 : 1.0);
}

// Checks the text again because Return in the field comes here without passing through the button,
// so a disabled button does not stop it. The text is read before `dismiss`, which drops the field,
// and is handed on untrimmed.
void ModalHost::submit(const ModalRequest::Prompt &prompt)
{
    if (!m_field)
        return;
    const QString entered = m_field->text();
    // Blanks keep the card and what was typed.
    if (Text::trimWhiteSpace(entered).isEmpty())
        return;
    dismiss();
    ModalRequest::answer(prompt, entered);
}

void ModalHost::place()
{
    if (!parentWidget())
        return;
    setGeometry(parentWidget()->rect());
    if (!m_card)
        return;
    // The width is fixed, so the height follows from how the paragraphs wrap at that width. A card
    // 300 high in a host 900 high gets its top at 300.
    const int height = m_card->layout()->totalHeightForWidth(cardWidth);
    const QRect card((width() - cardWidth) / 2, (this->height() - height) / 2, cardWidth, height);
    m_card->setGeometry(card);
    // Blurring is costly, so the shadow is kept as long as the card's size is unchanged; resizing
    // the window usually just moves the card.
    if (m_shadow.isNull() || m_shadow.size() != card.size() + QSize(2 * shadowBlur, 2 * shadowBlur))
        m_shadow = shadowImage(card.size(), shadowBlur);
    update();
}

void ModalHost::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QColor backdrop = Theme::shade.color();
    backdrop.setAlphaF(float(backdropOpacity * m_progress));
    painter.fillRect(rect(), backdrop);
    if (m_card && !m_shadow.isNull()) {
        const QRectF card = m_card->geometry();
        // Must stay the same formula as in `ScaleFade`, and about the card's centre, or the shadow
        // would drift away from the card during the appearance.
        const qreal scale = 0.96 + 0.04 * m_progress;
        painter.save();
        painter.setOpacity(shadowOpacity * m_progress);
        painter.translate(card.center());
        painter.scale(scale, scale);
        painter.translate(-card.center());
        // The image begins one blur left of and above the card and is then shifted down: a card at
        // (100, 100) has its shadow image at (70, 84).
        painter.drawImage(card.topLeft() + QPointF(-shadowBlur, -shadowBlur + shadowOffset), m_shadow);
        painter.restore();
    }
}

void ModalHost::mousePressEvent(QMouseEvent *event)
{
    // Clicks inside the card never reach here; those on the backdrop dismiss.
    m_pressedOnBackdrop = event->button() == Qt::LeftButton;
    event->accept();
}

void ModalHost::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    // The exchange uses the press up, so one press dismisses at most once. The release must also
    // land inside the host and outside the card, so dragging onto the card or out of the window
    // changes nothing.
    if (std::exchange(m_pressedOnBackdrop, false) && rect().contains(event->position().toPoint())
        && !(m_card && m_card->geometry().contains(event->position().toPoint())))
        dismiss();
}

void ModalHost::keyPressEvent(QKeyEvent *event)
{
    // Keys the card does not use stop here: the content beneath is not being answered.
    event->accept();
}

} // namespace zelk
