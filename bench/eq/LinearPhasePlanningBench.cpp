// SPDX-License-Identifier: GPL-3.0-or-later
// How long the message loop stalls while the linear-phase EQ gets a transform length it has no
// plan for, as the product plans (FFTW_MEASURE, 0.5 s at most per plan) on a machine that has
// measured nothing yet (a cache folder of its own, no wisdom): choosing a new DFT size, and
// loading an EQ whose linear-phase band has one, each while a paced audio thread renders the
// EQ. A 1 ms timer beats on the message thread; "longestGapMs" is the longest time between two
// beats over the run, "planMs" how long the measured plan took to arrive. Beside them the same
// loop idle (the floor) and the way plans used to be made, the measured plan made on the
// message thread itself (the peer). Target: under 50 ms for both.

#include "Tarqlib/eq/EQScenes.h"
#include "Tarqlib/eq/EQSceneBand.h"
#include "Tarqlib/eq/dsp/FFTWrapper.h"
#include "Tarqlib/fx/ElementTypes.h"
#include "Tarqlib/fx/MonoPhonicMultiFXChain.h"
#include "Tarqlib/fx/MultiFXChainElemtentManager.h"

#include <benchmark/benchmark.h>

#include <juce_events/juce_events.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>

namespace juce
{
    // The platform's own message step, which JUCE declares only where it uses it.
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{
    using tarq::eq::FFTWrapper;

    constexpr double rate = 44100.0;
    constexpr int block = 512;

    /** A cache folder of its own, empty: nothing measured on this "machine" yet. */
    struct FreshCacheFolder
    {
        FreshCacheFolder()
        {
            folder.createDirectory();
            setenv ("TARQ_CACHE_DIR", folder.getFullPathName().toRawUTF8(), 1);
        }

        ~FreshCacheFolder()     { folder.deleteRecursively(); }

        juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                .getNonexistentChildFile ("tarq-plan-bench", {}, false);
    };

    /** Beats every millisecond on the message thread and keeps the longest time between two. */
    struct Heartbeat : private juce::Timer
    {
        Heartbeat()             { startTimer (1); }
        ~Heartbeat() override   { stopTimer(); }

        void timerCallback() override
        {
            const auto now = std::chrono::steady_clock::now();
            longestMs = std::max (longestMs, std::chrono::duration<double, std::milli> (now - last).count());
            last = now;
        }

        std::chrono::steady_clock::time_point last = std::chrono::steady_clock::now();
        double longestMs = 0.0;
    };

    /** Runs the message loop until the condition holds (checked between messages) or the time
        is up. */
    void runLoopUntil (const std::function<bool()>& done, int timeoutMs)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);

        while (! done() && std::chrono::steady_clock::now() < end)
            if (! juce::dispatchNextMessageOnSystemQueue (true))
                std::this_thread::sleep_for (std::chrono::microseconds (200));
    }

    /** An EQ with one linear-phase peak band in a chain, rendered by a paced audio thread. */
    struct RenderedEQ
    {
        RenderedEQ()
        {
            tarq::fx::registerElementTypes();
            juce::XmlElement description ("multifxchainelement");
            description.setAttribute ("typename", "Ommatavel");
            eq = dynamic_cast<tarq::eq::EQScenes*> (chain.addElement (tarq::fx::MultiFXChainElemtentManager::getInstance()->createFromXml (description)));
            band = dynamic_cast<tarq::eq::EQSceneBand*> (eq->getScene().addItemFromXml (nullptr, nullptr, 0));
            band->getTypeParameter().setValue (tarq::eq::peak);
            band->getGainParameter().setValue (0.4);
            band->getLinearPhaseParameter().setValue (1.0);
            eq->getSpectralTransformer().getOrderParameter().setValue (10.0);
            chain.prepareToPlay (rate, block);
            runLoopUntil ([this] { return ! band->getSpectralTransformer().isWaitingForPlan(); }, 20000);

            audio = std::thread ([this]
            {
                tarq::routing::SSE2Buffer frames (block);
                auto next = std::chrono::steady_clock::now();

                for (int n = 0; running.load(); ++n)
                {
                    for (int i = 0; i < block; ++i)
                        frames[i] = { 0.1 * std::sin (0.05 * (n * block + i)), 0.1 * std::sin (0.05 * (n * block + i)) };

                    eq->processStereoBlock (frames);
                    next += std::chrono::microseconds ((int) (block * 1.0e6 / rate));
                    std::this_thread::sleep_until (next);
                }
            });
        }

        ~RenderedEQ()
        {
            running = false;
            audio.join();
        }

        tarq::fx::MonoPhonicMultiFXChain chain;
        tarq::eq::EQScenes* eq = nullptr;
        tarq::eq::EQSceneBand* band = nullptr;
        std::atomic<bool> running { true };
        std::thread audio;
    };

    FreshCacheFolder& cache()
    {
        static FreshCacheFolder folder;
        return folder;
    }

    /** The product's planning on the shared wrapper. */
    FFTWrapper& productPlanning()
    {
        cache();
        auto& w = *FFTWrapper::getInstance();
        w.setPlanningFlags (FFTWrapper::defaultPlanningFlags);
        w.setPlanningTimeLimit (0.5);
        return w;
    }

    /** The edit while the heartbeat runs: the longest gap, and the time until the order's plan. */
    void measure (benchmark::State& state, int order, const std::function<void (RenderedEQ&)>& edit,
                  const std::function<bool (RenderedEQ&)>& finished)
    {
        auto& wrapper = productPlanning();

        for (auto _ : state)
        {
            RenderedEQ rendered;
            Heartbeat beat;
            runLoopUntil ([] { return false; }, 200);

            const auto start = std::chrono::steady_clock::now();
            edit (rendered);
            runLoopUntil ([&] { return wrapper.findComplexTransform (order) != nullptr && finished (rendered); }, 30000);
            const double planMs = std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count();
            runLoopUntil ([] { return false; }, 200);

            state.counters["longestGapMs"] = beat.longestMs;
            state.counters["planMs"] = planMs;
            state.counters["order"] = order;
        }
    }

    void BM_MessageLoopIdle (benchmark::State& state)
    {
        productPlanning();

        for (auto _ : state)
        {
            RenderedEQ rendered;
            Heartbeat beat;
            runLoopUntil ([] { return false; }, 1500);
            state.counters["longestGapMs"] = beat.longestMs;
        }
    }

    void BM_MessageLoopWhileANewDFTSizeIsPlanned (benchmark::State& state)
    {
        measure (state, 14, [] (RenderedEQ& r) { r.eq->getSpectralTransformer().getOrderParameter().setValue (14.0); },
                 [] (RenderedEQ& r) { return ! r.band->getSpectralTransformer().isWaitingForPlan(); });
    }

    void BM_MessageLoopWhileAnEQWithALinearPhaseBandLoads (benchmark::State& state)
    {
        // The stored EQ names a size nothing has planned; it is loaded into the rendered one.
        juce::XmlElement stored ("preset");

        {
            RenderedEQ made;
            made.eq->addToXml (stored, 0);
        }

        // Its DFT size written into the stored element, so that nothing plans it before the load.
        std::function<void (juce::XmlElement&)> setOrder = [&setOrder] (juce::XmlElement& e)
        {
            if (e.getStringAttribute ("name") == "order" && e.getStringAttribute ("value") == "10")
                e.setAttribute ("value", 15);

            for (auto* child : e.getChildIterator())
                setOrder (*child);
        };

        setOrder (stored);

        measure (state, 15, [&stored] (RenderedEQ& r) { r.eq->restoreFromXml (stored, 0, nullptr); },
                 [] (RenderedEQ& r)
                 {
                     auto* band = r.eq->getScene().getTypedItem (0);
                     return band != nullptr && ! band->getSpectralTransformer().isWaitingForPlan();
                 });
    }

    void BM_MessageLoopWhileTheMessageThreadMeasuresAPlan (benchmark::State& state)
    {
        // The peer: a measured plan made where the edit happens, as plans used to be made.
        measure (state, 16, [] (RenderedEQ&) { juce::MessageManager::callAsync ([] { FFTWrapper::getInstance()->getComplexTransform (16); }); },
                 [] (RenderedEQ&) { return true; });
    }
}

BENCHMARK (BM_MessageLoopIdle)->Iterations (1)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_MessageLoopWhileANewDFTSizeIsPlanned)->Iterations (1)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_MessageLoopWhileAnEQWithALinearPhaseBandLoads)->Iterations (1)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_MessageLoopWhileTheMessageThreadMeasuresAPlan)->Iterations (1)->Unit (benchmark::kMillisecond);
