// SPDX-License-Identifier: GPL-3.0-or-later
#include "ModulationSource.h"

namespace tarq::modulation
{

ModulationSource::~ModulationSource()
{
    // Cleared first, so connections and views see the source as gone from here on.
    masterReference.clear();
}

} // namespace tarq::modulation
