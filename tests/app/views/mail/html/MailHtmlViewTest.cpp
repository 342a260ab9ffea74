// The HTML mail view on the real web engine (xvfb-run): the exact page text, fixtures that try
// every way a mail reaches out (scripts, handlers, pixels, style sheets, fonts, frames, refresh,
// base, prefetching, pings, forms) against a listening loopback port that must see nothing,
// https images only once they are shown, real clicks on links, and loads only on a change.
#include "TestSupport.h"

#include "views/mail/MailHtmlView.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <algorithm>
#include <gtest/gtest.h>

using namespace zelk;
using namespace zelk::test;
using namespace Qt::Literals::StringLiterals;

void zelk::test::beforeApplication()
{
    MailHtmlView::prepareEngine();
}

namespace {

constexpr int engineLimitMs = 60000;

// A loopback port that keeps every connection it is offered and what came over it.
class Listener
{
public:
    Listener()
    {
        EXPECT_TRUE(m_server.listen(QHostAddress::LocalHost));
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                ++m_connections;
                QObject::connect(socket, &QTcpSocket::readyRead, [this, socket] { m_bytes += socket->readAll(); });
            }
        });
    }
    QString authority() const { return u"127.0.0.1:%1"_s.arg(m_server.serverPort()); }
    int connections() const { return m_connections; }
    const QByteArray &bytes() const { return m_bytes; }

private:
    QTcpServer m_server;
    int m_connections = 0;
    QByteArray m_bytes;
};

class MailHtmlViewTest : public testing::Test
{
protected:
    void SetUp() override
    {
        view = std::make_unique<MailHtmlView>();
        view->resize(900, 700);
        view->opener = [this](const QUrl &url) { opened << url; };
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    }
    // Shows the mail and waits for its own load to end (a cancelled navigation ends too).
    bool show(const QString &html, bool images)
    {
        bool loaded = false;
        QMetaObject::Connection done = QObject::connect(view.get(), &QWebEngineView::loadFinished, [&](bool ok) {
            loaded = loaded || (ok && view->page()->url() == view->pageUrl());
        });
        const int before = view->loads();
        view->showMail(html, images);
        const bool shown = view->loads() == before || QTest::qWaitFor([&] { return loaded; }, engineLimitMs);
        QObject::disconnect(done);
        return shown && settled();
    }
    // A round trip through the page in the application's world (the page's own scripts are off).
    QVariant evaluate(const QString &script)
    {
        QVariant result;
        bool done = false;
        view->page()->runJavaScript(script, QWebEngineScript::ApplicationWorld, [&](const QVariant &value) {
            result = value;
            done = true;
        });
        EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, engineLimitMs)) << script.toStdString();
        return result;
    }
    bool settled() { return evaluate(u"document.readyState"_s).toString() == u"complete"_s; }
    QString fixtureHtml(const QString &name)
    {
        QString html = QString::fromUtf8(fixture(u"html/"_s + name));
        html.replace(u"@HTTP@"_s, http.authority());
        html.replace(u"@HTTPS@"_s, https.authority());
        return html;
    }
    // Clicks the element with this id where it is on screen, along the real mouse path.
    void clickElement(const QString &id)
    {
        const QVariantList box = evaluate(u"(() => { const r = document.getElementById('%1').getBoundingClientRect();"
                                          " return [r.left + r.width / 2, r.top + r.height / 2]; })()"_s.arg(id))
                                     .toList();
        ASSERT_EQ(box.size(), 2) << id.toStdString();
        QWidget *surface = view->focusProxy();
        ASSERT_TRUE(surface);
        const QPoint at(qRound(box[0].toDouble()), qRound(box[1].toDouble()));
        QTest::mouseMove(surface, at);
        QTest::mouseClick(surface, Qt::LeftButton, {}, at);
    }
    // Clicks `id`, then the sentinel link: once the sentinel arrived, the first click was decided.
    // A mailto: link leaves through the engine's external-protocol path, which may answer after a
    // later click: what `id` should open is waited for before the sentinel is clicked.
    // What the first click handed to the opener; `opened` keeps it too.
    QList<QUrl> clicksOf(const QString &id, const QList<QUrl> &awaited = {})
    {
        opened.clear();
        clickElement(id);
        EXPECT_TRUE(QTest::qWaitFor([&] {
            return std::all_of(awaited.begin(), awaited.end(), [&](const QUrl &url) { return opened.contains(url); });
        }, engineLimitMs));
        clickElement(u"sentinel"_s);
        EXPECT_TRUE(QTest::qWaitFor([&] { return opened.contains(QUrl(u"https://sentinel.example/"_s)); }, engineLimitMs));
        opened.removeAll(QUrl(u"https://sentinel.example/"_s));
        return opened;
    }

    Listener http;
    Listener https;
    std::unique_ptr<MailHtmlView> view;
    QList<QUrl> opened;
};

struct FixtureCase
{
    const char *name;
    const char *file;
    const char *click; // an element to click, or nothing
};

void PrintTo(const FixtureCase &row, std::ostream *out)
{
    *out << row.name;
}

class MailHtmlViewFixtures : public MailHtmlViewTest, public testing::WithParamInterface<FixtureCase>
{
};

} // namespace

TEST(MailHtmlView, PageTextIsTheGoldenPageForBothFlags)
{
    EXPECT_EQ(MailHtmlView::pageText(u"<p>Olá</p>"_s, false), QString::fromUtf8(fixture(u"page-blocked.html"_s)));
    EXPECT_EQ(MailHtmlView::pageText(u"<p>Olá</p>"_s, true), QString::fromUtf8(fixture(u"page-images.html"_s)));
    EXPECT_TRUE(MailHtmlView::pageText(QString(), false).endsWith(u"</head><body></body></html>"_s));
}

TEST(MailHtmlView, OnlyWebAndMailAddressesLeaveAndMailOnesKeepOnlyTheirFields)
{
    EXPECT_EQ(MailHtmlView::outside(QUrl(u"https://example.com/a?b=1#c"_s)), QUrl(u"https://example.com/a?b=1#c"_s));
    EXPECT_EQ(MailHtmlView::outside(QUrl(u"http://example.com/"_s)), QUrl(u"http://example.com/"_s));
    EXPECT_EQ(MailHtmlView::outside(QUrl(u"mailto:ana@example.com?subject=Ol%C3%A1&attach=/etc/passwd&Body=Hi%20there&x-extra=1"_s)),
              QUrl(u"mailto:ana@example.com?subject=Ol%C3%A1&Body=Hi%20there"_s));
    EXPECT_EQ(MailHtmlView::outside(QUrl(u"mailto:ana@example.com?ATTACHMENT=~/.ssh/id_rsa"_s)), QUrl(u"mailto:ana@example.com"_s));
    EXPECT_EQ(MailHtmlView::outside(QUrl(u"mailto:?to=a@x.com&cc=b@x.com&bcc=c@x.com"_s)),
              QUrl(u"mailto:?to=a@x.com&cc=b@x.com&bcc=c@x.com"_s));
    for (const char *other : {"tel:+123", "file:///etc/passwd", "javascript:alert(1)", "ftp://example.com/", "zelk-mail:x",
                              "data:text/html,hi", "sms:123"})
        EXPECT_EQ(MailHtmlView::outside(QUrl(QString::fromLatin1(other))), std::nullopt) << other;
}

TEST_P(MailHtmlViewFixtures, NothingRunsAndNoPortSeesAConnection)
{
    ASSERT_TRUE(show(fixtureHtml(QString::fromLatin1(GetParam().file)), false));
    if (GetParam().click)
        clicksOf(QString::fromLatin1(GetParam().click));
    EXPECT_EQ(evaluate(u"document.getElementById('mark').textContent"_s).toString(), u"untouched"_s);
    EXPECT_EQ(evaluate(u"document.title"_s).toString(), QString());
    EXPECT_EQ(view->page()->url(), view->pageUrl()) << view->page()->url().toString().toStdString();
    EXPECT_EQ(http.connections(), 0) << http.bytes().toStdString();
    EXPECT_EQ(http.bytes(), QByteArray());
    // Only the ping fixture's https link may leave (to the opener, never with its ping).
    for (const QUrl &url : std::as_const(opened))
        EXPECT_EQ(url, QUrl(u"https://example.com/pinged"_s));
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, MailHtmlViewFixtures,
    testing::Values(FixtureCase{"Script", "script.html", nullptr}, FixtureCase{"Onload", "onload.html", nullptr},
                    FixtureCase{"JavascriptLink", "javascript-link.html", "js"},
                    FixtureCase{"TrackingPixel", "tracking-pixel.html", nullptr},
                    FixtureCase{"CSSUrl", "css-url.html", nullptr}, FixtureCase{"CSSImport", "css-import.html", nullptr},
                    FixtureCase{"Fonts", "fonts.html", nullptr}, FixtureCase{"Frames", "iframe.html", nullptr},
                    FixtureCase{"MetaRefresh", "meta-refresh.html", nullptr}, FixtureCase{"Base", "base.html", nullptr},
                    FixtureCase{"Prefetch", "prefetch.html", nullptr}, FixtureCase{"Ping", "ping.html", "ping"},
                    FixtureCase{"PostedForm", "form.html", "submit"}),
    [](const testing::TestParamInfo<FixtureCase> &info) { return std::string(info.param.name); });

// A preconnect hint may open a bare connection that no engine setting or request rule stops;
// no request, not a byte, goes over it.
TEST_F(MailHtmlViewTest, APreconnectHintSendsNoBytes)
{
    ASSERT_TRUE(show(fixtureHtml(u"preconnect.html"_s), false));
    ASSERT_TRUE(show(u"<p>next</p>"_s, false));
    EXPECT_EQ(http.bytes(), QByteArray());
    std::printf("preconnect: %d connection(s) to the hinted port\n", http.connections());
}

TEST_F(MailHtmlViewTest, HttpsImagesConnectOnlyOnceShownHttpOnesNeverDataOnesAtOnce)
{
    const QString html = u"<img id=\"data\" src=\"data:image/gif;base64,R0lGODlhAQABAIAAAP///wAAACH5BAEAAAAALAAAAAABAAEAAAICRAEAOw==\">"
                         "<img id=\"secure\" src=\"https://%1/pixel.png\"><img id=\"plain\" src=\"http://%2/pixel.png\">"_s
                             .arg(https.authority(), http.authority());
    ASSERT_TRUE(show(html, false));
    EXPECT_EQ(evaluate(u"document.getElementById('data').naturalWidth"_s).toInt(), 1);
    EXPECT_EQ(https.connections(), 0);
    EXPECT_EQ(http.connections(), 0);

    view->showMail(html, true);
    EXPECT_TRUE(QTest::qWaitFor([&] { return https.bytes().startsWith('\x16'); }, engineLimitMs))
        << "no TLS handshake reached the https port";
    EXPECT_EQ(view->loads(), 2);
    EXPECT_TRUE(view->showsImages());
    EXPECT_EQ(evaluate(u"document.getElementById('data').naturalWidth"_s).toInt(), 1);
    EXPECT_EQ(http.connections(), 0);
}

TEST_F(MailHtmlViewTest, RealClicksHandWebAndMailLinksToTheOpenerAndNothingElse)
{
    const QString html = uR"(<p><a id="https" href="https://example.com/page">https</a></p>
<p><a id="http" href="http://example.com/plain">http</a></p>
<p><a id="mailto" href="mailto:ana@example.com?subject=Hi&attach=/etc/passwd">mailto</a></p>
<p><a id="blank" href="https://example.com/new" target="_blank">new window</a></p>
<p><a id="tel" href="tel:+15551234">tel</a></p>
<p><a id="file" href="file:///etc/passwd">file</a></p>
<p id="top"><a id="fragment" href="#top">top</a></p>
<p><a id="sentinel" href="https://sentinel.example/">sentinel</a></p>)"_s;
    ASSERT_TRUE(show(html, false));
    const QUrl page = view->pageUrl();
    for (const auto &[id, url] : {std::pair{u"https"_s, QUrl(u"https://example.com/page"_s)},
                                  std::pair{u"http"_s, QUrl(u"http://example.com/plain"_s)},
                                  std::pair{u"mailto"_s, QUrl(u"mailto:ana@example.com?subject=Hi"_s)},
                                  std::pair{u"blank"_s, QUrl(u"https://example.com/new"_s)}})
        EXPECT_EQ(clicksOf(id, {url}), QList<QUrl>{url}) << id.toStdString();
    EXPECT_EQ(clicksOf(u"tel"_s), QList<QUrl>{});
    EXPECT_EQ(clicksOf(u"file"_s), QList<QUrl>{});
    EXPECT_EQ(clicksOf(u"fragment"_s), QList<QUrl>{});
    // The mail stays displayed; "#top" only moved within it.
    EXPECT_EQ(view->pageUrl(), page);
    EXPECT_EQ(view->page()->url().adjusted(QUrl::RemoveFragment), page) << view->page()->url().toString().toStdString();
    EXPECT_EQ(view->loads(), 1);
    EXPECT_EQ(evaluate(u"document.getElementById('https').textContent"_s).toString(), u"https"_s);
}

TEST_F(MailHtmlViewTest, TheSameTextAgainStartsNoLoadAndABigPageShowsItsLastLine)
{
    ASSERT_TRUE(show(u"<p>One</p>"_s, false));
    const QUrl first = view->pageUrl();
    ASSERT_TRUE(show(u"<p>One</p>"_s, false));
    EXPECT_EQ(view->loads(), 1);
    EXPECT_EQ(view->pageUrl(), first);

    QString big;
    const QString line = u"<p>Newsletter paragraph with enough words to make the page long, again and again.</p>\n"_s;
    while (big.size() < 3 * 1024 * 1024)
        big += line;
    big += u"<p id=\"last\">The last line</p>"_s;
    ASSERT_TRUE(show(big, false));
    EXPECT_EQ(view->loads(), 2);
    EXPECT_NE(view->pageUrl(), first);
    EXPECT_EQ(evaluate(u"document.getElementById('last').textContent"_s).toString(), u"The last line"_s);
}
