// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace tarq::fx
{

class MultiFXChainElemtentManager;

/** Fills the registry with the element types of the product, once: a registry that holds any
    factory already is left as it is, so every instrument after the first finds it filled.
    [message thread] */
void registerElementTypes (MultiFXChainElemtentManager& registry);

/** registerElementTypes() on the process-wide registry. */
void registerElementTypes();

} // namespace tarq::fx
