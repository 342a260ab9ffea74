// The mail store's SQLite connection: statements prepared, bound, stepped and finalized in one
// call, immediate transactions, and SQLite's failures as MailError::refused. Values reach SQL
// only as bound parameters; statement texts are fixed or built from fixed fragments.
#pragma once

#include "mail/MailError.h"

#include <QList>
#include <QString>
#include <functional>
#include <string_view>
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

private:
    MailError failure() const;
    void rollback() noexcept;

    sqlite3 *m_database = nullptr;
};

} // namespace zelk
