// SPDX-License-Identifier: GPL-3.0-or-later
#include "SQLLiteConnection.h"

#include <sqlite3.h>

#include <atomic>
#include <mutex>

namespace tarq::library
{

namespace
{
    // Wraps SQLite's C handles in two owning classes, so that a statement or connection is
    // released when its object goes. Control runs from open() to prepare(), which hands out a
    // move-only statement; the caller binds, steps and reads columns, and run() and queryInt() do
    // that whole round in one call. Results travel as SQLite codes, and an empty statement or
    // closed connection answers SQLITE_MISUSE or a neutral value instead of reaching SQLite. The
    // statement hook is shared by all connections of the process, while each connection guards its
    // own handle against interrupt().
    std::mutex hookMutex;
    std::function<void (const juce::String&)> statementHook;
    std::atomic<bool> hasStatementHook { false };

    void callStatementHook (const juce::String& sql)
    {
        // The flag spares a prepare the mutex while no hook is set. It is only a hint: the hook
        // may be removed between this load and the lock, so the function is tested again under the
        // mutex.
        if (! hasStatementHook.load (std::memory_order_acquire))
            return;

        // The mutex stays held while the hook runs, so setStatementHook() cannot replace a hook in
        // the middle of a call. A hook must therefore not prepare statements or set a hook itself:
        // std::mutex is not recursive.
        std::lock_guard<std::mutex> guard (hookMutex);

        if (statementHook)
            statementHook (sql);
    }

    // Judges the tail SQLite leaves after the first statement. For "SELECT 1; ;" the tail is " ;"
    // and passes; for "SELECT 1; SELECT 2" it holds letters and does not. A trailing comment does
    // not pass either. Null counts as blank.
    bool isOnlyWhiteSpaceOrSemicolons (const char* text)
    {
        for (; text != nullptr && *text != 0; ++text)
            if (*text != ';' && ! juce::CharacterFunctions::isWhitespace (*text))
                return false;

        return true;
    }
}

//==============================================================================
SQLLiteStatement::SQLLiteStatement (SQLLiteStatement&& other) noexcept
    : statement (std::exchange (other.statement, nullptr))
{
}

SQLLiteStatement& SQLLiteStatement::operator= (SQLLiteStatement&& other) noexcept
{
    // Without this test a self-move would finalize the statement and leave the object empty.
    if (this != &other)
    {
        finalize();
        statement = std::exchange (other.statement, nullptr);
    }

    return *this;
}

SQLLiteStatement::~SQLLiteStatement()
{
    finalize();
}

int SQLLiteStatement::bind (int parameterIndex, const juce::var& value)
{
    if (statement == nullptr)
        return SQLITE_MISUSE;

    if (value.isVoid() || value.isUndefined())
        return sqlite3_bind_null (statement, parameterIndex);

    // A bool is stored as the integer 0 or 1, since SQLite has no type of its own for it.
    if (value.isInt() || value.isBool())
        return sqlite3_bind_int (statement, parameterIndex, (int) value);

    if (value.isInt64())
        return sqlite3_bind_int64 (statement, parameterIndex, (juce::int64) value);

    if (value.isDouble())
        return sqlite3_bind_double (statement, parameterIndex, (double) value);

    // Whatever is no number or void is bound as its text form. SQLITE_TRANSIENT makes SQLite copy
    // the bytes at once, which is needed because this string dies on return, before the statement
    // is stepped.
    const auto text = value.toString();
    return sqlite3_bind_text (statement, parameterIndex, text.toRawUTF8(),
                              (int) text.getNumBytesAsUTF8(), SQLITE_TRANSIENT);
}

int SQLLiteStatement::bindAll (const SQLValues& values)
{
    if (statement == nullptr)
        return SQLITE_MISUSE;

    // Binding does not touch parameters beyond the values given, so without this a reused
    // statement would keep old values there; now they are NULL. A statement that has been stepped
    // needs reset() first, or SQLite refuses the new bindings.
    sqlite3_clear_bindings (statement);

    for (int i = 0; i < values.size(); ++i)
    {
        const int code = bind (i + 1, values.getReference (i));

        if (code != SQLITE_OK)
            return code;
    }

    return SQLITE_OK;
}

int SQLLiteStatement::step()
{
    return statement != nullptr ? sqlite3_step (statement) : SQLITE_MISUSE;
}

void SQLLiteStatement::reset()
{
    if (statement != nullptr)
        sqlite3_reset (statement);
}

int SQLLiteStatement::getColumnCount() const
{
    return statement != nullptr ? sqlite3_column_count (statement) : 0;
}

bool SQLLiteStatement::isColumnNull (int column) const
{
    return statement == nullptr || sqlite3_column_type (statement, column) == SQLITE_NULL;
}

juce::String SQLLiteStatement::getColumnText (int column) const
{
    if (statement == nullptr)
        return {};

    // The text is fetched before its length: this call may convert the value to UTF-8, and
    // sqlite3_column_bytes then gives the size of the converted form. NULL comes back as an empty
    // string, so only isColumnNull() tells the two apart.
    auto* text = reinterpret_cast<const char*> (sqlite3_column_text (statement, column));
    const int numBytes = sqlite3_column_bytes (statement, column);
    return text != nullptr ? juce::String::fromUTF8 (text, numBytes) : juce::String();
}

int SQLLiteStatement::getColumnInt (int column) const
{
    return statement != nullptr ? sqlite3_column_int (statement, column) : 0;
}

juce::int64 SQLLiteStatement::getColumnInt64 (int column) const
{
    return statement != nullptr ? sqlite3_column_int64 (statement, column) : 0;
}

double SQLLiteStatement::getColumnDouble (int column) const
{
    return statement != nullptr ? sqlite3_column_double (statement, column) : 0.0;
}

void SQLLiteStatement::finalize()
{
    // The pointer is nulled as it is handed over, so a second call, or the destructor after an
    // explicit call, does nothing.
    if (statement != nullptr)
        sqlite3_finalize (std::exchange (statement, nullptr));
}

//==============================================================================
SQLLiteConnection::~SQLLiteConnection()
{
    close();
}

juce::Result SQLLiteConnection::open (const juce::File& file, OpenMode mode, int busyTimeoutMs)
{
    // The previous connection goes first, so a failed open leaves this object closed rather than
    // on the old file.
    close();

    if (file.getFullPathName().isEmpty())
        return juce::Result::fail ("no file was named");

    int flags = SQLITE_OPEN_READWRITE;

    if (mode == OpenMode::createFile)
        flags |= SQLITE_OPEN_CREATE;

    sqlite3* opened = nullptr;
    const int code = sqlite3_open_v2 (file.getFullPathName().toRawUTF8(), &opened, flags, nullptr);

    if (code != SQLITE_OK)
    {
        // SQLite usually hands out a handle even when opening fails. It holds the message, which
        // must be copied before the handle is closed.
        auto message = opened != nullptr ? juce::String::fromUTF8 (sqlite3_errmsg (opened)) : describe (code);
        sqlite3_close (opened);
        return juce::Result::fail (message);
    }

    sqlite3_busy_timeout (opened, busyTimeoutMs);
    sqlite3_extended_result_codes (opened, 0);

    const juce::ScopedLock sl (handleLock);
    handle = opened;
    return juce::Result::ok();
}

void SQLLiteConnection::close()
{
    sqlite3* closing = nullptr;

    {
        // The handle is taken out under the lock and closed outside it. An interrupt() from
        // another thread either finishes before this or finds null, so it never touches a
        // connection being closed.
        const juce::ScopedLock sl (handleLock);
        closing = std::exchange (handle, nullptr);
    }

    // Statements left open would keep the connection alive as a zombie; close_v2 frees it with
    // the last of them.
    if (closing != nullptr)
        sqlite3_close_v2 (closing);
}

SQLLiteStatement SQLLiteConnection::prepare (const juce::String& sql, int& resultCode)
{
    if (handle == nullptr)
    {
        resultCode = SQLITE_MISUSE;
        return {};
    }

    callStatementHook (sql);

    sqlite3_stmt* prepared = nullptr;
    const char* tail = nullptr;
    resultCode = sqlite3_prepare_v2 (handle, sql.toRawUTF8(), (int) sql.getNumBytesAsUTF8(), &prepared, &tail);

    if (resultCode != SQLITE_OK)
    {
        sqlite3_finalize (prepared);
        return {};
    }

    if (! isOnlyWhiteSpaceOrSemicolons (tail))
    {
        sqlite3_finalize (prepared);
        resultCode = SQLITE_MISUSE;
        return {};
    }

    // SQLite reports success with a null statement here; the code is changed so that SQLITE_OK
    // from prepare() always comes with a valid statement.
    if (prepared == nullptr)       // only white space or a comment
    {
        resultCode = SQLITE_MISUSE;
        return {};
    }

    return SQLLiteStatement (prepared);
}

int SQLLiteConnection::run (const juce::String& sql, const SQLValues& values)
{
    int code = SQLITE_OK;
    auto statement = prepare (sql, code);

    if (code != SQLITE_OK)
        return code;

    code = statement.bindAll (values);

    if (code != SQLITE_OK)
        return code;

    // Rows are stepped over and dropped; the statement runs to its end even when it yields some.
    do
        code = statement.step();
    while (code == SQLITE_ROW);

    return code;
}

int SQLLiteConnection::queryInt (const juce::String& sql, const SQLValues& values, int fallback)
{
    int code = SQLITE_OK;
    auto statement = prepare (sql, code);

    if (code != SQLITE_OK || statement.bindAll (values) != SQLITE_OK)
        return fallback;

    // A NULL in column 0 reads as 0, not as the fallback, because a row was there.
    return statement.step() == SQLITE_ROW ? statement.getColumnInt (0) : fallback;
}

juce::int64 SQLLiteConnection::getLastInsertId() const
{
    return handle != nullptr ? sqlite3_last_insert_rowid (handle) : 0;
}

juce::String SQLLiteConnection::getErrorMessage() const
{
    return handle != nullptr ? juce::String::fromUTF8 (sqlite3_errmsg (handle)) : juce::String ("no open connection");
}

void SQLLiteConnection::interrupt()
{
    const juce::ScopedLock sl (handleLock);

    if (handle != nullptr)
        sqlite3_interrupt (handle);
}

void SQLLiteConnection::setStatementHook (std::function<void (const juce::String&)> hook)
{
    std::lock_guard<std::mutex> guard (hookMutex);
    statementHook = std::move (hook);
    hasStatementHook.store (statementHook != nullptr, std::memory_order_release);
}

bool SQLLiteConnection::isCorruption (int resultCode) noexcept
{
    // The low byte of an extended code is its primary code: 267 (SQLITE_CORRUPT_VTAB) is 256 + 11,
    // and 11 is SQLITE_CORRUPT. Plain codes pass through unchanged.
    const int primary = resultCode & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

bool SQLLiteConnection::isBusy (int resultCode) noexcept
{
    const int primary = resultCode & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

juce::String SQLLiteConnection::describe (int resultCode)
{
    return juce::String::fromUTF8 (sqlite3_errstr (resultCode));
}

} // namespace tarq::library
