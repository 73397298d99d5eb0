// SPDX-License-Identifier: GPL-3.0-or-later
#include "SSE2TransportBuffer.h"

#include "Tarqlib/routing/dsp/SSE2Math.h"

#include <algorithm>

namespace tarq::routing
{

void SSE2TransportBuffer::reserve (int numFrames)
{
    own.reserve (numFrames);
}

bool SSE2TransportBuffer::reset (int numFrames) noexcept
{
    const int wanted = std::max (0, numFrames);
    const int fitting = std::min (wanted, own.getCapacity());
    own.setSizeWithinCapacity (fitting);
    writeCount = 0;
    forwarded = nullptr;
    return fitting == wanted;
}

void SSE2TransportBuffer::padTo (int numFrames) noexcept
{
    auto& target = current();
    const int end = std::min (numFrames, target.getSize());

    if (writeCount < end)
    {
        std::fill (target.getFrames() + writeCount, target.getFrames() + end, SSE2Frame());
        writeCount = end;
    }
}

void SSE2TransportBuffer::receive (SSE2Buffer& source, int sourceWriteCount) noexcept
{
    if (writeCount == 0)
    {
        forwarded = &source;
        writeCount = std::min (sourceWriteCount, source.getSize());
        return;
    }

    padTo (sourceWriteCount);
    auto& target = current();
    const int n = std::min ({ sourceWriteCount, source.getSize(), target.getSize() });
    auto* out = target.getFrames();
    const auto* in = source.getFrames();

    for (int i = 0; i < n; ++i)
        sse2::store (out[i], sse2::add (sse2::load (out[i]), sse2::load (in[i])));
}

void SSE2TransportBuffer::receiveScaled (const SSE2Buffer& source, int sourceWriteCount, double gain) noexcept
{
    const auto g = sse2::splat (gain);
    const auto* in = source.getFrames();

    if (writeCount == 0)
    {
        auto& target = current();
        const int n = std::min ({ sourceWriteCount, source.getSize(), target.getSize() });
        auto* out = target.getFrames();

        for (int i = 0; i < n; ++i)
            sse2::store (out[i], sse2::mul (sse2::load (in[i]), g));

        writeCount = std::max (0, n);
        return;
    }

    padTo (sourceWriteCount);
    auto& target = current();
    const int n = std::min ({ sourceWriteCount, source.getSize(), target.getSize() });
    auto* out = target.getFrames();

    for (int i = 0; i < n; ++i)
        sse2::store (out[i], sse2::add (sse2::load (out[i]), sse2::mul (sse2::load (in[i]), g)));
}

void SSE2TransportBuffer::clear() noexcept
{
    own.setSizeWithinCapacity (0);
    writeCount = 0;
    forwarded = nullptr;
}

void SSE2TransportBuffer::addAt (const SSE2Frame* frames, int start, int numFrames) noexcept
{
    if (forwarded != nullptr)
    {
        // Writing into a lent buffer would change its lender's frames: take a copy first.
        const int n = std::min (writeCount, own.getSize());
        std::copy (forwarded->getFrames(), forwarded->getFrames() + n, own.getFrames());
        forwarded = nullptr;
    }

    const int end = std::min (start + numFrames, own.getSize());

    if (start < 0 || end <= start)
        return;

    padTo (start);
    auto* out = own.getFrames();

    // Frames already written take the new ones added, the rest take them as they are.
    const int added = std::max (0, std::min (end, writeCount) - start);
    auto* to = out + start;

    for (int i = 0; i < added; ++i)
        sse2::store (to[i], sse2::add (sse2::load (to[i]), sse2::load (frames[i])));

    std::copy (frames + added, frames + (end - start), to + added);

    writeCount = std::max (writeCount, end);
}

} // namespace tarq::routing
