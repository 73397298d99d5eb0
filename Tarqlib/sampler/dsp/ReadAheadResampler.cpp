// SPDX-License-Identifier: GPL-3.0-or-later
#include "ReadAheadResampler.h"

namespace tarq::sampler::dsp
{

void ReadAheadResampler::prepare (int ringFrames, int /*maxBlockFrames*/)
{
    ringFrames = juce::jmax (ringFrames, 64);
    fifo.setTotalSize (ringFrames + 1);          // the FIFO keeps one slot free
    fifo.reset();
    ring.setSize (2, ringFrames + 1);
    ring.clear();
    previous[0] = previous[1] = next[0] = next[1] = 0.0f;
    fraction = 0.0;
    framesHeld = 0;
    tailAdded = false;
    sourceEnded.store (false);
    drained.store (false);
    consumed.store (0);
    underruns.store (0);
}

int ReadAheadResampler::render (float* left, float* right, int numFrames, double ratio) noexcept
{
    // The end flag is read before the frame count: frames written before the flag was set are
    // then all visible, so an empty ring after the flag really is the end.
    const bool ended = sourceEnded.load (std::memory_order_acquire);
    const int available = fifo.getNumReady();

    int start1, size1, start2, size2;
    fifo.prepareToRead (available, start1, size1, start2, size2);
    const int readable = size1 + size2;
    int popped = 0;
    auto* ringLeft = ring.getReadPointer (0);
    auto* ringRight = ring.getReadPointer (1);

    int made = 0;

    for (; made < numFrames; ++made)
    {
        bool haveFrames = true;

        while (framesHeld < 2 || fraction >= 1.0)
        {
            if (popped >= readable)
            {
                // After the source's last frame comes silence, once, so that the last frame is
                // played too and not only used to interpolate towards.
                if (ended && framesHeld > 0 && ! tailAdded)
                {
                    tailAdded = true;
                    previous[0] = next[0];
                    previous[1] = next[1];
                    next[0] = next[1] = 0.0f;

                    if (framesHeld < 2)
                        ++framesHeld;
                    else
                        fraction -= 1.0;

                    continue;
                }

                haveFrames = false;
                break;
            }

            const int index = popped < size1 ? start1 + popped : start2 + (popped - size1);
            ++popped;

            previous[0] = next[0];
            previous[1] = next[1];
            next[0] = ringLeft[index];
            next[1] = ringRight[index];

            if (framesHeld < 2)
                ++framesHeld;
            else
                fraction -= 1.0;
        }

        if (! haveFrames)
        {
            if (ended)
                drained.store (true, std::memory_order_release);
            else
                underruns.fetch_add (1, std::memory_order_relaxed);

            break;
        }

        const auto f = (float) fraction;
        left[made] = previous[0] + (next[0] - previous[0]) * f;
        right[made] = previous[1] + (next[1] - previous[1]) * f;
        fraction += ratio;
    }

    for (int k = made; k < numFrames; ++k)
        left[k] = right[k] = 0.0f;

    fifo.finishedRead (popped);
    consumed.fetch_add (popped, std::memory_order_relaxed);
    return made;
}

} // namespace tarq::sampler::dsp
