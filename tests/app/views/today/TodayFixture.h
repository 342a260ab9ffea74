// What the Today screen's tests share: clean user defaults in the light appearance, a copy of a
// fixture vault of data/today/ opened in a model whose clock stands on Tuesday 31 March 2026,
// 10:30 in Berlin (two days after the clocks went forward; the programs run under
// TZ=Europe/Berlin), and waiting for the event loop.
#pragma once

#include "TestSupport.h"
#include "app/TaskTestSupport.h"
#include "design/Appearance.h"

#include <QLocale>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>
#include <gtest/gtest.h>

// Texts print as text in failures.
inline void PrintTo(const QString &text, std::ostream *out) { *out << '"' << text.toStdString() << '"'; }

namespace zelk::test {

using namespace Qt::Literals::StringLiterals;

inline const QDateTime todayNow(QDate(2026, 3, 31), QTime(10, 30));

inline bool waitUntil(const std::function<bool()> &condition, int ms = 10000) { return QTest::qWaitFor(condition, ms); }

inline void settleEvents()
{
    QThreadPool::globalInstance()->waitForDone();
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

inline QSettings todayDefaults() { return QSettings(u"Zelk"_s, u"Zelk"_s); }

inline void cleanDefaults()
{
    QSettings settings = todayDefaults();
    settings.clear();
    settings.setValue(u"appearance"_s, u"light"_s);
    settings.sync();
    Appearance::shared().refresh();
    // The lists join as American English does, whatever the machine's locale.
    QLocale::setDefault(QLocale(u"en_US"_s));
}

class TodayTest : public ::testing::Test
{
protected:
    void SetUp() override { cleanDefaults(); }
    void TearDown() override { settleEvents(); }

    void open(const QString &fixture, const QDateTime &now = todayNow)
    {
        copyFolder(fixturePath(u"today/"_s + fixture), vault.path());
        openForTasks(model, vault.path(), now);
    }

    TempFolder vault;
    AppModel model;
};

} // namespace zelk::test
