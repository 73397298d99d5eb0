// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/routing/SSE2Buffer.h"

#include <algorithm>

namespace tarq::eq
{

/** What a processor plays in a block that an edit keeps from it (its lock is held): instead of
    dropping to silence at once it glides from its last output frame to silence over a few
    frames, and the next block it processes rises from silence over as many, so the gap is
    heard as a short dip, not as two clicks. [audio thread], allocates nothing */
class EditFade
{
public:
    static constexpr int fadeFrames = 64;

    /** The block that could not be processed: the last frame gliding to silence, then silence. */
    void fillSkippedBlock (routing::SSE2Frame* frames, int numFrames) noexcept
    {
        const int n = std::min (numFrames, fadeFrames);

        for (int i = 0; i < numFrames; ++i)
        {
            const double g = i < n ? 1.0 - (i + 1) / (double) n : 0.0;
            frames[i] = { last.right * g, last.left * g };
        }

        last = {};
        risePending = true;
    }

    /** A processed block: it rises from silence after a skipped one; its last frame is kept. */
    void processedBlock (routing::SSE2Frame* frames, int numFrames) noexcept
    {
        if (numFrames <= 0)
            return;

        if (risePending)
        {
            const int n = std::min (numFrames, fadeFrames);

            for (int i = 0; i < n; ++i)
            {
                const double g = (i + 1) / (double) n;
                frames[i] = { frames[i].right * g, frames[i].left * g };
            }

            risePending = false;
        }

        last = frames[numFrames - 1];
    }

private:
    routing::SSE2Frame last {};
    bool risePending = false;
};

} // namespace tarq::eq
