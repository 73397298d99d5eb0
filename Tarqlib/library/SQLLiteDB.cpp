// SPDX-License-Identifier: GPL-3.0-or-later
#include "SQLLiteDB.h"

#include "LibraryConfig.h"

#include <sqlite3.h>

namespace tarq::library
{

namespace
{
    /** The settings every connection of the library works with. WAL makes a commit durable
        against a crashed process at the "normal" level; only a power cut may lose the last
        commit, never the file. */
    void setUpConnection (SQLLiteConnection& connection)
    {
        connection.run ("PRAGMA synchronous=NORMAL");
    }

    // Answers a sentence fragment, since switchToFile() puts it between "Could not use 'name': "
    // and a full stop.
    juce::String describeFileFailure (int code, const juce::String& sqliteMessage)
    {
        if ((code & 0xff) == SQLITE_NOTADB)
            return "it is not a database file";

        if ((code & 0xff) == SQLITE_CORRUPT)
            return "it is damaged (" + sqliteMessage + ")";

        if (SQLLiteConnection::isBusy (code))
            return "another program holds it locked";

        return sqliteMessage;
    }
}

//==============================================================================
SQLLiteDBClient::~SQLLiteDBClient()
{
    // The reference is null once the database has gone, so client and database may be destroyed in
    // either order.
    if (auto* db = database.get())
        db->removeClient (this);
}

SQLLiteDB* SQLLiteDBClient::getDatabase() const
{
    return database.get();
}

//==============================================================================
bool SQLLiteDB::QueryResult::wasOk() const noexcept
{
    return resultCode == SQLITE_OK || resultCode == SQLITE_DONE || resultCode == SQLITE_ROW;
}

SQLLiteDB::SQLLiteDB() = default;

SQLLiteDB::SQLLiteDB (const juce::File& fileToUse)
{
    // Takes the file without checkFile() and without telling anyone. If it cannot be opened the
    // handle stays closed, and getHandle() tries again on the next use.
    useFile (fileToUse);
}

SQLLiteDB::~SQLLiteDB()
{
    // Detaches the clients that outlive the database, so their destructors do not call back into
    // it.
    for (auto* client : clients)
        client->database = nullptr;

    masterReference.clear();
}

//==============================================================================
bool SQLLiteDB::acceptsFile (const juce::File& candidate)
{
    return checkFile (candidate, CheckLevel::chosen).wasOk();
}

void SQLLiteDB::setFile (const juce::File& newFile)
{
    switchToFile (newFile, CheckLevel::chosen);
}

juce::File SQLLiteDB::getFile() const
{
    // The path has a small lock of its own, so it can be read while another thread holds the main
    // lock for a long statement.
    const juce::SpinLock::ScopedLockType sl (fileLock);
    return file;
}

bool SQLLiteDB::switchToFile (const juce::File& newFile, CheckLevel level)
{
    const juce::ScopedLock sl (lock);

    // The same file counts as done only while its connection is open; with a closed handle it is
    // checked and opened anew.
    if (newFile == getFile() && handle.isOpen())
        return true;

    // The check works on a connection of its own before the current one is touched, so a refused
    // file leaves the library on the file it had.
    const auto check = checkFile (newFile, level);

    if (check.failed())
    {
        const auto current = getFile();
        auto name = newFile.getFullPathName().isEmpty() ? juce::String ("(no file)") : newFile.getFileName();
        auto message = "Could not use '" + name + "': " + check.getErrorMessage() + ". ";

        if (current.getFullPathName().isNotEmpty())
            message << "The library keeps '" << current.getFileName() << "'.";
        else
            message << "The library has no database until one is chosen.";

        for (int i = clients.size(); --i >= 0;)
            clients.getUnchecked (i)->databaseProblem (this, message);

        return false;
    }

    useFile (newFile);

    // Clients are called with the lock held; it is re-entrant, so they may run statements from the
    // callback. The loop goes backwards and tests the index again because a callback may remove
    // clients: if, of three, the call at index 2 removes two, one is left, index 1 is skipped and
    // index 0 is still called.
    for (int i = clients.size(); --i >= 0;)
        if (i < clients.size())
            clients.getUnchecked (i)->databaseChanged (this);

    // Clients have been told synchronously by now; change listeners hear of it later, from the
    // message loop.
    sendChangeMessage();
    return true;
}

// Goes from cheap to costly and stops at the first failure: the path, then reading the schema,
// then the content check for a chosen file, then each client's own verdict.
juce::Result SQLLiteDB::checkFile (const juce::File& candidate, CheckLevel level)
{
    if (candidate.getFullPathName().isEmpty())
        return juce::Result::fail ("no file was named");

    if (candidate.isDirectory())
        return juce::Result::fail ("it is a folder");

    if (! candidate.existsAsFile())
        return juce::Result::fail ("it does not exist");

    SQLLiteConnection connection;
    auto opened = connection.open (candidate, SQLLiteConnection::OpenMode::existingFile, config::busyTimeoutMs);

    if (opened.failed())
        return opened;

    int code = SQLITE_OK;
    // Opening a file does not read it, so a text file gets this far. Reading the schema is what
    // makes SQLite look at the header and answer SQLITE_NOTADB.
    auto master = connection.prepare ("SELECT type,name FROM sqlite_master", code);

    if (code == SQLITE_OK)
        while ((code = master.step()) == SQLITE_ROW) {}

    master.finalize();

    // A database without tables passes, because a query with no rows still ends with SQLITE_DONE.
    if (code != SQLITE_DONE)
        return juce::Result::fail (describeFileFailure (code, connection.getErrorMessage()));

    if (level == CheckLevel::chosen)
    {
        auto quickCheck = connection.prepare ("PRAGMA quick_check", code);
        code = quickCheck.step();

        if (code != SQLITE_ROW)
            return juce::Result::fail (describeFileFailure (code, connection.getErrorMessage()));

        // A sound file gives the single row "ok"; otherwise the rows describe problems, and the
        // first one goes into the message. The time this takes grows with the file.
        const auto answer = quickCheck.getColumnText (0);

        if (answer != "ok")
            return juce::Result::fail ("it is damaged (" + answer + ")");
    }

    // Any client can refuse the file. It gets the temporary connection, as the library's own
    // handle still belongs to the current file.
    for (auto* client : clients)
    {
        auto clientCheck = client->checkDatabase (*this, connection);

        if (clientCheck.failed())
            return clientCheck;
    }

    return juce::Result::ok();
}

void SQLLiteDB::useFile (const juce::File& newFile)
{
    // Must come first: getHandle() returns a handle that is open as it is, so the old file would
    // otherwise stay in use under the new name. The path likewise has to be set before getHandle()
    // reads it.
    handle.close();

    {
        const juce::SpinLock::ScopedLockType sl (fileLock);
        file = newFile;
    }

    usingWal = false;

    if (getHandle() != nullptr)
        switchToWal();
}

void SQLLiteDB::switchToWal()
{
    // Where the file system has no shared memory for WAL (some network folders) SQLite keeps
    // the rollback journal and answers its name; the busy timeout then covers the locks.
    int code = SQLITE_OK;
    auto statement = handle.prepare ("PRAGMA journal_mode=WAL", code);

    if (code == SQLITE_OK && statement.step() == SQLITE_ROW)
        usingWal = statement.getColumnText (0).equalsIgnoreCase ("wal");
}

SQLLiteConnection* SQLLiteDB::getHandle()
{
    // Opens on demand, so a failed open is retried by the next call. As existingFile is asked for,
    // a file that has vanished is not replaced by an empty one.
    if (! handle.isOpen())
    {
        const auto current = getFile();

        if (current.getFullPathName().isEmpty()
            || handle.open (current, SQLLiteConnection::OpenMode::existingFile, config::busyTimeoutMs).failed())
            return nullptr;

        setUpConnection (handle);
    }

    return &handle;
}

//==============================================================================
void SQLLiteDB::addClient (SQLLiteDBClient* client)
{
    if (client == nullptr)
        return;

    // A client added twice would otherwise get each callback twice.
    clients.addIfNotAlreadyThere (client);
    client->database = this;
}

void SQLLiteDB::removeClient (SQLLiteDBClient* client)
{
    clients.removeAllInstancesOf (client);

    // Keeps no pointer to a client that may be on its way to destruction.
    if (currentClient == client)
        currentClient = nullptr;
}

// Runs one statement under the lock and copies its rows out as texts, so the result stays usable
// after the statement is finalized. Each stage runs only if the one before left SQLITE_OK, and a
// full run ends with SQLITE_DONE. NULL columns arrive as empty strings.
SQLLiteDB::QueryResult SQLLiteDB::execute (const juce::String& sql, const SQLValues& values,
                                           SQLLiteDBClient* client, bool quiet)
{
    const juce::ScopedLock sl (lock);
    currentClient = client;

    QueryResult result;
    auto* connection = getHandle();

    if (connection == nullptr)
    {
        result.resultCode = SQLITE_CANTOPEN;
        result.errorMessage = "the database file cannot be opened";
    }
    else
    {
        auto statement = connection->prepare (sql, result.resultCode);

        if (result.resultCode == SQLITE_OK)
            result.resultCode = statement.bindAll (values);

        if (result.resultCode == SQLITE_OK)
        {
            const int numColumns = statement.getColumnCount();

            while ((result.resultCode = statement.step()) == SQLITE_ROW)
            {
                juce::StringArray row;

                for (int c = 0; c < numColumns; ++c)
                    row.add (statement.getColumnText (c));

                result.rows.add (std::move (row));
            }
        }

        // SQLITE_MISUSE can come from prepare() itself when it refuses a text, and then the
        // connection has no message about it.
        if (! result.wasOk())
            result.errorMessage = result.resultCode == SQLITE_MISUSE ? juce::String ("not a single statement")
                                                                      : connection->getErrorMessage();

        // SQLite keeps this id until the next insert on the connection, so after another kind of
        // statement it is still that of an earlier insert, or 0 if there was none.
        result.lastInsertId = connection->getLastInsertId();
    }

    lastResultCode = result.resultCode;
    lastInsertId = result.lastInsertId;

    // Being quiet only keeps the clients from being told; the code and message are in the result
    // either way.
    if (! result.wasOk() && ! quiet)
        reportProblem ("work on its data", result.resultCode, result.errorMessage);

    return result;
}

int SQLLiteDB::queryInt (const juce::String& sql, const SQLValues& values)
{
    const juce::ScopedLock sl (lock);
    auto* connection = getHandle();
    // The answer is -1 for a missing connection, a failed statement and an empty result alike, so
    // it suits queries whose own values are not negative, such as counts.
    return connection != nullptr ? connection->queryInt (sql, values, -1) : -1;
}

bool SQLLiteDB::isValidStatement (const juce::String& sql)
{
    const juce::ScopedLock sl (lock);
    auto* connection = getHandle();

    if (connection == nullptr)
    {
        lastResultCode = SQLITE_CANTOPEN;
        return false;
    }

    // The statement is compiled but not stepped. Compiling looks names up in the open database, so
    // a well-formed text that names a missing table is not valid here.
    auto statement = connection->prepare (sql, lastResultCode);
    return lastResultCode == SQLITE_OK;
}

std::unique_ptr<SQLLiteConnection> SQLLiteDB::openConnection (juce::Result& result) const
{
    // Needs only the path, not the main lock, so a worker can get its own connection while a
    // statement runs on the shared one. The caller owns it; on failure the pointer is null and the
    // result says why.
    const auto current = getFile();
    auto connection = std::make_unique<SQLLiteConnection>();
    result = connection->open (current, SQLLiteConnection::OpenMode::existingFile, config::busyTimeoutMs);

    if (result.failed())
        return {};

    // The synchronous level belongs to a connection and has to be set on each one. WAL mode is
    // recorded in the file, so it is not requested again.
    setUpConnection (*connection);
    return connection;
}

// The first argument has to read on after "could not": "work on its data" gives "The library could
// not work on its data in 'name' (...)".
void SQLLiteDB::reportProblem (const juce::String& whatFailed, int resultCode, const juce::String& sqliteMessage)
{
    const auto name = getFile().getFileName();
    juce::String message;

    if (SQLLiteConnection::isCorruption (resultCode))
        message << "The library database '" << name << "' is damaged (" << sqliteMessage
                << "): the library could not " << whatFailed
                << ". Choose another database file, or restore this one from a backup.";
    else if (SQLLiteConnection::isBusy (resultCode))
        message << "The library could not " << whatFailed << ": another program holds '" << name
                << "' locked. Nothing was changed.";
    else
        message << "The library could not " << whatFailed << " in '" << name << "' ("
                << sqliteMessage << "). Nothing was changed.";

    for (int i = clients.size(); --i >= 0;)
        clients.getUnchecked (i)->databaseProblem (this, message);
}

} // namespace tarq::library
