// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/routing/SSE2Buffer.h"

namespace tarq::fx
{

/** The sample-and-hold of the sample reducer. [audio thread], no allocation */
namespace samplereducer
{

/** For every frame: phase += ratio; once the phase reaches 1 the frame is captured and the
    phase keeps its fraction; the frame becomes the held frame. held and phase carry over
    between blocks (phase in both lanes). A held frame or phase that is not finite afterwards
    returns to zero, so one bad sample is forgotten at the next block. */
void process (routing::SSE2Frame* frames, int numFrames, double ratio, routing::SSE2Frame& held,
              routing::SSE2Frame& phase) noexcept;

} // namespace samplereducer

} // namespace tarq::fx
