// SPDX-License-Identifier: GPL-3.0-or-later
#include "PaddedSampleBuffer.h"

namespace tarq::sampler
{

// Allocates one zeroed block for all channels and gives each channel a pointer past its leading
// guard frames. Unusable sizes and a failed allocation end in create() with null, so the
// constructor receives a block already sized with the same stride.
PaddedSampleBuffer::Ptr PaddedSampleBuffer::create (int numChannels, int lengthInFrames)
{
    if (numChannels < 1 || lengthInFrames < 1 || lengthInFrames > config::maxFrames)
        return nullptr;

    const auto stride = (size_t) lengthInFrames + 2 * (size_t) guardFrames;

    // calloc hands out zeroed pages lazily and reports a failure instead of throwing.
    std::unique_ptr<float, FreeDeleter> storage (static_cast<float*> (std::calloc ((size_t) numChannels * stride, sizeof (float))));

    if (storage == nullptr)
        return nullptr;

    return new PaddedSampleBuffer (numChannels, lengthInFrames, std::move (storage));
}

PaddedSampleBuffer::PaddedSampleBuffer (int channels, int frames, std::unique_ptr<float, FreeDeleter> s)
    : numChannels (channels), lengthInFrames (frames), storage (std::move (s)), channelPointers ((size_t) channels)
{
    const auto stride = (size_t) lengthInFrames + 2 * (size_t) guardFrames;

    // Frame 0 of channel c lies at c x stride + guardFrames. The view gets the length without
    // guards, so filling it leaves them silent.
    for (int c = 0; c < numChannels; ++c)
        channelPointers[c] = storage.get() + (size_t) c * stride + guardFrames;

    view.setDataToReferTo (channelPointers.get(), numChannels, lengthInFrames);
}

} // namespace tarq::sampler
