// The reader's images switch on the real web engine (xvfb-run): an HTML mail from Dovecot
// reaches a loopback https port only after "Load images", and the next HTML mail at once; the
// first HTML mail in the program's window leaves its native window as it was; in the dark, a
// page reaching the card's bottom keeps the card's rounded corners on screen.
#include "ReaderFixture.h"

#include "design/Appearance.h"
#include "design/Theme.h"
#include "views/mail/MailHtmlView.h"
#include "views/mail/MailReader.h"
#include "views/shell/AppEntry.h"
#include "views/shell/RootView.h"

#include <QAbstractButton>
#include <QScreen>
#include <QTcpServer>
#include <QTcpSocket>
#include <QWindow>
#include <QWebEnginePage>
#include <QWebEngineScript>

// Qt WebEngine takes part of its setup, such as custom URL schemes, only before the application
// object exists.
void zelk::test::beforeApplication()
{
    zelk::MailHtmlView::prepareEngine();
}

namespace zelk::test {

namespace {

// An upper bound only: each wait ends as soon as its condition holds, so a long limit costs time
// just on failure.
constexpr int engineLimitMs = 60000;

// A loopback port that keeps what each connection sent (a TLS handshake starts with 0x16).
class HandshakeListener
{
public:
    HandshakeListener()
    {
        // No port is given, so the system picks a free one; `authority()` is therefore meaningful
        // only after this call.
        EXPECT_TRUE(m_server.listen(QHostAddress::LocalHost));
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            // Takes every connection that is pending, in case several came in before the handler
            // ran. Nothing is ever sent back, so a TLS handshake starts here but can't finish, and
            // the image itself never arrives.
            while (QTcpSocket *socket = m_server.nextPendingConnection())
                QObject::connect(socket, &QTcpSocket::readyRead, [this, socket] { m_bytes += socket->readAll(); });
        });
    }
    QString authority() const { return u"127.0.0.1:%1"_s.arg(m_server.serverPort()); }
    // The bytes of all connections go into one array, so this looks at the first byte that reached
    // the port.
    bool handshook() const { return m_bytes.startsWith('\x16'); }
    const QByteArray &bytes() const { return m_bytes; }

private:
    QTcpServer m_server;
    QByteArray m_bytes;
};

// Each call makes a new Message-ID, so two mails of one test can't be taken for the same message.
// The image's address is the only thing in the page that points at the listener.
QByteArray htmlMail(const QString &subject, const QString &authority)
{
    return "From: News <news@example.org>\r\nTo: test@example.com\r\nSubject: " + subject.toUtf8() +
           "\r\nMessage-ID: <" + QUuid::createUuid().toString(QUuid::Id128).toLatin1() +
           "@example.org>\r\nDate: Fri, 25 Dec 2026 10:00:00 +0000\r\nMIME-Version: 1.0\r\n"
           "Content-Type: text/html; charset=utf-8\r\n\r\n<p>" + subject.toUtf8() + "</p><img src=\"https://" +
           authority.toUtf8() + "/pixel.png\">\r\n";
}

class MailReaderImages : public ReaderTest
{
protected:
    // Waits until the reader's page for the open mail has loaded.
    bool pageLoaded(MailReader &reader)
    {
        // The reader has no web view until an HTML mail needs one, so its pointer is waited for
        // first.
        if (!QTest::qWaitFor([&] { return reader.htmlView() != nullptr; }, engineLimitMs))
            return false;
        MailHtmlView *view = reader.htmlView();
        // The page's state asked again and again; an answer may come after the wait ended.
        struct Asking
        {
            bool pending = false;
            QString state;
        };
        // Shared with the callback, which keeps the object alive if the engine answers after this
        // function has returned.
        auto asking = std::make_shared<Asking>();
        return QTest::qWaitFor([&] {
            // The condition is polled many times, while the engine answers later; the flag keeps
            // one question under way at a time.
            if (!asking->pending) {
                asking->pending = true;
                view->page()->runJavaScript(u"document.readyState"_s, QWebEngineScript::ApplicationWorld,
                                            [asking](const QVariant &value) {
                                                asking->state = value.toString();
                                                asking->pending = false;
                                            });
            }
            // "complete" alone proves little, since a blank or earlier page reports it too. The
            // URL ties the answer to the page of the open mail.
            return asking->state == u"complete"_s && view->page()->url() == view->pageUrl();
        }, engineLimitMs);
    }
};

} // namespace

TEST_F(MailReaderImages, HttpsImagesLoadOnlyAfterLoadImagesThenAtOnceInTheNextMail)
{
    // One listener for each mail, so a handshake for the second image can't be mistaken for the
    // first one's.
    HandshakeListener first;
    HandshakeListener second;
    connectTo();
    const MailSummary news = deliver(htmlMail(u"Weekly news"_s, first.authority()), u"Weekly news"_s);
    const MailSummary more = deliver(htmlMail(u"More news"_s, second.authority()), u"More news"_s);
    MailReader reader(app.get());
    reader.resize(1000, 800);
    reader.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&reader));

    open(news);
    ASSERT_TRUE(pageLoaded(reader));
    EXPECT_FALSE(reader.showsImages());
    ASSERT_TRUE(reader.loadImagesButton());
    EXPECT_EQ(reader.loadImagesButton()->toolTip(), u"Images can tell the sender that you opened this email."_s);
    // A page is "complete" only once its images have loaded or failed, so an image that was let
    // through would have tried the port by now.
    EXPECT_TRUE(first.bytes().isEmpty()) << "nothing reached the image's server before Load images";

    QTest::mouseClick(reader.loadImagesButton(), Qt::LeftButton);
    EXPECT_TRUE(reader.showsImages());
    // The button is looked up anew: once images are shown the reader returns none.
    EXPECT_FALSE(reader.loadImagesButton()) << "the chips row has nothing left to show";
    EXPECT_TRUE(QTest::qWaitFor([&] { return first.handshook(); }, engineLimitMs)) << "no TLS handshake reached the https port";

    open(more);
    // Until the reader has changed over, the checks below would still be looking at the first
    // mail.
    ASSERT_TRUE(QTest::qWaitFor([&] { return reader.shownID() == more.id; }, engineLimitMs));
    EXPECT_FALSE(reader.loadImagesButton());
    // Nobody pressed the button for this mail: the choice made in the first one carries over
    // within the same reader.
    EXPECT_TRUE(QTest::qWaitFor([&] { return second.handshook(); }, engineLimitMs)) << "the next mail's image waited";
}

TEST_F(MailReaderImages, AnHtmlPageReachingTheCardsBottomKeepsItsRoundedCornersInTheDark)
{
    // The setting is stored and `Appearance` refreshed before the reader is built, so the reader
    // and the `Theme` colour read below are both dark.
    QSettings settings(u"Zelk"_s, u"Zelk"_s);
    settings.setValue(u"appearance"_s, u"dark"_s);
    settings.sync();
    Appearance::shared().refresh();
    HandshakeListener images;
    connectTo();
    const MailSummary news = deliver(htmlMail(u"Weekly news"_s, images.authority()), u"Weekly news"_s);
    MailReader reader(app.get());
    reader.resize(800, 600);
    reader.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&reader));
    open(news);
    ASSERT_TRUE(pageLoaded(reader));
    EXPECT_TRUE(reader.roundsCorners());
    const QColor behind = Theme::surface().color();
    // What the screen shows: the page is composed with the window's own painting.
    QImage shown;
    // The bottom left pixel lies outside a rounded corner, and so shows what is behind the card; a
    // page with square corners would paint it white.
    const auto corner = [&] { return shown.pixelColor(0, shown.height() - 1); };
    // A point in the middle, 30 pixels above the bottom edge, which is white only if the page
    // reaches down that far.
    const auto page = [&] { return shown.pixelColor(shown.width() / 2, shown.height() - 30); };
    // The engine paints some time after the page has loaded, so the screen is grabbed again until
    // the page's white appears. The null check comes first because the pixel helpers need an
    // image.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        shown = reader.windowHandle()->screen()->grabWindow(reader.winId()).toImage();
        return !shown.isNull() && page() == QColor(Qt::white);
    }, engineLimitMs)) << page().name().toStdString();
    EXPECT_EQ(corner(), behind) << corner().name().toStdString();

    // Under a reply the page no longer reaches the card's corners.
    reader.action(u"Reply"_s)->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return reader.replyPane() != nullptr; }, engineLimitMs));
    EXPECT_FALSE(reader.roundsCorners());
    // The appearance is shared by the whole process, so light is set again for whatever runs after
    // this test.
    settings.setValue(u"appearance"_s, u"light"_s);
    settings.sync();
    Appearance::shared().refresh();
}

// Putting the first web view into a window that is already shown can make Qt recreate the native
// window, which the user sees as a flicker. The test records the window before the mail opens and
// compares it afterwards.
TEST_F(MailReaderImages, TheFirstHtmlMailOpensInTheSameNativeWindow)
{
    HandshakeListener images;
    connectTo();
    const MailSummary news = deliver(htmlMail(u"Weekly news"_s, images.authority()), u"Weekly news"_s);
    AppEntry::registerScreens();
    AppEntry entry(app.get(), false);
    entry.showWindow();
    QWidget *window = entry.window();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    // Taken once the window is on screen and before any HTML mail, so a later change can only come
    // from what follows.
    const WId shown = window->winId();
    const QWindow *handle = window->windowHandle();

    app->setRoute(Route::mail);
    open(news);
    MailReader *reader = nullptr;
    // The reader belongs to the mail screen that the route brings up, so it is searched for again
    // on each poll until it shows the delivered mail.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        reader = window->findChild<MailReader *>();
        return reader && reader->shownID() == news.id;
    }, engineLimitMs));
    ASSERT_TRUE(pageLoaded(*reader));
    EXPECT_TRUE(reader->htmlView()->isVisible());
    // The web view is visible by now, so the comparison counts. A recreated window would have
    // another native id, and a replaced one another `QWindow`.
    EXPECT_EQ(window->winId(), shown);
    EXPECT_EQ(window->windowHandle(), handle);
    EXPECT_TRUE(window->isVisible());
}

} // namespace zelk::test
