// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

/** Capacity limits of the frame. Code that creates fixed sets reads its sizes from here. */
namespace tarq::frame::config
{

/** Host parameters are created once, at construction, as fixed proxy slots; slot i shows entry i
    of the host parameter list, whatever the product puts there later. The product publishes 64
    automation parameters. */
constexpr int numHostParameterSlots = 64;

/** How often values that a host set from another thread reach the model (message thread). */
constexpr int hostValueSyncHz = 30;

} // namespace tarq::frame::config
