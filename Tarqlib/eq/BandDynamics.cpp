// SPDX-License-Identifier: GPL-3.0-or-later
#include "BandDynamics.h"

namespace tarq::eq
{

std::unique_ptr<BandDynamics> BandDynamics::create()
{
    return {};
}

} // namespace tarq::eq
