// SPDX-License-Identifier: GPL-3.0-or-later
#include "MultiClientAudioSampleBuffer.h"

#include <algorithm>

namespace tarq::routing
{

// Keeps one record per channel plus a parallel table of data pointers, and aims each record at its
// own storage or at memory lent for a block. setSize() and reserve() create records and storage;
// setSizeWithinCapacity() only picks from what exists. Within a block, clearWriteCounts() has to
// run before the writers count themselves and silenceUnwrittenChannels() after the last of them,
// because it judges by those counts.
template <typename SampleType>
MultiClientAudioSampleBuffer<SampleType>::MultiClientAudioSampleBuffer()
{
    appendRecordsUpTo (1);
}

template <typename SampleType>
MultiClientAudioSampleBuffer<SampleType>::~MultiClientAudioSampleBuffer()
{
    while (! channels.empty())
        channels.pop_back();
}

template <typename SampleType>
void MultiClientAudioSampleBuffer<SampleType>::appendRecordsUpTo (int numChannels)
{
    // Reserving first means the second push_back below cannot reallocate and fail, so both vectors
    // keep the same length.
    pointers.reserve ((size_t) std::max (numChannels, 1));

    while ((int) channels.size() < numChannels)
    {
        channels.push_back (std::make_unique<Channel>());
        pointers.push_back (nullptr);
    }
}

template <typename SampleType>
void MultiClientAudioSampleBuffer<SampleType>::growStorage (Channel& channel, int numSamples)
{
    if (channel.capacity >= numSamples)
        return;

    // The old samples are given up: a port's contents are rewritten every block.
    channel.storage.reset();
    // channel.data still holds the released address at this point; setSize() therefore calls
    // pointAtOwnStorage() straight afterwards.
    channel.storage = std::make_unique<SampleType[]> ((size_t) numSamples);
    channel.capacity = numSamples;
}

template <typename SampleType>
void MultiClientAudioSampleBuffer<SampleType>::pointAtOwnStorage (Channel& channel, int numSamples) noexcept
{
    channel.data = channel.storage.get();
    channel.length = std::min (channel.capacity, numSamples);
    // 512 samples give 511, an empty channel gives -1.
    channel.lastIndex = (float) (channel.length - 1);
}

template <typename SampleType>
void MultiClientAudioSampleBuffer<SampleType>::setSize (int numChannels, int numSamples)
{
    numChannels = std::max (0, numChannels);
    numSamples = std::max (0, numSamples);

    appendRecordsUpTo (numChannels);
    numChannelsInUse = numChannels;
    numSamplesInUse = numSamples;

    for (int i = numChannels; --i >= 0;)
    {
        auto& channel = *channels[(size_t) i];
        growStorage (channel, numSamples);
        pointAtOwnStorage (channel, numSamples);
        pointers[(size_t) i] = channel.data;
    }
}

// After setSize (4, 256) and then setSize (2, 512) the records hold 512, 512, 256 and 256 samples,
// so asking here for 4 channels of 512 gives 4 channels of 256 and the answer false.
template <typename SampleType>
bool MultiClientAudioSampleBuffer<SampleType>::setSizeWithinCapacity (int numChannels, int numSamples) noexcept
{
    const int wantedChannels = std::max (0, numChannels);
    const int wantedSamples = std::max (0, numSamples);

    numChannelsInUse = std::min (wantedChannels, (int) channels.size());
    numSamplesInUse = wantedSamples;

    // The common length has to be known before the first channel is pointed, or channels could end
    // up with different lengths.
    for (int i = 0; i < numChannelsInUse; ++i)
        numSamplesInUse = std::min (numSamplesInUse, channels[(size_t) i]->capacity);

    for (int i = numChannelsInUse; --i >= 0;)
    {
        auto& channel = *channels[(size_t) i];
        pointAtOwnStorage (channel, numSamplesInUse);
        pointers[(size_t) i] = channel.data;
    }

    return numChannelsInUse == wantedChannels && numSamplesInUse == wantedSamples;
}

template <typename SampleType>
void MultiClientAudioSampleBuffer<SampleType>::reserve (int numChannels, int numSamples)
{
    appendRecordsUpTo (numChannels);

    for (int i = 0; i < numChannels; ++i)
    {
        auto& channel = *channels[(size_t) i];

        if (channel.capacity >= numSamples)
            continue;

        auto grown = std::make_unique<SampleType[]> ((size_t) numSamples);
        // Asked before the storage is replaced, since the comparison needs the old address. A
        // fresh record passes as well: both sides are null.
        const bool usesOwnStorage = channel.data == channel.storage.get();

        if (usesOwnStorage && channel.length > 0)
            std::copy (channel.data, channel.data + channel.length, grown.get());

        channel.storage = std::move (grown);
        channel.capacity = numSamples;

        if (usesOwnStorage)
        {
            channel.data = channel.storage.get();
            pointers[(size_t) i] = channel.data;
        }
    }
}

template <typename SampleType>
void MultiClientAudioSampleBuffer<SampleType>::pointChannelAt (int channelIndex, SampleType* foreignData, int length) noexcept
{
    auto& channel = *channels[(size_t) channelIndex];
    channel.data = foreignData;
    channel.length = std::max (0, length);
    channel.lastIndex = (float) (channel.length - 1);
    pointers[(size_t) channelIndex] = foreignData;
}

template <typename SampleType>
void MultiClientAudioSampleBuffer<SampleType>::clearWriteCounts() noexcept
{
    // Covers records beyond the channels in use too, so a channel that comes back into use carries
    // no old count.
    for (auto& channel : channels)
        channel->writeCount = 0;
}

template <typename SampleType>
void MultiClientAudioSampleBuffer<SampleType>::silenceUnwrittenChannels() noexcept
{
    for (int i = numChannelsInUse; --i >= 0;)
    {
        auto& channel = *channels[(size_t) i];

        // Borrowed memory is zeroed as well, over the length it was lent with. The null check
        // covers a record that has no storage yet.
        if (channel.writeCount == 0 && channel.data != nullptr)
            std::fill (channel.data, channel.data + channel.length, SampleType());
    }
}

template class MultiClientAudioSampleBuffer<float>;

} // namespace tarq::routing
