/*
 * Mirrors the model in a strip of controls and sends the user's input back to it. Clicks and
 * keystrokes only change the model; its signals then lead to one method that sets the Back state,
 * the title and the field's text together. Since the field both writes the search text and is
 * written from it, that method compares before it writes.
 */
#include "views/shell/HeaderBar.h"

#include "design/Catalog.h"
#include "design/Controls.h"
#include "design/ElidedLabel.h"
#include "design/Shapes.h"
#include "model/AppModel.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QShortcut>

namespace zelk {

namespace {

constexpr ZColor faintShade{Theme::shade.light, Theme::shade.dark, 0.05};

// The search field's capsule.
class Capsule : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(Shapes::capsule(rect()), faintShade.color());
    }
};

} // namespace

// The button has no text, so the tooltip also serves as its name for screen readers.
CircleButton::CircleButton(const QString &icon, const QString &tooltip, QWidget *parent) : Button(QString(), parent), m_icon(icon)
{
    setFixedSize(32, 32);
    setToolTip(tooltip);
    setAccessibleName(tooltip);
}

// Leaves the corners of the square dead: the centre is (16, 16), so a press at (3, 3) gives 169 +
// 169 = 338, above 256, and misses, while (16, 1) gives 225 and hits.
bool CircleButton::hitButton(const QPoint &pos) const
{
    const QPointF centre = QRectF(rect()).center();
    const QPointF d = QPointF(pos) - centre;
    return d.x() * d.x() + d.y() * d.y() <= 16.0 * 16.0;
}

void CircleButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(faintShade.color());
    painter.drawEllipse(QRectF(rect()));
    Icon::paint(painter, m_icon, QRectF(8, 8, 16, 16), Theme::ink2.color());
}

HeaderBar::HeaderBar(AppModel *model, QWidget *parent) : QWidget(parent), m_model(model)
{
    setFixedHeight(height);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 0, 10, 0);
    layout->setSpacing(12);

    m_back = new CircleButton(QStringLiteral("chevron-left"), Catalog::tr("Back"), this);
    connect(m_back, &Button::clicked, model, &AppModel::goBack);
    layout->addWidget(m_back);
    // A shortcut of its own, since the key has to be switched on and off with the history, in step
    // with the button.
    m_shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_BracketLeft), this);
    m_shortcut->setContext(Qt::WindowShortcut);
    connect(m_shortcut, &QShortcut::activated, model, &AppModel::goBack);

    m_title = new ElidedLabel(QString(), Theme::font(15, QFont::DemiBold), Theme::ink, this);
    // The title takes all spare width, which keeps the search field and New note at the right
    // edge.
    layout->addWidget(m_title, 1);
    layout->addSpacing(0);

    m_capsule = new Capsule(this);
    m_capsule->setFixedSize(280, 32);
    auto *row = new QHBoxLayout(m_capsule);
    row->setContentsMargins(12, 0, 12, 0);
    row->setSpacing(8);
    row->addWidget(new Icon(QStringLiteral("search"), 15, Theme::ink3, m_capsule));
    m_field = new QLineEdit(m_capsule);
    m_field->setFrame(false);
    m_field->setPlaceholderText(Catalog::tr("Search notes"));
    m_field->setFont(Theme::font(13));
    m_field->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_field->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; padding: 0; }"));
    row->addWidget(m_field, 1);
    // The lambda uses this header although the model is the receiver; that holds because the
    // field, the sender, is a child of the header and is destroyed with it.
    connect(m_field, &QLineEdit::textChanged, model, [this](const QString &text) { m_model->setSearchText(text); });
    layout->addWidget(m_capsule);

    m_newNote = new CircleButton(QStringLiteral("plus"), Catalog::tr("New note"), this);
    // The route is set last, once the destination folder is in place and the search no longer
    // covers the detail area.
    connect(m_newNote, &Button::clicked, model, [this] {
        m_model->setNewNoteFolder(QStringLiteral("Inbox"));
        m_model->setSearchText(QString());
        m_model->setRoute(Route::newNote);
    });
    layout->addWidget(m_newNote);

    // The title and the Back state depend on several parts of the model, so each of these signals
    // leads to the same full update.
    for (auto changed : {&AppModel::historyChanged, &AppModel::routeChanged, &AppModel::searchTextChanged,
                         &AppModel::snapshotChanged})
        connect(model, changed, this, &HeaderBar::follow);
    // The chat's title is its selected conversation's.
    for (auto changed : {&ChatModel::selectedIDChanged, &ChatModel::conversationsChanged})
        connect(model->chat(), changed, this, &HeaderBar::follow);
    follow();
}

void HeaderBar::follow()
{
    const bool canGoBack = !m_model->history().isEmpty();
    m_back->setVisible(canGoBack);
    m_shortcut->setEnabled(canGoBack);
    m_title->setText(m_model->title());
    // While the user types, the model already holds the field's text and nothing is written; an
    // unconditional `setText` would throw the cursor to the end at each keystroke. When the search
    // is cleared elsewhere the texts differ and the field catches up.
    if (m_field->text() != m_model->searchText())
        m_field->setText(m_model->searchText());
}

} // namespace zelk
