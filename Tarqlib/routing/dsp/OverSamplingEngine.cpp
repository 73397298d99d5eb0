// SPDX-License-Identifier: GPL-3.0-or-later
#include "OverSamplingEngine.h"

#include "FirDesign.h"

#include "Tarqlib/routing/RoutingConfig.h"

#include <algorithm>

namespace tarq::routing
{

namespace
{
    constexpr double firHighestCutoffHz = 21500.0;
    constexpr double firCutoffPerHostRate = 0.45;
    constexpr double firKaiserBeta = 10.0;
    constexpr int chunk = config::overSamplingChunkFrames;
}

OverSamplingEngine::OverSamplingEngine() = default;
OverSamplingEngine::~OverSamplingEngine() = default;

double OverSamplingEngine::getFirCutoffHz (double sampleRate) noexcept
{
    return std::min (firHighestCutoffHz, firCutoffPerHostRate * sampleRate);
}

void OverSamplingEngine::prepare (const OverSamplingSettings& newSettings)
{
    settings = newSettings;
    settings.stages = std::clamp (settings.stages, 0, config::maxOverSamplingStages);
    settings.tapsPerSide = std::max (1, settings.tapsPerSide);
    settings.factor = settings.mode == OverSamplingSettings::polyphase
                        ? 1 << settings.stages
                        : std::clamp (settings.factor, 1, config::maxOverSamplingFactor);

    if (settings.factor == 1)
        settings.stages = 0;

    if (! settings.isActive())
    {
        reset();
        return;
    }

    while ((int) upStages.size() < settings.stages)
        upStages.push_back (std::make_unique<HalfBandStage>());

    while ((int) downStages.size() < settings.stages)
        downStages.push_back (std::make_unique<HalfBandStage>());

    if (settings.mode == OverSamplingSettings::polyphase)
    {
        scratchA.reserve (chunk * settings.factor / 2);
        scratchB.reserve (chunk * settings.factor / 2);
    }
    else
    {
        const int numTaps = settings.getNumTaps();
        std::vector<double> taps ((size_t) numTaps);

        // Without a known host rate the pass band is taken as 0.45 of it, which needs no rate.
        const double rate = settings.getOversampledRate();
        const double bandwidth = rate > 0.0 ? 2.0 * getFirCutoffHz (settings.sampleRate) : 2.0 * firCutoffPerHostRate;
        designLowPassFir (taps.data(), numTaps, bandwidth, rate > 0.0 ? rate : (double) settings.factor, firKaiserBeta);
        fir.setup (taps.data(), numTaps, settings.factor, 1.0, chunk);
    }

    reset();
}

void OverSamplingEngine::reset() noexcept
{
    for (auto& s : upStages)
        s->reset();

    for (auto& s : downStages)
        s->reset();

    fir.reset();
}

void OverSamplingEngine::upsample (SSE2Buffer& input, SSE2Buffer& output)
{
    if (! settings.isActive())
    {
        input.swapWith (output);
        return;
    }

    const int n = input.getSize();
    output.setSize (n * settings.factor);

    if (settings.mode == OverSamplingSettings::polyphase)
        upsamplePolyphase (input.getFrames(), n, output.getFrames());
    else
        fir.upsample (input.getFrames(), n, output.getFrames());
}

void OverSamplingEngine::downsample (SSE2Buffer& input, SSE2Buffer& output)
{
    if (! settings.isActive())
    {
        input.swapWith (output);
        return;
    }

    const int n = input.getSize() / settings.factor;
    output.setSize (n);

    if (settings.mode == OverSamplingSettings::polyphase)
        downsamplePolyphase (input.getFrames(), n, output.getFrames());
    else
        fir.downsample (input.getFrames(), n, output.getFrames());
}

void OverSamplingEngine::upsamplePolyphase (const SSE2Frame* input, int numInputFrames, SSE2Frame* output) noexcept
{
    const int last = settings.stages - 1;

    while (numInputFrames > 0)
    {
        const int n = std::min (numInputFrames, chunk);
        const SSE2Frame* source = input;
        int sourceFrames = n;

        for (int i = 0; i <= last; ++i)
        {
            auto* target = i == last ? output : (i % 2 == 0 ? scratchA : scratchB).getFrames();
            upStages[(size_t) i]->upsample (source, sourceFrames, target);
            source = target;
            sourceFrames *= 2;
        }

        input += n;
        output += n * settings.factor;
        numInputFrames -= n;
    }
}

void OverSamplingEngine::downsamplePolyphase (const SSE2Frame* input, int numOutputFrames, SSE2Frame* output) noexcept
{
    const int last = settings.stages - 1;

    while (numOutputFrames > 0)
    {
        const int n = std::min (numOutputFrames, chunk);
        const SSE2Frame* source = input;
        int targetFrames = n * settings.factor;

        for (int i = 0; i <= last; ++i)
        {
            targetFrames /= 2;
            auto* target = i == last ? output : (i % 2 == 0 ? scratchA : scratchB).getFrames();
            downStages[(size_t) i]->downsample (source, targetFrames, target);
            source = target;
        }

        input += n * settings.factor;
        output += n;
        numOutputFrames -= n;
    }
}

} // namespace tarq::routing
