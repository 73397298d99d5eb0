// SPDX-License-Identifier: GPL-3.0-or-later
#include "KaiserWindow.h"

#include <algorithm>
#include <cmath>

namespace tarq::routing
{

double besselI0 (double x) noexcept
{
    const double quarterSquare = x * x * 0.25;
    double sum = 1.0, term = 1.0;

    for (int k = 1;; ++k)
    {
        term *= quarterSquare / ((double) k * (double) k);
        sum += term;

        if (! (term > 1.0e-6 * sum))    // also ends on a NaN argument
            return sum;
    }
}

void applyKaiserWindow (double* values, int count, double beta) noexcept
{
    if (values == nullptr || count <= 1)
        return;     // nothing, or only the middle value, whose window is 1

    const double denominator = besselI0 (beta);

    // The centre is (count - 1) / 2 exactly; for odd counts that is the integer middle, and even
    // counts keep their window symmetric instead of running past the end of the curve.
    const double halfLength = (count - 1) * 0.5;

    for (int i = 0; i < count; ++i)
    {
        const double n = (i - halfLength) / halfLength;
        const double t = beta * std::sqrt (std::max (0.0, 1.0 - n * n));
        values[i] *= besselI0 (t) / denominator;
    }
}

} // namespace tarq::routing
