#include "design/IconPicker.h"

#include "design/Catalog.h"
#include "design/Controls.h"
#include "design/PageElements.h"
#include "design/PointerButton.h"
#include "design/Shapes.h"
#include "design/Theme.h"

#include <QGridLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace zelk {

namespace {

// A cell of the grid: the icon at 22 in a 40 square, the whole square clickable, on the soft
// accent when it is the folder's icon now.
class IconCell : public Button
{
public:
    IconCell(const QString &icon, bool current, QWidget *parent) : Button(icon, parent), m_current(current)
    {
        // The colour emoji font first: Qt's own fallback would take a text font's plain glyph
        // for the gear, the heart and the others that have one, whatever U+FE0F asks for.
        QFont emoji = Theme::font(22);
        emoji.setFamilies({QStringLiteral("Noto Color Emoji"), emoji.family()});
        setFont(emoji);
        setFixedSize(IconPicker::cellSize, IconPicker::cellSize);
    }

    bool isCurrent() const { return m_current; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        if (m_current)
            Shapes::fill(painter, rect(), 8, Theme::accentSoft().color());
        painter.setFont(font());
        painter.setPen(Theme::ink.color());
        painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text());
    }

private:
    bool m_current;
};

} // namespace

const QStringList &IconPicker::icons()
{
    // Exact texts: U+FE0F follows the icons that need it to be drawn as emoji.
    static const QStringList all = {
        QStringLiteral("\U0001F4C1"), QStringLiteral("\U0001F4C2"), QStringLiteral("\U0001F5C2\uFE0F"),
        QStringLiteral("\U0001F4DA"), QStringLiteral("\U0001F4D8"), QStringLiteral("\U0001F4DD"),
        QStringLiteral("\U0001F4CC"), QStringLiteral("\U0001F4CE"),

        QStringLiteral("\u2705"), QStringLiteral("\U0001F3AF"), QStringLiteral("\U0001F680"),
        QStringLiteral("\u2B50\uFE0F"), QStringLiteral("\U0001F4A1"), QStringLiteral("\U0001F9E0"),
        QStringLiteral("\U0001F52C"), QStringLiteral("\U0001F9EA"),

        QStringLiteral("\U0001F4BB"), QStringLiteral("\u2699\uFE0F"), QStringLiteral("\U0001F6E0\uFE0F"),
        QStringLiteral("\U0001F4CA"), QStringLiteral("\U0001F4C8"), QStringLiteral("\U0001F4B0"),
        QStringLiteral("\U0001F4B3"), QStringLiteral("\U0001F3E6"),

        QStringLiteral("\U0001F3E2"), QStringLiteral("\U0001F91D"), QStringLiteral("\U0001F465"),
        QStringLiteral("\U0001F464"), QStringLiteral("\U0001F4E3"), QStringLiteral("\u2709\uFE0F"),
        QStringLiteral("\U0001F4C5"), QStringLiteral("\u23F0"),

        QStringLiteral("\U0001F3E0"), QStringLiteral("\U0001F697"), QStringLiteral("\u2708\uFE0F"),
        QStringLiteral("\U0001F30D"), QStringLiteral("\u2764\uFE0F"), QStringLiteral("\U0001F3C3"),
        QStringLiteral("\U0001F34E"), QStringLiteral("\U0001F3B5"),

        QStringLiteral("\U0001F3A8"), QStringLiteral("\U0001F4F7"), QStringLiteral("\U0001F3AE"),
        QStringLiteral("\u26BD\uFE0F"), QStringLiteral("\U0001F331"), QStringLiteral("\U0001F43E"),
        QStringLiteral("\U0001F393"), QStringLiteral("\U0001F512"),
    };
    return all;
}

IconPicker::IconPicker(const FolderNode &folder, const std::optional<QString> &current, QWidget *parent)
    : QDialog(parent), m_folder(folder), m_current(current)
{
    setWindowModality(Qt::WindowModal);
    setWindowTitle(folder.name);

    // The grid (8 × 40 + 7 × 4 = 348) is a little wider than the 340 the padding leaves in
    // 380: it reaches 4 into the padding on either side, the rest keeps its 20.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 20, 16, 20);
    layout->setSpacing(14);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    auto *heading = new Label(Catalog::tr("Icon for %1").arg(folder.name), Theme::font(15, QFont::DemiBold),
                              Theme::ink, this);
    heading->setContentsMargins(4, 0, 4, 0);
    layout->addWidget(heading);

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(4);
    const QStringList &all = icons();
    for (int i = 0; i < all.size(); ++i) {
        const QString icon = all[i];
        auto *cell = new IconCell(icon, current && *current == icon, this);
        connect(cell, &QAbstractButton::clicked, this, [this, icon] { Q_EMIT picked(icon); });
        grid->addWidget(cell, i / columns, i % columns);
        m_cells << cell;
    }
    layout->addLayout(grid);

    auto *row = new QHBoxLayout;
    row->setContentsMargins(4, 0, 4, 0);
    row->setSpacing(10);
    if (current) {
        m_noIcon = new SecondaryButton(Catalog::tr("No icon"), false, this);
        connect(m_noIcon, &QAbstractButton::clicked, this, [this] { Q_EMIT picked(std::nullopt); });
        row->addWidget(m_noIcon);
    }
    row->addStretch(1);
    m_cancel = new SecondaryButton(Catalog::tr("Cancel"), false, this);
    connect(m_cancel, &QAbstractButton::clicked, this, &IconPicker::reject);
    row->addWidget(m_cancel);
    layout->addLayout(row);
}

Button *IconPicker::highlighted() const
{
    for (Button *cell : m_cells)
        if (static_cast<IconCell *>(cell)->isCurrent())
            return cell;
    return nullptr;
}

void IconPicker::reject()
{
    // The caller closes the sheet when it takes the answer.
    Q_EMIT cancelled();
}

void IconPicker::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Theme::panel.color());
}

} // namespace zelk
