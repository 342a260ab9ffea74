/*
 * Shows a list of tags as removable chips above an entry field. The list is the only state: each
 * change replaces it and then rebuilds the whole row of chips from it. Changes made by the user,
 * through the field or a chip, are announced after the rebuild, while a list set from outside is
 * shown silently.
 */
#include "views/editor/TagEditor.h"

#include "design/Catalog.h"
#include "design/Controls.h"
#include "design/FlowLayout.h"
#include "design/PageElements.h"

#include <QVBoxLayout>

namespace zelk {

TagEditor::TagEditor(int fieldHeight, QWidget *parent) : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    m_row = new QWidget(this);
    m_row->setObjectName(QStringLiteral("tagChips"));
    m_flow = new FlowLayout(m_row, 6);
    column->addWidget(m_row);
    m_field = new ZelkField(Catalog::tr("Add a tag"), fieldHeight, Theme::panel, this);
    m_field->setObjectName(QStringLiteral("addTag"));
    column->addWidget(m_field);
    connect(m_field, &ZelkField::submitted, this, &TagEditor::addTag);
    // There are no tags yet, so this hides the empty row.
    showChips();
}

void TagEditor::setTags(const QStringList &tags)
{
    // An unchanged list keeps its chips, so an owner may hand back the list it just received at no
    // cost.
    if (tags == m_tags)
        return;
    m_tags = tags;
    showChips();
}

QList<QWidget *> TagEditor::chips() const
{
    QList<QWidget *> chips;
    for (int i = 0; i < m_flow->count(); ++i)
        chips.append(m_flow->itemAt(i)->widget());
    return chips;
}

QStringList TagEditor::added(const QStringList &tags, const QString &entered)
{
    static const QString dropped = QStringLiteral("[]\"'");
    QStringList result = tags;
    for (QString piece : entered.split(QLatin1Char(','))) {
        // Comes before the trimming so that a "#" behind a bracket is reached: "[#home]" becomes
        // "#home", then "home".
        piece.removeIf([](QChar c) { return dropped.contains(c); });
        qsizetype start = 0;
        qsizetype end = piece.size();
        const auto trimmed = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('#'); };
        while (start < end && trimmed(piece.at(start)))
            ++start;
        while (end > start && trimmed(piece.at(end - 1)))
            --end;
        const QString tag = piece.mid(start, end - start);
        if (!tag.isEmpty() && !result.contains(tag, Qt::CaseSensitive))
            result.append(tag);
    }
    return result;
}

void TagEditor::addTag()
{
    const QStringList next = added(m_tags, m_field->text());
    // Cleared before the early return, so an entry that adds nothing also disappears.
    m_field->setText(QString());
    if (next == m_tags)
        return;
    // List and chips are up to date before the signal, so a receiver that reads tags() sees the
    // new state.
    m_tags = next;
    showChips();
    Q_EMIT tagsEdited(m_tags);
}

void TagEditor::showChips()
{
    // Removed later: the click being handled may come from one of these chips.
    while (QLayoutItem *item = m_flow->takeAt(0)) {
        // The layout item does not own its widget, so the two are disposed of separately. Hiding
        // takes the chip off the screen at once, as deletion waits for the event loop.
        if (QWidget *chip = item->widget()) {
            chip->hide();
            chip->deleteLater();
        }
        delete item;
    }
    for (const QString &tag : m_tags) {
        auto *chip = new Button(QString(), m_row);
        chip->setToolTip(Catalog::tr("Remove tag"));
        chip->setAccessibleName(QLatin1Char('#') + tag);
        auto *label = new QVBoxLayout(chip);
        label->setContentsMargins(0, 0, 0, 0);
        auto *look = new TagChip(tag, true, chip);
        label->addWidget(look);
        chip->setFixedSize(look->sizeHint());
        // The tag is captured by copy, since the list it came from changes in the handler. Should
        // the list hold the same tag twice, one click removes both.
        connect(chip, &QAbstractButton::clicked, this, [this, tag] {
            m_tags.removeAll(tag);
            showChips();
            Q_EMIT tagsEdited(m_tags);
        });
        m_flow->addWidget(chip);
    }
    m_row->setVisible(!m_tags.isEmpty());
    m_row->updateGeometry();
}

} // namespace zelk
