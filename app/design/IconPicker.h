// The sheet in which the user picks a folder's icon from 48 emoji (8 by 6). Picking answers
// with the icon's exact text (variation selector U+FE0F included where the icon has one),
// "No icon" with none, Cancel or Escape with `cancelled`; closing the sheet is the caller's
// business. Window-modal over the main window. Main thread only.
#pragma once

#include "vault/Note.h"

#include <QDialog>
#include <QStringList>
#include <optional>

namespace zelk {

class Button;

class IconPicker : public QDialog
{
    Q_OBJECT

public:
    static constexpr int columns = 8;
    static constexpr int cellSize = 40;
    static constexpr int sheetWidth = 380;

    // The 48 icons in grid order, row by row.
    static const QStringList &icons();

    IconPicker(const FolderNode &folder, const std::optional<QString> &current, QWidget *parent = nullptr);

    const FolderNode &folder() const { return m_folder; }
    // The grid's cells in order, and the one drawn highlighted (the current icon's), if any.
    QList<Button *> cells() const { return m_cells; }
    Button *highlighted() const;
    // Null without a current icon.
    Button *noIconButton() const { return m_noIcon; }
    Button *cancelButton() const { return m_cancel; }

    // Escape and the window's close button cancel.
    void reject() override;

Q_SIGNALS:
    // An icon was picked (also the current one), or none to remove it.
    void picked(const std::optional<QString> &icon);
    void cancelled();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    FolderNode m_folder;
    std::optional<QString> m_current;
    QList<Button *> m_cells;
    Button *m_noIcon = nullptr;
    Button *m_cancel = nullptr;
};

} // namespace zelk
