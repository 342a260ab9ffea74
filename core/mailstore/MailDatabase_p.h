// The mail store's SQLite connection: statements bound and stepped in one call, immediate
// transactions, and SQLite's failures as MailError::refused. Values reach SQL only as bound
// parameters; statement texts are fixed or built from fixed fragments, so each text is prepared
// once and its statement kept (reset after every call) for the connection's life.
#pragma once

#include "mail/MailError.h"

#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>

struct sqlite3;
struct sqlite3_stmt;

namespace zelk {

class MailDatabase
{
public:
    using Value = std::variant<QString, qint64, double>;

    // One result row, valid during the row function only.
    class Row
    {
    public:
        explicit Row(sqlite3_stmt *statement) : m_statement(statement) {}
        QString text(int column) const;
        qint64 integer(int column) const;
        double real(int column) const;

    private:
        sqlite3_stmt *m_statement;
    };

    // Opens (creating) the file read-write in the serialized threading mode with the busy time-out.
    // Throws MailError::refused("database") when the file cannot be opened.
    explicit MailDatabase(const QString &path);
    ~MailDatabase();
    MailDatabase(const MailDatabase &) = delete;
    MailDatabase &operator=(const MailDatabase &) = delete;

    static constexpr int busyTimeoutMilliseconds = 4000;

    // Runs one statement; `row` sees every result row. Throws MailError::refused with SQLite's
    // message for the connection.
    void query(std::string_view sql, const QList<Value> &values, const std::function<void(const Row &)> &row);
    void write(std::string_view sql, const QList<Value> &values = {}) { query(sql, values, {}); }
    // Several statements separated by ";", without parameters (the schema).
    void script(const char *sql);

    // BEGIN IMMEDIATE, the body, COMMIT; ROLLBACK (its own failure ignored) when the body or the
    // commit throws, and the error passed on.
    template<typename Body>
    void transaction(Body &&body)
    {
        write("BEGIN IMMEDIATE");
        try {
            body();
            write("COMMIT");
        } catch (...) {
            rollback();
            throw;
        }
    }

    // Checkpoints of the write-ahead log run on a thread of their own with their own connection,
    // so a writer never waits for the disk flushes they make: a commit asks for one once the
    // log holds this many pages (32 MB).
    void checkpointInBackground();
    static constexpr int checkpointPages = 8192;

    // Statements kept at most; past it the cache starts again (texts built from fragments are
    // few, but nothing should grow without bound).
    static constexpr size_t maxStatements = 64;

private:
    struct Statement
    {
        sqlite3_stmt *handle = nullptr;
        bool inUse = false; // a row function running the same text again gets a statement of its own
    };
    class Use;
    class Checkpointer;

    MailError failure() const;
    void rollback() noexcept;
    void clearStatements() noexcept;

    sqlite3 *m_database = nullptr;
    QString m_path;
    std::unique_ptr<Checkpointer> m_checkpointer;
    std::unordered_map<std::string, std::unique_ptr<Statement>> m_statements;
};

} // namespace zelk
