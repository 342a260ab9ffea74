// What the detail area shows while a search is typed: "N results", "For “…”" with the text as
// typed, and the matching notes. The results are the model's for the current text (a result of
// an older text is never stored); the previous ones stay while the next search runs.
#pragma once

#include <QScrollArea>

namespace zelk {

class AppModel;
class NoteList;
class PageTitle;

class SearchResultsView : public QScrollArea
{
    Q_OBJECT

public:
    SearchResultsView(AppModel *model, QWidget *parent = nullptr);
    NoteList *list() const { return m_list; }
    QString title() const { return m_titleText; }
    QString subtitle() const { return m_subtitleText; }

private:
    void showTitle();

    AppModel *m_model;
    QWidget *m_page;
    PageTitle *m_title = nullptr;
    NoteList *m_list;
    QString m_titleText;
    QString m_subtitleText;
};

} // namespace zelk
