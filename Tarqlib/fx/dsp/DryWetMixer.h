// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/routing/SSE2Buffer.h"

#include <vector>

namespace tarq::fx
{

/** The dry path of a chain element: a copy of the block taken before the effect runs, scaled by
    the dry level and delayed by the effect's dry delay, then mixed with the wet block as
    wet x processed + dry x delayed input.

    A dry level of exactly 0 skips the copy, the delay and the mix; a wet level of exactly 1
    skips the wet scaling. The delay ring restarts from silence whenever the delay changes.

    Threading: prepare() allocates [message thread, under the owner's render locks];
    captureDry() and mix() never allocate [audio thread]. A block longer than prepared, or a
    delay longer than prepared, is clipped to what was prepared and counted.
*/
class DryWetMixer
{
public:
    DryWetMixer() = default;

    /** Room for blocks of up to maxFrames and a dry delay of up to maxDelayFrames. Keeps the
        current delay state when it still fits. */
    void prepare (int maxFrames, int maxDelayFrames);

    /** Empties the delay ring and forgets the captured copy. [audio thread] */
    void reset() noexcept;

    /** Takes dry x the block's frames, unless dry is exactly 0. [audio thread] */
    void captureDry (const routing::SSE2Buffer& block, double dry) noexcept;

    /** Scales the block by wet and adds the captured dry copy delayed by delayFrames (frames of
        the block's rate). dry must be the level given to captureDry() for this block.
        [audio thread] */
    void mix (routing::SSE2Buffer& block, double wet, double dry, int delayFrames) noexcept;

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
};

} // namespace tarq::fx
