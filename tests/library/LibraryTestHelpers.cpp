// SPDX-License-Identifier: GPL-3.0-or-later
#include "LibraryTestHelpers.h"

#include "support/TestHelpers.h"

#include <sqlite3.h>

namespace tarq::test
{

RawDatabase::RawDatabase (const juce::File& file)
{
    auto opened = connection.open (file, library::SQLLiteConnection::OpenMode::createFile, 2000);
    EXPECT_TRUE (opened.wasOk()) << opened.getErrorMessage();
}

void RawDatabase::run (const juce::String& sql, const library::SQLValues& values)
{
    const int code = connection.run (sql, values);
    EXPECT_EQ (code, SQLITE_DONE) << sql << ": " << connection.getErrorMessage();
}

juce::Array<juce::StringArray> RawDatabase::rows (const juce::String& sql, const library::SQLValues& values)
{
    juce::Array<juce::StringArray> found;
    int code = SQLITE_OK;
    auto statement = connection.prepare (sql, code);
    EXPECT_EQ (code, SQLITE_OK) << sql << ": " << connection.getErrorMessage();
    statement.bindAll (values);

    while ((code = statement.step()) == SQLITE_ROW)
    {
        juce::StringArray row;

        for (int c = 0; c < statement.getColumnCount(); ++c)
            row.add (statement.isColumnNull (c) ? juce::String ("NULL") : statement.getColumnText (c));

        found.add (row);
    }

    EXPECT_EQ (code, SQLITE_DONE) << sql << ": " << connection.getErrorMessage();
    return found;
}

juce::String RawDatabase::text (const juce::String& sql, const library::SQLValues& values)
{
    juce::StringArray lines;

    for (auto& row : rows (sql, values))
        lines.add (row.joinIntoString ("|"));

    return lines.joinIntoString ("\n");
}

int RawDatabase::queryInt (const juce::String& sql, const library::SQLValues& values)
{
    return connection.queryInt (sql, values, -1);
}

//==============================================================================
void LibraryTest::SetUp()
{
    getTestUserFolder().getChildFile ("Tagomat").deleteRecursively();
    getTestFactoryFolder().getChildFile ("Tagomat").deleteRecursively();
    getScratchFolder().deleteRecursively();
    getScratchFolder().createDirectory();
    choicesScope = std::make_unique<gui::ScopedUserChoices> (choices);
}

void LibraryTest::TearDown()
{
    pumpMessages (5);
    choicesScope.reset();
}

void LibraryTest::writeSeedFile (const juce::String& content)
{
    auto file = getTestFactoryFolder().getChildFile ("Tagomat").getChildFile ("defaultTags.txt");
    file.getParentDirectory().createDirectory();
    file.replaceWithText (content);
}

juce::File LibraryTest::getScratchFolder()
{
    return getTestUserFolder().getChildFile ("scratch");
}

juce::StringArray LibraryTest::getShownMessages() const
{
    juce::StringArray texts;

    for (auto& request : choices.getRequests())
        if (request.kind == gui::ScriptedUserChoices::RequestKind::message)
            texts.add (request.text);

    return texts;
}

} // namespace tarq::test
