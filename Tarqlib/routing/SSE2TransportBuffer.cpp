// SPDX-License-Identifier: GPL-3.0-or-later
#include "SSE2TransportBuffer.h"

#include "Tarqlib/routing/dsp/SSE2Math.h"

#include <algorithm>

#if defined(__x86_64__) || defined(_M_X64)
 #include <immintrin.h>
#endif

namespace tarq::routing
{

namespace
{
   #if defined(__x86_64__) || defined(_M_X64)
    /** Two frames an instruction, four at a time: the same sums as frame by frame. */
    __attribute__ ((target ("avx"))) void addFramesWide (SSE2Frame* out, const SSE2Frame* in, int n) noexcept
    {
        // The index is shared by both loops: with n = 10 the wide loop handles frames 0 to 7 in
        // two rounds and the second loop finishes 8 and 9.
        int i = 0;

        for (; i + 4 <= n; i += 4)
        {
            // Four doubles starting at one frame's first member span that frame and the next,
            // since frames are packed 16 bytes apart. The unaligned load is needed because frames
            // are aligned to 16 bytes, not to the 32 of the register.
            const __m256d a = _mm256_add_pd (_mm256_loadu_pd (&out[i].right), _mm256_loadu_pd (&in[i].right));
            const __m256d b = _mm256_add_pd (_mm256_loadu_pd (&out[i + 2].right), _mm256_loadu_pd (&in[i + 2].right));
            _mm256_storeu_pd (&out[i].right, a);
            _mm256_storeu_pd (&out[i + 2].right, b);
        }

        for (; i < n; ++i)
            sse2::store (out[i], sse2::add (sse2::load (out[i]), sse2::load (in[i])));
    }
   #endif

   #if defined(__x86_64__) || defined(_M_X64)
    // Settled when the library loads, so that no block waits for a first-use guard.
    const bool wideAdds = [] { __builtin_cpu_init(); return __builtin_cpu_supports ("avx") != 0; }();
   #endif

    /** out[i] += in[i] for n frames. */
    void addFrames (SSE2Frame* out, const SSE2Frame* in, int n) noexcept
    {
       #if defined(__x86_64__) || defined(_M_X64)
        // AVX instructions fault on a processor without them, so the wide version may only be
        // reached through this test.
        if (wideAdds)
            return addFramesWide (out, in, n);
       #endif

        for (int i = 0; i < n; ++i)
            sse2::store (out[i], sse2::add (sse2::load (out[i]), sse2::load (in[i])));
    }
}

void SSE2TransportBuffer::reserve (int numFrames)
{
    own.reserve (numFrames);
}

bool SSE2TransportBuffer::reset (int numFrames) noexcept
{
    const int wanted = std::max (0, numFrames);
    // With a capacity of 512, a block of 600 gets 512 frames and the answer false; a negative
    // count gives 0 frames and true. The cut count always lies within the capacity, so the call
    // below cannot refuse it.
    const int fitting = std::min (wanted, own.getCapacity());
    own.setSizeWithinCapacity (fitting);
    // The own buffer still holds the previous block's frames. A write count of 0 marks them as
    // stale, which is why the first writer has to overwrite and not add.
    writeCount = 0;
    forwarded = nullptr;
    return fitting == wanted;
}

void SSE2TransportBuffer::padTo (int numFrames) noexcept
{
    auto& target = current();
    const int end = std::min (numFrames, target.getSize());

    // The count only ever rises here: a receiver already written past the requested end keeps its
    // audio and its count.
    if (writeCount < end)
    {
        std::fill (target.getFrames() + writeCount, target.getFrames() + end, SSE2Frame());
        writeCount = end;
    }
}

void SSE2TransportBuffer::receive (SSE2Buffer& source, int sourceWriteCount) noexcept
{
    // A count of 0 decides who is first, so a writer that brings 0 frames is replaced by the next
    // one.
    if (writeCount == 0)
    {
        forwarded = &source;
        writeCount = std::min (sourceWriteCount, source.getSize());
        return;
    }

    // Padding has to come before the sum, or stale frames would be added to. With 64 frames
    // written and 128 arriving, frames 64 to 127 are silenced, the count becomes 128 and all 128
    // are summed; a shorter source leaves the later frames as they are.
    padTo (sourceWriteCount);
    auto& target = current();
    const int n = std::min ({ sourceWriteCount, source.getSize(), target.getSize() });
    auto* out = target.getFrames();
    const auto* in = source.getFrames();

    addFrames (out, in, n);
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

        // Stored without reading the target, whose frames are left over from an earlier block.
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
    // With no frames in the own buffer, addAt() mixes nothing until the next reset(). The capacity
    // is kept, so that reset() needs no allocation.
    own.setSizeWithinCapacity (0);
    writeCount = 0;
    forwarded = nullptr;
}

void SSE2TransportBuffer::takeOwnCopy() noexcept
{
    if (forwarded != nullptr)
    {
        // Writing into a lent buffer would change its lender's frames: take a copy first.
        const int n = std::min (writeCount, own.getSize());
        std::copy (forwarded->getFrames(), forwarded->getFrames() + n, own.getFrames());
        forwarded = nullptr;
    }
}

SSE2Frame* SSE2TransportBuffer::framesToMixAt (int start, int numFrames, bool& adding) noexcept
{
    // This runs before the bounds test and the padding, so that both concern the own buffer, which
    // is also the one the returned pointer leads into.
    takeOwnCopy();

    if (start < 0 || numFrames < 0 || start + numFrames > own.getSize())
        return nullptr;

    // With 100 frames written, a request for 64 frames at 64 sets this true and silences 100 to
    // 127. The same request at 128 sets it false and silences 100 to 127 as the gap before the
    // start. When null is returned the flag is left unset.
    adding = writeCount > start;

    if (adding)
    {
        padTo (start + numFrames);
    }
    else
    {
        padTo (start);
        // These frames count as written before the caller has filled them, so a caller that skips
        // some would let stale audio through.
        writeCount = start + numFrames;
    }

    return own.getFrames() + start;
}

void SSE2TransportBuffer::addAt (const SSE2Frame* frames, int start, int numFrames) noexcept
{
    takeOwnCopy();

    const int end = std::min (start + numFrames, own.getSize());

    if (start < 0 || end <= start)
        return;

    // Closes the gap between the last written frame and the start, and lifts the write count to at
    // least start for the split below.
    padTo (start);
    auto* out = own.getFrames();

    // Frames already written take the new ones added, the rest take them as they are.
    const int added = std::max (0, std::min (end, writeCount) - start);
    auto* to = out + start;

    // With 100 frames written and 64 arriving at 64, the first 36 are added to frames 64 to 99 and
    // the other 28 are copied to 100 to 127.
    addFrames (to, frames, added);

    std::copy (frames + added, frames + (end - start), to + added);

    // A block that ends inside what is already written must not lower the count.
    writeCount = std::max (writeCount, end);
}

} // namespace tarq::routing
