/*
 * Lays the form out once in the constructor and from then on changes only its state. Typing in the
 * title and picking a language both end in follow(), which derives the brief button's availability
 * and the look of the segments from m_title and m_language. Segments and languages are matched by
 * position, so m_segments has to be filled in the order languages() returns. Whether a segment can
 * be picked is settled at construction and not asked again.
 */
#include "views/meetings/NewMeetingForm.h"

#include "design/Catalog.h"
#include "design/Controls.h"
#include "design/PageElements.h"
#include "design/Shapes.h"
#include "model/AppModel.h"
#include "model/MeetingModel.h"
#include "model/meeting/MeetingCapture.h"

#include <QBoxLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace zelk {

using namespace Qt::Literals::StringLiterals;

namespace {

// The chooser's well: the panel colour with a hairline, radius 8.
class SegmentWell : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        Shapes::fill(painter, rect(), 8, Theme::panel.color());
        // Drawn after the fill, which would otherwise cover the hairline.
        Shapes::strokeInside(painter, rect(), 8, Theme::line.color());
    }
};

} // namespace

// Built anew on each call. The code, not the label, identifies a language: follow() compares it
// with m_language, so a code missing here leaves every segment unselected.
QList<NewMeetingForm::Language> NewMeetingForm::languages()
{
    return {{Catalog::tr("System"), QString()},
            {u"Português"_s, u"pt-BR"_s},
            {u"English"_s, u"en-US"_s},
            {u"Español"_s, u"es-ES"_s}};
}

NewMeetingForm::NewMeetingForm(const QString &language, bool canPrepareBrief, std::function<void(const QString &)> onBrief,
                               std::function<void(const QString &)> onStart, QWidget *parent)
    : QWidget(parent), m_language(language), m_canPrepareBrief(canPrepareBrief),
      m_title(new ZelkField(Catalog::tr("What's this meeting about?"), 40, Theme::panel, this)),
      m_brief(new SecondaryButton(Catalog::tr("Prepare a brief"), false, this)),
      m_start(new PrimaryButton(Catalog::tr("Start transcribing"), false, this))
{
    setObjectName(u"NewMeetingForm"_s);
    // Fixed before anything else because the button row further down reads width() while the form
    // is still being built.
    setFixedWidth(360);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    column->addWidget(new Label(Catalog::tr("New meeting"), Theme::font(15, QFont::DemiBold), Theme::ink, this));

    m_title->setCornerRadius(8);
    m_title->setTextSize(14);
    m_title->setShowsFocus(true);
    // Relies on ZelkField having installed its own layout by the end of its constructor.
    m_title->layout()->setContentsMargins(12, 0, 12, 0);
    column->addWidget(m_title);

    auto *section = new QVBoxLayout;
    section->setSpacing(6);
    section->addWidget(new Label(Catalog::tr("Language"), Theme::font(12, QFont::Medium), Theme::ink2, this));
    auto *well = new SegmentWell(this);
    auto *row = new QHBoxLayout(well);
    row->setContentsMargins(2, 2, 2, 2);
    row->setSpacing(2);
    for (const Language &choice : languages()) {
        auto *segment = new SurfaceButton(false, 6, well);
        segment->setAccessibleName(choice.label);
        segment->setFixedHeight(28);
        auto *inside = new QHBoxLayout(segment);
        inside->setContentsMargins(4, 0, 4, 0);
        auto *label = new Label(choice.label, Theme::font(12, QFont::Medium), Theme::ink2, segment);
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignCenter);
        // The label lies over the button, so the mouse has to pass through it for the segment to
        // get hover and clicks.
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        inside->addWidget(label);
        // Only languages a speech model of this computer transcribes are offered.
        segment->setEnabled(MeetingCapture::canTranscribe(MeetingModel::localeFor(choice.code)));
        row->addWidget(segment, 1);
        m_segments << segment;
        // The code is copied into the lambda, since the list being looped over is gone when the
        // click comes.
        connect(segment, &QAbstractButton::clicked, this, [this, code = choice.code] { choose(code); });
    }
    section->addWidget(well);
    column->addLayout(section);

    auto *notice = new Label(Catalog::tr("Tell the people on the call that you're transcribing. Speech is turned into "
                                         "text on this Mac; it only goes to your AI when you ask, turn on Suggest, or "
                                         "end the meeting."),
                             Theme::font(12), Theme::ink3, this);
    notice->setWordWrap(true);
    column->addWidget(notice);

    // The buttons share a row when their labels fit side by side; else they stack, each whole.
    const bool sideBySide = m_brief->sizeHint().width() + 10 + m_start->sizeHint().width() <= width() - 32;
    // The margins take 16 + 16 of the 360, leaving 328. With the gap of 10, buttons 140 and 178
    // wide just fit in a row; one more pixel of label stacks them, aligned right.
    auto *buttons = new QBoxLayout(sideBySide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    buttons->setSpacing(sideBySide ? 10 : 8);
    buttons->addWidget(m_brief, 0, sideBySide ? Qt::Alignment() : Qt::AlignRight);
    if (sideBySide)
        buttons->addStretch(1);
    buttons->addWidget(m_start, 0, sideBySide ? Qt::Alignment() : Qt::AlignRight);
    column->addLayout(buttons);

    connect(m_title, &ZelkField::textChanged, this, &NewMeetingForm::follow);
    connect(m_brief, &QAbstractButton::clicked, this, [this, onBrief] { onBrief(m_title->text()); });
    connect(m_start, &QAbstractButton::clicked, this, [this, onStart] { onStart(m_title->text()); });
    connect(m_title, &ZelkField::submitted, this, [this, onStart] { onStart(m_title->text()); });
    // Sets the first state by hand, as no signal has fired yet: the given language is marked and
    // an empty title disables the brief.
    follow();
}

// m_language is set before the signal goes out, so a listener that reads language() already sees
// the new code. Clicking the selected segment again reports it again.
void NewMeetingForm::choose(const QString &code)
{
    m_language = code;
    follow();
    Q_EMIT languageChosen(code);
}

void NewMeetingForm::follow()
{
    // A title of spaces is a title; only no character at all holds the brief back.
    m_brief->setEnabled(m_canPrepareBrief && !m_title->text().isEmpty());
    const QList<Language> choices = languages();
    for (qsizetype i = 0; i < m_segments.size(); ++i) {
        const bool selected = choices[i].code == m_language;
        // Selection and availability are independent: if the form is given pt-BR and this computer
        // cannot transcribe it, that segment is selected yet disabled, and its label takes ink3
        // rather than ink.
        m_segments[i]->setSelected(selected);
        if (auto *label = m_segments[i]->findChild<Label *>())
            label->setColor(!m_segments[i]->isEnabled() ? Theme::ink3 : selected ? Theme::ink : Theme::ink2);
    }
}

void NewMeetingForm::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Theme::surface().color());
}

void NewMeetingForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Asked for on each showing, so typing can begin without a click.
    m_title->setFocus(Qt::PopupFocusReason);
}

} // namespace zelk
