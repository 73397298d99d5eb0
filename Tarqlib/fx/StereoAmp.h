// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/fx/MultiFXChainElement.h"
#include "Tarqlib/fx/MultiFXChainElementFactory.h"

#include "Tarqlib/core/DBParameter.h"
#include "Tarqlib/core/PanParameter.h"
#include "Tarqlib/core/PercentageParameter.h"

namespace tarq::fx
{

/** The stereo utility effect: volume, balance pan and separate mid and side gains, all read per
    sample and modulatable. It also serves as the static volume and pan stage of buses (after
    their chain) and as the store of an audio connection's volume and pan.

    Pan is a balance: +1 silences the left channel and doubles the right one (see stereoamp).
    As an effect the amp keeps no state between blocks: no memory, no latency, no dry delay. As
    the static stage it remembers the last block's gain and pan, and ramps from them.

    Threading: process() and applyVolumeAndPan() [audio thread], reading values without locks;
    setVolume(), setPan() and resetVolumeRamp() [message thread, the stage not rendering].
*/
class StereoAmp : public MultiFXChainElement
{
public:
    /** The registry's factory: "Stereo Amp", icon "stereo", usable per voice. */
    class Factory : public MultiFXChainElementFactoryT<StereoAmp>
    {
    public:
        Factory() : MultiFXChainElementFactoryT<StereoAmp> ("Stereo Amp", "stereo", true) {}
    };

    /** "volume" (-128 to 128 dB, 0), "pan" (-1 to 1, 0), "mid" and "side" (0 to 1, 1). */
    StereoAmp();
    ~StereoAmp() override;

    void process (routing::SSE2Buffer& block, StatePair* statePairs) noexcept override;

    /** The static stage of a bus with the plain volume and pan, each ramped across the block
        from the last block's value (the first block after resetVolumeRamp() starts at its own):
        nothing at 0 dB and pan 0 on both ends; mid and side play no part. [audio thread] */
    void applyVolumeAndPan (routing::SSE2Buffer& block) noexcept;

    /** The next block of the static stage starts at its own values. */
    void resetVolumeRamp() noexcept                             { hasLastStage = false; }

    /** What applyVolumeAndPan() leaves of a silent block: the block stays silent and the next
        ramp starts from the values now. [audio thread] */
    void passSilence() noexcept;

    /** Whether applyVolumeAndPan() would leave a block as it is now: unity gain and centre,
        and no ramp from other values. [audio thread] */
    bool isNeutral() const noexcept;

    /** Set the value without an undo step and send a change message. [message thread] */
    void setVolume (float decibels);
    void setPan (float newPan);

    core::DBParameter& getVolumeParameter() noexcept            { return volume; }
    core::PanParameter& getPanParameter() noexcept              { return pan; }
    core::PercentageParameter& getMidParameter() noexcept       { return mid; }
    core::PercentageParameter& getSideParameter() noexcept      { return side; }

private:
    core::DBParameter& volume;
    core::PanParameter& pan;
    core::PercentageParameter& mid;
    core::PercentageParameter& side;

    // The static stage's values at the end of the last block [audio thread].
    double lastGain = 1.0, lastPan = 0.0;
    bool hasLastStage = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StereoAmp)
};

} // namespace tarq::fx
