// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace tarq::modulation
{
class ModulationTarget;
}

namespace tarq::fx
{

/** The per-sample fill of a later pass through a block that is longer than an element was
    prepared for: ModulationFill::fillValues() for the frames [sourceOffset, sourceOffset + n)
    of the block, by the same rule (base, then every per-sample connection that has values,
    last first, additive or scaling), reading each connection's values from sourceOffset. Values
    that a connection does not have for these frames hold its last one.

    The first pass of every block uses ModulationFill itself.

    Threading: [audio thread]; tries the target's node lock, as ModulationFill does (a target
    whose lock is held gives its base); allocates nothing.
*/
namespace parameterfill
{

void fillValuesFrom (modulation::ModulationTarget& target, double* destination, int numSamples, int sourceOffset,
                     double offset, double factor) noexcept;

} // namespace parameterfill

} // namespace tarq::fx
