// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace tarq::modulation
{

/** One block of per-sample modulation values with its valid length.

    Sizing never shrinks the storage: a block larger than any before allocates a new block of
    doubles (the old contents are not kept), every other size reuses what is there. Sources size
    their buffers in prepareToPlay(), so steady-state rendering allocates nothing.

    Threading: owned by one node or connection; written by the audio thread while it renders,
    sized by prepareToPlay() on the message thread while audio is stopped.
*/
class ModulationBuffer
{
public:
    ModulationBuffer() = default;

    /** Makes n samples from the window's start valid (at least 0); allocates only when n
        exceeds the capacity, keeping what the block's earlier pieces wrote. */
    void setSize (int n);

    /** Keeps the storage but makes no sample valid. */
    void release() noexcept;

    /** Lets what follows work on the storage from `start` on: getData() points there and
        setSize() counts from there, so that the pieces of one block, each written from its
        own start, end up side by side. A start of 0 begins a new block. No sample is valid
        until setSize(). [audio thread] */
    void setWindowStart (int start) noexcept;

    /** Shows the storage from its first sample again, as many of the first n samples as the
        pieces since the last start of 0 wrote one after the other: what readers of the whole
        block (strips and buses, after every piece) take. [audio thread] */
    void showWholeBlock (int n) noexcept;

    /** Exchanges storage, capacity and valid length with the other buffer, so that a buffer
        grown aside can be handed over under a short lock. Never allocates. */
    void swapWith (ModulationBuffer& other) noexcept;

    /** Writes the value into every valid sample. */
    void fill (double value) noexcept;

    /** Writes 0 into every valid sample. */
    void clear() noexcept          { fill (0.0); }

    double* getData() noexcept                  { return data; }
    const double* getData() const noexcept      { return data; }
    int getNumSamples() const noexcept          { return numSamples; }
    /** The samples the window can hold without growing. */
    int getCapacity() const noexcept            { return capacity - windowStart; }
    /** The samples the storage holds from its first, whatever the window: what an edit sizing a
        buffer aside asks while the audio thread moves the window. Only the owner's thread grows
        the storage, and never while blocks render. */
    int getStorageCapacity() const noexcept     { return capacity; }
    bool isEmpty() const noexcept               { return numSamples <= 0; }

    /** numSamples - 1 as a float, -1 while no sample is valid; interpolating readers use it. */
    float getLastIndex() const noexcept         { return lastIndex; }

private:
    float lastIndex = -1.0f;
    int numSamples = 0;
    double* data = nullptr;
    int capacity = 0;
    int windowStart = 0;
    int writtenEnd = 0;         // the samples from 0 that this block's pieces wrote in a row
    std::unique_ptr<double[]> storage;

    JUCE_DECLARE_NON_COPYABLE (ModulationBuffer)
};

} // namespace tarq::modulation
