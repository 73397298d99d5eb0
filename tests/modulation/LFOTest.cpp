// SPDX-License-Identifier: GPL-3.0-or-later
// The tempo-locked LFO: its period, the cadence of its table steps across pieces, phase and
// negative positions, drawn waves, per-voice clients, its texts and its stored form.

#include "support/TestHelpers.h"

#include "Tarqlib/core/SimpleParameter.h"
#include "Tarqlib/modulation/LFO.h"
#include "Tarqlib/modulation/ModulationConnection.h"
#include "Tarqlib/modulation/ModulationFill.h"
#include "Tarqlib/modulation/ModulationList.h"
#include "Tarqlib/sampler/Marker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace tarq;
using namespace tarq::test;
using modulation::LFO;
using modulation::VeloMap;

namespace
{
    const double twoPi = juce::MathConstants<double>::twoPi;

    /** An instrument's LFO list and connection list with one additive target at 0. */
    struct LFORig
    {
        explicit LFORig (double rate = 48000.0, int blockSize = 512)
        {
            info.setConnectionList (&connections);
            info.addSourceList (&lfos);
            target.assign (info);
            lfo = dynamic_cast<LFO*> (lfos.createSource (0, nullptr, nullptr));
            lfos.prepareToPlay (rate, blockSize);
            connections.prepareToPlay (rate, blockSize);
        }

        modulation::ModulationConnection* connect()     { return target.connectTo (lfo, 0, nullptr); }

        /** n samples of the shared output from the song position, in pieces of the given lengths
            (cycled), as the instrument renders them. */
        std::vector<double> render (int n, double startPosition, double bpm, std::vector<int> pieces = { 512 })
        {
            std::vector<double> out;
            double position = startPosition;
            const double quarterNotesPerSample = bpm / (lfo->getSampleRate() * 60.0);

            for (size_t p = 0; (int) out.size() < n; ++p)
            {
                const int length = juce::jmin (pieces[p % pieces.size()], n - (int) out.size());
                lfos.prepareSourceBuffers (length);
                lfos.renderLFOs (length, { bpm, position });
                const auto& v = lfo->getValues();
                out.insert (out.end(), v.getData(), v.getData() + length);
                position += length * quarterNotesPerSample;
            }

            return out;
        }

        modulation::ModulationList connections;
        modulation::LFOList lfos;
        modulation::ModulationInfo info;
        core::SimpleParameter target { "cutoff", -10, 10, 0 };
        LFO* lfo = nullptr;
    };
}

TEST (LFO, ANewLFOIsATempoLockedSine)
{
    LFORig rig;
    auto& lfo = *rig.lfo;
    EXPECT_EQ (lfo.getName(), "LFO");
    EXPECT_TRUE (lfo.isPolyphonic());
    EXPECT_EQ (lfo.getStepLength(), 48);
    EXPECT_EQ (lfo.getTempoParameter().getNumOptions(), 13);
    EXPECT_EQ (lfo.getTempoParameter().getOption (8)->getName(), "1/4");
    EXPECT_EQ (lfo.getTempoParameter().getOption (8)->getValue(), 1.0);
    EXPECT_EQ (lfo.getShape().getMode(), VeloMap::drawnMode);
    EXPECT_NEAR (lfo.getTableValue (128), 1.0, 1e-12);

    // The wave is one cycle: a drawn curve's end meets its start again after the last entry.
    EXPECT_TRUE (lfo.getShape().isWrappingAround());
    rig.connect();

    // 120 bpm at 48 kHz, one cycle per quarter note: 24000 samples a period.
    const auto v = rig.render (24000, 0.0, 120.0);

    for (int s = 0; s < 24000; s += 7)
        ASSERT_NEAR (v[(size_t) s], std::sin (twoPi * s / 24000.0), 1e-3) << s;

    EXPECT_EQ (v[0], 0.0);
    EXPECT_NEAR (v[6000], 1.0, 1e-6);
    EXPECT_NEAR (v[18000], -1.0, 1e-6);

    // The target follows sample by sample.
    std::vector<double> filled (512);
    modulation::ModulationFill::fillValues (rig.target, filled.data(), 512);
    const auto& last = lfo.getValues();
    EXPECT_EQ (filled[100], last.getData()[100]);
}

TEST (LFO, StepsKeepTheirCadenceAcrossPiecesOfAnySize)
{
    LFORig whole, pieces;
    whole.connect();
    pieces.connect();

    const auto a = whole.render (3000, 0.3, 97.0);
    const auto b = pieces.render (3000, 0.3, 97.0, { 1, 7, 24, 24, 100, 333, 5 });

    // The phase is taken afresh from the position of every piece; the steps run on.
    for (int s = 0; s < 3000; ++s)
        ASSERT_NEAR (a[(size_t) s], b[(size_t) s], 1e-3) << s;

    LFORig twice;
    twice.connect();
    twice.render (24, 0.0, 120.0);
    EXPECT_EQ (twice.lfo->getOwnClient().getStepCounter(), 24);
    twice.render (24, 0.0, 120.0);
    EXPECT_EQ (twice.lfo->getOwnClient().getStepCounter(), 48);
    twice.render (1, 0.0, 120.0);
    EXPECT_EQ (twice.lfo->getOwnClient().getStepCounter(), 1);
}

TEST (LFO, RateTempoAndPhaseShapeThePeriod)
{
    struct Case { double freq, tempo, phase; double periodInSamples, shift; };

    // At 120 bpm and 48 kHz a quarter note is 24000 samples.
    for (auto c : { Case { 1.0, 1.0, 0.0, 2400, 0 }, Case { -1.0, 1.0, 0.0, 240000, 0 }, Case { 0.0, 0.25, 0.0, 96000, 0 },
                    Case { 0.0, 16.0, 0.0, 1500, 0 }, Case { 0.0, 1.0, 0.25, 24000, 0.25 } })
    {
        SCOPED_TRACE (testing::Message() << "freq " << c.freq << " tempo " << c.tempo << " phase " << c.phase);
        LFORig rig;
        rig.lfo->getFreqParameter().setValue (c.freq);
        rig.lfo->getTempoParameter().setValue (c.tempo);
        rig.lfo->getPhaseParameter().setValue (c.phase);
        rig.connect();
        const int n = (int) juce::jmin (4000.0, c.periodInSamples);
        const auto v = rig.render (n, 0.0, 120.0);

        // The step at 0 is exact; between steps the output runs on chords of the sine.
        EXPECT_NEAR (v[0], std::sin (twoPi * c.shift), 1e-6);

        for (int s = 0; s < n; s += 48)
            ASSERT_NEAR (v[(size_t) s], std::sin (twoPi * (s / c.periodInSamples + c.shift)), 2e-3) << s;
    }

    LFORig rig;
    auto& freq = rig.lfo->getFreqParameter();

    for (auto c : { std::pair<double, const char*> { 0.0, "x1" }, { -1.0, "x0.1" }, { 0.5, "x3.16228" }, { 1.0, "x10" } })
    {
        freq.setValue (c.first);
        EXPECT_EQ (freq.getValueText(), c.second);
    }

    EXPECT_NEAR (rig.lfo->getRateFactor(), 0.1, 1e-12);
}

TEST (LFO, NegativePositionsAndDrawnWavesReadInsideTheTable)
{
    LFORig rig;
    rig.lfo->getShape().applyDrawnShape (VeloMap::DrawnShape::ramp, nullptr);
    rig.lfo->getShape().update();
    rig.connect();

    // -0.5 quarter notes of a one-quarter-note period is the middle of the cycle: entry 256.
    // Each position is read at a table step (a restarted client).
    struct Case { double position; int entry; };

    for (auto c : { Case { -0.5, 256 }, Case { -0.75, 128 }, Case { -7.25, 384 }, Case { 3.5, 256 } })
    {
        SCOPED_TRACE (c.position);
        rig.lfo->getOwnClient().start();
        EXPECT_NEAR (rig.render (1, c.position, 120.0)[0], 2.0 * c.entry / 511.0 - 1.0, 1e-6);
    }

    LFORig square;
    square.lfo->getShape().applyDrawnShape (VeloMap::DrawnShape::rect, nullptr);
    square.lfo->getShape().update();
    square.connect();
    const auto v = square.render (24000, 0.0, 120.0);
    EXPECT_EQ (v[1000], -1.0);
    EXPECT_EQ (v[20000], 1.0);

    // A map switched off is a constant +1.
    square.lfo->getShape().setMode (VeloMap::offMode);
    for (auto x : square.render (200, 0.1, 120.0))
        EXPECT_EQ (x, 1.0);
}

TEST (LFO, VoicesRunTheirOwnClockAndPolyphonicOnlyLeavesTheSharedOutputAlone)
{
    LFORig rig;
    rig.target.setPolyphonic (true);
    auto* connection = rig.connect();
    ASSERT_TRUE (connection->isPolyphonic());
    EXPECT_EQ (rig.lfo->getMonoConnections().size(), 0);

    auto client = rig.lfo->createPolyClient();
    ASSERT_NE (client, nullptr);
    client->start();
    client->render (256, 0, { 120.0, 0.0 });
    auto& poly = rig.lfo->getPolyValues();
    ASSERT_EQ (poly.getNumSamples(), 256);
    EXPECT_EQ (poly.getData()[0], 0.0);

    for (int s = 0; s < 256; ++s)
        ASSERT_NEAR (poly.getData()[s], std::sin (twoPi * s / 24000.0), 2e-4);

    EXPECT_EQ (connection->getOutput(), &poly);
    EXPECT_FALSE (client->isFinished());

    // The shared buffer keeps what it held; the connection step still runs.
    auto& shared = rig.lfo->getValues();
    shared.setSize (4);
    shared.fill (0.5);
    rig.lfos.renderLFOs (4, { 120.0, 0.3 });
    EXPECT_EQ (shared.getData()[3], 0.5);
    EXPECT_TRUE (rig.lfo->hasWrittenValues());
}

TEST (LFO, VoiceConstantConnectionsGetTheSharedValueEvenWithoutMonophonicOnes)
{
    LFORig rig;
    rig.target.setPolyphonic (true);
    rig.target.setPerSampleByDefault (false);
    auto* connection = rig.connect();
    ASSERT_TRUE (connection->isVoiceConstant());
    ASSERT_TRUE (rig.lfo->getMonoConnections().isEmpty());

    rig.render (1, 0.25, 120.0);
    EXPECT_NEAR (connection->getInputValue(), 1.0, 1e-3);
    EXPECT_NEAR (modulation::ModulationFill::getVoiceConstantValue (rig.target, 0.0), 1.0, 1e-3);
}

TEST (LFO, IsStoredWithItsParametersAndShape)
{
    LFORig rig;
    auto& lfo = *rig.lfo;
    lfo.getFreqParameter().setValue (0.5);
    lfo.getTempoParameter().setValue (4.0);
    lfo.getPhaseParameter().setValue (0.125);
    lfo.getShape().applyDrawnShape (VeloMap::DrawnShape::rect, nullptr);

    juce::XmlElement parent ("p");
    lfo.addToXml (parent, 0);
    auto* element = parent.getFirstChildElement();
    EXPECT_EQ (element->getTagName(), "lfo");
    EXPECT_EQ (element->getChildElement (0)->getTagName(), "velomap");
    EXPECT_EQ (element->getChildElement (1)->getStringAttribute ("name"), "freq");
    EXPECT_EQ (element->getChildElement (2)->getStringAttribute ("name"), "tempo");
    EXPECT_TRUE (element->getChildElement (3)->hasAttribute ("name"));
    EXPECT_EQ (element->getChildElement (3)->getStringAttribute ("name"), "");

    LFORig other;
    auto* read = dynamic_cast<LFO*> (other.lfos.createSourceFromXml (*element, nullptr));
    ASSERT_NE (read, nullptr);
    EXPECT_EQ (read->getFreqParameter().getValue(), 0.5);
    EXPECT_NEAR (read->getRateFactor(), 1.0 / std::sqrt (10.0), 1e-12);
    EXPECT_EQ (read->getTempoParameter().getValue(), 4.0);
    EXPECT_EQ (read->getPhaseParameter().getValue(), 0.125);
    EXPECT_EQ (read->getTableValue (10), 0.0);
    EXPECT_EQ (read->getTableValue (300), 1.0);

    EXPECT_EQ (other.lfos.createSourceFromXml (juce::XmlElement ("flexibleenvelope"), nullptr), nullptr);
    EXPECT_EQ (other.lfos.getFactory().getName(), "lfo");
    EXPECT_EQ (other.lfos.getName(), "lfos");
}

TEST (LFO, ThePhaseIsTheMarkerOfItsLoopAndKeepsItsRange)
{
    LFORig rig;
    auto& lfo = *rig.lfo;
    auto& marker = lfo.getPhaseMarker();
    EXPECT_EQ (static_cast<core::SimpleParameter*> (&marker), &lfo.getPhaseParameter());
    EXPECT_EQ (lfo.getLoop().getMarkers(), juce::Array<sampler::Marker*> { &marker });
    EXPECT_EQ (marker.getLoop(), &lfo.getLoop());
    EXPECT_EQ (marker.getName(), "");
    EXPECT_EQ (marker.getDisplayText(), "phase");
    EXPECT_EQ (marker.getStyleName(), "phase");

    // Moving the marker is moving the phase: a quarter cycle makes a table step at song
    // position 0 read the top of the default sine.
    rig.connect();
    pumpMessages();
    EXPECT_TRUE (marker.setPosition (0.25, true));
    EXPECT_EQ (lfo.getPhaseParameter().getValue(), 0.25);
    EXPECT_NEAR (rig.render (1, 0.0, 120.0).front(), 1.0, 1e-6);

    struct Case { double asked, kept; };
    for (auto c : { Case { 1.5, 1.0 }, Case { -0.3, 0.0 }, Case { 0.6, 0.6 } })
    {
        SCOPED_TRACE (c.asked);
        lfo.getPhaseParameter().setValue (c.asked);
        EXPECT_EQ (marker.getPosition(), c.kept);
        marker.setPosition (0.5, false);
        marker.setPosition (c.asked, true);
        EXPECT_EQ (marker.getPosition(), c.kept);
    }
}

TEST (LFO, ReadsTheStoredFormOfEarlierVersionsAndWritesTheSameForm)
{
    // An element as earlier versions wrote it: the shape, then "freq", "tempo" and the phase
    // with an empty name. The shape element is taken from a drawn LFO, the rest is written out.
    LFORig drawn;
    drawn.lfo->getShape().applyDrawnShape (VeloMap::DrawnShape::rect, nullptr);
    juce::XmlElement drawnParent ("p");
    drawn.lfo->addToXml (drawnParent, 0);
    auto old = juce::parseXML ("<lfo type=\"lfo\" id=\"00112233445566778899aabbccddeeff\">"
                               "<parameter name=\"freq\" value=\"-0.5\"/>"
                               "<parameter name=\"tempo\" value=\"2\"/>"
                               "<parameter name=\"\" value=\"0.375\"/></lfo>");
    ASSERT_NE (old, nullptr);
    old->insertChildElement (new juce::XmlElement (*drawnParent.getFirstChildElement()->getChildElement (0)), 0);

    LFORig rig;
    auto* read = dynamic_cast<LFO*> (rig.lfos.createSourceFromXml (*old, nullptr));
    ASSERT_NE (read, nullptr);
    EXPECT_EQ (read->getFreqParameter().getValue(), -0.5);
    EXPECT_EQ (read->getTempoParameter().getValue(), 2.0);
    EXPECT_EQ (read->getPhaseMarker().getPosition(), 0.375);
    EXPECT_EQ (read->getTableValue (300), 1.0);

    // Written again, the element has the same children in the same form (nodes get fresh ids,
    // parameters an empty "modulations"), and reads back.
    juce::XmlElement parent ("p");
    read->addToXml (parent, 0);
    auto* written = parent.getFirstChildElement();
    ASSERT_EQ (written->getNumChildElements(), old->getNumChildElements());

    for (int i = 0; i < old->getNumChildElements(); ++i)
    {
        SCOPED_TRACE (i);
        const auto* w = written->getChildElement (i);
        const auto* o = old->getChildElement (i);
        EXPECT_EQ (w->getTagName(), o->getTagName());

        for (const auto* attribute : { "name", "value", "mode" })
        {
            EXPECT_EQ (w->hasAttribute (attribute), o->hasAttribute (attribute)) << attribute;
            EXPECT_EQ (w->getStringAttribute (attribute), o->getStringAttribute (attribute)) << attribute;
        }
    }

    LFORig again;
    auto* reread = dynamic_cast<LFO*> (again.lfos.createSourceFromXml (*juce::parseXML (written->toString()), nullptr));
    ASSERT_NE (reread, nullptr);
    EXPECT_EQ (reread->getPhaseMarker().getPosition(), 0.375);
    EXPECT_EQ (reread->getTempoParameter().getValue(), 2.0);
}
