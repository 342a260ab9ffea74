// What the task views' and the task menu's tests share: clean user defaults in the light
// appearance, a copy of the fixture vault opened in a model whose clock stands on Wednesday
// 4 March 2026, the tasks found by title, and waiting for a write and the reload after it.
#pragma once

#include "TestSupport.h"
#include "app/TaskTestSupport.h"
#include "design/Appearance.h"

#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>
#include <gtest/gtest.h>

namespace zelk::test {

using namespace Qt::Literals::StringLiterals;

inline const QDateTime wednesday(QDate(2026, 3, 4), QTime(10, 30));

inline bool waitFor(const std::function<bool()> &condition, int ms = 10000) { return QTest::qWaitFor(condition, ms); }

inline void settle()
{
    QThreadPool::globalInstance()->waitForDone();
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The rows of a golden table in data/: fields split at " | ", comment and empty lines skipped.
inline QList<QStringList> goldenRows(const QString &relative)
{
    QList<QStringList> rows;
    for (const QString &line : QString::fromUtf8(fixture(relative)).split(u'\n')) {
        if (!line.isEmpty() && !line.startsWith(u'#'))
            rows << line.split(u" | "_s);
    }
    return rows;
}

// A test name made of a row's letters and digits.
inline std::string caseName(const QString &text)
{
    std::string name;
    for (const QChar c : text)
        if (c.isLetterOrNumber() && c.unicode() < 128)
            name += char(c.unicode());
    return name;
}

class TaskViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QSettings settings(u"Zelk"_s, u"Zelk"_s);
        settings.clear();
        settings.setValue(u"appearance"_s, u"light"_s);
        settings.sync();
        Appearance::shared().refresh();
        copyFolder(fixturePath(u"vault"_s), vault.path());
    }
    void TearDown() override { settle(); }

    void open(const QDateTime &now = wednesday) { openForTasks(model, vault.path(), now); }
    TaskItem task(const QString &title) const { return taskTitled(model, title); }

    // Runs `act` and waits for the snapshot that the write's reload applies (also when the
    // written line is the same as before).
    bool written(const std::function<void()> &act)
    {
        QSignalSpy applied(&model, &AppModel::snapshotChanged);
        act();
        return waitFor([&] { return applied.count() > 0; });
    }

    QString line(const QString &note, qsizetype index) const
    {
        return QString::fromUtf8(vault.read(note)).split(u'\n').value(index);
    }

    TempFolder vault;
    AppModel model;
};

} // namespace zelk::test
