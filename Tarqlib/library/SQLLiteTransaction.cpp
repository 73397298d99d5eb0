// SPDX-License-Identifier: GPL-3.0-or-later
#include "SQLLiteTransaction.h"

#include "SQLLiteDB.h"

#include <sqlite3.h>

namespace tarq::library
{

// Write scopes and one-statement transactions over SQLite, where whatever is not committed is
// rolled back. A transaction opens its own connection, begins the scope on it and prepares the
// statement; each run binds, steps and adds up changed rows. A failure is kept until commit, which
// the destructor also calls, and is then passed to the database's clients.
SQLLiteWriteScope::SQLLiteWriteScope (SQLLiteConnection& connectionToUse)
    : connection (connectionToUse)
{
    // IMMEDIATE takes the write lock now: a transaction that only reads first and then writes
    // could meet a writer in between and fail without waiting.
    resultCode = connection.run ("BEGIN IMMEDIATE TRANSACTION");
    begun = resultCode == SQLITE_DONE;

    if (begun)
        resultCode = SQLITE_OK;
}

SQLLiteWriteScope::~SQLLiteWriteScope()
{
    rollback();
}

int SQLLiteWriteScope::commit()
{
    // After a failed begin this answers the begin's own code; after an earlier commit or rollback
    // it answers SQLITE_MISUSE.
    if (! begun)
        return resultCode != SQLITE_OK ? resultCode : SQLITE_MISUSE;

    const int code = connection.run ("COMMIT");

    if (code == SQLITE_DONE)
    {
        begun = false;
        resultCode = SQLITE_OK;
        return SQLITE_OK;
    }

    resultCode = code;
    // SQLite can leave the transaction open when COMMIT fails, for instance on a busy database, so
    // it is ended here.
    rollback();
    return code;
}

void SQLLiteWriteScope::rollback()
{
    if (begun && connection.isOpen())
        connection.run ("ROLLBACK");

    begun = false;
}

//==============================================================================
SQLLiteTransaction::SQLLiteTransaction (const juce::String& statementText, SQLLiteDB& db, const juce::String& what)
    : database (&db), whatFor (what)
{
    juce::Result opened = juce::Result::ok();
    connection = db.openConnection (opened);

    if (connection == nullptr)
    {
        errorMessage = opened.getErrorMessage();
        failedCode = SQLITE_CANTOPEN;
        return;
    }

    scope = std::make_unique<SQLLiteWriteScope> (*connection);

    if (! scope->hasBegun())
    {
        fail (scope->getResultCode());
        return;
    }

    int code = SQLITE_OK;
    statement = connection->prepare (statementText, code);

    if (code != SQLITE_OK)
        fail (code);
}

SQLLiteTransaction::~SQLLiteTransaction()
{
    commit();
}

bool SQLLiteTransaction::run (const SQLValues& values)
{
    if (hasFailed() || finished)
        return false;

    int code = statement.bindAll (values);

    if (code == SQLITE_OK)
    {
        // SQLite refuses new bindings on a statement that is still mid-run, so the reset after the
        // step readies it for the next bindAll.
        statement.reset();
        code = statement.step();
        statement.reset();
    }

    if (code != SQLITE_DONE && code != SQLITE_ROW && code != SQLITE_OK)
    {
        fail (code);
        return false;
    }

    // Counts the latest run alone, hence the sum: runs changing 2, 0 and 3 rows give 5.
    numChanges += sqlite3_changes (connection->getHandle());
    return true;
}

juce::Result SQLLiteTransaction::commit()
{
    if (finished)
        return hasFailed() ? juce::Result::fail (errorMessage) : juce::Result::ok();

    // Set first, so that the destructor's call after an explicit commit neither commits nor
    // reports again.
    finished = true;
    statement.finalize();

    if (! hasFailed())
    {
        const int code = scope->commit();

        if (code != SQLITE_OK)
            fail (code);
    }

    if (scope != nullptr)
        scope->rollback();

    // The scope refers to the connection and must go before it. Both are gone before clients hear
    // of a failure, so the write lock is already free.
    scope.reset();
    connection.reset();

    if (! hasFailed())
        return juce::Result::ok();

    if (auto* db = database.get())
        db->reportProblem (whatFor, failedCode, errorMessage);

    return juce::Result::fail (errorMessage);
}

void SQLLiteTransaction::fail (int code)
{
    // hasFailed() tests for a non-zero code, so a failure passed in as 0 must still be stored as
    // an error.
    failedCode = code != 0 ? code : SQLITE_ERROR;

    if (errorMessage.isEmpty())
        errorMessage = code == SQLITE_MISUSE ? juce::String ("not a single statement")
                                             : (connection != nullptr ? connection->getErrorMessage()
                                                                      : SQLLiteConnection::describe (code));
}

} // namespace tarq::library
