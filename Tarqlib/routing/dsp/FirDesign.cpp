// SPDX-License-Identifier: GPL-3.0-or-later
#include "FirDesign.h"

#include "KaiserWindow.h"

#include <juce_core/juce_core.h>

#include <cmath>
#include <cstdlib>

namespace tarq::routing
{

// Fills the taps with a sinc measured from the middle one, then windows them in place; a null
// array is left alone.
void designLowPassFir (double* taps, int numTaps, double bandwidthHz, double rateHz, double beta) noexcept
{
    if (taps == nullptr || numTaps <= 0)
        return;

    const double r = rateHz > 0.0 ? bandwidthHz / rateHz : 0.0;
    const int half = (numTaps + 1) / 2;
    const int centre = half - 1;

    for (int k = 0; k < numTaps; ++k)
    {
        // Five taps have distances 2, 1, 0, 1, 2; distance 0 takes the sinc's limit r instead of
        // dividing by zero.
        const int i = std::abs (k - centre);
        taps[k] = i == 0 ? r
                         : std::sin (juce::MathConstants<double>::pi * i * r) / (juce::MathConstants<double>::pi * i);
    }

    applyKaiserWindow (taps, numTaps, beta);
}

} // namespace tarq::routing
