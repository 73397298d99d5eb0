// SPDX-License-Identifier: GPL-3.0-or-later
// Idle CPU of the mixer with its meters running: eight bus strips in a window on the test display
// (as the mixer shows them), while a thread of our own plays a generated signal into the buses'
// meters block by block in real time, then silence. Over a measured span (10 s unless
// TARQ_IDLE_SPAN_SECONDS says otherwise) each case reports the process CPU time and the message
// thread's CPU time as a percentage of one core, and the paints of the window; the same cases
// with the mixer hidden (no strips) are the peer. Goals: under 2 % of one core with signal at the
// default meter interval; in silence, once the meters have fallen, close to the hidden figure.

#include "Tarqlib/editors/BusGUI.h"
#include "Tarqlib/editors/EffectViews.h"
#include "Tarqlib/fx/ElementTypes.h"
#include "Tarqlib/fx/Meter.h"
#include "Tarqlib/gui/EditorFactories.h"
#include "Tarqlib/routing/Bus.h"
#include "Tarqlib/routing/BusList.h"

#include "support/IdleLoop.h"

#include <benchmark/benchmark.h>

#include <X11/Xlib.h>
#include <sys/resource.h>

#include <atomic>
#include <cmath>
#include <ctime>
#include <memory>

using namespace tarq;

namespace
{
    // On a bare test display JUCE's window properties name atoms that no window manager made;
    // the error is harmless, but Xlib's own handler would end the program.
    int ignoreXError (Display*, XErrorEvent*)   { return 0; }
    const bool xErrorsIgnored = (XSetErrorHandler (ignoreXError), true);

    constexpr int numBuses = 8, blockFrames = 512;
    constexpr double sampleRate = 44100.0;

    double spanSeconds()
    {
        const auto text = juce::SystemStats::getEnvironmentVariable ("TARQ_IDLE_SPAN_SECONDS", "10");
        return juce::jlimit (0.5, 60.0, text.getDoubleValue());
    }

    double processCpuSeconds()
    {
        rusage usage {};
        getrusage (RUSAGE_SELF, &usage);
        return (double) usage.ru_utime.tv_sec + usage.ru_utime.tv_usec * 1.0e-6
             + (double) usage.ru_stime.tv_sec + usage.ru_stime.tv_usec * 1.0e-6;
    }

    double threadCpuSeconds()
    {
        timespec t {};
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
        return (double) t.tv_sec + t.tv_nsec * 1.0e-9;
    }

    /** Delivers messages for the time given, as the program's message loop does: sleeping
        until each one. */
    void pump (double seconds)
    {
        bench::runMessageLoopFor ((int) (seconds * 1000.0));
    }

    /** Eight buses with their meters, prepared as the instrument prepares them. */
    struct Mixer
    {
        Mixer()
        {
            gui::installEditorFactories();
            fx::registerElementTypes();

            for (int i = 0; i < numBuses; ++i)
            {
                const juce::XmlElement description ("bus");
                auto bus = buses.createItem (&description);
                auto* added = bus.get();
                added->moveToList (&buses, -1, nullptr);
                bus.release();
                added->setName ("bus " + juce::String (i + 1));
            }

            buses.prepareToPlay (sampleRate, blockFrames);
        }

        ~Mixer()    { buses.releaseResources(); }

        routing::BusList buses;
    };

    /** Plays blocks into every bus's meter in real time: a sine while the signal is on, else
        silence. */
    struct Player : public juce::Thread
    {
        explicit Player (Mixer& m) : juce::Thread ("meter signal"), mixer (m), block (blockFrames)
        {
            startThread (juce::Thread::Priority::high);
        }

        ~Player() override   { stopThread (2000); }

        void run() override
        {
            const double blockMs = blockFrames / sampleRate * 1000.0;
            auto next = juce::Time::getMillisecondCounterHiRes();
            double phase = 0.0;

            while (! threadShouldExit())
            {
                const bool on = signal.load();

                for (int i = 0; i < blockFrames; ++i, phase += 2.0 * juce::MathConstants<double>::pi * 220.0 / sampleRate)
                {
                    const auto v = on ? 0.5 * std::sin (phase) : 0.0;
                    block[i] = { v, v };
                }

                for (auto* bus : mixer.buses.getTypedItems())
                    bus->getMeter().measureBlock (block);

                next += blockMs;
                const auto wait = next - juce::Time::getMillisecondCounterHiRes();

                if (wait > 0)
                    juce::Thread::sleep ((int) wait);
            }
        }

        Mixer& mixer;
        routing::SSE2Buffer block;
        std::atomic<bool> signal { true };
    };

    /** The strips side by side, as the mixer lays them out, counting the window's paints. */
    struct StripWindow : public juce::Component
    {
        explicit StripWindow (Mixer& mixer)
        {
            for (auto* bus : mixer.buses.getTypedItems())
                addAndMakeVisible (strips.add (new editors::BusGUI (*bus)));

            setBounds (40, 40, numBuses * 72 + 24, 300);
            addToDesktop (juce::ComponentPeer::windowIsTemporary);
            setVisible (true);
        }

        ~StripWindow() override { strips.clear(); }

        void resized() override
        {
            for (int i = 0; i < strips.size(); ++i)
                strips[i]->setBounds (i * 72, 0, 72, getHeight());
        }

        void paint (juce::Graphics& g) override         { g.fillAll (juce::Colours::black); }
        void paintOverChildren (juce::Graphics&) override { ++paints; }

        juce::OwnedArray<editors::BusGUI> strips;
        int paints = 0;
    };

    void measure (benchmark::State& state, bool shown, bool withSignal)
    {
        Mixer mixer;
        Player player (mixer);
        player.signal = true;
        std::unique_ptr<StripWindow> window;

        if (shown)
            window = std::make_unique<StripWindow> (mixer);

        pump (1.0);

        // In silence the meters fall first (the measured span starts with them at rest).
        player.signal = withSignal;
        pump (withSignal ? 0.5 : 3.0);

        const auto span = spanSeconds();
        double process = 0.0, message = 0.0, wakeups = 0.0;
        int paints = 0;

        for (auto _ : state)
        {
            const auto paintsBefore = window != nullptr ? window->paints : 0;
            const auto processBefore = processCpuSeconds();
            const auto messageBefore = threadCpuSeconds();
            const auto wakeupsBefore = bench::wakeupsSoFar();
            pump (span);
            process = processCpuSeconds() - processBefore;
            message = threadCpuSeconds() - messageBefore;
            wakeups = bench::wakeupsSoFar() - wakeupsBefore;
            paints = window != nullptr ? window->paints - paintsBefore : 0;
        }

        state.counters["processCpuPercent"] = 100.0 * process / span;
        state.counters["messageThreadCpuPercent"] = 100.0 * message / span;
        state.counters["windowPaintsPerSecond"] = paints / span;
        state.counters["wakeupsPerSecond"] = wakeups / span;
        state.counters["spanSeconds"] = span;
        window.reset();
        pump (0.2);
    }

    void mixerShownWithSignal (benchmark::State& state)   { measure (state, true, true); }
    void mixerShownInSilence (benchmark::State& state)    { measure (state, true, false); }
    void mixerHiddenWithSignal (benchmark::State& state)  { measure (state, false, true); }
    void mixerHiddenInSilence (benchmark::State& state)   { measure (state, false, false); }
}

BENCHMARK (mixerShownWithSignal)->Iterations (1)->Unit (benchmark::kMillisecond)->UseRealTime();
BENCHMARK (mixerShownInSilence)->Iterations (1)->Unit (benchmark::kMillisecond)->UseRealTime();
BENCHMARK (mixerHiddenWithSignal)->Iterations (1)->Unit (benchmark::kMillisecond)->UseRealTime();
BENCHMARK (mixerHiddenInSilence)->Iterations (1)->Unit (benchmark::kMillisecond)->UseRealTime();
