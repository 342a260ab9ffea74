/*
 * Defines the replaceable hook; its default discards the result of openUrl.
 */
#include "design/UrlOpener.h"

#include <QDesktopServices>

namespace zelk::UrlOpener {

std::function<void(const QUrl &)> open = [](const QUrl &url) { QDesktopServices::openUrl(url); };

} // namespace zelk::UrlOpener
