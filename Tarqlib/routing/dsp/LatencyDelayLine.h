// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/routing/SSE2Buffer.h"

namespace tarq::routing
{

/** A whole-frame delay that lines a signal up with slower paths: a ring of L stereo frames
    through which each frame is exchanged. Length 0 passes the signal unchanged.

    A new length is made aside (setLength allocates) and handed to the line that the audio thread
    uses with swapWith() under the lock that thread holds while it processes, so the audio thread
    never sees a half-resized ring and never frees one.

    Threading: setLength() [message thread, on a line the audio thread does not use];
    swapWith() under the audio thread's lock; process() [audio thread].
*/
class LatencyDelayLine
{
public:
    LatencyDelayLine() = default;

    /** A silent line of the length (allocates). */
    explicit LatencyDelayLine (int lengthInFrames)          { setLength (lengthInFrames); }

    /** Makes the line silent with the new length and the ring position 0. May allocate. */
    void setLength (int lengthInFrames);

    int getLength() const noexcept                          { return ring.getSize(); }

    /** Delays the first n frames of the block by the length. A block holding a NaN or an
        infinity leaves the line silent, so it cannot come out in a later block. [audio thread] */
    void process (SSE2Buffer& block, int numFrames) noexcept;

    /** Exchanges ring and position with the other line, without allocating. */
    void swapWith (LatencyDelayLine& other) noexcept;

private:
    SSE2Buffer ring;
    int position = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LatencyDelayLine)
};

} // namespace tarq::routing
