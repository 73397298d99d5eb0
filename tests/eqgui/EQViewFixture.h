// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/eq/EQScenes.h"
#include "Tarqlib/fx/MonoPhonicMultiFXChain.h"

#include <juce_core/juce_core.h>

namespace tarq::test
{

/** What one band of a fixture is: its type, target channel (0 all .. 4 side), frequency in Hz,
    gain in dB and, when not 0, the ratio that makes it dynamic. */
struct BandSpec
{
    int type = 0;
    int channel = 0;
    double hz = 1000.0;
    double gainDb = 0.0;
    double dynamicRatio = 0.0;
};

/** An EQ instance in a chain of its own, as the registry makes it, with bands of given kinds,
    prepared at a rate, and a source of generated frames (noise plus a sine) for its analyser
    taps, so that the views show curves as they do over playing audio. [message thread] */
class EQViewFixture
{
public:
    explicit EQViewFixture (double sampleRate = 44100.0, int blockSize = 512);
    ~EQViewFixture();

    eq::EQScenes& getInstance() noexcept                { return *instance; }
    eq::EQScene& getScene() noexcept                    { return instance->getScene(); }

    /** A new band of the kind in the instance's scene (prepared with the chain). */
    eq::EQSceneBand& addBand (const BandSpec& spec);

    /** The four bands of the pictures: a peak, a low shelf, a high pass and a dynamic "left" band. */
    void addTypicalBands();

    /** Prepares the chain (and so the instance and its taps) at the fixture's rate. */
    void prepare();

    /** Pushes numFrames generated frames into both taps: a sine of sineHz at sineLevel plus white
        noise at noiseLevel (a fixed seed, so pictures repeat), the output tap through the
        instance's bands when filtered is set, else the same frames. In blocks of the fixture's
        block size, as the audio thread would. */
    void pushFrames (int numFrames, double sineHz = 1000.0, float sineLevel = 0.5f, float noiseLevel = 0.05f,
                     bool filtered = true);

    /** Enough frames for the largest transform (2^16). */
    void fillTaps()                                     { pushFrames (1 << 16); }

    double getSampleRate() const noexcept               { return rate; }

private:
    fx::MonoPhonicMultiFXChain chain;
    eq::EQScenes* instance = nullptr;
    double rate;
    int block;
    double phase = 0.0;
    juce::Random noise { 4711 };
};

} // namespace tarq::test
