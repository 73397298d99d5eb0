// SPDX-License-Identifier: GPL-3.0-or-later
#include "LibraryBenchData.h"

#include "Tarqlib/library/LibrarySchema.h"
#include "Tarqlib/library/SQLLiteConnection.h"
#include "Tarqlib/library/SQLLiteTransaction.h"

#include <sqlite3.h>

#include <chrono>
#include <cstdlib>
#include <map>

namespace tarq::bench
{

namespace
{
    // Owns the process's temporary folder: made on construction, removed with everything in it on
    // destruction. The random number in the name keeps two runs at the same time apart.
    struct BenchFolder
    {
        BenchFolder()
            : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getChildFile ("tarq-library-bench-" + juce::String (juce::Random::getSystemRandom().nextInt64())))
        {
            folder.createDirectory();
        }

        ~BenchFolder()          { folder.deleteRecursively(); }

        juce::File folder;
    };

    juce::File generate (int numFiles)
    {
        using library::SQLLiteConnection;
        const auto file = getBenchFolder().getChildFile ("library-" + juce::String (numFiles) + ".db");
        file.deleteFile();

        SQLLiteConnection connection;
        connection.open (file, SQLLiteConnection::OpenMode::createFile, 2000);
        library::LibrarySchema::ensure (connection);
        // SQLite cannot switch to WAL inside a transaction, so this comes before the write scope
        // opens one.
        connection.run ("PRAGMA journal_mode=WAL");

        // The sequence of draws decides the data: adding, dropping or moving a call on random
        // changes the rows after it, and timings no longer compare with earlier ones.
        juce::Random random (20240611);
        library::SQLLiteWriteScope scope (connection);
        int code = SQLITE_OK;

        auto tags = connection.prepare ("INSERT INTO tags (name,col,sort) VALUES (?,?,?)", code);
        for (int t = 0; t < 150; ++t)
        {
            // Fills three columns of 50 tags: t = 120 gives column 2, place 20.
            tags.bindAll ({ "tag " + juce::String (t), t / 50, t % 50 });
            tags.step();
            tags.reset();
        }

        // "WAV file" stands twice, so that two draws in six, a third of the rows, get it.
        const char* types[] = { "WAV file", "WAV file", "AIFF file", "FLAC file", "OGG supported file", "Ogg-Vorbis file" };
        auto data = connection.prepare ("INSERT INTO data (id,deleted,name,type,path,quality,date) "
                                        "VALUES (?,?,?,?,?,?,current_timestamp)", code);
        auto link = connection.prepare ("INSERT OR IGNORE INTO tags_files (file,tag) VALUES (?,?)", code);

        for (int id = 1; id <= numFiles; ++id)
        {
            // Stays void when kind is 0, which gives the row its NULL rating.
            juce::var quality;
            const int kind = random.nextInt (4);

            if (kind == 1)      quality = 0;
            else if (kind == 2) quality = -1;
            else if (kind == 3) quality = random.nextDouble();

            const auto name = "sample " + juce::String (id) + ".wav";
            // The braces fix the order of evaluation, so the deleted draw comes before the type
            // draw. Id 100 lands in "/bench/folder 3/sample 100.wav".
            data.bindAll ({ id, random.nextInt (10) == 0 ? 1 : 0, name, types[random.nextInt (6)],
                            "/bench/folder " + juce::String (id % 97) + "/" + name, quality });
            data.step();
            data.reset();

            for (int l = 0; l < 3; ++l)
            {
                // Two of the three draws may hit the same tag; OR IGNORE lets the insert pass over
                // such a repeat.
                link.bindAll ({ id, 1 + random.nextInt (150) });
                link.step();
                link.reset();
            }
        }

        tags.finalize();
        data.finalize();
        link.finalize();
        scope.commit();
        // Moves the log's content into the database file and empties the log, so that measurements
        // do not start with a long WAL to read through.
        connection.run ("PRAGMA wal_checkpoint(TRUNCATE)");
        return file;
    }
}

juce::File getBenchFolder()
{
    static BenchFolder folder;
    return folder.folder;
}

void useDataFoldersIn (const juce::File& folder)
{
    setenv ("TARQ_USER_DIR", folder.getChildFile ("user").getFullPathName().toRawUTF8(), 1);
    setenv ("TARQ_FACTORY_DIR", folder.getChildFile ("factory").getFullPathName().toRawUTF8(), 1);
}

juce::File getGeneratedLibrary (int numFiles)
{
    static std::map<int, juce::File> made;

    // Callers asking for the same size share one file, so what one of them writes is there for the
    // next.
    if (made.count (numFiles) == 0)
        made[numFiles] = generate (numFiles);

    return made[numFiles];
}

double secondsPerCall (const std::function<void()>& call, int minCalls)
{
    // An untimed call first, so that one-off costs such as cold caches stay out of the mean. After
    // it both limits must be met: a call of 1 ms runs about 100 times, one of 50 ms runs the 20
    // times of the default.
    call();
    int calls = 0;
    const auto start = std::chrono::steady_clock::now();
    double elapsed = 0.0;

    while (calls < minCalls || elapsed < 0.1)
    {
        call();
        ++calls;
        elapsed = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
    }

    // Never divides by zero: elapsed starts below 0.1, so the loop runs at least once even for
    // minCalls of 0.
    return elapsed / calls;
}

} // namespace tarq::bench
