#include "mailstore/MailDatabase_p.h"

#include <sqlite3.h>

#include <condition_variable>
#include <mutex>
#include <stop_token>
#include <thread>
#include <vector>

namespace zelk {

QString MailDatabase::Row::text(int column) const
{
    const auto *bytes = reinterpret_cast<const char *>(sqlite3_column_text(m_statement, column));
    return bytes ? QString::fromUtf8(bytes, sqlite3_column_bytes(m_statement, column)) : QString();
}

qint64 MailDatabase::Row::integer(int column) const
{
    return sqlite3_column_int64(m_statement, column);
}

double MailDatabase::Row::real(int column) const
{
    return sqlite3_column_double(m_statement, column);
}

MailDatabase::MailDatabase(const QString &path) : m_path(path)
{
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX;
    if (sqlite3_open_v2(path.toUtf8().constData(), &m_database, flags, nullptr) != SQLITE_OK) {
        sqlite3_close_v2(m_database);
        m_database = nullptr;
        throw MailError::refused(QStringLiteral("database"));
    }
    sqlite3_busy_timeout(m_database, busyTimeoutMilliseconds);
}

// The checkpoint thread: it waits for asks, opens its connection at the first one, and runs
// passive checkpoints (they never block the writer, and give up while another checkpoint runs).
class MailDatabase::Checkpointer
{
public:
    explicit Checkpointer(const QString &path)
        : m_path(path.toUtf8()), m_thread([this](std::stop_token stop) { run(stop); })
    {
    }
    ~Checkpointer()
    {
        m_thread.request_stop();
        m_thread.join();
    }
    Checkpointer(const Checkpointer &) = delete;
    Checkpointer &operator=(const Checkpointer &) = delete;

    // On the writer's thread, after each commit, with the log's size in pages.
    void committed(int pages)
    {
        // Asks while one runs come to one more checkpoint; once one has copied the whole log,
        // the next write starts the log again and the asks stop.
        if (pages < checkpointPages)
            return;
        {
            std::lock_guard guard(m_lock);
            m_asked = true;
        }
        m_wake.notify_one();
    }

private:
    void run(std::stop_token stop)
    {
        sqlite3 *database = nullptr;
        for (;;) {
            {
                std::unique_lock lock(m_lock);
                if (!m_wake.wait(lock, stop, [this] { return m_asked; }))
                    break;
                m_asked = false;
            }
            if (!database) {
                if (sqlite3_open_v2(m_path.constData(), &database, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) !=
                    SQLITE_OK) {
                    sqlite3_close_v2(database);
                    database = nullptr;
                    continue; // the next ask tries again
                }
            }
            sqlite3_wal_checkpoint_v2(database, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        }
        sqlite3_close_v2(database);
    }

    const QByteArray m_path;
    std::mutex m_lock;
    std::condition_variable_any m_wake;
    bool m_asked = false;
    std::jthread m_thread; // last: it starts once the rest is ready
};

void MailDatabase::checkpointInBackground()
{
    if (m_checkpointer)
        return;
    m_checkpointer = std::make_unique<Checkpointer>(m_path);
    // The hook takes the place of SQLite's own checkpoint after commits.
    sqlite3_wal_hook(
        m_database,
        [](void *checkpointer, sqlite3 *, const char *, int pages) {
            static_cast<Checkpointer *>(checkpointer)->committed(pages);
            return SQLITE_OK;
        },
        m_checkpointer.get());
}

MailDatabase::~MailDatabase()
{
    // The checkpoint thread ends first; closing the last connection checkpoints what is left.
    if (m_checkpointer) {
        sqlite3_wal_hook(m_database, nullptr, nullptr);
        m_checkpointer.reset();
    }
    clearStatements();
    sqlite3_close_v2(m_database);
}

MailError MailDatabase::failure() const
{
    return MailError::refused(QString::fromUtf8(sqlite3_errmsg(m_database)));
}

// The statement of one call: the kept one for the text (reset and its bindings cleared when the
// call leaves, on success and on error alike), or a fresh one finalized afterwards while the kept
// one is still running (a row function querying the same text).
class MailDatabase::Use
{
public:
    Use(MailDatabase &database, std::string_view sql)
    {
        const auto found = database.m_statements.find(std::string(sql));
        if (found != database.m_statements.end() && !found->second->inUse) {
            m_kept = found->second.get();
            m_kept->inUse = true;
            m_handle = m_kept->handle;
            return;
        }
        if (sqlite3_prepare_v3(database.m_database, sql.data(), int(sql.size()),
                               found == database.m_statements.end() ? SQLITE_PREPARE_PERSISTENT : 0, &m_handle,
                               nullptr) != SQLITE_OK) {
            sqlite3_finalize(m_handle);
            throw database.failure();
        }
        if (found != database.m_statements.end())
            return;
        if (database.m_statements.size() >= maxStatements)
            database.clearStatements();
        auto kept = std::make_unique<Statement>(Statement{m_handle, true});
        m_kept = kept.get();
        database.m_statements.emplace(std::string(sql), std::move(kept));
    }
    ~Use()
    {
        if (!m_kept) {
            sqlite3_finalize(m_handle);
            return;
        }
        sqlite3_reset(m_handle);
        sqlite3_clear_bindings(m_handle);
        m_kept->inUse = false;
    }
    Use(const Use &) = delete;
    Use &operator=(const Use &) = delete;

    sqlite3_stmt *handle() const { return m_handle; }

private:
    sqlite3_stmt *m_handle = nullptr;
    Statement *m_kept = nullptr;
};

void MailDatabase::clearStatements() noexcept
{
    // A statement still running stays owned by its call: it leaves the cache as a fresh one would.
    for (auto it = m_statements.begin(); it != m_statements.end();) {
        if (it->second->inUse) {
            ++it;
            continue;
        }
        sqlite3_finalize(it->second->handle);
        it = m_statements.erase(it);
    }
}

void MailDatabase::query(std::string_view sql, const QList<Value> &values, const std::function<void(const Row &)> &row)
{
    // Texts are bound without a copy: their bytes live until the statement is reset.
    std::vector<QByteArray> texts;
    texts.reserve(size_t(values.size()));
    const Use use(*this, sql);
    sqlite3_stmt *statement = use.handle();
    for (int i = 0; i < values.size(); ++i) {
        const Value &value = values[i];
        int status = SQLITE_OK;
        if (const auto *text = std::get_if<QString>(&value)) {
            const QByteArray &bytes = texts.emplace_back(text->toUtf8());
            status = sqlite3_bind_text64(statement, i + 1, bytes.constData(), sqlite3_uint64(bytes.size()),
                                         SQLITE_STATIC, SQLITE_UTF8);
        } else if (const auto *integer = std::get_if<qint64>(&value)) {
            status = sqlite3_bind_int64(statement, i + 1, *integer);
        } else {
            status = sqlite3_bind_double(statement, i + 1, std::get<double>(value));
        }
        if (status != SQLITE_OK)
            throw failure();
    }
    const Row current(statement);
    for (;;) {
        const int status = sqlite3_step(statement);
        if (status == SQLITE_DONE)
            return;
        if (status != SQLITE_ROW)
            throw failure();
        if (row)
            row(current);
    }
}

void MailDatabase::script(const char *sql)
{
    if (sqlite3_exec(m_database, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        throw failure();
}

void MailDatabase::rollback() noexcept
{
    sqlite3_exec(m_database, "ROLLBACK", nullptr, nullptr, nullptr);
}

} // namespace zelk
