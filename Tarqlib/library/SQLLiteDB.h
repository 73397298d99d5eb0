// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FileReciever.h"
#include "SQLLiteConnection.h"
#include "SQLLiteDBClient.h"

#include <juce_events/juce_events.h>

#include <memory>

namespace tarq::library
{

/** The library's database file: which file is in use, the checks a file must pass before it is
    used, the statement runner of the message thread and the clients told of changes and problems.

    A file is used only after a real read: it must be an existing file (an empty path would give
    SQLite's private temporary database, a folder is no file), SQLite must read its table list,
    every client must recognise its tables, and a file the user chooses must also pass SQLite's
    quick check. A refused file is never written to; the clients are told why, and the file in
    use stays. Once accepted, the file is switched to the WAL journal where the file system
    allows it, so the search's reads and the message thread's writes never wait for each other.

    Statements are single statements with bound values: execute() refuses a text that holds a
    second statement. Failures are reported to the clients (a damaged file, a failed write).

    Threading: [message thread], except getFile() and openConnection(), which the search worker
    calls. execute() runs under the database lock (re-entrant) on a connection the database keeps
    open for its current file.
*/
class SQLLiteDB : public juce::ChangeBroadcaster,
                  public FileReciever
{
public:
    /** How thoroughly a file is checked: at start-up and on restore the table probes suffice;
        a file the user chooses also passes SQLite's quick check (slow on large files). */
    enum class CheckLevel { startup, chosen };

    /** The outcome of execute(). */
    struct QueryResult
    {
        int resultCode = 0;                         // the last code of prepare or step
        juce::Array<juce::StringArray> rows;        // every row, NULL read as an empty text
        juce::int64 lastInsertId = 0;
        juce::String errorMessage;                  // SQLite's text when the statement failed

        bool wasOk() const noexcept;
    };

    SQLLiteDB();

    /** Uses the file without checking it (tests and the benchmark build their own files). */
    explicit SQLLiteDB (const juce::File& fileToUse);

    ~SQLLiteDB() override;

    //==============================================================================
    /** Whether the file passes the checks for a chosen file. */
    bool acceptsFile (const juce::File& file) override;

    /** Switches to the file when it passes the checks for a chosen file; otherwise the clients
        are told why and the current file stays. */
    void setFile (const juce::File& file) override;

    /** The file in use (empty before the first switch). [any thread] */
    juce::File getFile() const override;

    /** Checks the file at the level and switches to it: true when it is in use afterwards. A
        refusal is reported to the clients and changes nothing. Switching to the file in use
        again only checks it. */
    bool switchToFile (const juce::File& file, CheckLevel level);

    /** The checks of the class comment, with the clients' own; reads the file, never writes. */
    juce::Result checkFile (const juce::File& file, CheckLevel level);

    //==============================================================================
    void addClient (SQLLiteDBClient* client);
    void removeClient (SQLLiteDBClient* client);

    /** Runs one statement with its values on the database's connection, under the lock. A
        failure (prepare, bind or step) is reported to the clients unless quiet is set. */
    QueryResult execute (const juce::String& sql, const SQLValues& values = {},
                         SQLLiteDBClient* client = nullptr, bool quiet = false);

    /** Column 0 of the statement's first row as an integer; -1 when there is no row or the
        statement fails. */
    int queryInt (const juce::String& sql, const SQLValues& values = {});

    /** Whether the statement compiles on the current file (nothing is run). */
    bool isValidStatement (const juce::String& sql);

    /** A new connection to the file in use; null (with the reason) when there is none or it
        cannot be opened. Its owner may move it to another thread. [any thread] */
    std::unique_ptr<SQLLiteConnection> openConnection (juce::Result& result) const;

    /** Tells the clients of a failure met while working on the file: what was being done, and
        SQLite's code and text. A damaged file is named as such. */
    void reportProblem (const juce::String& whatFailed, int resultCode, const juce::String& sqliteMessage);

    /** The client named by the last execute(). */
    SQLLiteDBClient* getCurrentClient() const noexcept  { return currentClient; }
    juce::int64 getLastInsertId() const noexcept        { return lastInsertId; }
    int getLastResultCode() const noexcept              { return lastResultCode; }

    /** Whether the file in use writes its changes through the WAL journal. */
    bool isUsingWal() const noexcept                    { return usingWal; }

    /** The re-entrant database lock. */
    juce::CriticalSection& getLock() noexcept           { return lock; }

private:
    void useFile (const juce::File& file);
    SQLLiteConnection* getHandle();
    void switchToWal();

    mutable juce::SpinLock fileLock;
    juce::File file;                                // guarded by fileLock: the worker reads it

    juce::CriticalSection lock;
    SQLLiteConnection handle;                       // open while a file is in use
    juce::Array<SQLLiteDBClient*> clients;
    SQLLiteDBClient* currentClient = nullptr;
    juce::int64 lastInsertId = 0;
    int lastResultCode = 0;
    bool usingWal = false;

    JUCE_DECLARE_WEAK_REFERENCEABLE (SQLLiteDB)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SQLLiteDB)
};

} // namespace tarq::library
