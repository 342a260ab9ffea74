// The HTML body of a received mail in a locked-down web view: the markup goes unchanged into a
// fixed light page whose content security policy allows inline styles, data: images and fonts
// and, only while images are shown, https images; scripts are off; the view has an off-the-record
// profile of its own. The page is served by this view's own scheme at a fresh address per load,
// and nothing else loads or navigates: link clicks go to the opener (web and mail addresses
// only, a mail address with only its to, cc, bcc, subject and body). Main thread only.
#pragma once

#include <QUrl>
#include <QWebEngineView>
#include <functional>
#include <optional>

class QWebEngineProfile;

namespace zelk {

class MailHtmlView : public QWebEngineView
{
    Q_OBJECT

public:
    static constexpr char scheme[] = "zelk-mail";

    // Registers the view's scheme; before the application object exists.
    static void prepareEngine();
    // A web view in a window that draws without GL switches it to GL, which destroys its native
    // window and makes it again: the window flickers and the window manager places it anew.
    // Given before the window is first shown, this gives it that surface from the start (on a
    // desktop platform where GL works, the only one where a web view would switch it).
    static void prepareWindow(QWidget *window);

    explicit MailHtmlView(QWidget *parent = nullptr);
    ~MailHtmlView() override;

    // The whole page for a mail's HTML. Pure.
    static QString pageText(const QString &html, bool showsImages);
    // What a clicked link hands over: web and mail addresses (a mail address reduced to its
    // recipients, subject and body), nothing for any other scheme.
    static std::optional<QUrl> outside(const QUrl &url);

    // Shows the mail; loads only when the page text changed.
    void showMail(const QString &html, bool showsImages);
    // The page text most recently loaded; "" before the first.
    const QString &loaded() const { return m_loaded; }
    // The address the current page is served at.
    const QUrl &pageUrl() const { return m_pageUrl; }
    bool showsImages() const { return m_showsImages; }
    QWebEngineProfile *profile() const { return m_profile; }
    // Loads started.
    int loads() const { return m_loads; }

    // Receives the links clicked; UrlOpener unless replaced.
    std::function<void(const QUrl &)> opener;

    // The navigation decision: the main frame's load of the current page, and nothing else.
    bool accepts(const QUrl &url, int navigationType, bool isMainFrame);
    // A clicked link: hands it over when it may leave; never navigates.
    void clicked(const QUrl &url);

private:
    class Page;
    class Handler;
    class Interceptor;
    friend class Handler;

    QWebEngineProfile *m_profile;
    Page *m_page;
    Handler *m_handler;
    Interceptor *m_interceptor;
    QString m_loaded;
    QByteArray m_bytes;
    QUrl m_pageUrl;
    bool m_showsImages = false;
    int m_loads = 0;
};

} // namespace zelk
