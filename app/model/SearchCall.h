// One call of the model's search: it waits, then searches a copy of the snapshot on a pool
// thread and hands the result to its callback once. Deletes itself after that.
#pragma once

#include "vault/Note.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>

namespace zelk {

class AppModel;

class SearchCall : public QObject
{
    Q_OBJECT

public:
    SearchCall(AppModel *model, QString query, std::function<void(const QList<Note> &)> done);

    const QString &query() const { return m_query; }
    bool isWaiting() const { return m_timer.isActive(); }
    // A newer call took over: stop waiting and search this call's own text now.
    void cancel();

private:
    void searchNow();

    AppModel *m_model;
    QString m_query;
    std::function<void(const QList<Note> &)> m_done;
    QTimer m_timer;
    bool m_started = false;
};

} // namespace zelk
