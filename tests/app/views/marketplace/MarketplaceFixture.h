// A marketplace screen over a vault on disk, with the clicks and readings its tests share: the
// filter rows and their counts, the subtitle's number, an item's card or row and its buttons.
#pragma once

#include "design/Catalog.h"
#include "design/Controls.h"
#include "design/ElidedLabel.h"
#include "design/PageElements.h"
#include "design/PointerButton.h"
#include "model/AppModel.h"
#include "TestSupport.h"
#include "views/marketplace/MarketplaceEditor.h"
#include "views/marketplace/MarketplaceView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QSettings>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace zelk::test {

// Widgets of an earlier drawing go once the event loop is back: let them go before looking.
inline void flush()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

inline void click(QWidget *widget)
{
    ASSERT_TRUE(widget);
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    flush();
}

// Types into a widget, a line break as the Return key.
inline void typeText(QWidget *widget, const QString &text)
{
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0)
            QTest::keyClick(widget, Qt::Key_Return);
        QTest::keyClicks(widget, lines.at(i));
    }
}

class MarketplaceFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QSettings(QStringLiteral("Zelk"), QStringLiteral("Zelk")).clear();
        Theme::setPalette(ThemePalette::standard());
        vault.writeText(QStringLiteral("Inbox/Welcome.md"), QStringLiteral("Hi\n"));
        model.setVault(Vault(vault.path()));
    }

    MarketplaceView &view()
    {
        flush();
        if (!m_view) {
            m_view = std::make_unique<MarketplaceView>(&model);
            m_view->resize(1280, 800);
            m_view->show();
            flush();
        }
        return *m_view;
    }
    void closeView() { m_view.reset(); }

    QAbstractButton *filterRow(const char *label)
    {
        for (auto *row : view().findChildren<QAbstractButton *>(QStringLiteral("filterRow")))
            if (row->isVisible() && row->accessibleName() == Catalog::tr(label))
                return row;
        return nullptr;
    }
    int count(const char *label)
    {
        QAbstractButton *row = filterRow(label);
        return row ? row->findChild<Label *>(QStringLiteral("count"))->text().toInt() : -1;
    }
    // The number in "%lld results".
    int results()
    {
        for (auto *title : view().findChildren<PageTitle *>(QStringLiteral("title")))
            if (title->isVisible()) {
                const QList<Label *> labels = title->findChildren<Label *>();
                return labels.last()->text().section(QLatin1Char(' '), 0, 0).toInt();
            }
        return -1;
    }
    QWidget *item(const QString &id) { return view().itemWidget(id); }
    // The visible button of the item (or the screen) with the text.
    QAbstractButton *button(QWidget *within, const QString &text)
    {
        if (!within)
            return nullptr;
        for (auto *button : within->findChildren<QAbstractButton *>())
            if (button->isVisible() && button->text() == text)
                return button;
        return nullptr;
    }
    QAbstractButton *button(const QString &id, const char *text) { return button(item(id), Catalog::tr(text)); }
    QStringList buttonTexts(const QString &id)
    {
        QStringList texts;
        QWidget *box = item(id);
        EXPECT_TRUE(box) << "no card or row for " << id.toStdString();
        if (box)
            for (auto *button : box->findChild<QWidget *>(QStringLiteral("actions"))->findChildren<QAbstractButton *>())
                texts << button->text();
        return texts;
    }
    QStringList shownIDs()
    {
        QStringList ids;
        for (const VaultItem &item : view().shownItems())
            ids << item.id();
        return ids;
    }

    TempFolder vault;
    AppModel model;

private:
    std::unique_ptr<MarketplaceView> m_view;
};

} // namespace zelk::test
