// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/eq/EQBand.h"

#include <functional>
#include <vector>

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

namespace tarq::eq
{
class EQScene;
class EQSceneBand;
}

namespace tarq::test
{

/** A new band appended to the scene (no type question), attached and prepared with it. */
eq::EQSceneBand& addSceneBand (eq::EQScene& scene);

/** The levels in dB (left lane) of several tones through process, measured together: the tones sit on
    bins of a 25 Hz grid and are measured over whole periods of all of them (a window of
    4 / 25 s) after settleSeconds, so no tone leaks into another's measurement. Tones at or past
    0.49 x rate are left out (the answer then holds NaN for them). */
std::vector<double> measureTonesDb (const std::function<void (routing::SSE2Buffer&)>& process, double rate,
                                    const std::vector<double>& hz, double settleSeconds);

/** measureTonesDb() over a window of windowSeconds, which must hold whole periods of every tone
    (1 / 5 s for tones on a 5 Hz grid), with each tone at the amplitude given. */
std::vector<double> measureTonesDb (const std::function<void (routing::SSE2Buffer&)>& process, double rate,
                                    const std::vector<double>& hz, double settleSeconds, double windowSeconds,
                                    double amplitude);

/** measureTonesDb() through the scene. */
std::vector<double> sceneTonesDb (eq::EQScene& scene, double rate, const std::vector<double>& hz, double settleSeconds);

} // namespace tarq::test
