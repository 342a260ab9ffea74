/*
 * Lays out the form and keeps m_item equal to what the fields hold. Each edit is written into that
 * copy at once, and edits to the name or body also run follow(), which enables Save by the rule in
 * canSave(). The saved() signal carries the copy out; nothing here closes the form, so that is
 * left to whoever listens.
 */
#include "views/marketplace/MarketplaceEditor.h"

#include "design/Appearance.h"
#include "design/Catalog.h"
#include "design/Controls.h"
#include "design/PointerButton.h"
#include "design/Shapes.h"
#include "design/Theme.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QPainter>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace zelk {

namespace {

constexpr qreal formRadius = 12;

// The text is set before the caller connects textChanged, so filling the form does not count as an
// edit.
ZelkField *field(const QString &prompt, const QString &text, QWidget *parent)
{
    auto *field = new ZelkField(prompt, 38, Theme::panel, parent);
    field->setCornerRadius(8);
    field->setTextSize(14);
    field->layout()->setContentsMargins(12, 0, 12, 0);
    field->setText(text);
    return field;
}

// The body's well: the panel in a rounded shape with a hairline inside it.
class BodyWell : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        Shapes::fill(painter, rect(), 8, Theme::panel.color());
        Shapes::strokeInside(painter, rect(), 8, Theme::line.color());
    }
};

// The transparent base lets the well's rounded shape show behind the text. The palette holds plain
// colours taken at the time of the call, so this has to run again when the appearance changes.
void colourBody(QPlainTextEdit *body)
{
    QPalette palette = body->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, Theme::ink.color());
    palette.setColor(QPalette::Highlight, Theme::accentSoft().color());
    palette.setColor(QPalette::HighlightedText, Theme::ink.color());
    body->setPalette(palette);
}

} // namespace

MarketplaceEditor::MarketplaceEditor(const VaultItem &item, QWidget *parent)
    : QWidget(parent), m_item(item)
{
    setObjectName(QStringLiteral("itemEditor"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(10);

    m_name = field(Catalog::tr("Name"), m_item.title, this);
    m_summary = field(Catalog::tr("What it's for"), m_item.summary, this);
    column->addWidget(m_name);
    column->addWidget(m_summary);

    auto *well = new BodyWell(this);
    well->setFixedHeight(170);
    auto *wellLayout = new QVBoxLayout(well);
    wellLayout->setContentsMargins(8, 8, 8, 8);
    m_body = new QPlainTextEdit(well);
    m_body->setFrameShape(QFrame::NoFrame);
    m_body->viewport()->setAutoFillBackground(false);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(13);
    m_body->setFont(mono);
    m_body->setPlainText(m_item.body);
    // Tab types a tab character into the body instead of moving the focus to the buttons.
    m_body->setTabChangesFocus(false);
    colourBody(m_body);
    // With m_body as the context object the connection ends when the editor is destroyed, so the
    // captured pointer is not used after that.
    connect(&Appearance::shared(), &Appearance::changed, m_body, [body = m_body] { colourBody(body); });
    wellLayout->addWidget(m_body);
    column->addWidget(well);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    m_save = new PrimaryButton(Catalog::tr("Save"), false, this);
    m_cancel = new SecondaryButton(Catalog::tr("Cancel"), false, this);
    buttons->addWidget(m_save, 0, Qt::AlignVCenter);
    buttons->addWidget(m_cancel, 0, Qt::AlignVCenter);
    buttons->addStretch(1);
    column->addLayout(buttons);

    connect(m_name, &ZelkField::textChanged, this, [this](const QString &text) {
        m_item.title = text;
        follow();
    });
    // The summary has no part in canSave(), so the Save button needs no update here.
    connect(m_summary, &ZelkField::textChanged, this, [this](const QString &text) { m_item.summary = text; });
    connect(m_body, &QPlainTextEdit::textChanged, this, [this] {
        m_item.body = m_body->toPlainText();
        follow();
    });
    connect(m_save, &QAbstractButton::clicked, this, [this] {
        if (canSave(m_item))
            Q_EMIT saved(m_item);
    });
    connect(m_cancel, &QAbstractButton::clicked, this, &MarketplaceEditor::cancelled);
    // Sets the button for the item as it was passed in, since no edit has called follow() yet.
    follow();
}

bool MarketplaceEditor::canSave(const VaultItem &item)
{
    // Line breaks are no part of a name's padding: "\n" alone is a name, "  " is none.
    qsizetype start = 0;
    // The range from start to end closes in on the text from both sides and is empty when all is
    // padding. For " a " it ends as 1 to 2 and the name counts; for two spaces start reaches 2,
    // equal to end, and it does not. The title itself is not trimmed, so saved() hands it over
    // with its padding.
    qsizetype end = item.title.size();
    const auto padding = [](QChar c) { return c.isSpace() && c != QLatin1Char('\n') && c != QLatin1Char('\r'); };
    while (start < end && padding(item.title.at(start)))
        ++start;
    while (end > start && padding(item.title.at(end - 1)))
        --end;
    return end > start && !item.body.isEmpty();
}

void MarketplaceEditor::follow()
{
    m_save->setEnabled(canSave(m_item));
}

void MarketplaceEditor::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    Shapes::fill(painter, rect(), formRadius, Theme::surface().color());
}

} // namespace zelk
