// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

namespace tarq::library
{

class SQLLiteConnection;
class SQLLiteDB;

/** What a database tells its users: the file changed, a file is offered for checking, or
    something went wrong that the user must hear of. The library is the one client.
    [message thread] */
class SQLLiteDBClient
{
public:
    virtual ~SQLLiteDBClient();

    /** The database now works on another file. */
    virtual void databaseChanged (SQLLiteDB*) {}

    /** A problem the user must be told of: a refused file, a damaged file met later, a write that
        failed and was rolled back. The text names the file and says what stays in use. */
    virtual void databaseProblem (SQLLiteDB*, const juce::String& /*message*/) {}

    /** Checks a file offered to the database on a connection to it that has passed the generic
        checks; a failure refuses the file with the reason given. */
    virtual juce::Result checkDatabase (SQLLiteDB&, SQLLiteConnection&) { return juce::Result::ok(); }

    /** The database this client was added to, or null once it has gone. */
    SQLLiteDB* getDatabase() const;

private:
    friend class SQLLiteDB;
    juce::WeakReference<SQLLiteDB> database;
};

} // namespace tarq::library
