// The assistants, sync and preview steps of the onboarding.
#include "design/AssistantBadge.h"
#include "design/Catalog.h"
#include "design/Controls.h"
#include "design/Mascot.h"
#include "design/PageElements.h"
#include "design/Shapes.h"
#include "design/Theme.h"
#include "design/Toggle.h"
#include "model/AppModel.h"
#include "model/ChatModel.h"
#include "services/ICloudDrive.h"
#include "views/onboarding/OnboardingParts_p.h"
#include "views/onboarding/OnboardingView.h"

#include <QGraphicsOpacityEffect>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

namespace zelk {

using namespace Qt::StringLiterals;

WrappingLabel::WrappingLabel(const QString &text, const QFont &font, const ZColor &color, QWidget *parent)
    : Label(text, font, color, parent)
{
    setWordWrap(true);
}

// The height follows the width both ways: a text that needs two lines when narrow raises the
// minimum, and one that fits a single line after widening lowers it again. Changing the minimum
// height makes the surrounding layout place its items anew.
void WrappingLabel::resizeEvent(QResizeEvent *event)
{
    Label::resizeEvent(event);
    const int height = heightForWidth(width());
    // The new minimum can itself bring another resize event. At an unchanged width the height
    // comes out the same, so the second pass stops here.
    if (height != minimumHeight())
        setMinimumHeight(height);
}

// Installs a layout on `card`, which therefore must not have one yet. The detail's label is
// returned so that a caller can alter it later; syncOption() has no need of it.
Label *cardLabel(Button *card, QWidget *mark, int markWidth, int spacing, const QMargins &margins, const QString &title,
                 const QString &detail, qreal detailSize)
{
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(margins);
    row->setSpacing(spacing);
    // Made even without a mark, so the texts of such a card start at the same place as those of
    // its neighbours.
    auto *markColumn = new QWidget(card);
    markColumn->setFixedWidth(markWidth);
    auto *markLayout = new QVBoxLayout(markColumn);
    markLayout->setContentsMargins(0, 0, 0, 0);
    if (mark) {
        // The mark may arrive without a parent, as those of syncForm() do; from here on it belongs
        // to the column and is deleted with the card.
        mark->setParent(markColumn);
        markLayout->addWidget(mark, 0, Qt::AlignCenter);
    }
    row->addWidget(markColumn, 0, Qt::AlignVCenter);
    auto *texts = new QWidget(card);
    auto *column = columnLayout(texts, 2);
    column->addWidget(new Label(title, Theme::font(14, QFont::Medium), Theme::ink, texts));
    auto *detailLabel = new Label(detail, Theme::font(detailSize), Theme::ink2, texts);
    detailLabel->setObjectName(u"detail"_s);
    column->addWidget(detailLabel);
    row->addWidget(texts, 0, Qt::AlignVCenter);
    row->addStretch(1);
    return detailLabel;
}

ShapeButton::ShapeButton(qreal radius, QWidget *parent) : Button(QString(), parent), m_radius(radius) {}

void ShapeButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = rect();
    // A capsule's radius is half the current height, so it follows a resize: a box 58 high gets
    // 29. Zero is a valid radius and gives square corners.
    const qreal radius = m_radius < 0 ? box.height() / 2 : m_radius;
    // The colour is asked for at each paint, so a theme change shows with the next repaint. Either
    // function may be left unset, and its part is then not drawn.
    if (fill)
        Shapes::fill(painter, box, radius, fill());
    if (outline)
        Shapes::strokeInside(painter, box, radius, outline(), outlineWidth);
}

// Builds one row per provider with a neutral badge. The real statuses come from
// refreshAssistants(), which finds the rows again by object name and by the "provider" property,
// so both must stay in step with it.
QWidget *OnboardingView::assistantsForm(QWidget *parent)
{
    auto *form = new QWidget(parent);
    auto *layout = columnLayout(form, 28);
    layout->addWidget(stepHeader(Catalog::tr("Step 3 of 5"), Catalog::tr("Bring your AI."),
                                 Catalog::tr("Chat uses the accounts already signed in on this Mac. What you ask and the notes "
                                             "it reads go to that provider."),
                                 form));
    auto *rows = new QWidget(form);
    auto *rowColumn = columnLayout(rows, 0);
    for (const AssistantProvider provider : AssistantProvider::allCases()) {
        auto *row = new Row(58, rows);
        row->setObjectName(u"assistantRow"_s);
        row->setProperty("provider", provider.rawValue());
        row->content()->addWidget(new Logo(provider.logo(), 22, row));
        row->content()->addWidget(new Label(provider.name(), Theme::font(14, QFont::Medium), Theme::ink, row));
        auto *badge = new AssistantBadge(AssistantStatus::unknown, row);
        row->content()->addWidget(badge);
        row->content()->addStretch(1);
        auto *toggle = new ZelkToggle(m_allowed.contains(provider), row);
        // The provider is captured by value because the loop variable ends with its pass, long
        // before the toggle is used.
        connect(toggle, &ZelkToggle::switched, this, [this, provider](bool on) { setAllowed(provider, on); });
        row->content()->addWidget(toggle);
        rowColumn->addWidget(row);
    }
    layout->addWidget(rows);
    // The third argument is true whatever the toggles say, while syncForm() makes it depend on the
    // remote: allowing no assistant at all is a valid answer.
    layout->addWidget(stepButtons(Step::context, Step::sync, true, form));
    return form;
}

// Updates the rows in place instead of building the page again. On a page without assistant rows
// the search finds nothing and the call has no effect.
void OnboardingView::refreshAssistants()
{
    if (!m_page)
        return;
    const auto &statuses = m_model->chat()->statuses();
    for (auto *row : m_page->findChildren<Row *>(u"assistantRow"_s)) {
        const auto provider = AssistantProvider::fromRawValue(row->property("provider").toString());
        // The property holds text, so it is turned back into a provider; a value that matches none
        // leaves its row as it is.
        if (!provider)
            continue;
        // A provider with no entry in the chat model's statuses counts as unknown.
        const AssistantStatus status = statuses.value(*provider, AssistantStatus::unknown);
        // Ready and not yet probed look alike: no badge.
        row->findChild<AssistantBadge *>()->setStatus(status == AssistantStatus::ready ? AssistantStatus::unknown : status);
        // The toggle is set from m_allowed, which is the record of the choice. Neither this lookup
        // nor the badge's is tested for null: each row that assistantsForm() names holds one of
        // both.
        row->findChild<ZelkToggle *>()->setOn(m_allowed.contains(*provider));
    }
}

// Reads the choice, the remote and iCloud's availability while building, so the cards, the remote
// field and the buttons reflect the state at that moment.
QWidget *OnboardingView::syncForm(QWidget *parent)
{
    auto *form = new QWidget(parent);
    auto *layout = columnLayout(form, 28);
    layout->addWidget(stepHeader(Catalog::tr("Step 4 of 5"), Catalog::tr("Keep your notes safe."), Catalog::tr("You can change this later in Sync."), form));
    auto *options = new QWidget(form);
    auto *column = columnLayout(options, 8);
    column->addWidget(syncOption(SyncChoice::local, Catalog::tr("Only on this Mac"), Catalog::tr("Nothing leaves this computer."),
                                 new Icon(u"folder"_s, 22, Theme::ink2), options));
    // Asked once, so the card's text and its enabled state cannot disagree.
    const bool iCloud = ICloudDrive::isAvailable();
    Button *cloud = syncOption(SyncChoice::icloud, Catalog::tr("iCloud"),
                               iCloud ? Catalog::tr("The vault moves to iCloud Drive and reaches your iPhone and iPad.")
                                      : Catalog::tr("Turn on iCloud Drive in System Settings first."),
                               new Logo(u"icloud"_s, 22), options);
    if (!iCloud) {
        cloud->setEnabled(false);
        // Disabling stops the clicks but changes nothing in ShapeButton's painting, which does not
        // look at the enabled state. The effect dims the whole card, mark and texts included, and
        // the card takes ownership of it.
        auto *half = new QGraphicsOpacityEffect(cloud);
        half->setOpacity(0.5);
        cloud->setGraphicsEffect(half);
    }
    column->addWidget(cloud);
    column->addWidget(syncOption(SyncChoice::github, Catalog::tr("GitHub"), Catalog::tr("History in a private repository, using this Mac's Git login."),
                                 new Logo(u"github"_s, 22), options));
    if (m_syncChoice == SyncChoice::github) {
        auto *field = new ZelkField(Catalog::tr("git@github.com:you/notes.git"), 34, Theme::panel, options);
        field->setObjectName(u"remoteField"_s);
        // Filled before the signal is connected, so putting the stored remote back is not reported
        // as an edit. An address typed earlier thus returns when the form is built again.
        field->setText(m_remote);
        connect(field, &ZelkField::textChanged, this, [this](const QString &text) { setRemote(text); });
        column->addWidget(field);
    }
    layout->addWidget(options);
    // The remote matters for GitHub alone: "local" with an empty remote gives true, GitHub with an
    // empty one false, and GitHub with some text true. Only emptiness is tested here.
    layout->addWidget(stepButtons(Step::assistants, Step::preview, m_syncChoice != SyncChoice::github || !m_remote.isEmpty(), form));
    return form;
}

Button *OnboardingView::syncOption(SyncChoice choice, const QString &title, const QString &detail, QWidget *mark, QWidget *parent)
{
    const bool selected = m_syncChoice == choice;
    auto *card = new ShapeButton(12, parent);
    card->setObjectName(u"syncOption"_s);
    card->setProperty("choice", int(choice));
    card->setProperty("selected", selected);
    // Neither lambda captures, so both convert to the same function pointer type and the
    // conditional compiles; a capture in one of them would break that. `selected` is therefore
    // decided here, while the colour itself is looked up at paint time.
    card->fill = selected ? [] { return Theme::accentSoft().color(); } : [] { return Theme::panel.color(); };
    card->outline = selected ? [] { return Theme::accent(); } : [] { return Theme::line.color(); };
    card->outlineWidth = selected ? 1.5 : 1;
    card->setFixedHeight(58);
    card->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // With 14 of margin, a mark column of 24 and 14 of spacing, the texts of each card start 52
    // from its left edge, whatever the width of the mark.
    cardLabel(card, mark, 24, 14, QMargins(14, 0, 14, 0), title, detail, 12);
    connect(card, &Button::clicked, this, [this, choice] { setSyncChoice(choice); });
    return card;
}

QWidget *OnboardingView::preview(QWidget *parent)
{
    auto *page = new QWidget(parent);
    auto *layout = new QHBoxLayout(page);
    // The side margins shrink with the scale, and fractions are cut off: 0.75 gives 90, and 0.83
    // gives 99 from 99.6.
    const int side = int(120 * m_scale);
    layout->setContentsMargins(side, 0, side, 0);
    layout->setSpacing(64);

    auto *left = new QWidget(page);
    auto *column = columnLayout(left, 14);
    column->addWidget(new Label(Catalog::tr("Step 5 of 5"), Theme::font(13, QFont::Medium), Theme::ink2, left));
    // Beside the structure card the column may be narrower than the title: it wraps.
    auto *title = new WrappingLabel(Catalog::tr("Here's your structure"), Theme::font(44, QFont::DemiBold), Theme::ink, left);
    title->setObjectName(u"stepTitle"_s);
    column->addWidget(title);
    auto *detail = new WrappingLabel(
        Catalog::tr("Nothing is written until you confirm. Existing notes stay put and show up in Inbox, ready to sort."),
        Theme::font(15), Theme::ink2, left);
    column->addWidget(detail);
    auto *buttons = new QWidget(left);
    auto *buttonRow = new QHBoxLayout(buttons);
    buttonRow->setContentsMargins(0, 10, 0, 0);
    buttonRow->setSpacing(16);
    auto *createButton = new PrimaryButton(Catalog::tr("Create my vault"), true, buttons);
    createButton->setObjectName(u"createVault"_s);
    // A page built while the vault is being created shows the button disabled, so create() cannot
    // be started a second time from it.
    createButton->setEnabled(!m_creating);
    connect(createButton, &Button::clicked, this, [this] { create(); });
    buttonRow->addWidget(createButton, 0, Qt::AlignVCenter);
    auto *back = new QuietButton(Catalog::tr("Back"), 13, Theme::ink2, buttons);
    back->setObjectName(u"back"_s);
    connect(back, &Button::clicked, this, [this] { setStep(Step::sync); });
    buttonRow->addWidget(back, 0, Qt::AlignVCenter);
    buttonRow->addStretch(1);
    column->addWidget(buttons);
    column->addWidget(new Mascot(Mascot::Pose::happy, 110, left), 0, Qt::AlignLeft);
    // The left column takes what the fixed card leaves. On a page 1440 wide at scale 1 that is
    // 1440 - 240 - 64 - 470 = 666, and a narrower page takes the loss here, not from the card.
    layout->addWidget(left, 1, Qt::AlignVCenter);

    auto *card = new Card(Theme::surface(), 14, page);
    card->setObjectName(u"structure"_s);
    card->setFixedWidth(470);
    auto *rows = columnLayout(card, 2, QMargins(24, 20, 24, 20));
    // Each kind of row is 27 high with 2 between, so the card's height follows from the count: ten
    // rows take 270 + 18, plus 40 of margins, 328 in all.
    for (const TreeRow &entry : tree()) {
        switch (entry.kind) {
        case TreeRow::header: rows->addWidget(treeHeader(entry.text, card)); break;
        case TreeRow::item: rows->addWidget(treeItem(entry.text, card)); break;
        case TreeRow::inbox: {
            auto *inbox = new QWidget(card);
            auto *inboxRow = new QHBoxLayout(inbox);
            inboxRow->setContentsMargins(0, 0, 0, 0);
            // The header sits in a row of its own so that the count can stand at the right edge,
            // beyond the stretch.
            inboxRow->addWidget(treeHeader(entry.text, inbox));
            inboxRow->addStretch(1);
            // With no existing notes the header stands alone rather than beside a zero.
            if (m_existingNotes > 0) {
                auto *count = new Label(Catalog::tr("%n existing notes", nullptr, int(m_existingNotes)),
                                        Theme::font(12), Theme::ink2, inbox);
                count->setObjectName(u"existingNotes"_s);
                inboxRow->addWidget(count);
            }
            rows->addWidget(inbox);
            break;
        }
        }
    }
    layout->addWidget(card, 0, Qt::AlignVCenter);
    return page;
}

QWidget *OnboardingView::treeHeader(const QString &text, QWidget *parent)
{
    auto *label = new Label(text, Theme::font(13, QFont::Medium), Theme::ink, parent);
    label->setObjectName(u"treeHeader"_s);
    label->setFixedHeight(27);
    return label;
}

QWidget *OnboardingView::treeItem(const QString &text, QWidget *parent)
{
    auto *label = new Label(text, Theme::font(13), Theme::ink, parent);
    label->setObjectName(u"treeItem"_s);
    label->setFixedHeight(27);
    // The indent lies inside the label, so items and headers share the same left edge in the
    // layout and only the text moves in by 20.
    label->setContentsMargins(20, 0, 0, 0);
    return label;
}

} // namespace zelk
