// SPDX-License-Identifier: GPL-3.0-or-later
// The message thread while the library works for the browser (336 x 500): an import of 10,000
// generated WAV files (100 folders) asked for through the browser's add button, then a rating
// of all 10,000 results, selected, by a drag of the rating slider and its release. Reported:
// the longest the message thread was busy between two ticks of a 1-ms timer, on the thread's
// own clock (so that a loaded machine's scheduling does not count), and the wall-clock time of
// the work. Beside them, the missing-file dialog's search of 10,000 folders (100 x 100) for one
// name, which its tests show runs beside the message loop. The peer, in the same run: the same loop with nothing to do; "gapRatio" is ours
// over the idle loop's. Goal: a largest gap under 10 ms.

#include "Tarqlib/gui/EditorFactories.h"
#include "Tarqlib/gui/ScriptedUserChoices.h"
#include "Tarqlib/gui/TobbelLook.h"
#include "Tarqlib/library/MissingFileSearch.h"
#include "Tarqlib/library/Tagomat.h"
#include "Tarqlib/library/gui/TagomatGUI.h"
#include "Tarqlib/sampler/AudioFormatManagerEx.h"

#include "LibraryBenchData.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <time.h>

namespace juce
{
    // JUCE's own pump of the message queue (runDispatchLoopUntil needs modal loops, which are off).
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

using namespace tarq;

namespace
{
    constexpr int numFiles = 10000;
    constexpr int numFolders = 100;

    using Clock = std::chrono::steady_clock;

    /** The longest the message thread was busy between two ticks, on its own clock. */
    struct Watchdog : juce::Timer
    {
        // Must be called on the thread to be measured, as the clock belongs to the calling thread.
        // It stands still while that thread sleeps or waits, so the sleeps in pumpUntil add
        // nothing to a gap.
        static double threadMs()
        {
            timespec now {};
            clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
            return (double) now.tv_sec * 1000.0 + (double) now.tv_nsec / 1.0e6;
        }

        // The timer's ticks arrive through the message queue, so a handler that runs long holds
        // back the next tick, and its whole running time falls into one gap.
        void timerCallback() override
        {
            const auto now = threadMs();

            // A last of 0 means that no tick has come yet: the first one only sets the base. Ticks
            // at 120.0, 120.4 and 127.9 ms give gaps of 0.4 and 7.5, and 7.5 is kept.
            if (last > 0.0)
                largestGapMs = juce::jmax (largestGapMs, now - last);

            last = now;
        }

        // Forgets the gap of the run before, so after several iterations only the last one's would
        // be reported.
        void start()        { last = 0.0; largestGapMs = 0.0; startTimer (1); }

        double last = 0.0, largestGapMs = 0.0;
    };

    // Handles messages until none is waiting, including those that the handlers post meanwhile.
    void pump()
    {
        while (juce::dispatchNextMessageOnSystemQueue (true)) {}
    }

    /** Pumps (for at least the given time) until the condition holds; answers the seconds. */
    double pumpUntil (const std::function<bool()>& done, double atLeastSeconds = 0.0)
    {
        // Gives up after five minutes whether or not the condition holds, so that a stuck worker
        // cannot hang the run; the caller sees this only in the seconds and in its own counters. A
        // condition that holds from the start, with no least time, returns without pumping.
        const auto start = Clock::now();
        const auto deadline = start + std::chrono::minutes (5);

        while ((! done() || std::chrono::duration<double> (Clock::now() - start).count() < atLeastSeconds)
               && Clock::now() < deadline)
        {
            pump();
            juce::Thread::sleep (1);
        }

        return std::chrono::duration<double> (Clock::now() - start).count();
    }

    // A mouse event as the component itself would get it, with positions in its own coordinates
    // and a click count of one. The component is also the originator, so downAt must be the point
    // given to the mouseDown that began the gesture.
    juce::MouseEvent mouseEvent (juce::Component& c, juce::Point<float> position, juce::Point<float> downAt,
                                 juce::ModifierKeys mods, bool dragged)
    {
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, mods,
                                 juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                                 &c, &c, now, downAt, now, 1, dragged);
    }

    struct Fixture
    {
        Fixture()
        {
            const auto folder = bench::getBenchFolder().getChildFile ("gaps");
            folder.deleteRecursively();
            folder.createDirectory();
            // Set before the library is made below, so that the folders are already the bench's
            // when it starts.
            bench::useDataFoldersIn (folder);
            juce::LookAndFeel::setDefaultLookAndFeel (gui::TobbelLook::getInstance());
            gui::installEditorFactories();
            sampler::AudioFormatManagerEx::registerBasicFormats();

            tree = folder.getChildFile ("tree");
            const auto sample = folder.getChildFile ("sample.wav");
            {
                juce::AudioBuffer<float> frames (1, 64);
                frames.clear();
                juce::WavAudioFormat wav;
                // The writer takes over the released stream and deletes it. The block ends the
                // writer before the copying starts, since its end completes the header and closes
                // the file.
                std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (sample.createOutputStream().release(),
                                                                                     44100.0, 1, 16, {}, 0));
                writer->writeFromAudioSampleBuffer (frames, 0, 64);
            }

            for (int i = 0; i < numFiles; ++i)
            {
                // Spreads the files evenly, 100 to a folder: file 250 becomes "folder 50/hit
                // 250.wav".
                auto target = tree.getChildFile ("folder " + juce::String (i % numFolders))
                                  .getChildFile ("hit " + juce::String (i) + ".wav");
                target.getParentDirectory().createDirectory();
                sample.copyFileTo (target);
            }

            library = std::make_unique<library::Tagomat>();
            library->registerAudioFileTypes();
            // Lets the library's start-up work finish and its messages arrive here, so that they
            // do not count in the first measurement.
            library->waitForWorkers (60000);
            pump();
        }

        // Members go in reverse order: the library first, while the scripted choices are still in
        // force, then the scope, then the choices it refers to.
        juce::File tree;
        gui::ScriptedUserChoices choices;
        gui::ScopedUserChoices choicesScope { choices };
        std::unique_ptr<library::Tagomat> library;
    };

    // Hands out the pointer itself, so that the last benchmark can reset it; a call of fixture()
    // after that would build everything anew.
    std::unique_ptr<Fixture>& fixtureHolder()
    {
        static std::unique_ptr<Fixture> f;
        return f;
    }

    /** Made on first use; the last benchmark deletes it while the message manager lives. */
    Fixture& fixture()
    {
        if (fixtureHolder() == nullptr)
            fixtureHolder() = std::make_unique<Fixture>();

        return *fixtureHolder();
    }

    // Negative until the idle benchmark has run. When a filter leaves that one out, the others
    // report no gapRatio.
    double idleGapMs = -1.0;

    void BM_IdleMessageLoop (benchmark::State& state)
    {
        Watchdog watchdog;

        for (auto _ : state)
        {
            watchdog.start();
            // The condition holds at once, so the two seconds alone keep the loop going.
            pumpUntil ([] { return true; }, 2.0);
            watchdog.stopTimer();
        }

        idleGapMs = watchdog.largestGapMs;
        state.counters["largestGapMs"] = watchdog.largestGapMs;
    }

    void BM_ImportFromTheAddButton (benchmark::State& state)
    {
        auto& f = fixture();
        library::TagomatGUI browser (f.library.get());
        browser.setBounds (0, 0, 336, 500);
        auto& results = f.library->getResults();
        Watchdog watchdog;
        double seconds = 0.0;

        for (auto _ : state)
        {
            // The answer is laid ready before the click, because the button's handler asks for the
            // files.
            f.choices.chooseFiles ({ f.tree });
            watchdog.start();
            const auto start = Clock::now();
            // Only posts the click: the handler runs in the pump below, where the watchdog sees
            // it.
            browser.getResultArea()->getAddButton().triggerClick();
            // Both halves are needed. The worker is also idle before the click has been delivered,
            // and the rows may all be there while it still has work to finish.
            pumpUntil ([&] { return results.getNumRows() >= numFiles && ! f.library->getWorker().isBusy(); });
            seconds = std::chrono::duration<double> (Clock::now() - start).count();
            watchdog.stopTimer();
        }

        state.counters["largestGapMs"] = watchdog.largestGapMs;
        state.counters["seconds"] = seconds;
        state.counters["rows"] = results.getNumRows();

        if (idleGapMs > 0.0)
            state.counters["gapRatio"] = watchdog.largestGapMs / idleGapMs;
    }

    void BM_MissingFileSearchOfTenThousandFolders (benchmark::State& state)
    {
        // Does without the fixture and its library; the tree is built before the loop and so is
        // not timed.
        const auto root = bench::getBenchFolder().getChildFile ("gaps-search");
        root.deleteRecursively();

        for (int i = 0; i < 100; ++i)
            for (int j = 0; j < 100; ++j)
                root.getChildFile ("a" + juce::String (i)).getChildFile ("b" + juce::String (j)).createDirectory();

        // The one match lies in the last folder made. The found counter shows whether the search
        // came upon it.
        root.getChildFile ("a99/b99/kick.wav").create();
        library::MissingFileSearch search;
        Watchdog watchdog;
        double seconds = 0.0;
        int found = 0;

        for (auto _ : state)
        {
            watchdog.start();
            const auto start = Clock::now();
            search.start ({ "kick.wav" }, { root }, true,
                          [&] (const library::MissingFileSearch::Found& paths, bool) { found = (int) paths.size(); });
            // Waits for the end of the search, not for the first match, so the time covers the
            // whole run.
            pumpUntil ([&] { return ! search.isSearching(); });
            seconds = std::chrono::duration<double> (Clock::now() - start).count();
            watchdog.stopTimer();
        }

        state.counters["largestGapMs"] = watchdog.largestGapMs;
        state.counters["seconds"] = seconds;
        state.counters["folders"] = search.getNumFoldersSearched();
        state.counters["found"] = found;

        if (idleGapMs > 0.0)
            state.counters["gapRatio"] = watchdog.largestGapMs / idleGapMs;

        root.deleteRecursively();
    }

    // Imports nothing itself: it rates the rows that the import benchmark left in the shared
    // library, so it has to run after that one. The selected counter shows how many there were.
    void BM_RatingAllResultsBySliderDrag (benchmark::State& state)
    {
        auto& f = fixture();
        // Held by pointer so that it can be deleted before the library at the end.
        auto browser = std::make_unique<library::TagomatGUI> (f.library.get());
        browser->setBounds (0, 0, 336, 500);
        auto& results = f.library->getResults();
        auto& slider = browser->getResultArea()->getRatingSlider();
        Watchdog watchdog;
        double seconds = 0.0;

        for (auto _ : state)
        {
            results.selectAll();
            pump();
            const auto downAt = juce::Point<float> (slider.getWidth() * 0.2f, 12.0f);
            watchdog.start();
            const auto start = Clock::now();
            slider.mouseDown (mouseEvent (slider, downAt, downAt, juce::ModifierKeys::leftButtonModifier, false));

            for (int step = 1; step <= 20; ++step)
            {
                // Moves from 20 to 80 percent of the width in steps of 3: step 1 is at 0.23, step
                // 20 at 0.8, where the button is then released.
                const juce::Point<float> at (slider.getWidth() * (0.2f + 0.03f * (float) step), 12.0f);
                slider.mouseDrag (mouseEvent (slider, at, downAt, juce::ModifierKeys::leftButtonModifier, true));
                // Pumps after each move, so that ticks and repaints come between the moves as they
                // do in a real drag.
                pump();
            }

            const juce::Point<float> end (slider.getWidth() * 0.8f, 12.0f);
            // No button is held any more, hence the empty modifiers, but the event still counts as
            // the end of a drag.
            slider.mouseUp (mouseEvent (slider, end, downAt, {}, true));
            pumpUntil ([&] { return ! f.library->getWorker().isBusy(); });
            seconds = std::chrono::duration<double> (Clock::now() - start).count();
            watchdog.stopTimer();
        }

        state.counters["largestGapMs"] = watchdog.largestGapMs;
        state.counters["seconds"] = seconds;
        state.counters["selected"] = results.getSelectedIds().size();

        if (idleGapMs > 0.0)
            state.counters["gapRatio"] = watchdog.largestGapMs / idleGapMs;

        // The browser works on the library through a plain pointer, so it must go first. The
        // fixture goes here rather than at exit, when the message manager may be gone.
        browser.reset();
        fixtureHolder().reset();
    }
}

// The order matters, as benchmarks run in the order of registration: the idle loop sets the base
// for the ratios, the import fills the results that the rating needs, and the rating deletes the
// fixture.
BENCHMARK (BM_IdleMessageLoop)->Iterations (1)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_ImportFromTheAddButton)->Iterations (1)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_MissingFileSearchOfTenThousandFolders)->Iterations (1)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_RatingAllResultsBySliderDrag)->Iterations (1)->Unit (benchmark::kMillisecond);
