// SPDX-License-Identifier: GPL-3.0-or-later
#include "OverSamplingEngine.h"

#include "Tarqlib/routing/RoutingConfig.h"

#include <algorithm>

namespace tarq::routing
{

namespace
{
    constexpr int chunk = config::overSamplingChunkFrames;
}

OverSamplingEngine::OverSamplingEngine() = default;
OverSamplingEngine::~OverSamplingEngine() = default;

void OverSamplingEngine::prepare (const OverSamplingSettings& newSettings)
{
    // The factor is derived again from the clamped stage count, so the two agree whatever the
    // caller passed in: 3 stages give 8.
    settings = newSettings;
    settings.stages = std::clamp (settings.stages, 0, config::maxOverSamplingStages);
    settings.factor = 1 << settings.stages;

    // Leftover filters and an old paddingFrames do no harm here, because upsample() and
    // downsample() leave at the same test.
    if (! settings.isActive())
    {
        reset();
        return;
    }

    // The largest block between two stages has half the oversampled length, since the full-rate
    // end of the cascade uses the caller's buffer or the padded one. At factor 8 the blocks in
    // between hold 2 and 4 chunks.
    scratchA.reserve (chunk * settings.factor / 2);
    scratchB.reserve (chunk * settings.factor / 2);

    if (settings.mode == OverSamplingSettings::polyphase)
    {
        // Stages left from a larger earlier setting stay allocated and idle; the render loops
        // index only the first settings.stages of them.
        while ((int) upStages.size() < settings.stages)
            upStages.push_back (std::make_unique<HalfBandStage>());

        while ((int) downStages.size() < settings.stages)
            downStages.push_back (std::make_unique<HalfBandStage>());
    }
    else
    {
        // The designs depend on the stage's rate, so every stage is prepared again.
        upFirs.resize ((size_t) settings.stages);
        downFirs.resize ((size_t) settings.stages);

        for (int k = 0; k < settings.stages; ++k)
        {
            for (auto* firs : { &upFirs, &downFirs })
            {
                auto& fir = (*firs)[(size_t) k];

                if (fir == nullptr)
                    fir = std::make_unique<HalfBandFir>();

                // Stage k takes up to chunk * 2^k frames on its lower side, so its upper side
                // needs twice that: 2 chunks for k = 0, 8 chunks for k = 2.
                fir->prepare (k, chunk << (k + 1));
            }
        }

        padded.reserve (chunk * settings.factor);
    }

    paddingFrames = settings.getPaddingFrames();

    // All three lines get the same length, so that padUp() can fill spare and swap it with upPad
    // without allocating. For the polyphase family the length is 0.
    for (auto* line : { &upPad, &downPad, &spare })
        line->assign ((size_t) paddingFrames, SSE2Frame());

    reset();
}

void OverSamplingEngine::reset() noexcept
{
    for (auto& s : upStages)
        s->reset();

    for (auto& s : downStages)
        s->reset();

    for (auto* firs : { &upFirs, &downFirs })
        for (auto& f : *firs)
            if (f != nullptr)
                f->reset();

    // spare needs no clearing, because padUp() overwrites all of it before its contents are used.
    std::fill (upPad.begin(), upPad.end(), SSE2Frame());
    std::fill (downPad.begin(), downPad.end(), SSE2Frame());
}

void OverSamplingEngine::upsample (SSE2Buffer& input, SSE2Buffer& output)
{
    if (! settings.isActive())
    {
        input.swapWith (output);
        return;
    }

    const int n = input.getSize();
    // The size is set before getFrames() is called, as growing the buffer may move its storage.
    output.setSize (n * settings.factor);
    upsampleStages (input.getFrames(), n, output.getFrames());
}

void OverSamplingEngine::downsample (SSE2Buffer& input, SSE2Buffer& output)
{
    if (! settings.isActive())
    {
        input.swapWith (output);
        return;
    }

    // With factor 8, 1003 input frames give 125 output frames and the last 3 are not filtered.
    const int n = input.getSize() / settings.factor;
    output.setSize (n);
    downsampleStages (input.getFrames(), n, output.getFrames());
}

void OverSamplingEngine::upsampleStages (const SSE2Frame* input, int numInputFrames, SSE2Frame* output) noexcept
{
    const int last = settings.stages - 1;
    const bool isPolyphase = settings.mode == OverSamplingSettings::polyphase;

    while (numInputFrames > 0)
    {
        // Passes of at most one chunk keep every stage within the scratch sizes reserved in
        // prepare(), however long the host block is.
        const int n = std::min (numInputFrames, chunk);
        const SSE2Frame* source = input;
        int sourceFrames = n;

        for (int i = 0; i <= last; ++i)
        {
            // Alternating the scratch buffers keeps a stage from writing over its own source. With
            // three stages the targets are scratchA, scratchB and then the output.
            auto* target = i == last ? output : (i % 2 == 0 ? scratchA : scratchB).getFrames();

            if (isPolyphase)
                upStages[(size_t) i]->upsample (source, sourceFrames, target);
            else
                upFirs[(size_t) i]->upsample (source, sourceFrames, target);

            source = target;
            sourceFrames *= 2;
        }

        // By now sourceFrames has been doubled once per stage and equals n * factor, the length of
        // this pass in the output.
        if (paddingFrames > 0)
            padUp (output, sourceFrames);

        input += n;
        output += n * settings.factor;
        numInputFrames -= n;
    }
}

void OverSamplingEngine::downsampleStages (const SSE2Frame* input, int numOutputFrames, SSE2Frame* output) noexcept
{
    const int last = settings.stages - 1;
    const bool isPolyphase = settings.mode == OverSamplingSettings::polyphase;

    while (numOutputFrames > 0)
    {
        const int n = std::min (numOutputFrames, chunk);
        // The padding is applied at the oversampled rate, before any decimation, because it is a
        // fraction of a base frame.
        const SSE2Frame* source = paddingFrames > 0 ? padDown (input, n * settings.factor) : input;
        int targetFrames = n * settings.factor;

        // The first stage here is the one at the highest rate.
        for (int i = 0; i <= last; ++i)
        {
            targetFrames /= 2;
            auto* target = i == last ? output : (i % 2 == 0 ? scratchA : scratchB).getFrames();

            // The polyphase stages all share the same coefficients, so each only has to keep its
            // own place in the cascade. The FIRs were designed by rate, so they run from the last
            // index down: with three stages, i = 0 uses downFirs[2].
            if (isPolyphase)
                downStages[(size_t) i]->downsample (source, targetFrames, target);
            else
                downFirs[(size_t) (last - i)]->downsample (source, targetFrames, target);

            source = target;
        }

        input += n * settings.factor;
        output += n;
        numOutputFrames -= n;
    }
}

// A pass is a whole number of base frames, so always longer than the padding.
const SSE2Frame* OverSamplingEngine::padDown (const SSE2Frame* input, int numFrames) noexcept
{
    // With 3 padding frames and a pass of 8, the result is the 3 frames held from the last pass
    // followed by input frames 0 to 4; frames 5 to 7 are held for the next pass. The caller's
    // input stays untouched.
    auto* out = padded.getFrames();
    std::copy (downPad.begin(), downPad.end(), out);
    std::copy (input, input + numFrames - paddingFrames, out + paddingFrames);
    std::copy (input + numFrames - paddingFrames, input + numFrames, downPad.begin());
    return out;
}

void OverSamplingEngine::padUp (SSE2Frame* frames, int numFrames) noexcept
{
    // The tail is saved first, since the shift overwrites it. The shift runs backwards because
    // source and destination overlap, with the destination later in memory. The final swap makes
    // the saved tail the start of the next pass by exchanging storage only.
    std::copy (frames + numFrames - paddingFrames, frames + numFrames, spare.begin());
    std::copy_backward (frames, frames + numFrames - paddingFrames, frames + numFrames);
    std::copy (upPad.begin(), upPad.end(), frames);
    upPad.swap (spare);
}

} // namespace tarq::routing
