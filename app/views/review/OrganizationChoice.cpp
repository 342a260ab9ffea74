/*
 * Draws one selectable card per way of arranging folders and holds the fixed table those cards are
 * built from. The constructor turns a table entry into labels once, and paintEvent() then draws
 * the background and the radio mark around them according to m_on. A press does not touch m_on:
 * the owner listens to the click, decides what it means, and moves the mark through setOn().
 */
#include "views/review/OrganizationChoice.h"

#include "design/Catalog.h"
#include "design/PageElements.h"
#include "design/Shapes.h"
#include "design/Theme.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace zelk {

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr qreal cardRadius = 10;
constexpr int markSize = 18;
constexpr int cardHeight = 56;

} // namespace

// The struct stores keys, so the text is looked up at each call. A card copies the result into its
// labels when it is built.
QString OrganizationMethodInfo::titleText() const { return Catalog::tr(title); }

QString OrganizationMethodInfo::detailText() const { return Catalog::tr(detail); }

const QList<OrganizationMethodInfo> &OrganizationMethodInfo::all()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const QList<OrganizationMethodInfo> methods{
        {Organization::Method::zelk, "Zelk method", "Clear context for you and your AI."},
        {Organization::Method::para, "By how soon you'll use it", "Projects, areas, resources and archive."},
        {Organization::Method::ideas, "By linked ideas", "For study, writing and research."},
        {Organization::Method::custom, "My own folders", "Keeps your folders as they are."},
    };
    return methods;
}

OrganizationChoice::OrganizationChoice(const OrganizationMethodInfo &info, bool isOn, bool recommended, QWidget *parent)
    : Button(QString(), parent), m_info(info), m_on(isOn), m_recommended(recommended)
{
    setObjectName(u"organizationChoice"_s);
    setProperty("method", info.method.rawValue());
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *row = new QHBoxLayout(this);
    // The mark is painted in the room left of the texts.
    row->setContentsMargins(14 + markSize + 12, 0, 14, 0);
    row->setSpacing(12);
    auto *texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(2);
    texts->addStretch(1);
    auto *titleRow = new QHBoxLayout;
    titleRow->setContentsMargins(0, 0, 0, 0);
    titleRow->setSpacing(8);
    auto *title = new Label(info.titleText(), Theme::font(14, QFont::Medium), Theme::ink, this);
    title->setObjectName(u"choiceTitle"_s);
    titleRow->addWidget(title);
    if (recommended) {
        auto *mark = new Label(Catalog::tr("Recommended"), Theme::font(11, QFont::Medium), Theme::accentText(), this);
        mark->setObjectName(u"recommended"_s);
        titleRow->addWidget(mark);
    }
    titleRow->addStretch(1);
    texts->addLayout(titleRow);
    auto *detail = new Label(info.detailText(), Theme::font(13), Theme::ink2, this);
    detail->setObjectName(u"choiceDetail"_s);
    texts->addWidget(detail);
    texts->addStretch(1);
    row->addLayout(texts, 1);
    // Presses on the text go straight to the card, which is the button. This has to come last,
    // since findChildren() finds just the children made so far.
    for (QWidget *child : findChildren<QWidget *>())
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void OrganizationChoice::setOn(bool on)
{
    if (m_on == on)
        return;
    m_on = on;
    update();
}

QColor OrganizationChoice::backgroundColor() const { return m_on ? Theme::accentSoft().color() : Theme::surface().color(); }

// The width is asked of QWidget, which takes it from the layout and so from the texts, while the
// height stays fixed.
QSize OrganizationChoice::sizeHint() const { return {QWidget::sizeHint().width(), cardHeight}; }

QSize OrganizationChoice::minimumSizeHint() const { return {QWidget::minimumSizeHint().width(), cardHeight}; }

void OrganizationChoice::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (drawnOpacity() < 1)
        painter.setOpacity(drawnOpacity());
    Shapes::fill(painter, rect(), cardRadius, backgroundColor());
    // At a height of 56 the mark starts at (56 - 18) / 2 = 19 and spans 14 to 32 across, which
    // leaves 12 before the texts at 44.
    const QRectF mark(14, (height() - markSize) / 2.0, markSize, markSize);
    QColor ring = m_on ? Theme::accent() : Theme::ink3.color();
    if (!m_on)
        ring.setAlphaF(0.5);
    painter.setPen(QPen(ring, 1.5));
    painter.setBrush(Qt::NoBrush);
    // Half of the 1.5 pen falls outside the path, so the path is drawn in by 0.75 and the ring's
    // outer edge is 18 across.
    painter.drawEllipse(mark.adjusted(0.75, 0.75, -0.75, -0.75));
    if (m_on) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::accent());
        painter.drawEllipse(mark.adjusted(4, 4, -4, -4));
    }
}

} // namespace zelk
