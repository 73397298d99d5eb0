// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

namespace tarq::routing
{

/** The planar channels of one audio port for one block. Instead of being cleared at block start,
    every channel counts the writers that put samples into it during the block; a channel with no
    write counts as silence.

    Channel records and their storage only grow: records are never removed and a record's storage
    is replaced only by a larger one, so a steady block size and channel count allocate nothing.
    A channel may point at memory owned by someone else for one block (the host's channels); it
    keeps its own storage meanwhile, and the next size change points it back.

    Threading: setSize() and reserve() may allocate and belong to preparation or the message
    thread; everything else is real-time safe. Callers serialise access (the node's lock).
*/
template <typename SampleType>
class MultiClientAudioSampleBuffer
{
public:
    /** One channel: its length, where its samples are, and its own storage. */
    struct Channel
    {
        float lastIndex = -1.0f;    // length - 1, -1 when empty
        int length = 0;
        SampleType* data = nullptr;
        int capacity = 0;
        std::unique_ptr<SampleType[]> storage;
        int writeCount = 0;
    };

    /** One channel record of zero capacity. */
    MultiClientAudioSampleBuffer();
    virtual ~MultiClientAudioSampleBuffer();

    /** Gives the buffer c channels of n samples each, growing channel records and storage where
        they are too small (their contents are then undefined). Records beyond c keep their
        storage. May allocate: call it where the sizes are first known. */
    void setSize (int numChannels, int numSamples);

    /** The same without ever allocating: channels beyond the existing records are left out, and
        the sample count is limited to the smallest capacity among the channels in use. Answers
        whether everything fitted. [audio thread] */
    bool setSizeWithinCapacity (int numChannels, int numSamples) noexcept;

    /** Grows records and storage so that later sizes up to these fit without allocating; the
        current size and contents stay. May allocate. */
    void reserve (int numChannels, int numSamples);

    int getNumChannels() const noexcept                 { return numChannelsInUse; }
    int getNumSamples() const noexcept                  { return numSamplesInUse; }

    /** The number of channel records, which can exceed the number of channels. */
    int getNumChannelRecords() const noexcept           { return (int) channels.size(); }

    /** A read-only view of one record (index below getNumChannelRecords()). */
    const Channel& getChannel (int index) const noexcept  { return *channels[(size_t) index]; }

    SampleType* getWritePointer (int channel) noexcept              { return channels[(size_t) channel]->data; }
    const SampleType* getReadPointer (int channel) const noexcept   { return channels[(size_t) channel]->data; }

    /** The channel data pointers of the channels in use, for wrapping in a framework buffer. */
    SampleType* const* getArrayOfWritePointers() noexcept           { return pointers.data(); }

    /** Lets the channel read and write foreign memory of the given length until the next size
        change; its own storage and capacity stay. [audio thread] */
    void pointChannelAt (int channel, SampleType* foreignData, int length) noexcept;

    /** Counts one writer of the channel in this block. [audio thread] */
    void countWrite (int channel) noexcept              { ++channels[(size_t) channel]->writeCount; }

    int getWriteCount (int channel) const noexcept      { return channels[(size_t) channel]->writeCount; }

    /** Forgets every channel's writes; done when a block starts. [audio thread] */
    void clearWriteCounts() noexcept;

    /** Zeroes the samples of every channel in use that nothing wrote in this block, from the last
        channel to the first. [audio thread] */
    void silenceUnwrittenChannels() noexcept;

private:
    void appendRecordsUpTo (int numChannels);
    void growStorage (Channel& channel, int numSamples);
    void pointAtOwnStorage (Channel& channel, int numSamples) noexcept;

    int numSamplesInUse = 0;
    int numChannelsInUse = 1;
    std::vector<std::unique_ptr<Channel>> channels;
    std::vector<SampleType*> pointers;      // one per record, kept equal to the records' data

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MultiClientAudioSampleBuffer)
};

extern template class MultiClientAudioSampleBuffer<float>;

} // namespace tarq::routing
