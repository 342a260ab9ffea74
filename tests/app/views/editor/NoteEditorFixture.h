// The note editor screen over a real temporary vault for its tests and its details panel's: a
// clock the test moves, the screen in a 1280 by 800 window, its reads and writes waited for,
// keys typed into the text and the title, outside writes by the shell and bytes compared by cmp.
#pragma once

#include "TestSupport.h"

#include "model/AppModel.h"
#include "support/Clock.h"
#include "views/editor/EditorController.h"
#include "views/editor/NoteEditorView.h"
#include "views/editor/RichEditor.h"

#include <QApplication>
#include <QLabel>
#include <QProcess>
#include <QTest>
#include <QThreadPool>
#include <gtest/gtest.h>
#include <memory>

namespace zelk::test {

class NoteEditor : public ::testing::Test
{
protected:
    void SetUp() override { NoteEditorView::setClock(&clock); }
    void TearDown() override
    {
        closeView();
        model.reset();
        NoteEditorView::setClock(nullptr);
    }

    void write(const QString &id, const QByteArray &bytes) { folder.write(id, bytes); }
    void openVault()
    {
        model = std::make_unique<AppModel>();
        model->setVault(Vault(folder.path()));
        model->rescan();
    }
    NoteEditorView *open(const QString &id)
    {
        if (!model)
            openVault();
        window = std::make_unique<QWidget>();
        window->resize(1280, 800);
        view = new NoteEditorView(model.get(), id, window.get());
        view->setGeometry(0, 0, 1280, 800);
        window->show();
        QApplication::setActiveWindow(window.get());
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        EXPECT_TRUE(QTest::qWaitFor([this] { return view->isLoaded() || view->isGone(); }));
        idle();
        return view;
    }
    void closeView()
    {
        window.reset();
        view = nullptr;
        NoteEditorView::waitForWrites();
        idle();
    }
    // Lets the screen's reads and writes, the rescans and their answers end.
    void idle()
    {
        for (int round = 0; round < 3; ++round) {
            if (view) {
                EXPECT_TRUE(QTest::qWaitFor([this] { return !view->isBusy(); }));
            }
            QThreadPool::globalInstance()->waitForDone();
            QCoreApplication::processEvents();
        }
    }
    // Moves the clock on and lets what came due run.
    void pass(qint64 ms)
    {
        clock.advance(ms);
        view->poll();
        idle();
    }
    void typeText(const QString &keys)
    {
        view->editor()->setFocus();
        QTextCursor cursor = view->editor()->textCursor();
        cursor.movePosition(QTextCursor::End);
        view->editor()->setTextCursor(cursor);
        QTest::keyClicks(view->editor(), keys);
    }
    // The names the open completion offers, sorted.
    QStringList offered() const
    {
        QStringList names;
        for (const EditorController::Item &item : view->controller()->items())
            names << item.name;
        names.sort();
        return names;
    }
    void typeTitle(const QString &keys)
    {
        view->titleField()->setFocus();
        view->titleField()->moveCursor(QTextCursor::End);
        QTest::keyClicks(view->titleField(), keys);
    }
    // What the shell's printf leaves, as another program writing the file would.
    void outsideWrite(const QString &id, const QString &text)
    {
        QProcess shell;
        shell.start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("printf '%s' \"$1\" > \"$2\""), QStringLiteral("sh"), text, folder.file(id)});
        ASSERT_TRUE(shell.waitForFinished());
        ASSERT_EQ(shell.exitCode(), 0);
    }
    // The file equals `bytes`, by cmp.
    bool holds(const QString &id, const QByteArray &bytes)
    {
        const QString expected = scratch.write(QStringLiteral("expected"), bytes);
        return QProcess::execute(QStringLiteral("cmp"), {QStringLiteral("-s"), expected, folder.file(id)}) == 0;
    }
    std::optional<DiagramEditorView::Stamp> stamp(const QString &id) { return DiagramEditorView::stampOf(*model->vault(), id); }
    QString label(const QString &name) { return view->findChild<QLabel *>(name)->text(); }

    TempFolder folder;
    TempFolder scratch;
    ManualClock clock{QDateTime(QDate(2026, 3, 2), QTime(9, 0), Qt::UTC)};
    std::unique_ptr<AppModel> model;
    std::unique_ptr<QWidget> window;
    NoteEditorView *view = nullptr;
};

} // namespace zelk::test
