// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/fx/MultiFXChainElement.h"

#include "Tarqlib/core/DBParameter.h"

namespace tarq::fx
{

/** The low-level hiss of analogue gear, added to the signal. It is no registered effect: the
    channel strip, the compressor strip and the clipper own one each and run it as part of their
    own processing, with a state pair of their own (resetState() gives its start value).

    Its preparation does nothing at all, so its "gain" values are filled only when an owner
    fills them; until then it adds noise at the plain gain. It never reads an empty value buffer.

    Threading: process() and addTo() [audio thread], no allocation, no lock.
*/
class Noise : public MultiFXChainElement
{
public:
    /** One state pair; "gain" from -240 to 0 dB, default -90 dB (linear on the audio side). */
    Noise();
    ~Noise() override;

    /** Nothing: the owner prepares what the noise needs. */
    void prepareToPlay (double sampleRate, int blockSize) override;

    /** State pair 0 becomes the generator's start value, different per channel. */
    void resetState (StatePair* statePairs) noexcept override;

    /** addTo() with state pair 0 and the running pass's factor. */
    void process (routing::SSE2Buffer& block, StatePair* statePairs) noexcept override;

    /** Adds the noise to every frame of the block, stepping the owner's generator state: the
        "gain" values of the current block when an owner filled them (each serving valueFactor
        frames), otherwise the plain gain. [audio thread] */
    void addTo (routing::SSE2Buffer& block, StatePair& state, int valueFactor = 1) noexcept;

    core::DBParameter& getGainParameter() noexcept      { return gain; }

private:
    core::DBParameter& gain;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Noise)
};

} // namespace tarq::fx
