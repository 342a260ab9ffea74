// Hands a URL to the desktop: a web address to the browser, a file to its default application.
// The one place screens open things outside the application; tests replace `open`. Main thread.
#pragma once

#include <QUrl>
#include <functional>

namespace zelk::UrlOpener {

// QDesktopServices::openUrl unless replaced; whether the desktop managed is not reported.
extern std::function<void(const QUrl &)> open;

} // namespace zelk::UrlOpener
