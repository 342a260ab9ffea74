// The Diagrams screen (the route "diagrams"): every .canvas file of the vault as a card with its
// miniature, newest first, in as many 240 to 340 point columns as fit, under the title and
// "New diagram". A click opens the diagram; a card's menu renames it or moves it to the Trash.
// The list is read on a pool thread when the screen is shown, when the number of notes changes
// and after every rename or removal; a card reads its file the first time it comes into view
// after each list read, also on a pool thread. Main thread only.
#pragma once

#include "design/PointerButton.h"
#include "design/ScrollPage.h"

#include "diagram/DiagramFiles.h"

#include <QPointer>
#include <optional>

namespace zelk {

class AppModel;
class Label;

class DiagramCard : public Button
{
    Q_OBJECT

public:
    static constexpr int miniatureHeight = 130;
    static constexpr int height = miniatureHeight + 8 + 18 + 8 + 16;

    DiagramCard(const DiagramFile &file, QWidget *parent = nullptr);
    const DiagramFile &file() const { return m_file; }
    // The diagram drawn; none until its file was read.
    const std::optional<Diagram> &diagram() const { return m_diagram; }
    void setDiagram(const Diagram &diagram);
    bool isRead() const { return m_reading; }
    void markReading() { m_reading = true; }
    QRectF miniatureRect() const { return QRectF(0, 0, width(), miniatureHeight); }

Q_SIGNALS:
    void renameAsked();
    void removeAsked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    DiagramFile m_file;
    std::optional<Diagram> m_diagram;
    bool m_reading = false;
};

// The cards laid out in columns; as tall as its rows.
class DiagramGrid : public QWidget
{
    Q_OBJECT

public:
    static constexpr int smallest = 240;
    static constexpr int largest = 340;
    static constexpr int spacing = 16;

    explicit DiagramGrid(QWidget *parent = nullptr);
    void setCards(const QList<DiagramCard *> &cards);
    const QList<DiagramCard *> &cards() const { return m_cards; }
    // Columns and card width for a width.
    static std::pair<int, int> columns(int width);
    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

Q_SIGNALS:
    void laidOut();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void place();
    QList<DiagramCard *> m_cards;
};

class DiagramsView : public ScrollPage
{
    Q_OBJECT

public:
    explicit DiagramsView(AppModel *model, QWidget *parent = nullptr);
    static void registerRoute();

    // The folder new diagrams go to: the resources place's folder (else "Resources") and
    // "Diagrams" in the interface language.
    static QString folder(const AppModel &model);

    const std::vector<DiagramFile> &files() const { return m_files; }
    DiagramGrid *grid() const { return m_grid; }
    Button *newButton() const { return m_new; }
    // The cards in view whose file was not read since the last list read start their reads.
    void readShownCards();

    // Reads the list again, on a pool thread.
    void readList();

    void askToCreate();
    void askToRename(const DiagramFile &file);
    void askToRemove(const DiagramFile &file);

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void showFiles(std::vector<DiagramFile> files);

    QPointer<AppModel> m_model;
    std::vector<DiagramFile> m_files;
    Label *m_empty = nullptr;
    DiagramGrid *m_grid = nullptr;
    Button *m_new = nullptr;
    qsizetype m_noteCount = -1;
    quint64 m_listRead = 0;
};

} // namespace zelk
