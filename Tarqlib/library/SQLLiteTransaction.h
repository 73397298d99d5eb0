// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "SQLLiteConnection.h"

#include <memory>

namespace tarq::library
{

class SQLLiteDB;

/** A write transaction on a connection: it begins at once (taking the write lock, waiting out
    the busy timeout) and is rolled back unless commit() succeeds. */
class SQLLiteWriteScope
{
public:
    explicit SQLLiteWriteScope (SQLLiteConnection& connection);

    /** Rolls back when the transaction began and was not committed. */
    ~SQLLiteWriteScope();

    /** Whether the transaction began; when not, getResultCode() says why. */
    bool hasBegun() const noexcept                  { return begun; }

    /** Commits; on failure rolls back. Answers SQLITE_OK or the failing code. */
    int commit();

    void rollback();

    int getResultCode() const noexcept              { return resultCode; }

private:
    SQLLiteConnection& connection;
    bool begun = false;
    int resultCode = 0;

    JUCE_DECLARE_NON_COPYABLE (SQLLiteWriteScope)
};

/** One prepared statement run once or many times with bound values inside one transaction on a
    connection of its own. It commits only when every run succeeded; otherwise it rolls back and
    reports the failure to the database's clients, naming what was being done.

    Threading: [message thread]; the object lives on the stack of one operation.
*/
class SQLLiteTransaction
{
public:
    /** Opens a connection to the database's file, begins the transaction and prepares the
        statement. whatFor names the change for the user ("save the tag"). */
    SQLLiteTransaction (const juce::String& statementText, SQLLiteDB& database, const juce::String& whatFor);

    /** Finishes as commit() does when that has not run. */
    ~SQLLiteTransaction();

    /** Binds the values to the parameters 1, 2, 3 ... and steps the statement once; false (and
        nothing more is run) once any step has failed. */
    bool run (const SQLValues& values);

    /** Commits when everything succeeded, else rolls back; a failure is reported and answered. */
    juce::Result commit();

    bool hasFailed() const noexcept                 { return failedCode != 0; }

    /** The rows that the runs changed so far. */
    int getNumChanges() const noexcept              { return numChanges; }

private:
    void fail (int code);

    juce::WeakReference<SQLLiteDB> database;
    juce::String whatFor;
    std::unique_ptr<SQLLiteConnection> connection;
    std::unique_ptr<SQLLiteWriteScope> scope;
    SQLLiteStatement statement;
    juce::String errorMessage;
    int failedCode = 0;
    int numChanges = 0;
    bool finished = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SQLLiteTransaction)
};

} // namespace tarq::library
