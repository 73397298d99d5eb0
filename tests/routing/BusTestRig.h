// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/core/PercentageParameter.h"
#include "Tarqlib/core/SimpleParameter.h"
#include "Tarqlib/core/TarqHistory.h"
#include "Tarqlib/routing/Bus.h"
#include "Tarqlib/routing/BusList.h"
#include "Tarqlib/routing/Sends.h"

#include "support/TestHelpers.h"

#include <memory>

namespace tarq::test
{

/** A bus list prepared for blocks up to a size, an output port of float channels, and strips
    (buses made with the list as owner but not its items) that stand for pad strips. A block runs
    as the instrument runs it: open the list's block and reset the strips, let sources write,
    render the strips (into their targets or the unrouted mix), then the list. */
struct BusRig
{
    explicit BusRig (int numOutputChannels = 8, int maxBlock = 512)
        : maxBlockSize (maxBlock)
    {
        list.setNumOutputs (numOutputChannels / 2);
        list.prepareToPlay (48000.0, maxBlockSize);
        out.setSize (numOutputChannels, maxBlockSize);
    }

    /** A mixer bus appended to the list, named. */
    routing::Bus& addBus (const juce::String& name)
    {
        auto* bus = new routing::Bus (list);
        bus->setName (name);
        bus->moveToList (&list, -1, nullptr);
        return *bus;
    }

    /** A strip with the list as owner and its send list bound and registered, as a pad's. */
    routing::Bus& addStrip (const juce::String& name)
    {
        strips.push_back (std::make_unique<routing::Bus> (list));
        auto& strip = *strips.back();
        strip.setName (name);
        strip.prepareToPlay (48000.0, maxBlockSize);
        strip.getSends().setBusList (&list, nullptr);
        strip.getSends().setRegistered (true);
        return strip;
    }

    /** Opens a block of n frames: output write counts, the list's buses and every strip. */
    void beginBlock (int n)
    {
        out.setSize (out.getNumChannels(), n);
        out.clearWriteCounts();
        list.prepareBlock (n);

        for (auto& strip : strips)
            strip->getInput().reset (n);
    }

    /** Renders every strip (last first, into the unrouted mix when it has no target), then the
        list. */
    void endBlock (int n)
    {
        for (auto it = strips.rbegin(); it != strips.rend(); ++it)
            (*it)->processBlock (n, &list.getUnroutedMix(), &out);

        list.processBlock (n, &out);
    }

    /** The sample of an output channel, 0 when nothing wrote the channel in this block. */
    float output (int channel, int index) const
    {
        return out.getWriteCount (channel) == 0 ? 0.0f : out.getReadPointer (channel)[index];
    }

    int maxBlockSize;
    core::TarqHistory history;
    routing::BusList list;
    routing::MultiClientAudioSampleBuffer<float> out;
    std::vector<std::unique_ptr<routing::Bus>> strips;
};

/** A constant stereo signal that a test writes into a receiver as a pad's voices would. */
struct ConstantSource
{
    ConstantSource (double leftValue, double rightValue, int maxBlock = 512)
        : left (leftValue), right (rightValue)
    {
        frames.setSize (maxBlock);
    }

    /** Writes n frames into the receiver (lending its buffer when it is the first writer). */
    void writeInto (routing::SSE2TransportBuffer& receiver, int n)
    {
        frames.setSize (n);

        for (int i = 0; i < n; ++i)
            frames[i] = { right, left };

        receiver.receive (frames, n);
    }

    double left, right;
    routing::SSE2Buffer frames;
};

} // namespace tarq::test
