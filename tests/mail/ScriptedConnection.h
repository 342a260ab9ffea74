// A MailConnection that plays back a fixed list of chunks from the server and records what the
// client sent: for framing cases and hostile replies a real server never sends.
#pragma once

#include "mail/MailConnection.h"
#include "mail/MailError.h"

#include <QList>
#include <memory>

namespace zelk::test {

struct Script
{
    // Each entry is one chunk as the server sends it; nothing stands for a time limit passing.
    QList<std::optional<QByteArray>> chunks;
    QByteArray sent;
    // Where in `sent` TLS began; -1 while it has not.
    qsizetype tlsAt = -1;
    bool closed = false;
};

class ScriptedConnection final : public MailConnection
{
public:
    explicit ScriptedConnection(std::shared_ptr<Script> script) : m_script(std::move(script)) {}

    void send(const QByteArray &bytes) override
    {
        if (m_script->closed)
            throw MailError::cantConnect();
        m_script->sent += bytes;
    }
    std::optional<QByteArray> receive(double) override
    {
        if (m_script->closed)
            throw MailError::cantConnect();
        if (m_script->chunks.isEmpty())
            throw MailError::closed(); // the script's end is the server hanging up
        return m_script->chunks.takeFirst();
    }
    void startTLS() override { m_script->tlsAt = m_script->sent.size(); }
    void close() noexcept override { m_script->closed = true; }

private:
    std::shared_ptr<Script> m_script;
};

// A script and a connection playing it.
inline std::pair<std::shared_ptr<Script>, std::unique_ptr<MailConnection>>
scripted(std::initializer_list<std::optional<QByteArray>> chunks)
{
    auto script = std::make_shared<Script>();
    script->chunks = chunks;
    return {script, std::make_unique<ScriptedConnection>(script)};
}

} // namespace zelk::test
