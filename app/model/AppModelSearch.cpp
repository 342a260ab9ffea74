// The vault search: the 0.2 s wait is the only debounce; each call searches its own text on a
// copy of the snapshot away from the main thread, so a rescan meanwhile does not disturb it.
#include "model/AppModel.h"
#include "model/Background.h"
#include "model/SearchCall.h"

namespace zelk {

SearchCall::SearchCall(AppModel *model, QString query, std::function<void(const QList<Note> &)> done)
    : QObject(model), m_model(model), m_query(std::move(query)), m_done(std::move(done))
{
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &SearchCall::searchNow);
    m_timer.start(model->searchWait);
}

void SearchCall::cancel()
{
    if (m_timer.isActive()) {
        m_timer.stop();
        searchNow();
    }
}

void SearchCall::searchNow()
{
    if (m_started)
        return;
    m_started = true;
    // Copied after the wait, so the latest rescan is searched.
    Background::run(this, nullptr,
        [snapshot = m_model->snapshot(), query = m_query] { return snapshot.search(query); },
        [this](const QList<Note> &notes) {
            if (m_done)
                m_done(notes);
            deleteLater();
        });
}

SearchCall *AppModel::search(const QString &query, std::function<void(const QList<Note> &)> done)
{
    return new SearchCall(this, query, std::move(done));
}

void AppModel::followSearchText()
{
    if (m_searchCall)
        m_searchCall->cancel();
    if (m_searchText.trimmed().isEmpty()) {
        m_searchCall = nullptr;
        if (!m_searchResults.isEmpty()) {
            QList<Note> before = std::exchange(m_searchResults, {});
            Q_EMIT searchResultsChanged();
            Background::release(std::move(before));
        }
        return;
    }
    const QString query = m_searchText;
    SearchCall *call = search(query, [this, query](const QList<Note> &notes) {
        // An older call's result is dropped once the text has moved on.
        if (query != m_searchText)
            return;
        // The results before, every matching note, are let go elsewhere once the screens let go.
        QList<Note> before = std::exchange(m_searchResults, notes);
        Q_EMIT searchResultsChanged();
        Background::release(std::move(before));
    });
    m_searchCall = call;
    connect(call, &QObject::destroyed, this, [this, call] {
        if (m_searchCall == call)
            m_searchCall = nullptr;
    });
}

} // namespace zelk
