// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/library/LibrarySchema.h"
#include "Tarqlib/library/SQLLiteConnection.h"

#include "support/TestHelpers.h"

#include <gtest/gtest.h>

namespace tarq::test
{

/** A library database of ours with that many rows ("kick N" for every tenth, "snare N" else;
    the files need not exist) and one tag, where the instrument looks for its library: the
    test's user folder, which the deliverables are pointed at. */
inline juce::File writeGeneratedLibrary (int numFiles)
{
    const auto file = getTestUserFolder().getChildFile ("Tagomat").getChildFile ("default.db");
    file.getParentDirectory().createDirectory();

    for (auto* suffix : { "", "-wal", "-shm" })
        file.getSiblingFile ("default.db" + juce::String (suffix)).deleteFile();

    library::SQLLiteConnection connection;
    EXPECT_TRUE (connection.open (file, library::SQLLiteConnection::OpenMode::createFile, 2000).wasOk());

    for (auto& table : library::LibrarySchema::getTables())
        connection.run (table.createText);

    connection.run ("BEGIN");
    connection.run ("INSERT INTO tags (id,name,col,sort) VALUES (1,'kick',0,0)");

    for (int id = 1; id <= numFiles; ++id)
    {
        const auto name = (id % 10 == 0 ? "kick " : "snare ") + juce::String (id);
        connection.run ("INSERT INTO data (id,name,path,type) VALUES (?,?,?,'WAV file')",
                        { id, name, "/library/" + name + ".wav" });
    }

    connection.run ("COMMIT");
    connection.close();
    return file;
}

} // namespace tarq::test
