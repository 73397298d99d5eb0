// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/routing/SSE2Buffer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>

namespace tarq::bench
{

/** A two-tone stereo input of n frames (peaks about 0.9). Its storage is padded so that it never
    sits a multiple of 4 KiB from the block it is copied into: the copy's loads would then wait
    on the block's stores (4K aliasing) and slow every figure without saying anything about the
    effect. */
inline routing::SSE2Buffer makeEffectInput (int numFrames)
{
    routing::SSE2Buffer b (numFrames + 8);
    b.setSize (numFrames);

    for (int i = 0; i < numFrames; ++i)
        b[i] = { 0.6 * std::cos (0.031 * i) + 0.3 * std::sin (0.21 * i), 0.7 * std::sin (0.05 * i) + 0.2 * std::cos (0.17 * i) };

    return b;
}

/** Seconds per call of renderBlock, over enough calls for a stable figure. */
inline double secondsPerBlock (const std::function<void()>& renderBlock, int blockSize)
{
    const int repeats = std::max (2000, 4000000 / std::max (1, blockSize));
    renderBlock();
    const auto start = std::chrono::steady_clock::now();

    for (int r = 0; r < repeats; ++r)
    {
        renderBlock();
        benchmark::ClobberMemory();
    }

    return std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count() / repeats;
}

/** Seconds per block of a plain copy of makeEffectInput() frames: the floor effects are
    measured against. */
inline double copySecondsPerBlock (int blockSize)
{
    const auto input = makeEffectInput (blockSize);
    routing::SSE2Buffer block (blockSize);
    return secondsPerBlock ([&] { std::copy (input.getFrames(), input.getFrames() + blockSize, block.getFrames()); }, blockSize);
}

} // namespace tarq::bench
