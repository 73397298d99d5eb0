// SPDX-License-Identifier: GPL-3.0-or-later
#include "Part.h"

namespace tarq::sampler
{

Part::~Part()
{
    masterReference.clear();
}

} // namespace tarq::sampler
