// SPDX-License-Identifier: GPL-3.0-or-later
#include "ElementTypes.h"

#include "Tarqlib/fx/BLORF.h"
#include "Tarqlib/fx/Bitcrusher.h"
#include "Tarqlib/fx/CompStrip.h"
#include "Tarqlib/fx/CompressorH.h"
#include "Tarqlib/fx/MultiFXChainElemtentManager.h"
#include "Tarqlib/fx/MultiFXSubChain.h"
#include "Tarqlib/fx/SampleReducer.h"
#include "Tarqlib/fx/Saturation.h"
#include "Tarqlib/fx/SplitChain.h"
#include "Tarqlib/fx/StereoAmp.h"
#include "Tarqlib/fx/SVFFilter.h"
#include "Tarqlib/fx/StereoDelay.h"
#include "Tarqlib/fx/Transient.h"
#include "Tarqlib/fx/UVorn.h"
#include "Tarqlib/fx/ZephStrip.h"

// The one stated exception to the subsystem order: the product's effects include the EQ band.
#include "Tarqlib/eq/EQBand.h"
#include "Tarqlib/eq/EQScenes.h"

namespace tarq::fx
{

void registerElementTypes (MultiFXChainElemtentManager& registry)
{
    if (registry.getNumFactories() > 0)
        return;

    // Each effect type joins here, in menu order, as it is built; the menu never offers a type
    // that cannot be made.
    registry.addFactory (new eq::EQBand::Factory(), "filter");
    registry.addFactory (new StereoAmp::Factory(), "util");
    registry.addFactory (new SVFFilter::Factory(), "filter");
    registry.addFactory (new StereoDelay::Factory(), "util");
    registry.addFactory (new Bitcrusher::Factory(), "distortion");
    registry.addFactory (new SampleReducer::Factory(), "distortion");
    registry.addFactory (new CompressorH::Factory(), "dynamic");
    registry.addFactory (new BLORF::Factory(), "dynamic");
    registry.addFactory (new UVorn::Factory(), "distortion");
    registry.addFactory (new ZephStrip::Factory(), "dynamic");
    registry.addFactory (new CompStrip::Factory(), "dynamic");
    registry.addFactory (new eq::EQScenes::Factory(), "filter");
    registry.addFactory (new Transient::Factory(), "dynamic");
    registry.addFactory (new SplitChain::Factory(), "util");
    registry.addFactory (new MultiFXSubChain::Factory(), "util");
    registry.addFactory (new SaturationFactory(), "distortion");
}

void registerElementTypes()
{
    registerElementTypes (*MultiFXChainElemtentManager::getInstance());
}

} // namespace tarq::fx
