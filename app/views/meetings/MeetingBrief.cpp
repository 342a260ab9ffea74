/*
 * Shows a meeting's brief as a framed card whose content follows the state handed in.
 * briefAppearance turns title and state into one of three appearances; MeetingBrief::show builds
 * the content for it and wraps it in a new BriefCard, replacing the previous card. Clicks on
 * "Prepare brief" and "Prepare again" both go to the same callback with the section's title, and
 * the section changes its look at the next show.
 */
#include "views/meetings/MeetingBrief.h"

#include "design/Catalog.h"
#include "design/ChatBlocks.h"
#include "design/Controls.h"
#include "design/PageElements.h"
#include "design/Shapes.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QProgressBar>
#include <QVBoxLayout>

namespace zelk {

using namespace Qt::Literals::StringLiterals;

namespace {

// The palette's accent text, or in the dark the accent blended halfway to white.
ZColor markColor()
{
    const ThemePalette &palette = Theme::palette();
    return {palette.accentText, Theme::blend(palette.accent, 0xFFFFFF, 0.5)};
}

// A button that is only its icon, centred in a square that takes the clicks.
class IconButton : public Button
{
public:
    IconButton(const QString &icon, int size, QWidget *parent) : Button({}, parent), m_icon(icon), m_size(size)
    {
        // The whole 28 square takes clicks; an icon of 14 is drawn 7 in from each edge.
        setFixedSize(28, 28);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // Disabled wins over pressed: 0.4 when disabled, else 0.6 while held down and 1.0 at rest.
        painter.setOpacity(isEnabled() ? (isDown() ? 0.6 : 1.0) : 0.4);
        const QRectF box((width() - m_size) / 2.0, (height() - m_size) / 2.0, m_size, m_size);
        Icon::paint(painter, m_icon, box, Theme::ink2.color());
    }

private:
    QString m_icon;
    int m_size;
};

} // namespace

BriefAppearance briefAppearance(const QString &title, const BriefState &state)
{
    // The title is compared first because the state carries a single brief: one prepared or
    // running for "Budget" leaves a section titled "Planning" at offer.
    if (!state.briefTitle || *state.briefTitle != title)
        return BriefAppearance::offer;
    // Text already there wins over a run under way, so a state with both reads as ready, not
    // preparing.
    if (state.brief)
        return BriefAppearance::ready;
    return state.isPreparingBrief ? BriefAppearance::preparing : BriefAppearance::offer;
}

// --- BriefCard ---

BriefCard::BriefCard(const std::optional<QString> &title, std::function<void()> refresh, bool canBrief, QWidget *content,
                     QWidget *parent)
    : QWidget(parent), m_heading(title ? Catalog::tr("Brief for %1").arg(*title) : Catalog::tr("Brief before the meeting"))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(12);
    auto *header = new QHBoxLayout;
    header->setSpacing(8);
    header->addWidget(new Icon(u"ai"_s, 15, markColor(), this));
    auto *heading = new Label(m_heading, Theme::font(13, QFont::DemiBold), Theme::ink, this);
    heading->setTextFormat(Qt::PlainText);
    header->addWidget(heading, 1);
    // An empty function means no button, and m_refresh stays null. The test has to come before the
    // function is moved into the connection below.
    if (refresh) {
        m_refresh = new IconButton(u"sync"_s, 14, this);
        m_refresh->setToolTip(Catalog::tr("Prepare again"));
        m_refresh->setEnabled(canBrief);
        connect(m_refresh, &QAbstractButton::clicked, this, std::move(refresh));
        header->addWidget(m_refresh);
    }
    column->addLayout(header);
    // The card takes over the content, which must not be null; its child widgets come along with
    // it.
    content->setParent(this);
    column->addWidget(content);
    column->addWidget(new Label(Catalog::tr("Prepared by your AI from your notes, tasks and email"), Theme::font(12),
                                Theme::ink3, this));
}

void BriefCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    Shapes::fill(painter, rect(), 16, Theme::surface().color());
}

// --- MeetingBrief ---

MeetingBrief::MeetingBrief(const QString &title, std::function<void(const QString &)> prepare, QWidget *parent)
    : QWidget(parent), m_title(title), m_prepareBrief(std::move(prepare))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
}

// Rebuilds the section from the state. It has to be called once after construction, since the
// constructor makes no card, and again whenever the state changes. Pointers taken earlier from
// card() or prepareButton() must not be kept across a call.
void MeetingBrief::show(const BriefState &state)
{
    if (m_card)
        discard(m_card);
    // The old button belonged to the old card. It is cleared here and set again in the offer case
    // alone, so prepareButton() is null in the other two.
    m_prepare = nullptr;
    m_appearance = briefAppearance(m_title, state);
    QWidget *content = new QWidget;
    auto *row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    // Stays empty except in the ready case, which is how the card knows to leave out "Prepare
    // again".
    std::function<void()> again;
    switch (m_appearance) {
    case BriefAppearance::ready:
        // The Markdown view replaces the plain holder. Deleting the holder deletes its layout too,
        // so `row` must not be touched in this case.
        delete content;
        content = new ChatBlocksView(*state.brief, Theme::ink);
        again = [this] { m_prepareBrief(m_title); };
        break;
    case BriefAppearance::preparing: {
        row->setSpacing(8);
        auto *spinner = new QProgressBar(content);
        // Equal minimum and maximum put QProgressBar in its busy state, as the length of the run
        // isn't known.
        spinner->setRange(0, 0);
        spinner->setTextVisible(false);
        spinner->setFixedSize(16, 16);
        row->addWidget(spinner);
        row->addWidget(new Label(Catalog::tr("Reading your notes and email about this meeting…"), Theme::font(13),
                                 Theme::ink2, content),
                       1);
        break;
    }
    case BriefAppearance::offer: {
        row->setSpacing(16);
        auto *offer = new Label(Catalog::tr("Your AI reads what your notes, tasks and email say about this meeting, and "
                                            "tells you what they want, what you owe and what to ask."),
                                Theme::font(13), Theme::ink2, content);
        offer->setWordWrap(true);
        row->addWidget(offer, 1);
        m_prepare = new SecondaryButton(Catalog::tr("Prepare brief"), false, content);
        m_prepare->setEnabled(state.canBrief);
        connect(m_prepare, &QAbstractButton::clicked, this, [this] { m_prepareBrief(m_title); });
        row->addWidget(m_prepare);
        break;
    }
    }
    m_card = new BriefCard(std::nullopt, again, state.canBrief, content, this);
    layout()->addWidget(m_card);
}

} // namespace zelk
