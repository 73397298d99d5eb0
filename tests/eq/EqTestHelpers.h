// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/eq/EQBand.h"

#include <functional>

namespace tarq::test
{

/** A band prepared at the rate with f0 in Hz, the type, the gain in dB and the width. */
void setBand (eq::EQBand& band, int type, double f0Hz, double gainDb, double width = 0.0);

/** The steady gain of a sine of hz through process(fn) in dB: the ratio of the output's and the
    input's component at hz over the last whole periods of one second. */
double measuredGainDb (const std::function<void (routing::SSE2Buffer&)>& process, double rate, double hz);

/** measuredGainDb() through the band's process() with a fresh state run of its own. */
double bandGainDb (eq::EQBand& band, double rate, double hz);

} // namespace tarq::test
