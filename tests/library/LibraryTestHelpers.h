// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/gui/ScriptedUserChoices.h"
#include "Tarqlib/library/SQLLiteConnection.h"
#include "Tarqlib/library/Tagomat.h"

#include <gtest/gtest.h>

#include <memory>

namespace tarq::test
{

/** Runs statements on a database file through a connection of the test's own, outside the
    library (to build fixtures and to look at what the library wrote). */
class RawDatabase
{
public:
    explicit RawDatabase (const juce::File& file);

    /** Runs one statement; fails the test when it does not succeed. */
    void run (const juce::String& sql, const library::SQLValues& values = {});

    /** Every row of a query, each as its column texts ("NULL" for NULL). */
    juce::Array<juce::StringArray> rows (const juce::String& sql, const library::SQLValues& values = {});

    /** The rows of a query as one text: columns divided by "|", rows by newlines. */
    juce::String text (const juce::String& sql, const library::SQLValues& values = {});

    /** Column 0 of the first row, or -1. */
    int queryInt (const juce::String& sql, const library::SQLValues& values = {});

    library::SQLLiteConnection& getConnection()     { return connection; }

private:
    library::SQLLiteConnection connection;
};

/** A library test with scripted user choices and fresh data folders: the library's folder and
    the seed list are deleted before every test. */
class LibraryTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    /** Writes the factory seed list. */
    static void writeSeedFile (const juce::String& content);

    /** A folder of the test's own for extra database files, emptied for every test. */
    static juce::File getScratchFolder();

    /** The texts of the messages the user was shown so far. */
    juce::StringArray getShownMessages() const;

    gui::ScriptedUserChoices choices;
    std::unique_ptr<gui::ScopedUserChoices> choicesScope;
};

} // namespace tarq::test
