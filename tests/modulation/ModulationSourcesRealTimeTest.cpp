// SPDX-License-Identifier: GPL-3.0-or-later
// The instrument's sources on the audio thread: rendering LFOs, envelopes and their voices'
// clients allocates nothing, and edits on the message thread while another thread renders
// neither crash nor leave values that are not numbers.

#include "support/RealTimeCounters.h"
#include "support/TestHelpers.h"

#include "Tarqlib/core/SimpleParameter.h"
#include "Tarqlib/frame/TarqStudioFrame.h"
#include "Tarqlib/modulation/ClassicModulationSources.h"
#include "Tarqlib/modulation/FlexibleEnvelopePolyClient.h"
#include "Tarqlib/modulation/ModulationFill.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

using namespace tarq;
using namespace tarq::test;

namespace
{
    // The largest piece rendered. Sources are prepared and target buffers sized for it, and both
    // tests keep their piece lengths between 1 and this value.
    constexpr int blockSize = 128;

    /** Resources with two LFOs and two envelopes, each connected to a plain and a per-voice
        target, and one voice holding a client of each. */
    struct Rig
    {
        Rig()
        {
            for (int i = 0; i < 2; ++i)
            {
                lfos.add (dynamic_cast<modulation::LFO*> (resources.getLFOs().createSource (0, nullptr, nullptr)));
                auto* e = dynamic_cast<modulation::FlexibleEnvelope*> (resources.getEnvelopes().createSource (0, nullptr, nullptr));
                e->getLoop().addNode (0.0f, 0.05f, false, nullptr);
                e->getLoop().addNode (0.5f, 0.2f, false, nullptr);
                // Marks a sustain from segment 1 to segment 2, so held notes run through the
                // sustain handling too.
                e->getSegment (1)->setSustainStart (true);
                e->getSegment (2)->setSustainEnd (true);
                envelopes.add (e);
            }

            resources.prepareToPlay (44100.0, blockSize);

            for (int i = 0; i < 4; ++i)
            {
                auto* p = targets.add (new core::SimpleParameter ("p" + juce::String (i), -4, 4, 0));
                p->assign (resources.getInfo());
                p->getValues().setSize (blockSize);
                // Targets 0 and 1 are plain, 2 and 3 per voice. This is set before connecting, so
                // each source gets connections of both kinds.
                p->setPolyphonic (i >= 2);
            }

            for (int i = 0; i < 2; ++i)
            {
                // Over both rounds each of the four targets is connected to both LFOs and both
                // envelopes, 16 connections in all.
                for (auto* p : targets)
                {
                    p->connectTo (lfos[i], 0, nullptr);
                    p->connectTo (envelopes[i], 0, nullptr);
                }

                // release hands the client over to the OwnedArray, which deletes it.
                voiceClients.add (lfos[i]->createPolyClient().release());
                voiceClients.add (envelopes[i]->createPolyClient().release());
            }
        }

        ~Rig()
        {
            // Connections are undone while both sources and targets still exist, since the members
            // are destroyed only after this body.
            for (auto* p : targets)
                p->removeAllConnections (nullptr);
        }

        /** One piece as the instrument and one voice render it. */
        void renderPiece (int n, double position, bool noteOn)
        {
            if (noteOn)
            {
                resources.handleMidiEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 90));

                for (auto* c : voiceClients)
                    c->start();
            }

            // The order matters: shared sources first, then the voice's clients, and the targets
            // last, because filling them reads what the sources have rendered.
            resources.renderModulationSources (n, { 120.0, position });

            for (auto* c : voiceClients)
                c->render (n, 0, { 120.0, position });

            for (auto* p : targets)
                modulation::ModulationFill::fillTargetValues (*p, n);
        }

        bool valuesAreFinite() const
        {
            for (auto* p : targets)
                for (int j = 0; j < p->getValues().getNumSamples(); ++j)
                    if (! std::isfinite (p->getValues().getData()[j]))
                        return false;

            return true;
        }

        // Members are destroyed from the last to the first, so the voice clients and targets go
        // before the resources, and the resources before the frame they point to.
        frame::TarqStudioFrame frame;
        modulation::SamplerResources resources { &frame };
        juce::Array<modulation::LFO*> lfos;
        juce::Array<modulation::FlexibleEnvelope*> envelopes;
        juce::OwnedArray<core::SimpleParameter> targets;
        juce::OwnedArray<modulation::ModulationSourceRenderer> voiceClients;
    };
}

TEST (ModulationSourcesRealTime, RenderingSourcesAndVoiceClientsAllocatesNothing)
{
    Rig rig;
    // Renders once at full size before counting, so that anything set up on first use is not
    // counted.
    rig.renderPiece (blockSize, 0.0, true);

    {
        ScopedAllocationCounter allocations;
        double position = 0.0;

        for (int i = 0; i < 60; ++i)
        {
            // Varies the length without a regular pattern: 1, 38, 75, 112, 21 and so on, at most
            // 128. Every tenth piece also starts a note, so note starts are counted too.
            const int n = 1 + (i * 37) % blockSize;
            rig.renderPiece (n, position, i % 10 == 0);
            // Advances in quarter notes at 120 beats a minute; 128 samples are about 0.0058.
            position += n * 120.0 / (44100.0 * 60.0);
        }

        EXPECT_EQ (allocations.getCount(), 0);
    }

    EXPECT_TRUE (rig.valuesAreFinite());
}

TEST (ModulationSourcesThreads, EditsWhileRenderingNeitherCrashNorCorruptValuesNorWait)
{
    Rig rig;
    TestEditor editor;
    auto& history = editor.history;
    std::atomic<bool> running { true };
    std::atomic<int> pieces { 0 };
    std::atomic<bool> finite { true };
    std::atomic<long> waits { 0 };

    std::thread audio ([&]
    {
        // Created inside the audio thread, and its count is copied to waits before the thread
        // ends, so the main thread can read it after the join.
        const ScopedLockWaitCounter lockWaits;
        double position = 0.0;

        while (running.load())
        {
            const int n = 1 + (pieces.load() * 53) % blockSize;
            rig.renderPiece (n, position, pieces.load() % 20 == 0);

            if (! rig.valuesAreFinite())
                finite = false;

            position += n * 120.0 / (44100.0 * 60.0);
            ++pieces;
        }

        waits = lockWaits.getCount();
    });

    const auto end = juce::Time::getMillisecondCounter() + 1500;
    int round = 0;

    // Runs for at least 1.5 seconds, and longer on a slow machine until 50 pieces have been
    // rendered alongside the edits.
    while (juce::Time::getMillisecondCounter() < end || pieces.load() < 50)
    {
        auto* envelope = rig.envelopes[round % 2];
        auto* lfo = rig.lfos[round % 2];

        history.beginNewTransaction ("edit");
        // The edits cycle with different periods (2, 3, 5, 8 and 50 rounds), so their combinations
        // keep changing. This value runs from 0.1 to 0.59.
        envelope->getLoop().addNode (0.3f, 0.1f + 0.01f * (round % 50), false, &history);
        envelope->getSegment (1)->getTimeParameter().setValue (0.5 + (round % 3) * 0.5);
        envelope->getSegment (envelope->getNumSegments() - 1)->setRelease (round % 2 == 0);
        envelope->loopChanged();

        lfo->getShape().applyDrawnShape (round % 2 == 0 ? modulation::VeloMap::DrawnShape::rect
                                                        : modulation::VeloMap::DrawnShape::sine, &history);
        lfo->getShape().update();
        // Goes from -0.4 to 0.4 in steps of 0.2, so negative, zero and positive settings are all
        // used.
        lfo->getFreqParameter().setValue ((round % 5) * 0.2 - 0.4);
        lfo->getPhaseMarker().setPosition ((round % 8) * 0.125, true);
        envelope->getLoop().setLength (2.0 + (round % 3));

        // Adds a source and a connection in each round, so the lists change while the other thread
        // renders from them.
        auto* extra = rig.resources.getEnvelopes().createSource (0, nullptr, &editor.widget);
        rig.targets[round % 4]->connectTo (extra, 0, &history);

        juce::XmlElement stored ("p");
        envelope->addToXml (stored, 0);
        // Loads the state of one envelope into the other, replacing its contents while it may be
        // rendering.
        rig.envelopes[(round + 1) % 2]->restoreFromXml (stored, 0, &history);

        if (round % 3 == 2)
        {
            // Two steps back and one forward, so both directions run against the audio thread and
            // one step stays undone.
            history.undo();
            history.undo();
            history.redo();
        }

        if (round % 7 == 6)
        {
            history.beginNewTransaction ("remove");
            extra->removeAllConnectionsUndoable (&history);
            extra->moveToTrash (&history);
        }

        // Lets queued messages run, so updates that are put off to the message loop also happen
        // during rendering.
        pumpMessages (1);
        ++round;
    }

    // Must come before the join, as the audio loop ends only on this flag.
    running = false;
    audio.join();
    // Clearing waits for the join, so that whatever the history lets go of can no longer be in use
    // by the rendering thread.
    history.clearUndoHistory();

    EXPECT_TRUE (finite.load());
    EXPECT_GT (round, 5);

    // The counter does not work everywhere; where it is not available, a count of 0 would prove
    // nothing.
    if (ScopedLockWaitCounter::isAvailable())
        EXPECT_EQ (waits.load(), 0);
    EXPECT_GE (pieces.load(), 50);
}
