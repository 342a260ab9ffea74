/*
 * Shows a guide as a sequence of pages and moves the reader through it. GuideLessonContent keeps
 * the stage and the number of revealed bullets; advance() and back() change these first and then
 * call showStage(), which either builds a new page or refills the bullets of the present one, and
 * ends by updating the progress bar and the footer. GuideLessonView looks the guide up and
 * supplies the actions that record completion and change the route, so the content itself needs no
 * model.
 */
#include "views/guides/GuideLessonView.h"

#include "design/Catalog.h"
#include "design/Controls.h"
#include "design/InlineMarkdown.h"
#include "design/Mascot.h"
#include "design/Motion.h"
#include "design/PageElements.h"
#include "design/Shapes.h"
#include "design/Theme.h"
#include "model/AppModel.h"
#include "model/GuideProgress.h"
#include "model/InterfaceLanguage.h"
#include "views/guides/GuidePractice.h"
#include "views/guides/GuideScenes.h"
#include "views/guides/GuidesView.h"
#include "views/guides/LessonConfetti.h"
#include "views/shell/DetailRouting.h"

#include <QtMath>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QShortcut>
#include <QVBoxLayout>

namespace zelk {

namespace {

// Shared by the progress bar and the page's entrance, so both end together.
constexpr int pageMs = 250;

// Paragraphs, bullets and tips: inline Markdown at 15 with 5 of line spacing.
Label *richText(const QString &markdown, QWidget *parent)
{
    auto *label = new Label(QString(), Theme::font(15), Theme::ink, parent);
    label->setObjectName(QStringLiteral("richText"));
    label->setTextFormat(Qt::RichText);
    // Rich text takes line height as a percentage, so the 5 extra pixels are converted: a line
    // spacing of 20 gives 25 / 20 = 125%. The markdown goes in with the last arg(), so a "%1"
    // inside it is not taken for a placeholder.
    const qreal line = QFontMetricsF(label->font()).lineSpacing();
    label->setText(QStringLiteral("<div style=\"line-height:%1%\">%2</div>")
                       .arg(qRound((line + 5) / line * 100))
                       .arg(InlineMarkdown::labelText(markdown)));
    label->setWordWrap(true);
    label->setOpenExternalLinks(false);
    return label;
}

// A row at most `width` wide, centred.
QWidget *centred(QWidget *inner, int width, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    // The side stretches have factor 0 and the inner widget 1, so it takes all the width until its
    // maximum; what is left is shared by the sides. In a row of 1000 with a maximum of 860, the
    // remaining 140 is split in two.
    layout->addStretch(0);
    inner->setParent(row);
    inner->setMaximumWidth(width);
    layout->addWidget(inner, 1);
    layout->addStretch(0);
    return row;
}

class Dot : public QWidget
{
public:
    // fillBlocks() uses the same 6 when it places the dot beside the text; change both together.
    explicit Dot(QWidget *parent) : QWidget(parent) { setFixedSize(6, 6); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::accent());
        painter.drawEllipse(rect());
    }
};

} // namespace

// --- LessonProgress ---

LessonProgress::LessonProgress(int segments, QWidget *parent) : QWidget(parent), m_segments(segments)
{
    setObjectName(QStringLiteral("lessonProgress"));
    setFixedHeight(5);
    m_animation.setDuration(pageMs);
    m_animation.setEasingCurve(QEasingCurve::OutCubic);
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_shown = value.toReal();
        update();
    });
    // Called for the accessible name. The animation it starts is dropped at once, so the bar opens
    // with its first segment already lit.
    setPosition(0);
    m_animation.stop();
    m_shown = 0;
}

// Starts from what is drawn now, not from the old position, so a second press during the animation
// carries on without a jump. Positions count from 0 and the spoken step from 1: position 0 of 7
// segments reads as step 1 of 7.
void LessonProgress::setPosition(int position)
{
    m_position = position;
    setAccessibleName(Catalog::fill(Catalog::tr("Step %lld of %lld"), {QString::number(position + 1), QString::number(m_segments)}));
    // The bar animates even with reduced motion: it only fills, it does not move.
    m_animation.stop();
    m_animation.setStartValue(m_shown);
    m_animation.setEndValue(qreal(position));
    m_animation.start();
}

// Counts segments that are completely filled: 1.4 gives 2, with the third still filling. The small
// addend keeps a value a hair under a whole number, such as 1.9999999, from being rounded down to
// the segment before.
int LessonProgress::litSegments() const
{
    return std::min(m_segments, int(std::floor(m_shown + 1e-6)) + 1);
}

void LessonProgress::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal gap = 5;
    // The gaps lie between segments, one fewer than there are segments: 780 wide with 7 segments
    // gives (780 - 30) / 7, about 107 each.
    const qreal width = (this->width() - gap * (m_segments - 1)) / m_segments;
    QColor off = Theme::ink3.color();
    off.setAlphaF(0.22);
    for (int i = 0; i < m_segments; ++i) {
        const QRectF segment(i * (width + gap), 0, width, 5);
        painter.fillPath(Shapes::capsule(segment), off);
        // The segment being reached fills in from its leading edge.
        const qreal fill = std::clamp(m_shown - i + 1, 0.0, 1.0);
        // With 1.4 shown, segments 0 and 1 come to 1, segment 2 to 0.4 and segment 3 to 0.
        if (fill > 0) {
            painter.save();
            // A full capsule is drawn through a clip, since a narrower capsule would change its
            // rounded end as it grows.
            painter.setClipRect(QRectF(segment.left(), 0, segment.width() * fill, 5));
            painter.fillPath(Shapes::capsule(segment), Theme::accent());
            painter.restore();
        }
    }
}

// --- GuideLessonContent ---

GuideLessonContent::GuideLessonContent(const Guide::Guide &guide, std::optional<Guide::Guide> next, Actions actions, QWidget *parent)
    : QWidget(parent), m_guide(guide), m_steps(guide.steps()), m_next(std::move(next)), m_actions(std::move(actions))
{
    setObjectName(QStringLiteral("GuideLessonContent"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The two extra segments match position(), which places practice and done after the last step.
    m_progress = new LessonProgress(int(m_steps.size()) + 2, this);
    auto *bar = centred(m_progress, 860, this);
    bar->layout()->setContentsMargins(40, 20, 40, 0);
    column->addWidget(bar);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("lessonScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    column->addWidget(m_scroll, 1);

    auto *footerRow = new QWidget(this);
    auto *footerLayout = new QHBoxLayout(footerRow);
    footerLayout->setContentsMargins(0, 0, 0, 0);
    m_back = new QuietButton(Catalog::tr("Back"), 12, Theme::ink2, footerRow);
    m_back->setObjectName(QStringLiteral("backButton"));
    auto *onward = new PrimaryButton(Catalog::tr("Continue"), false, footerRow);
    m_continue = onward;
    m_continue->setObjectName(QStringLiteral("continueButton"));
    footerLayout->addWidget(m_back);
    footerLayout->addStretch(1);
    footerLayout->addWidget(m_continue);
    // Continue's ring lies beside it: the row holds that room, the margins around it give it back.
    const int ring = qCeil(onward->hoverBorder()->outset());
    footerLayout->setContentsMargins(ring, ring, ring, ring);
    // The ring's room is added inside and taken off outside: with a ring of 3 the side margins are
    // 3 + 37 = 40, and the maximum of 866 leaves the buttons 860, in line with the bar above.
    m_footer = centred(footerRow, 860 + 2 * ring, this);
    m_footer->layout()->setContentsMargins(40 - ring, 16 - ring, 40 - ring, 16 - ring);
    column->addWidget(m_footer);
    connect(m_back, &Button::clicked, this, &GuideLessonContent::back);
    connect(m_continue, &Button::clicked, this, &GuideLessonContent::advance);

    m_return = new QShortcut(QKeySequence(Qt::Key_Return), this);
    m_return->setContext(Qt::WidgetWithChildrenShortcut);
    connect(m_return, &QShortcut::activated, this, [this] {
        // A shortcut fires whatever state the button is in, so the test is made here: Return does
        // nothing on the done page or before the exercise is completed.
        if (m_continue->isVisible() && m_continue->isEnabled())
            advance();
    });
    auto *enter = new QShortcut(QKeySequence(Qt::Key_Enter), this);
    enter->setContext(Qt::WidgetWithChildrenShortcut);
    // The keypad's Enter is passed on as Return's signal, so it meets the same test.
    connect(enter, &QShortcut::activated, m_return, &QShortcut::activated);

    m_pageAnimation.setDuration(pageMs);
    m_pageAnimation.setEasingCurve(QEasingCurve::OutCubic);
    m_pageAnimation.setStartValue(0.0);
    m_pageAnimation.setEndValue(1.0);
    // The page slides by its margins: 64 and 16 at the start, 40 and 40 at the end. Their sum
    // stays 80, so the content keeps its width and the text does not wrap anew while it moves.
    connect(&m_pageAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        if (!m_page)
            return;
        const qreal v = value.toReal();
        if (auto *effect = qobject_cast<QGraphicsOpacityEffect *>(m_page->graphicsEffect()))
            effect->setOpacity(v);
        const int slide = qRound(24 * (1 - v));
        m_page->layout()->setContentsMargins(40 + slide, 28, 40 - slide, 28);
    });
    // Removing the effect deletes it, and the page is then painted directly again. stop() does not
    // emit finished, so an interrupted entrance does not come through here.
    connect(&m_pageAnimation, &QVariantAnimation::finished, this, [this] {
        if (m_page)
            m_page->setGraphicsEffect(nullptr);
    });
    // Has to come last: it uses the scroll area, the progress bar and the footer buttons made
    // above, and opens step 0, so the guide must have at least one step.
    showStage(true);
}

// Only bullets are held back. For a paragraph, two bullets and a closing paragraph, revealed = 1
// gives the paragraph, the first bullet and the closing paragraph, in that order.
QList<Guide::Block> GuideLessonContent::visible(const QList<Guide::Block> &blocks, int revealed)
{
    QList<Guide::Block> out;
    int bullets = 0;
    for (const Guide::Block &block : blocks) {
        if (block.kind == Guide::Block::bullet && ++bullets > revealed)
            continue;
        out.append(block);
    }
    return out;
}

// With 5 steps, the steps are 0 to 4, practice is 5 and done is 6, the last of the bar's 7
// segments.
int GuideLessonContent::position() const
{
    switch (m_stage.kind) {
    case Stage::step: return m_stage.index;
    case Stage::practice: return int(m_steps.size());
    case Stage::done: return int(m_steps.size()) + 1;
    }
    return 0;
}

// A step with 3 bullets takes two presses to reveal them and a third to leave; a step without
// bullets is left on the first, as 1 < 0 is false. The wait for the exercise is not kept here but
// by Continue's enabled state, set in follow().
void GuideLessonContent::advance()
{
    if (m_stage.kind == Stage::done)
        return;
    if (m_stage.kind == Stage::practice) {
        m_stage = {Stage::done, 0};
        showStage(true);
        return;
    }
    const int n = m_stage.index;
    if (m_revealed < m_steps[n].bullets().size()) {
        ++m_revealed;
        showStage(false);
    } else if (n + 1 < m_steps.size()) {
        m_stage = {Stage::step, n + 1};
        // Set before showStage(), which reads it for both the scene's focus and the bullets.
        m_revealed = 1;
        showStage(true);
    } else {
        m_stage = {Stage::practice, 0};
        showStage(true);
    }
}

void GuideLessonContent::back()
{
    // A page entered backwards shows all its bullets, so Back retraces the presses that led
    // forward. The minimum of 1 is for steps without bullets, where m_revealed also starts at 1.
    const auto allOf = [this](int n) { return std::max<int>(1, int(m_steps[n].bullets().size())); };
    if (m_stage.kind == Stage::done)
        return;
    if (m_stage.kind == Stage::practice) {
        m_stage = {Stage::step, int(m_steps.size()) - 1};
        m_revealed = allOf(m_stage.index);
        showStage(true);
        return;
    }
    if (m_revealed >= 2) {
        --m_revealed;
        showStage(false);
    } else if (m_stage.index > 0) {
        m_stage = {Stage::step, m_stage.index - 1};
        m_revealed = allOf(m_stage.index);
        showStage(true);
    }
}

// With newPage false the page, its scene and its scroll area content stay, and just the blocks
// under the heading are rebuilt; the entrance does not run again.
void GuideLessonContent::showStage(bool newPage)
{
    if (newPage) {
        m_pageAnimation.stop();
        // These point into the page about to be replaced. Each page builder sets the ones it has,
        // so the others stay null.
        m_scene = nullptr;
        m_blocks = nullptr;
        m_practice = nullptr;
        // Taken out first, because setWidget() would delete the old page on the spot;
        // deleteLater() lets a handler of one of its widgets return before it goes.
        QWidget *old = m_scroll->takeWidget();
        if (old)
            old->deleteLater();
        m_page = new QWidget;
        m_page->setObjectName(QStringLiteral("lessonPage"));
        auto *layout = new QVBoxLayout(m_page);
        layout->setContentsMargins(40, 28, 40, 28);
        QWidget *content = nullptr;
        switch (m_stage.kind) {
        case Stage::step: content = stepPage(m_stage.index); break;
        case Stage::practice: content = practiceContent(); break;
        case Stage::done: content = donePage(); break;
        }
        content->setParent(m_page);
        layout->addWidget(content);
        layout->addStretch(1);
        m_scroll->setWidget(m_page);
        m_scroll->viewport()->setAutoFillBackground(false);
        // QScrollArea::setWidget() turns the widget's background filling on, so this has to follow
        // it.
        m_page->setAutoFillBackground(false);
        if (!Motion::reduced()) {
            auto *effect = new QGraphicsOpacityEffect(m_page);
            effect->setOpacity(0);
            m_page->setGraphicsEffect(effect);
            // The same margins the animation gives at 0, so the page is already in its starting
            // place. With reduced motion it keeps the final 40 and 40 and gets no effect.
            layout->setContentsMargins(64, 28, 16, 28);
            m_pageAnimation.start();
        }
        // Runs once per lesson: the done stage is entered from practice alone, and neither
        // advance() nor back() leaves it.
        if (m_stage.kind == Stage::done && m_actions.finish)
            m_actions.finish();
    }
    // The other stages have no m_blocks to fill.
    if (m_stage.kind == Stage::step)
        fillBlocks();
    m_progress->setPosition(position());
    follow();
}

void GuideLessonContent::fillBlocks()
{
    {
        const Guide::Step &step = m_steps[m_stage.index];
        auto *layout = static_cast<QVBoxLayout *>(m_blocks->layout());
        // Item 0 is the heading from stepPage() and stays. Taking an item out of the layout does
        // not delete its widget, so both are deleted here.
        while (layout->count() > 1) {
            QLayoutItem *item = layout->takeAt(1);
            delete item->widget();
            delete item;
        }
        for (const Guide::Block &block : visible(step.blocks, m_revealed)) {
            if (block.kind == Guide::Block::bullet) {
                auto *row = new QWidget(m_blocks);
                row->setObjectName(QStringLiteral("bullet"));
                auto *line = new QHBoxLayout(row);
                line->setContentsMargins(0, 0, 0, 0);
                line->setSpacing(10);
                Label *body = richText(block.text, row);
                const QFontMetrics metrics(body->font());
                auto *dotColumn = new QVBoxLayout;
                // Sets the dot against the first line's baseline: an ascent of 14 gives a top
                // margin of 11, so the 6 high dot spans 11 to 17. The margin is kept from going
                // negative for very small fonts.
                dotColumn->setContentsMargins(0, std::max(0, metrics.ascent() - 6 + 3), 0, 0);
                dotColumn->addWidget(new Dot(row));
                // Holds the dot at the first line when the text wraps.
                dotColumn->addStretch(1);
                line->addLayout(dotColumn);
                line->addWidget(body, 1);
                layout->addWidget(row);
            } else {
                layout->addWidget(richText(block.text, m_blocks));
            }
        }
        // The scene follows the newest bullet, counted from 0: two revealed bullets put the focus
        // on 1. A step without bullets has no focus.
        if (m_scene)
            m_scene->setFocus(step.bullets().isEmpty() ? std::nullopt : std::optional<int>(m_revealed - 1));
    }
}

// Builds the scene and the heading and leaves the text to fillBlocks(), which showStage() calls
// once the page is in place. The result has no parent yet; showStage() gives it one.
QWidget *GuideLessonContent::stepPage(int n)
{
    const Guide::Step &step = m_steps[n];
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(36);
    const GuideSceneEntry entry = GuideScene::at(m_guide.id, n);
    QStringList labels;
    for (const GuidePlace &place : GuidePlace::taught(m_guide))
        labels.append(place.title);
    const std::optional<int> focus = step.bullets().isEmpty() ? std::nullopt : std::optional<int>(m_revealed - 1);
    m_scene = new GuideSceneView(entry.scene, entry.pose, focus, labels, row);
    layout->addWidget(m_scene, 0, Qt::AlignVCenter);

    m_blocks = new QWidget(row);
    m_blocks->setObjectName(QStringLiteral("stepText"));
    m_blocks->setMaximumWidth(420);
    auto *text = new QVBoxLayout(m_blocks);
    text->setContentsMargins(0, 0, 0, 0);
    text->setSpacing(14);
    // A step without a heading of its own takes the guide's title.
    auto *heading = new Label(step.heading.value_or(m_guide.title), Theme::font(30, QFont::DemiBold), Theme::ink, m_blocks);
    heading->setObjectName(QStringLiteral("stepHeading"));
    heading->setWordWrap(true);
    text->addWidget(heading);
    layout->addWidget(m_blocks, 1, Qt::AlignVCenter);
    return centred(row, 860, nullptr);
}

QWidget *GuideLessonContent::practiceContent()
{
    const std::optional<Guide::Practice> practice = m_guide.practice(ContentLanguage::app());
    auto *box = new QWidget;
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    // The empty page is still shown, which keeps the bar's count right. The flag is set before
    // showStage() reaches follow(), so Continue is enabled at once.
    if (!practice) {
        // Nothing to practise: the lesson counts as practised.
        m_practiced = true;
        return box;
    }
    m_practice = makePractice(*practice, GuidePlace::taught(m_guide), box);
    m_practice->setObjectName(QStringLiteral("practice"));
    // The flag is not cleared again: a reader who goes back and returns gets a new exercise, but
    // Continue is already enabled.
    connect(m_practice, &PracticePage::completed, this, [this] {
        m_practiced = true;
        follow();
    });
    layout->addWidget(centred(m_practice, 680, box));
    return box;
}

QWidget *GuideLessonContent::donePage()
{
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);

    auto *art = new QWidget(page);
    art->setFixedHeight(190);
    auto *confetti = new GuideConfetti(art);
    confetti->setObjectName(QStringLiteral("confetti"));
    auto *artLayout = new QGridLayout(art);
    artLayout->setContentsMargins(0, 0, 0, 0);
    // Confetti and mascot share one grid cell and so overlap; lower() puts the confetti behind.
    artLayout->addWidget(confetti, 0, 0);
    artLayout->addWidget(new Mascot(Mascot::Pose::happy, 130, art), 0, 0, Qt::AlignCenter);
    confetti->lower();
    confetti->setVisible(!Motion::reduced());
    column->addWidget(art);

    auto *title = new Label(Catalog::tr("You got it"), Theme::font(30, QFont::DemiBold), Theme::ink, page);
    title->setObjectName(QStringLiteral("doneTitle"));
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);

    if (const std::optional<QString> tip = m_guide.tip()) {
        auto *box = new Card(Theme::accentSoft(), 12, page);
        box->setObjectName(QStringLiteral("tip"));
        auto *inner = new QVBoxLayout(box);
        inner->setContentsMargins(16, 16, 16, 16);
        inner->addWidget(richText(*tip, box));
        column->addWidget(centred(box, 520, page));
    }

    auto *buttons = new QWidget(page);
    auto *row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 6, 0, 0);
    row->setSpacing(10);
    row->addStretch(1);
    auto *tryIt = new PrimaryButton(Catalog::tr("Try it in Zelk"), false, buttons);
    tryIt->setObjectName(QStringLiteral("tryButton"));
    connect(tryIt, &Button::clicked, this, [this] {
        // Calling an empty std::function throws, so each handler tests its action first and a
        // content made without actions still works.
        if (m_actions.tryIt)
            m_actions.tryIt();
    });
    row->addWidget(tryIt);
    SecondaryButton *onward = nullptr;
    // The second button leads to the next guide when there is one and otherwise to the full list,
    // under the same object name.
    if (m_next) {
        onward = new SecondaryButton(Catalog::fill(Catalog::tr("Next: %@"), {m_next->title}), false, buttons);
        connect(onward, &Button::clicked, this, [this, id = m_next->id] {
            if (m_actions.openGuide)
                m_actions.openGuide(id);
        });
    } else {
        onward = new SecondaryButton(Catalog::tr("All guides"), false, buttons);
        connect(onward, &Button::clicked, this, [this] {
            if (m_actions.showAll)
                m_actions.showAll();
        });
    }
    onward->setObjectName(QStringLiteral("onwardButton"));
    row->addWidget(onward);
    row->addStretch(1);
    column->addWidget(buttons);
    return page;
}

// Derives the footer from the stage and m_practiced, so it can be called after either changes: at
// the end of showStage() and when the exercise is completed.
void GuideLessonContent::follow()
{
    m_footer->setVisible(m_stage.kind != Stage::done);
    m_back->setVisible(!(m_stage.kind == Stage::step && m_stage.index == 0));
    m_continue->setEnabled(m_stage.kind != Stage::practice || m_practiced);
    m_continue->setDrawnOpacity(m_continue->isEnabled() ? 1.0 : 0.5);
}

// --- GuideLessonView ---

void GuideLessonView::registerRoute()
{
    // The route's payload is the guide's id, which the view takes as it is.
    DetailRegistry::shared().add(Route::guide, {[](AppModel *model, const Route &route) { return new GuideLessonView(model, route.payload); },
                                                [](const Route &route) { return route.payload; },
                                                {}});
}

GuideLessonView::GuideLessonView(AppModel *model, const QString &id, QWidget *parent) : QWidget(parent), m_model(model), m_id(id)
{
    setObjectName(QStringLiteral("GuideLessonView"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    const Guide::Language language = ContentLanguage::app();
    const std::optional<Guide::Guide> guide = Guide::named(id, language);
    // An unknown id, or a guide with nothing to page through, shows the list instead.
    if (!guide || guide->steps().isEmpty()) {
        // content() stays null in this case. The test for steps is needed because
        // GuideLessonContent opens step 0 in its constructor.
        layout->addWidget(new GuidesView(model, this));
        return;
    }
    GuideLessonContent::Actions actions;
    // The id is captured by value: the parameter is a reference and may be gone when the done page
    // is reached.
    actions.finish = [id] { GuideProgress::record(id); };
    actions.openGuide = [model](const QString &next) { model->setRoute(Route::guideWith(next)); };
    actions.showAll = [model] { model->setRoute(Route::guides); };
    actions.tryIt = [this] { tryIt(); };
    // The next guide depends on the organization method in the model's snapshot as the lesson
    // opens; a later change of method does not alter the button.
    m_content = new GuideLessonContent(*guide, Guide::after(id, language, model->snapshot().organization.method), actions, this);
    layout->addWidget(m_content);
}

// Each guide leads to the screen where its lesson applies; an id without a case of its own goes to
// all notes.
void GuideLessonView::tryIt()
{
    if (m_id == QLatin1String("para")) {
        m_model->setRoute(Route::projects);
    } else if (m_id == QLatin1String("zelk-method")) {
        m_model->setRoute(Route::inbox);
    } else if (m_id == QLatin1String("capture")) {
        // The folder and the emptied search text are in place before the route changes to the new
        // note.
        m_model->setNewNoteFolder(QStringLiteral("Inbox"));
        m_model->setSearchText(QString());
        m_model->setRoute(Route::newNote);
    } else if (m_id == QLatin1String("weekly-review")) {
        m_model->setRoute(Route::review);
    } else {
        m_model->setRoute(Route::allNotes);
    }
}

} // namespace zelk
