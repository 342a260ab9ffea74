// The screen of the route "allNotes": the vault as a folder tree in a pane of 320 with the
// filter above it and the most used tags below, and the selected note read-only in the pane
// beside it. The screen keeps only the tree's state (open folders, selection, paging) and the
// filter; everything else follows the model's snapshot. Main thread only.
#pragma once

#include "vault/Note.h"

#include <QPointer>
#include <QWidget>
#include <optional>

namespace zelk {

class AppModel;
class EditorController;
class Label;
class SearchCall;
class TagChip;
class VaultTreeView;
class ZelkField;

// The tags strip: a divider, "Tags" and "View all", and one line of the first 4, 3, 2 or 1
// tags, the most that fit (one when even that does not).
class TagStrip : public QWidget
{
    Q_OBJECT

public:
    TagStrip(AppModel *model, QWidget *parent = nullptr);
    void setTags(const QStringList &names);
    // The chips shown now.
    QList<TagChip *> shownChips() const;
    // How many of the first `widths` (6 apart) fit into `room`: 4, 3, 2, else 1 (0 without any).
    static int fitting(const QList<int> &widths, int room);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void placeChips();

    QWidget *m_line;
    QList<TagChip *> m_chips;
};

class AllNotesView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int treeWidth = 320;

    explicit AllNotesView(AppModel *model, QWidget *parent = nullptr);
    static void registerRoute();

    ZelkField *filterField() const { return m_filter; }
    VaultTreeView *tree() const { return m_tree; }
    TagStrip *tagStrip() const { return m_tags; }
    // The preview's content now: the note page or the empty state.
    QWidget *preview() const { return m_page; }
    const std::optional<Note> &previewedNote() const { return m_shown; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void followSnapshot();
    void filterChanged();
    void showPreview();
    QWidget *notePage(const Note &note);
    QWidget *emptyPage();

    AppModel *m_model;
    ZelkField *m_filter;
    VaultTreeView *m_tree;
    TagStrip *m_tags;
    QWidget *m_previewPane;
    // The completion controller the read-only text view asks for, kept for the screen's life.
    EditorController *m_previewController;
    QPointer<QWidget> m_page;
    std::optional<Note> m_shown;
    bool m_hasPage = false;
    // The number of top-level folders the first-level opening last ran for.
    std::optional<qsizetype> m_topFolders;
    QPointer<SearchCall> m_search;
};

} // namespace zelk
