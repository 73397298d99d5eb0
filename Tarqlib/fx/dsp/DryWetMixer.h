// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/routing/SSE2Buffer.h"

#include <vector>

namespace tarq::fx
{

/** The dry path of a chain element: a copy of the element's input, taken at the element's own
    (outer) rate before anything filters it and delayed by the element's latency, mixed into the
    processed block as wet x processed + dry x delayed input.

    Both levels ramp across every block from the values of the block before (the first block
    after reset() starts at its own values), so automating them never clicks. The delay always
    advances, also while dry is 0, so dry coming back never replays old audio. A level of
    exactly wet 1 and dry 0 on both ends of a block costs nothing, and without a delay not even
    the copy.

    Threading: prepare() allocates [message thread, under the owner's render locks];
    captureDry() and mix() never allocate [audio thread]. A block longer than prepared, or a
    delay longer than prepared, is clipped to what was prepared and counted.
*/
class DryWetMixer
{
public:
    DryWetMixer() = default;

    /** Room for blocks of up to maxFrames and a delay of up to maxDelayFrames. Keeps the delay
        state when it still fits. */
    void prepare (int maxFrames, int maxDelayFrames);

    /** Silences the delay and forgets the captured copy and the last levels. [audio thread] */
    void reset() noexcept;

    /** Takes the block's frames as this block's input and pushes them through the delay of
        delayFrames (a new length restarts the delay from silence). [audio thread] */
    void captureDry (const routing::SSE2Buffer& block, int delayFrames) noexcept;

    /** The same for a block that mix() will be given this dry level: without a delay, and with
        dry 0 at both ends of the block, nothing of the input is needed and nothing is copied.
        [audio thread] */
    void captureDry (const routing::SSE2Buffer& block, int delayFrames, double dryLevel) noexcept;

    /** Scales the block by wet and adds dry times the delayed input captured for this block,
        both levels ramped from the last block's. [audio thread] */
    void mix (routing::SSE2Buffer& block, double wet, double dry) noexcept;

    /** Whether mix() would leave a block as it is: wet 1 and dry 0 now and in the last block,
        and no delay. [audio thread] */
    bool isNeutral (double wet, double dry) const noexcept
    {
        return wet == 1.0 && dry == 0.0 && delayLength == 0 && (! hasLevels || (lastWet == 1.0 && lastDry == 0.0));
    }

    int getDelayFrames() const noexcept             { return delayLength; }
    int getMaxFrames() const noexcept               { return (int) dryFrames.size(); }
    int getMaxDelayFrames() const noexcept          { return (int) ring.size(); }

    /** Blocks or delays that did not fit what was prepared, since construction. */
    int getOverrunCount() const noexcept            { return overruns; }

private:
    std::vector<routing::SSE2Frame> dryFrames;
    int dryCount = 0;
    std::vector<routing::SSE2Frame> ring;
    int delayLength = 0;
    int writeIndex = 0;
    int overruns = 0;
    double lastWet = 1.0, lastDry = 0.0;
    bool hasLevels = false;
};

} // namespace tarq::fx
