// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

/** Capacity limits of the frame. Code that creates fixed sets reads its sizes from here. */
namespace tarq::frame::config
{

/** Host parameters are created once, at construction, as fixed proxy slots; slot i shows entry i
    of the host parameter list, whatever the product puts there later. The product publishes 64
    automation parameters. */
constexpr int numHostParameterSlots = 64;

/** How long a host thread waits for the message thread (state calls, creation, destruction)
    before it goes on without it. */
constexpr int messageThreadWaitMs = 1000;

/** Bytes of MIDI that each of the frame's MIDI buffers holds without allocating: the port's
    input, the collected output and the events kept from a block that could not run (about 3600
    three-byte events each). */
constexpr int midiBufferBytes = 32768;

/** The editor sizes a restored state may ask for; others are refused (no screen holds them). */
constexpr int minimumGuiSize = 100;
constexpr int maximumGuiSize = 16384;

} // namespace tarq::frame::config
