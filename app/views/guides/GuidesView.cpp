/*
 * Fills a scroll page with a title and two rows of guide cards, rebuilding all of it on each
 * redraw instead of updating cards in place. A redraw reads the stored progress and the guide
 * list, makes the inside of each card, then wraps it in a button that sets the model's route on a
 * click. Snapshot changes trigger a redraw by signal. Progress has no signal here, so the view
 * remembers the string it last drew from and compares it each time it is shown.
 */
#include "views/guides/GuidesView.h"

#include "design/Catalog.h"
#include "design/Controls.h"
#include "design/PageElements.h"
#include "design/PointerButton.h"
#include "design/ScrollPage.h"
#include "design/Shapes.h"
#include "design/Theme.h"
#include "model/AppModel.h"
#include "model/GuideProgress.h"
#include "model/InterfaceLanguage.h"
#include "views/shell/DetailRouting.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QSettings>
#include <QVBoxLayout>

namespace zelk {

namespace {

// Shared by the painted cards and the click area of their buttons, so the two shapes stay matched.
constexpr int cardRadius = 14;
constexpr int rowHeight = 220;
constexpr int smallWidth = 380;

// A card that opens its guide: the whole rounded shape is clickable, nothing outside it.
class CardButton : public Button
{
public:
    using Button::Button;

protected:
    // The corners cut off by the rounding ignore clicks: with a radius of 14, the point (0, 0) is
    // about 19.8 from the centre of its corner arc and so falls outside.
    bool hitButton(const QPoint &pos) const override
    {
        return Shapes::roundedRect(rect(), cardRadius).contains(pos);
    }
};

QString storedProgress()
{
    return GuideProgress::read();
}

} // namespace

// The view is made without a parent, so whoever calls the factory has to take ownership of it.
void GuidesView::registerRoute()
{
    DetailRegistry::shared().add(Route::guides, {[](AppModel *model, const Route &) { return new GuidesView(model); }, {}, {}});
}

GuidesView::GuidesView(AppModel *model, QWidget *parent)
    : QWidget(parent), m_model(model), m_page(new ScrollPage(QMargins(40, 32, 40, 32), 20, this))
{
    setObjectName(QStringLiteral("GuidesView"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_page);
    connect(model, &AppModel::snapshotChanged, this, &GuidesView::redraw);
    redraw();
}

// Computed from the current snapshot on each call, so after a change of method the result can
// differ from the cards until the next redraw.
QList<Guide::Guide> GuidesView::guides() const
{
    return Guide::all(ContentLanguage::app(), m_model->snapshot().organization.method);
}

QString GuidesView::readingTime(const Guide::Guide &guide)
{
    return Catalog::fill(Catalog::tr("%lld min read"), {QString::number(guide.minutes())});
}

QSet<QString> GuidesView::completed()
{
    return GuideProgress::ids(storedProgress());
}

// Progress that changes while the page stays visible shows up only at the next snapshot change or
// the next time the page is shown.
void GuidesView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A lesson finished elsewhere turns its reading time into "Done".
    if (storedProgress() != m_shownProgress)
        redraw();
}

// The progress is read once, and both the remembered string and the set of finished ids come from
// that one read. Reading twice could let the cards disagree with the string that showEvent
// compares.
void GuidesView::redraw()
{
    m_shownProgress = storedProgress();
    const QSet<QString> done = GuideProgress::ids(m_shownProgress);
    const QList<Guide::Guide> list = guides();
    // Painting is held back until the page is complete, so the emptied page doesn't flash between
    // two draws.
    m_page->setUpdatesEnabled(false);
    m_page->clear();
    m_cards.clear();
    m_page->column()->addWidget(new PageTitle(Catalog::tr("Learn the method"),
                                              Catalog::tr("Short lessons with something to try. Zelk handles the "
                                                          "upkeep; these explain why it works."),
                                              m_page->page()));
    // The layout assigns a fixed place and pose to each list position, so any other number of
    // guides leaves just the title and an empty m_cards.
    if (list.size() == 4) {
        // Each row pairs a card of fixed width and stretch 0 with one of stretch 1 that takes the
        // rest. In a row 1000 wide, the small card gets 380, the gap 16 and the other card 604.
        const auto row = [this](QWidget *left, int leftStretch, QWidget *right, int rightStretch) {
            auto *line = new QWidget(m_page->page());
            line->setFixedHeight(rowHeight);
            auto *layout = new QHBoxLayout(line);
            layout->setContentsMargins(0, 0, 0, 0);
            layout->setSpacing(16);
            left->setParent(line);
            right->setParent(line);
            layout->addWidget(left, leftStretch);
            layout->addWidget(right, rightStretch);
            m_page->column()->addWidget(line);
        };
        // The cards are made in separate statements, in list order, because opening() appends to
        // m_cards and cards() promises that order.
        QWidget *first = opening(list[0], hero(list[0], done));
        QWidget *second = opening(list[1], card(list[1], Mascot::Pose::idea, done));
        second->setFixedWidth(smallWidth);
        row(first, 1, second, 0);
        QWidget *third = opening(list[2], card(list[2], Mascot::Pose::think, done));
        third->setFixedWidth(smallWidth);
        QWidget *fourth = opening(list[3], card(list[3], Mascot::Pose::happy, done));
        row(third, 0, fourth, 1);
    }
    m_page->finish();
    m_page->setUpdatesEnabled(true);
}

// Takes over a parentless label as the button's content and records the button in m_cards.
Button *GuidesView::opening(const Guide::Guide &guide, QWidget *label)
{
    auto *button = new CardButton(QString(), m_page->page());
    button->setObjectName(QStringLiteral("guideCard"));
    button->setProperty("guideID", guide.id);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto *layout = new QVBoxLayout(button);
    layout->setContentsMargins(0, 0, 0, 0);
    label->setParent(button);
    layout->addWidget(label);
    // The id is captured by value: the guide belongs to a list local to redraw() and is gone by
    // the time of a click.
    connect(button, &Button::clicked, this, [this, id = guide.id] { m_model->setRoute(Route::guideWith(id)); });
    m_cards.append(button);
    return button;
}

// Returns a card without a parent; opening() must adopt it.
QWidget *GuidesView::hero(const Guide::Guide &guide, const QSet<QString> &done)
{
    auto *card = new Card(Theme::accentSoft(), cardRadius);
    auto *grid = new QGridLayout(card);
    grid->setContentsMargins(0, 0, 0, 0);
    auto *text = new QVBoxLayout;
    text->setContentsMargins(24, 24, 24, 24);
    text->setSpacing(8);
    text->addWidget(new Label(Catalog::tr("Start here"), Theme::font(13, QFont::Medium), Theme::accentText(), card));
    text->addStretch(1);
    auto *title = new Label(guide.title, Theme::font(38, QFont::DemiBold), Theme::ink, card);
    title->setObjectName(QStringLiteral("title"));
    text->addWidget(title);
    auto *summary = new Label(guide.summary, Theme::font(13), Theme::ink2, card);
    summary->setObjectName(QStringLiteral("summary"));
    summary->setWordWrap(true);
    text->addWidget(summary);
    text->addWidget(status(guide, done, card));
    grid->addLayout(text, 0, 0);
    auto *mascotBox = new QVBoxLayout;
    mascotBox->setContentsMargins(14, 14, 14, 14);
    mascotBox->addWidget(new Mascot(Mascot::Pose::hello, 110, card));
    // Same grid cell as the text, so the mascot lies over the top right corner and takes no width
    // from the title and summary.
    grid->addLayout(mascotBox, 0, 0, Qt::AlignTop | Qt::AlignRight);
    return card;
}

QWidget *GuidesView::card(const Guide::Guide &guide, Mascot::Pose pose, const QSet<QString> &done)
{
    auto *card = new Card(Theme::surface(), cardRadius);
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(8);
    layout->addWidget(new Mascot(pose, 64, card));
    // The stretch absorbs the height left over in the row, keeping the mascot at the top and the
    // title, summary and status at the bottom.
    layout->addStretch(1);
    auto *title = new Label(guide.title, Theme::font(18, QFont::DemiBold), Theme::ink, card);
    title->setObjectName(QStringLiteral("title"));
    layout->addWidget(title);
    auto *summary = new Label(guide.summary, Theme::font(13), Theme::ink2, card);
    summary->setObjectName(QStringLiteral("summary"));
    summary->setWordWrap(true);
    layout->addWidget(summary);
    layout->addWidget(status(guide, done, card));
    return card;
}

// Both branches name their label "statusText", so a lookup by name finds it whether or not the
// guide is finished.
QWidget *GuidesView::status(const Guide::Guide &guide, const QSet<QString> &done, QWidget *parent)
{
    auto *box = new QWidget(parent);
    box->setObjectName(QStringLiteral("status"));
    auto *layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(5);
    if (done.contains(guide.id)) {
        layout->addWidget(new Icon(QStringLiteral("check"), 12, Theme::green, box));
        auto *text = new Label(Catalog::tr("Done"), Theme::font(12, QFont::Medium), Theme::green, box);
        text->setObjectName(QStringLiteral("statusText"));
        layout->addWidget(text);
    } else {
        auto *text = new Label(readingTime(guide), Theme::font(12), Theme::ink2, box);
        text->setObjectName(QStringLiteral("statusText"));
        layout->addWidget(text);
    }
    layout->addStretch(1);
    return box;
}

} // namespace zelk
