// Collects the links screens hand to the desktop instead of opening them, for its own life.
#pragma once

#include "design/UrlOpener.h"

#include <QList>
#include <QUrl>

namespace zelk::test {

class OpenedLinks
{
public:
    OpenedLinks() : m_previous(UrlOpener::open)
    {
        UrlOpener::open = [this](const QUrl &url) { opened << url; };
    }
    ~OpenedLinks() { UrlOpener::open = m_previous; }
    OpenedLinks(const OpenedLinks &) = delete;
    OpenedLinks &operator=(const OpenedLinks &) = delete;

    QList<QUrl> opened;

private:
    std::function<void(const QUrl &)> m_previous;
};

} // namespace zelk::test
