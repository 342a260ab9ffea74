// What the tests of the application's scenes share: the screens registered, the shell fixture,
// and finding the texts a screen shows by the names its pieces carry.
#pragma once

#include "shell/ShellFixture.h"

#include "design/PageElements.h"
#include "design/PointerButton.h"
#include "views/shell/AppEntry.h"
#include "views/shell/DetailRouting.h"
#include "views/shell/MainView.h"

#include <QStringList>

namespace zelk::test {

inline QStringList labelTexts(const QWidget *root, const QString &name)
{
    QStringList texts;
    for (const Label *label : root->findChildren<Label *>(name))
        if (!label->isHidden())
            texts.append(label->text());
    return texts;
}

inline QString labelText(const QWidget *root, const QString &name)
{
    const QStringList texts = labelTexts(root, name);
    return texts.size() == 1 ? texts.first() : QStringLiteral("<%1 labels named %2>").arg(texts.size()).arg(name);
}

inline void click(QWidget *widget)
{
    ASSERT_NE(widget, nullptr);
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    settle();
}

class SceneTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        AppEntry::registerScreens();
    }
    // The screen the detail area shows now, as its own type.
    template<typename Screen>
    Screen *screen() const
    {
        DetailView *detail = root->mainView()->detailArea()->detail();
        return detail ? qobject_cast<Screen *>(detail->screen()) : nullptr;
    }
};

} // namespace zelk::test
