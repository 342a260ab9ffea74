#include "mailstore/MailDatabase_p.h"

#include <sqlite3.h>

namespace zelk {

namespace {

struct Finalizer
{
    sqlite3_stmt *statement;
    ~Finalizer() { sqlite3_finalize(statement); }
};

} // namespace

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

MailDatabase::MailDatabase(const QString &path)
{
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX;
    if (sqlite3_open_v2(path.toUtf8().constData(), &m_database, flags, nullptr) != SQLITE_OK) {
        sqlite3_close_v2(m_database);
        m_database = nullptr;
        throw MailError::refused(QStringLiteral("database"));
    }
    sqlite3_busy_timeout(m_database, busyTimeoutMilliseconds);
}

MailDatabase::~MailDatabase()
{
    sqlite3_close_v2(m_database);
}

MailError MailDatabase::failure() const
{
    return MailError::refused(QString::fromUtf8(sqlite3_errmsg(m_database)));
}

void MailDatabase::query(std::string_view sql, const QList<Value> &values, const std::function<void(const Row &)> &row)
{
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(m_database, sql.data(), int(sql.size()), &statement, nullptr) != SQLITE_OK)
        throw failure();
    const Finalizer finalizer{statement};
    for (int i = 0; i < values.size(); ++i) {
        const Value &value = values[i];
        int status = SQLITE_OK;
        if (const auto *text = std::get_if<QString>(&value)) {
            const QByteArray bytes = text->toUtf8();
            status = sqlite3_bind_text64(statement, i + 1, bytes.constData(), sqlite3_uint64(bytes.size()),
                                         SQLITE_TRANSIENT, SQLITE_UTF8);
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
