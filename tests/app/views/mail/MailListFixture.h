// What the mail screen's and mail list's tests share: the mail model's fixture (a support folder
// of the test's own, a second store on the same file to seed), an application model over a
// temporary vault owning the mail model, the mail screen in a shown window, en_US and the
// light appearance, and real clicks on its widgets.
#pragma once

#include "MailFixture.h"

#include "design/Appearance.h"
#include "model/AppModel.h"
#include "model/InterfaceLanguage.h"
#include "views/mail/MailComposer.h"
#include "views/mail/MailList.h"
#include "views/mail/MailRows.h"
#include "views/mail/MailView.h"

#include <QAbstractButton>
#include <QListView>
#include <QMenu>
#include <QTest>
#include <QThreadPool>

namespace zelk::test {

class MailListFixture : public MailModelTest
{
protected:
    void SetUp() override
    {
        MailModelTest::SetUp();
        QSettings settings(QStringLiteral("Zelk"), QStringLiteral("Zelk"));
        settings.setValue(QStringLiteral("appearance"), QStringLiteral("light"));
        settings.sync();
        Appearance::shared().refresh();
        // The English catalog too: its keys that name another system's parts read true here.
        InterfaceLanguage::start();
        QLocale::setDefault(QLocale(QStringLiteral("en_US")));
        vault.write(QStringLiteral("Inbox/Welcome.md"), "# Welcome\n");
    }
    void TearDown() override
    {
        view.reset();
        settle();
        app.reset();
        MailModelTest::TearDown();
    }
    static void settle()
    {
        QThreadPool::globalInstance()->waitForDone();
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    // The model made by `make` (or made now), handed to an application model over the vault.
    MailModel &adopt()
    {
        if (!model)
            make();
        mail = model.get();
        app->setVault(Vault(vault.path()));
        app->setMail(model.release());
        return *mail;
    }
    // The mail screen in a window of the default size, shown, its first reload applied.
    MailView &show()
    {
        if (!mail)
            adopt();
        view = std::make_unique<MailView>(app.get());
        view->resize(1030, 740);
        view->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        again();
        return *view;
    }
    MailList *list() const { return view->list(); }
    // Reloads until a reload was applied with no newer one started meanwhile, and shows it.
    void again()
    {
        bool settled = false;
        for (int attempt = 0; attempt < 20 && !settled; ++attempt) {
            bool applied = false;
            QObject context;
            QObject::connect(mail, &MailModel::reloaded, &context, [&] { applied = true; });
            mail->reload();
            const int turn = mail->reloadTurn();
            ASSERT_TRUE(waitFor([&] { return applied; }));
            settled = mail->reloadTurn() == turn;
        }
        ASSERT_TRUE(settled);
        if (view)
            list()->refresh();
    }

    static void click(QAbstractButton *button)
    {
        ASSERT_TRUE(button->isVisible());
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    }
    // A click in the middle of the list's row `row`.
    void clickRow(int row)
    {
        QListView *rows = list()->listView();
        const QRect at = rows->visualRect(rows->model()->index(row, 0));
        ASSERT_TRUE(at.isValid());
        QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, at.center());
    }
    // The texts of a menu's items and section headings (plain separators left out).
    static QStringList texts(QMenu *menu)
    {
        QStringList out;
        for (QAction *action : menu->actions())
            if (!action->text().isEmpty())
                out << action->text();
        return out;
    }
    static QAction *action(QMenu *menu, const QString &text)
    {
        for (QAction *action : menu->actions())
            if (!action->isSeparator() && action->text() == text)
                return action;
        return nullptr;
    }
    QStringList shownSubjects() const
    {
        QStringList out;
        for (const MailListItem &item : list()->rows()->items())
            if (item.kind == MailListItem::Kind::message)
                out << item.mail.subject;
        return out;
    }
    bool hasPagingRow() const
    {
        const QList<MailListItem> &items = list()->rows()->items();
        return !items.isEmpty() && items.last().kind == MailListItem::Kind::paging;
    }

    TempFolder vault;
    std::unique_ptr<AppModel> app = std::make_unique<AppModel>();
    std::unique_ptr<MailView> view;
    MailModel *mail = nullptr;
};

} // namespace zelk::test
