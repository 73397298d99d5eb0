// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "support/RealTimeCounters.h"

#include "Tarqlib/routing/SSE2Buffer.h"

#include <functional>
#include <vector>

namespace tarq::test
{

/** One channel of a frame signal. */
std::vector<double> leftOf (const routing::SSE2Buffer& frames);
std::vector<double> rightOf (const routing::SSE2Buffer& frames);

/** A stereo sine of bin k of an n-point analysis (so that it fits the analysis exactly), with
    the right channel at half the left's amplitude so that swapped channels would show. */
routing::SSE2Buffer makeBinSine (int numFrames, int bin, int analysisLength, double amplitude = 1.0);

/** The amplitude of bin k in the n samples of x from start: 2 |DFT| / n. */
double binAmplitude (const std::vector<double>& x, int start, int analysisLength, int bin);

double toDecibels (double gain);

/** Feeds the source frames through a block function in blocks of the given lengths (cycled),
    collecting what each call produces. */
routing::SSE2Buffer renderInBlocks (const routing::SSE2Buffer& source, const std::vector<int>& blockLengths,
                                    const std::function<void (routing::SSE2Buffer& in, routing::SSE2Buffer& out)>& process);

} // namespace tarq::test
