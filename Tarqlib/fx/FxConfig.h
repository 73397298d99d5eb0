// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

/** Capacity limits of the effect chains' audio side. Code that preallocates reads its sizes
    from here. */
namespace tarq::fx::config
{

/** The block length that chain elements prepare for while their owner has not told them one.
    Longer blocks still render: elements cut them into passes of the prepared length. */
constexpr int defaultBlockFrames = 512;

} // namespace tarq::fx::config
