// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <functional>

struct sqlite3;
struct sqlite3_stmt;

namespace tarq::library
{

/** The values bound to a statement's parameters 1, 2, 3 ... in order: integers (int, int64,
    bool), doubles, texts, and void for NULL. */
using SQLValues = juce::Array<juce::var>;

/** One prepared statement of a connection. Texts go to SQLite and come back as UTF-8 with their
    byte length, so every text survives byte for byte. Owned by one thread at a time. */
class SQLLiteStatement
{
public:
    SQLLiteStatement() = default;
    SQLLiteStatement (SQLLiteStatement&& other) noexcept;
    SQLLiteStatement& operator= (SQLLiteStatement&& other) noexcept;
    ~SQLLiteStatement();

    bool isValid() const noexcept                   { return statement != nullptr; }

    /** Binds one value to a parameter (1 is the first); answers SQLite's code. */
    int bind (int parameterIndex, const juce::var& value);

    /** Clears the bindings and binds the values to the parameters 1 ... n; the first failing
        code, else SQLITE_OK. */
    int bindAll (const SQLValues& values);

    /** One step: SQLITE_ROW, SQLITE_DONE or an error code. */
    int step();

    /** Resets the statement for another run (the bindings stay). */
    void reset();

    int getColumnCount() const;
    bool isColumnNull (int column) const;
    juce::String getColumnText (int column) const;
    int getColumnInt (int column) const;
    juce::int64 getColumnInt64 (int column) const;
    double getColumnDouble (int column) const;

    /** Finalizes the statement; it is invalid afterwards. */
    void finalize();

private:
    friend class SQLLiteConnection;
    explicit SQLLiteStatement (sqlite3_stmt* prepared) noexcept : statement (prepared) {}

    sqlite3_stmt* statement = nullptr;

    JUCE_DECLARE_NON_COPYABLE (SQLLiteStatement)
};

/** One connection to a database file, opened for reading and writing, with a busy timeout, so
    that a write which meets another connection's lock waits for it instead of failing at once.
    Statement texts are single statements: a text that holds more than one is refused.

    Threading: a connection belongs to one thread at a time; interrupt() may be called from any
    thread while the connection is open.
*/
class SQLLiteConnection
{
public:
    /** Whether open() may create a missing file. */
    enum class OpenMode { existingFile, createFile };

    SQLLiteConnection() = default;
    ~SQLLiteConnection();

    /** Opens the file (closing the previous one) with the busy timeout set; a failure says why.
        An empty path is refused: SQLite would answer it with a private temporary database. */
    juce::Result open (const juce::File& file, OpenMode mode, int busyTimeoutMs);

    void close();

    bool isOpen() const noexcept                    { return handle != nullptr; }
    sqlite3* getHandle() const noexcept             { return handle; }

    /** Prepares one statement. A text with a second statement after the first (anything but
        white space and semicolons) is refused with SQLITE_MISUSE. The code lands in resultCode. */
    SQLLiteStatement prepare (const juce::String& sql, int& resultCode);

    /** Prepares, binds and steps one statement until it has no more rows, then finalizes it;
        answers the last code (SQLITE_DONE on success). */
    int run (const juce::String& sql, const SQLValues& values = {});

    /** Runs the statement and answers column 0 of its first row as an integer, or the fallback
        when there is no row or the statement fails. */
    int queryInt (const juce::String& sql, const SQLValues& values, int fallback);

    juce::int64 getLastInsertId() const;

    /** The text of the connection's last error. */
    juce::String getErrorMessage() const;

    /** Makes a running statement of this connection end with SQLITE_INTERRUPT. [any thread] */
    void interrupt();

    /** A hook that sees every statement text that any connection prepares (tests use it to show
        that values are bound, never pasted into texts). Null removes it. [any thread] */
    static void setStatementHook (std::function<void (const juce::String& sql)> hook);

    /** Whether the code is one of SQLite's "the file is not a (healthy) database" codes. */
    static bool isCorruption (int resultCode) noexcept;

    /** Whether the code says another connection holds a lock (busy or locked). */
    static bool isBusy (int resultCode) noexcept;

    /** SQLite's English text for a result code. */
    static juce::String describe (int resultCode);

private:
    sqlite3* handle = nullptr;
    juce::CriticalSection handleLock;           // guards handle against interrupt() from other threads

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SQLLiteConnection)
};

} // namespace tarq::library
