// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Modulation sources for the editor benchmarks: a plain source and an owned list that makes them.

#include "Tarqlib/modulation/ModulationConnection.h"
#include "Tarqlib/modulation/ModulationSource.h"
#include "Tarqlib/modulation/OwnedModulationSourceList.h"

namespace tarq::bench
{

struct BenchSource : public modulation::ModulationSource
{
    std::unique_ptr<modulation::ModulationConnection> createConnection (modulation::ModulationTarget& t, int) override
    {
        return std::make_unique<modulation::ModulationConnection> (*this, t);
    }
};

struct BenchSourceList : public modulation::OwnedModulationSourceList
{
    BenchSourceList() : OwnedModulationSourceList ("lfos") {}
    std::unique_ptr<routing::AudioItem> createItem (const juce::XmlElement*) override  { return std::make_unique<BenchSource>(); }
};

} // namespace tarq::bench
