// The tray's quick capture over real vaults: what may be sent, the note a capture makes (its
// name from the first line, cut at 60 characters, the whole text as body, always in "Inbox"),
// the window without a vault, and a failed write that keeps the thought and the window.
#include "shell/ScenesSupport.h"

#include "design/PointerButton.h"
#include "views/capture/QuickCaptureView.h"

#include <QDir>
#include <QPlainTextEdit>

namespace zelk::test {
namespace {

// Drives the popup as a person would, by typing or setting text and then sending with the button
// or Ctrl+Return, and judges the result by the files found on disk in Inbox. popup() builds the
// window on first use from the model held at that moment, and view(), type() and sendByKeys() all
// go through it. A test therefore opens its vault, or swaps the model, before it first touches the
// view.
class QuickCapture : public SceneTest
{
protected:
    QuickCapturePopup *popup()
    {
        if (!m_popup) {
            m_popup = std::make_unique<QuickCapturePopup>(model.get());
            m_popup->popUp(QRect());
            settle();
        }
        return m_popup.get();
    }
    QuickCaptureView *view() { return popup()->view(); }
    void type(const QString &text)
    {
        view()->editor()->setFocus();
        QTest::keyClicks(view()->editor(), text);
    }
    void sendByKeys() { QTest::keyClick(view()->editor(), Qt::Key_Return, Qt::ControlModifier); }
    // A folder that does not exist gives an empty list, so one check covers both no folder and no
    // notes. Names come sorted, which lets tests compare whole lists.
    QStringList inbox() const { return QDir(folder.file(str("Inbox"))).entryList(QDir::Files); }
    void TearDown() override
    {
        // The popup was built on a bare pointer to the model, so it goes before the base class
        // tears down.
        m_popup.reset();
        SceneTest::TearDown();
    }

    std::unique_ptr<QuickCapturePopup> m_popup;
};

TEST_F(QuickCapture, BlanksCannotBeSent)
{
    openFolder();
    view()->editor()->setPlainText(str("  \n\t\n  "));
    EXPECT_FALSE(view()->sendButton()->isEnabled());
    // The shortcut goes to the editor, not through the button, so both ways of sending are tried.
    sendByKeys();
    click(view()->sendButton());
    settle();
    EXPECT_TRUE(inbox().isEmpty());
    EXPECT_TRUE(popup()->isVisible());
}

TEST_F(QuickCapture, TheFirstLineNamesTheNoteAndTheBodyKeepsEverything)
{
    openFolder();
    view()->editor()->setFocus();
    // Two empty lines come first, so the name has to come from the first line with text.
    QTest::keyClick(view()->editor(), Qt::Key_Return);
    QTest::keyClick(view()->editor(), Qt::Key_Return);
    type(str("Buy milk"));
    QTest::keyClick(view()->editor(), Qt::Key_Return);
    type(str("and eggs"));
    ASSERT_TRUE(view()->sendButton()->isEnabled());
    sendByKeys();
    settle();
    EXPECT_EQ(inbox(), QStringList{str("Buy milk.md")});
    const QString text = QString::fromUtf8(folder.read(str("Inbox/Buy milk.md")));
    EXPECT_TRUE(text.contains(str("Buy milk\nand eggs"))) << text.toStdString();
    EXPECT_FALSE(popup()->isVisible());
    EXPECT_EQ(view()->editor()->toPlainText(), QString());
    // The reload brings it to the model.
    ASSERT_TRUE(waitFor([&] { return model->note(str("Inbox/Buy milk.md")).has_value(); }));
}

TEST_F(QuickCapture, ALongFirstLineIsCutToSixtyCharacters)
{
    openFolder();
    // 40 é and 60 x make 100 characters, and the name keeps 40 é and 20 x. Each é takes two bytes
    // in UTF-8, so a cut at 60 bytes would keep just 30 é and fail here.
    const QString line = QString(str("é")).repeated(40) + QString(str("x")).repeated(60);
    view()->editor()->setPlainText(line);
    click(view()->sendButton());
    const QStringList files = inbox();
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(files.first(), line.left(60) + str(".md"));
    EXPECT_TRUE(QString::fromUtf8(folder.read(str("Inbox/") + files.first())).contains(line));
}

TEST_F(QuickCapture, AUsedNameGetsTheNextFreeOneInTheRootInbox)
{
    open(str("zelk"));
    folder.writeText(str("Inbox/Call Ana.md"), str("# Call Ana\n"));
    view()->editor()->setPlainText(str("Call Ana"));
    click(view()->sendButton());
    // The space in "Call Ana 2.md" sorts before the dot in "Call Ana.md"; "Loose thought.md" comes
    // with the fixture.
    EXPECT_EQ(inbox(), (QStringList{str("Call Ana 2.md"), str("Call Ana.md"), str("Loose thought.md")}));
}

TEST_F(QuickCapture, AnInboxOfAnotherNameStillSendsToInbox)
{
    // Gives the Inbox role to another folder before the vault is opened, while inbox() still reads
    // the folder literally named Inbox.
    folder.writeText(str(".zelk/organization.json"),
                     str("{\"method\":\"custom\",\"places\":[{\"role\":\"Inbox\",\"folder\":\"0. Capture\"}]}"));
    folder.mkdir(str("0. Capture"));
    openFolder();
    view()->editor()->setPlainText(str("Thought"));
    click(view()->sendButton());
    EXPECT_EQ(inbox(), QStringList{str("Thought.md")});
}

TEST_F(QuickCapture, WithoutAVaultItSaysToOpenZelk)
{
    model = std::make_unique<AppModel>();
    EXPECT_TRUE(view()->noVaultMessage()->isVisible());
    EXPECT_EQ(view()->noVaultMessage()->text(), str("Open Zelk to set up your vault first"));
    EXPECT_FALSE(view()->editor()->isVisible());
    EXPECT_FALSE(view()->sendButton()->isVisible());
    view()->editor()->setPlainText(str("lost?"));
    // Without a vault send() returns false, yet the text is dropped and the window closes, unlike
    // after a failed write.
    EXPECT_FALSE(view()->send());
    EXPECT_EQ(view()->editor()->toPlainText(), QString());
    EXPECT_FALSE(popup()->isVisible());

    // Opening a vault while it is shown swaps the message for the editor.
    popup()->popUp(QRect());
    model->setVault(Vault(folder.path()));
    settle();
    EXPECT_FALSE(view()->noVaultMessage()->isVisible());
    EXPECT_TRUE(view()->editor()->isVisible());
}

TEST_F(QuickCapture, AFailedWriteKeepsTheThoughtAndTheWindow)
{
    // A plain file takes the name, so no folder can be made there and the write has to fail.
    folder.writeText(str("Inbox"), str("a file where the folder belongs"));
    openFolder();
    std::optional<QString> error;
    QObject::connect(model.get(), &AppModel::errorMessageChanged, [&] { error = model->errorMessage(); });
    view()->editor()->setPlainText(str("Keep this thought"));
    click(view()->sendButton());
    ASSERT_TRUE(error.has_value());
    EXPECT_FALSE(error->isEmpty());
    EXPECT_EQ(view()->editor()->toPlainText(), str("Keep this thought"));
    EXPECT_TRUE(popup()->isVisible());
    EXPECT_EQ(view()->footnote()->text(), *error);
}

} // namespace
} // namespace zelk::test
