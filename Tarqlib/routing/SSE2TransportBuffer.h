// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/routing/SSE2Buffer.h"

namespace tarq::routing
{

/** The receiving end of a stereo-double audio path for one block (a bus input, the unrouted
    mix). The first writer of a block lends its buffer instead of copying it; later writers add
    into whatever buffer is current by then.

    The write count says how many frames of the current buffer hold this block's audio; 0 means
    nothing has arrived yet. Count and lent buffer are valid only between reset() and the end of
    the block: every receiver is reset at the start of every block in which it can be written.

    No writer ever writes past the current buffer's frame count, and reset() never allocates: a
    block longer than the reserved capacity is cut to it (and reset() answers false).

    Threading: reserve() [message thread, while the audio thread does not use the receiver];
    everything else [audio thread].
*/
class SSE2TransportBuffer
{
public:
    SSE2TransportBuffer() = default;

    /** Grows the own buffer so that blocks of up to n frames fit; never shrinks. May allocate. */
    void reserve (int numFrames);

    /** Starts a block: the own buffer's frame count becomes n (cut to its capacity), nothing
        written, nothing borrowed. Answers whether the whole block fits. */
    bool reset (int numFrames) noexcept;

    /** Writes silent frames from the write count up to n (at most the current frame count). */
    void padTo (int numFrames) noexcept;

    /** The borrowed buffer while there is one, else the own buffer. */
    SSE2Buffer& current() noexcept                          { return forwarded != nullptr ? *forwarded : own; }
    const SSE2Buffer& current() const noexcept              { return forwarded != nullptr ? *forwarded : own; }

    /** Takes a writer's block. The first writer lends its buffer (no copy): it must stay
        untouched until this receiver has been rendered. A later writer pads this receiver to its
        count and adds its frames in. */
    void receive (SSE2Buffer& source, int sourceWriteCount) noexcept;

    /** Mixes gain times the writer's frames in without borrowing them (a send): the first writer
        writes into the own buffer, later ones add. */
    void receiveScaled (const SSE2Buffer& source, int sourceWriteCount, double gain) noexcept;

    /** Mixes n frames in at a position of the block: added where earlier writers of this block
        already wrote, copied after silence up to start otherwise; a borrowed buffer is copied
        into the own one first. Frames beyond the current frame count are left out. */
    void addAt (const SSE2Frame* frames, int start, int numFrames) noexcept;

    /** The frames start .. start + n - 1 of this block for a writer that mixes itself straight
        into them, with the numbers of addAt: a borrowed buffer is copied into the own one first.
        When no earlier writer of the block reached start, adding is set false and the writer
        must write all n frames (they count as written); otherwise adding is set true, the
        frames not yet written are silenced and the writer adds into them. Null when they do
        not all lie inside the frame count. */
    SSE2Frame* framesToMixAt (int start, int numFrames, bool& adding) noexcept;

    int getWriteCount() const noexcept                      { return writeCount; }
    bool isForwarded() const noexcept                       { return forwarded != nullptr; }
    int getCapacity() const noexcept                        { return own.getCapacity(); }

    /** Forgets the block at once (nothing written, nothing borrowed, no frames), as a receiver
        must be before it is used again after it was out of rendering. */
    void clear() noexcept;

private:
    void takeOwnCopy() noexcept;

    int writeCount = 0;
    SSE2Buffer own;
    SSE2Buffer* forwarded = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SSE2TransportBuffer)
};

} // namespace tarq::routing
