/*
 * Shows the model's search results as a scrolling page with a title above a note list. The
 * constructor fills both once, then two signals keep them current: new results reload the list and
 * the title, while a changed search text redoes the title alone. The list is built once, but the
 * title widget is replaced whenever its wording changes.
 */
#include "views/search/SearchResultsView.h"

#include "design/Catalog.h"
#include "design/PageElements.h"
#include "model/AppModel.h"
#include "views/browse/NoteList.h"

#include <QVBoxLayout>

namespace zelk {

SearchResultsView::SearchResultsView(AppModel *model, QWidget *parent)
    : QScrollArea(parent), m_model(model), m_page(new QWidget), m_list(new NoteList(model, m_page))
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    auto *layout = new QVBoxLayout(m_page);
    layout->setContentsMargins(40, 28, 40, 28);
    layout->setSpacing(18);
    layout->addWidget(m_list);
    layout->addStretch(1);
    setWidget(m_page);
    // The card shows through.
    m_page->setAutoFillBackground(false);
    m_list->setNotes(model->searchResults());
    showTitle();
    connect(model, &AppModel::searchResultsChanged, this, [this] {
        m_list->setNotes(m_model->searchResults());
        showTitle();
    });
    connect(model, &AppModel::searchTextChanged, this, &SearchResultsView::showTitle);
}

void SearchResultsView::showTitle()
{
    const QString title = Catalog::tr("%n results", nullptr, int(m_model->searchResults().size()));
    const QString subtitle = Catalog::tr("For \xE2\x80\x9C%@\xE2\x80\x9D").replace(QLatin1String("%@"), m_model->searchText());
    if (m_title && title == m_titleText && subtitle == m_subtitleText)
        return;
    m_titleText = title;
    m_subtitleText = subtitle;
    // On the first call the pointer is null and delete does nothing. Index 0 puts the new title
    // back above the list.
    delete m_title;
    m_title = new PageTitle(title, subtitle, m_page);
    static_cast<QVBoxLayout *>(m_page->layout())->insertWidget(0, m_title);
}

} // namespace zelk
