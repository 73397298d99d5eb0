// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/routing/SSE2Buffer.h"

namespace tarq::fx
{

/** The plain per-channel delay of the stereo delay: no feedback, no interpolation.
    [audio thread], no allocation */
namespace stereodelay
{

/** One channel's line: its storage, the length in use and the write index. */
struct Line
{
    double* samples = nullptr;
    int capacity = 0;
    int index = 0;
};

/** The delay in frames for a setting v (0 to 1, the time in seconds is v^2) at the rate:
    trunc (v^2 x rate), never more than the line holds. */
int delayFrames (double value, double sampleRate, int capacity) noexcept;

/** Delays one lane of the frames by length frames through the line: each frame swaps its
    sample with the line's at the write index (reduced modulo the length first), so a shorter
    length carries on from where the longer one was, without clearing. A length of 0 leaves the
    lane untouched. */
void process (routing::SSE2Frame* frames, int numFrames, double routing::SSE2Frame::* lane, Line& line,
              int length) noexcept;

} // namespace stereodelay

} // namespace tarq::fx
