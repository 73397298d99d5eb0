// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

/** Capacity limits of the routing subsystem's audio side. Code that preallocates reads its sizes
    from here. */
namespace tarq::routing::config
{

/** The highest oversampling: six 2x stages, 64 times the host rate. A minimum rate that would
    need more is capped here. */
constexpr int maxOverSamplingStages = 6;
constexpr int maxOverSamplingFactor = 1 << maxOverSamplingStages;

/** Base-rate frames that an oversampling renderer moves through its internal buffers in one
    pass. Longer blocks are rendered in passes of this length, so a renderer's memory depends
    only on its factor, never on the host's block size. */
constexpr int overSamplingChunkFrames = 256;

/** Samples over which an output that could not render a stretch fades its last good sound out,
    and over which the sound it cut fades in again (about 3 ms at 44.1 kHz). */
constexpr int gapFadeSamples = 128;

} // namespace tarq::routing::config
