// SPDX-License-Identifier: GPL-3.0-or-later
// Importing a folder tree of 10,000 generated WAV files (a header and a few frames each, three
// folder levels, warm cache) into a fresh library database: the whole import as the user starts
// it (the walk, every header read through its format's reader, the rows and their commit, the
// results filled and selected), and a re-import of the same tree into the same database. Two
// peers run in the same run on the same tree: `find <tree> -name '*.wav' -print0 | xargs -0 soxi
// -t`, and a plain Python 3 script with sqlite3 that walks the tree, reads each RIFF header and
// inserts the rows into the same schema in one transaction (timed by the script itself, without
// its start-up). Ours and the peers take turns, 5 rounds (medians of the rounds' wall time and of
// the rounds' ratios): "filesPerSecond" of each and "vsSoxi", "vsPython" (the peer's time over
// ours, above 1 where ours is faster).

#include "LibraryBenchData.h"

#include "Tarqlib/library/Tagomat.h"
#include "Tarqlib/sampler/AudioFormatManagerEx.h"

#include "support/Interleaved.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <functional>

namespace
{
    constexpr int numFiles = 10000;

    const char* pythonPeer = R"PY(
import os, sqlite3, struct, sys, time
tree, database = sys.argv[1], sys.argv[2]
start = time.perf_counter()
connection = sqlite3.connect(database)
connection.execute("BEGIN")
rows = 0
for folder, _, names in os.walk(tree):
    for name in names:
        if not name.lower().endswith(".wav"):
            continue
        path = os.path.join(folder, name)
        with open(path, "rb") as f:
            header = f.read(44)
        if len(header) < 44 or header[0:4] != b"RIFF" or header[8:12] != b"WAVE":
            continue
        channels, rate = struct.unpack("<HI", header[22:28])
        connection.execute("INSERT INTO data (name,path,type,date) VALUES (?,?,?,current_timestamp)",
                           (name, path, "WAV file"))
        rows += 1
connection.commit()
connection.close()
print(time.perf_counter() - start, rows)
)PY";

    struct Fixture
    {
        Fixture()
        {
            const auto folder = tarq::bench::getBenchFolder();
            tarq::bench::useDataFoldersIn (folder);
            tarq::sampler::AudioFormatManagerEx::registerBasicFormats();

            tree = folder.getChildFile ("tree");
            const auto sample = folder.getChildFile ("sample.wav");
            {
                juce::AudioBuffer<float> frames (2, 16);
                frames.clear();
                auto stream = sample.createOutputStream();
                std::unique_ptr<juce::AudioFormatWriter> writer (juce::WavAudioFormat().createWriterFor (stream.get(), 44100.0, 2, 16, {}, 0));
                stream.release();
                writer->writeFromAudioSampleBuffer (frames, 0, 16);
            }

            juce::MemoryBlock bytes;
            sample.loadFileAsData (bytes);

            for (int i = 0; i < numFiles; ++i)
            {
                const auto file = tree.getChildFile ("kit " + juce::String (i / 1000))
                                      .getChildFile ("set " + juce::String ((i / 100) % 10))
                                      .getChildFile ("hit " + juce::String (i) + ".wav");
                file.getParentDirectory().createDirectory();
                file.replaceWithData (bytes.getData(), bytes.getSize());
            }

            script = folder.getChildFile ("peer.py");
            script.replaceWithText (pythonPeer);
        }

        juce::File tree, script;
    };

    Fixture& fixture()
    {
        static Fixture f;
        return f;
    }

    /** A fresh database with the library's schema. */
    juce::File freshDatabase (const juce::String& name)
    {
        const auto file = tarq::bench::getBenchFolder().getChildFile (name);
        file.deleteFile();
        juce::File (file.getFullPathName() + "-wal").deleteFile();
        juce::File (file.getFullPathName() + "-shm").deleteFile();
        tarq::library::Tagomat library;
        library.createDatabaseFile (file);
        return file;
    }

    double secondsOf (const std::function<void()>& call)
    {
        const auto start = std::chrono::steady_clock::now();
        call();
        return std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
    }

    double soxiSeconds()
    {
        const auto command = "find '" + fixture().tree.getFullPathName() + "' -name '*.wav' -print0 | xargs -0 soxi -t > /dev/null";
        return secondsOf ([&] { benchmark::DoNotOptimize (std::system (command.toRawUTF8())); });
    }

    double pythonSeconds()
    {
        const auto database = freshDatabase ("python.db");
        juce::ChildProcess python;
        python.start (juce::StringArray { "python3", fixture().script.getFullPathName(), fixture().tree.getFullPathName(),
                                          database.getFullPathName() });
        const auto output = python.readAllProcessOutput();
        python.waitForProcessToFinish (60000);
        return output.upToFirstOccurrenceOf (" ", false, false).getDoubleValue();
    }

    double wallSeconds()
    {
        return juce::Time::getMillisecondCounterHiRes() / 1000.0;
    }

    constexpr int numRounds = 5;

    /** Ours in turns with both peers, each round on the same tree: the medians of the rounds,
        and of the rounds' ratios. */
    void inTurnsWithThePeers (benchmark::State& state, std::function<double()> oursRound)
    {
        tarq::bench::Interleaved turns (wallSeconds);
        const int o = turns.add ("ours", std::move (oursRound));
        const int x = turns.add ("soxi", [] { return soxiSeconds(); });
        const int p = turns.add ("python", [] { return pythonSeconds(); });

        for (auto _ : state)
            turns.run (numRounds);

        state.counters["filesPerSecond"] = numFiles / turns.seconds (o);
        state.counters["soxiFilesPerSecond"] = numFiles / turns.seconds (x);
        state.counters["pythonFilesPerSecond"] = turns.seconds (p) > 0.0 ? numFiles / turns.seconds (p) : 0.0;
        state.counters["vsSoxi"] = turns.ratio (x, o);
        state.counters["vsPython"] = turns.ratio (p, o);
    }

    void importATree (benchmark::State& state)
    {
        fixture();
        inTurnsWithThePeers (state, []
        {
            const auto database = freshDatabase ("import.db");
            tarq::library::Tagomat library;
            library.registerAudioFileTypes();
            library.setDatabaseFile (database);
            const double seconds = secondsOf ([&]
            {
                library.addFiles ({ fixture().tree.getFullPathName() }, {});
                library.waitForWorkers (600000);
            });
            benchmark::DoNotOptimize (library.getResults().getNumRows());
            return seconds;
        });
    }

    void reimportATree (benchmark::State& state)
    {
        fixture();
        const auto database = freshDatabase ("reimport.db");
        tarq::library::Tagomat library;
        library.registerAudioFileTypes();
        library.setDatabaseFile (database);
        library.addFiles ({ fixture().tree.getFullPathName() }, {});
        library.waitForWorkers (600000);

        inTurnsWithThePeers (state, [&]
        {
            return secondsOf ([&]
            {
                library.addFiles ({ fixture().tree.getFullPathName() }, {});
                library.waitForWorkers (600000);
            });
        });
    }
}

BENCHMARK (importATree)->Iterations (1)->Unit (benchmark::kMillisecond)->UseRealTime();
BENCHMARK (reimportATree)->Iterations (1)->Unit (benchmark::kMillisecond)->UseRealTime();

namespace
{
    /** The parts of a first import on their own: the walk with the header reads, and the writes. */
    void importPartsOfATree (benchmark::State& state)
    {
        fixture();
        double walk = 0.0, write = 0.0;
        int runs = 0;

        for (auto _ : state)
        {
            const auto database = freshDatabase ("parts.db");
            tarq::library::Tagomat library;
            library.registerAudioFileTypes();
            library.setDatabaseFile (database);
            juce::Array<tarq::library::Tagomat::ImportEntry> entries;
            juce::Array<tarq::library::Tagomat::ImportedRow> rows;
            juce::StringArray skipped;
            walk += secondsOf ([&] { library.collectFiles (fixture().tree, entries, skipped); });
            write += secondsOf ([&] { benchmark::DoNotOptimize (library.importFiles (entries, rows, {}).wasOk()); });
            ++runs;
        }

        state.counters["walkAndHeadersMs"] = walk / runs * 1.0e3;
        state.counters["writesMs"] = write / runs * 1.0e3;
    }
}

BENCHMARK (importPartsOfATree)->Iterations (5)->Unit (benchmark::kMillisecond)->UseRealTime();
