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
    The amp keeps no state between blocks: no memory, no latency, no dry delay.

    Threading: process() and applyVolumeAndPan() [audio thread], reading values without locks;
    setVolume() and setPan() [message thread].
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

    /** The static stage of a bus with the plain volume and pan: nothing at 0 dB and pan 0; mid
        and side play no part. [audio thread] */
    void applyVolumeAndPan (routing::SSE2Buffer& block) const noexcept;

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

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StereoAmp)
};

} // namespace tarq::fx
