// What the context health, context card and weekly review tests share: clean user defaults
// and support folder, a vault written on disk, the model's clock set by the test, the screen
// shown in a window of its own, and clicks and texts found by object name.
#pragma once

#include "../../model/ModelFixture.h"
#include "design/ElidedLabel.h"
#include "design/PageElements.h"
#include "design/PointerButton.h"
#include "model/AppModel.h"
#include "model/ReminderScheduler.h"

#include <QLabel>
#include <QLocale>
#include <QTest>

// Readable texts in failure messages.
inline void PrintTo(const QString &text, std::ostream *out) { *out << '"' << text.toStdString() << '"'; }

namespace zelk::test {

class ReviewTest : public ModelTest
{
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        model.reminders()->setClock([this] { return clock; });
    }
    void TearDown() override
    {
        screen.reset();
        ModelTest::TearDown();
    }

    // A note whose file was last changed `days` before the clock.
    QString note(const QString &id, const QString &text, int days = 0)
    {
        const QString path = vault.writeText(id, text);
        QFile file(path);
        file.open(QIODevice::ReadWrite);
        file.setFileTime(clock.addDays(-days), QFileDevice::FileModificationTime);
        return path;
    }
    void open()
    {
        model.setVault(Vault(vault.path()));
        model.rescan();
    }
    template<typename Screen>
    Screen &show(std::function<Screen *()> make)
    {
        screen.reset(make());
        screen->resize(1100, 800);
        screen->show();
        QCoreApplication::processEvents();
        return *static_cast<Screen *>(screen.get());
    }
    // Lets blocks of an earlier drawing go, as the event loop would.
    static void flush() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    template<typename T = QWidget>
    static QList<T *> visible(const QWidget *in, const char *name)
    {
        QList<T *> found;
        if (!in)
            return found;
        for (T *widget : in->findChildren<T *>(QLatin1String(name)))
            if (widget->isVisibleTo(in->window()))
                found.append(widget);
        return found;
    }
    static QString textOf(const QWidget *widget)
    {
        if (const auto *label = qobject_cast<const QLabel *>(widget))
            return label->text();
        if (const auto *elided = qobject_cast<const ElidedLabel *>(widget))
            return elided->text();
        if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
            return button->text();
        return {};
    }
    static QStringList texts(const QWidget *in, const char *name)
    {
        QStringList shown;
        for (const QWidget *widget : visible(in, name))
            shown << textOf(widget);
        return shown;
    }
    static void click(QWidget *widget)
    {
        ASSERT_TRUE(widget);
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
        QCoreApplication::processEvents();
    }
    static void click(const QWidget *in, const char *name)
    {
        const QList<QWidget *> found = visible(in, name);
        ASSERT_EQ(found.size(), 1) << name;
        click(found.first());
    }

    QDateTime clock = QDateTime(QDate(2025, 3, 12), QTime(10, 0));
    AppModel model;
    std::unique_ptr<QWidget> screen;
};

} // namespace zelk::test
