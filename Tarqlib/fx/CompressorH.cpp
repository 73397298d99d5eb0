// SPDX-License-Identifier: GPL-3.0-or-later
#include "CompressorH.h"

#include "Tarqlib/core/NumberText.h"

#include <cmath>
#include <cstring>

namespace tarq::fx
{

namespace
{
    // Runs a stereo compressor whose audio path hands its readings to two gauges through atomics.
    // process() copies the follower's memory out of the state pairs, lets compressorh::process()
    // work on the block in place and writes the memory back. It then publishes the holds and wakes
    // gaugeSteps if one moved; stepGauges() shows and relaxes them until nothing changes.
    // processingRateChanged() sizes the level buffer, and process() leaves a block alone that does
    // not fit it. Editor windows are reached through three replaceable process-wide functions.
    CompressorH::QuickEditorOpener& quickEditorOpener()
    {
        static CompressorH::QuickEditorOpener opener;
        return opener;
    }

    CompressorH::QuickEditorCloser& quickEditorCloser()
    {
        static CompressorH::QuickEditorCloser closer;
        return closer;
    }

    CompressorH::QuickEditorQuery& quickEditorQuery()
    {
        static CompressorH::QuickEditorQuery query;
        return query;
    }

    template <class P>
    std::unique_ptr<P> styled (std::unique_ptr<P> p, const char* style)
    {
        if (style != nullptr)
            p->setStyleName (style);

        return p;
    }

    std::unique_ptr<core::PercentageParameter> percentage (const char* name, double defaultValue, const char* style)
    {
        return styled (std::make_unique<core::PercentageParameter> (name, defaultValue, 0.0, 1.0), style);
    }

    std::unique_ptr<core::DBParameter> decibels (const char* name, double minimum, double maximum, const char* style)
    {
        return styled (std::make_unique<core::DBParameter> (name, minimum, maximum, 0.0), style);
    }

    std::unique_ptr<core::SimpleParameter> choice (const char* name, double defaultValue, const char* style,
                                                   const char* text0, const char* text1)
    {
        auto p = styled (std::make_unique<core::SimpleParameter> (name, 0.0, 1.0, defaultValue), style);
        // Readers compare the value with 0.0, so the order of the texts carries meaning: for "ms",
        // 0 is L/R and anything else M/S.
        p->addOption (text0, 0.0);
        p->addOption (text1, 1.0);
        return p;
    }

    std::unique_ptr<core::DBParameter> gauge (const char* name)
    {
        auto p = decibels (name, 0.0, 24.0, "gauge");
        p->setIndicatorFlag (true);
        p->setIndicatorOnce();
        p->disableUndo();
        return p;
    }

    double toDb (double gainValue) noexcept
    {
        return 20.0 * std::log10 (gainValue);
    }

    bool isFinitePair (const double* v) noexcept   { return std::isfinite (v[0]) && std::isfinite (v[1]); }
}

void CompressorH::setQuickEditorOpener (QuickEditorOpener opener)
{
    quickEditorOpener() = std::move (opener);
}

CompressorH::CompressorH()
    : MultiFXChainElement (8),
      bypass (addParameter (styled (std::make_unique<core::OnOffParameter> ("bypass", false), "power"))),
      threshold (addParameter (decibels ("threshold", 0.0, 24.0, "threshold"))),
      ratio (addParameter (styled (std::make_unique<core::RatioParameter> ("ratio", 0.5), "ratio"))),
      attack (addParameter (percentage ("attack", 0.1, "attack"))),
      release (addParameter (percentage ("release", 0.5, "release"))),
      accel (addParameter (percentage ("accel", 0.25, "clock"))),
      knee (addParameter (percentage ("knee", 1.0, "knee"))),
      range (addParameter (styled (std::make_unique<core::DBParameter> ("range", 0.0, 50.0, 50.0), "range"))),
      steep (addParameter (percentage ("steep", 0.5, "knee2"))),
      highpass (addParameter (styled (std::make_unique<core::SimpleParameter> ("highpass", 0.0, 250.0, 0.0), "hp"))),
      ms (addParameter (choice ("ms", 0.0, "ms", "L/R", "M/S"))),
      link (addParameter (percentage ("link", 1.0, "link"))),
      gain (addParameter (decibels ("gain", -24.0, 24.0, "makeup"))),
      mix (addParameter (percentage ("mix", 1.0, "percentage"))),
      out (addParameter (decibels ("out", -24.0, 24.0, nullptr))),
      meter1 (addParameter (gauge ("meter1"))),
      meter2 (addParameter (gauge ("meter2"))),
      sidechain (addParameter (styled (std::make_unique<core::OnOffParameter> ("sidechain", false), "sidechain"))),
      meter1Channel (addParameter (choice ("meter1c", 0.0, "gauge", "R/S", "L/M"))),
      meter1Quantity (addParameter (choice ("meter1m", 0.0, "gauge", "GR", "in"))),
      meter2Channel (addParameter (choice ("meter2c", 1.0, "gauge", "R/S", "L/M"))),
      meter2Quantity (addParameter (choice ("meter2m", 0.0, "gauge", "GR", "in")))
{
    // getTextForValue() recognises these two by address, so a further parameter with its own text
    // needs both this call and a branch there.
    threshold.setTextConverter (this);
    highpass.setTextConverter (this);
    sidechain.setRecalculator (this);
    readEveryParameterOncePerBlock();

    setChannelCounts (4, 2);
    channelCountsChanged();
}

CompressorH::~CompressorH()
{

    // The body runs before the members go, so the closer still gets a usable compressor. After
    // movedToTrash() this is a second call for the same object, so a closer must cope with windows
    // already closed.
    if (auto& close = quickEditorCloser(); close != nullptr)
        close (*this);
}

//==============================================================================
void CompressorH::processingRateChanged (double oversampledRate)
{
    if (oversampledRate > 0.0)
        processingRate = oversampledRate;

    // The follower's levels of the blocks process() sees: the prepared length at this rate.
    const int factor = getSampleRate() > 0.0 ? std::max (1, (int) std::lround (oversampledRate / getSampleRate())) : 1;
    // With 512 frames prepared at 44100 and an oversampled rate of 88200 the factor is 2, which
    // makes room for 1024 levels.
    levels.reserve (std::max (1, getMaxBlockFrames()) * factor);
}

void CompressorH::process (routing::SSE2Buffer& block, StatePair* pairs) noexcept
{
    const int n = block.getSize();
    auto* frames = block.getFrames();

    // A block that does not fit the reserved levels comes out untouched, without even the out
    // gain.
    if (n <= 0 || pairs == nullptr || ! levels.setSizeWithinCapacity (n))
        return;

    const double outGain = (double) out.getAudioValue();

    // Bypass still applies the out gain. State pairs and holds are not written, so the follower
    // later resumes from its old memory.
    if (bypass.getValue() != 0.0)
    {
        for (int i = 0; i < n; ++i)
            frames[i] = { frames[i].right * outGain, frames[i].left * outGain };

        return;
    }

    const auto* side = frames;

    // The outside pair counts only when the switch is on, inputs outnumber outputs and it covers
    // all n frames; otherwise the detector listens to the block itself.
    if (sidechain.getValue() != 0.0 && getInputChannelCount() > getOutputChannelCount())
        if (const auto* pair = getSideChainPair(); pair != nullptr && pair->getSize() >= n)
            side = pair->getFrames();

    // The settings are fixed here for the whole block, so a later change waits for the next one.
    // The cast cuts the curve to a whole number: 2.7 selects 2.
    const auto settings = compressorh::makeSettings (
        processingRate, highpass.getValue(), attack.getValue(), release.getValue(), accel.getValue(),
        link.getValue(), (double) threshold.getAudioValue(), (double) range.getAudioValue(), ratio.getValue(),
        knee.getValue(), steep.getValue(), (double) gain.getAudioValue(), mix.getValue(), outGain,
        ms.getValue() != 0.0, (int) transferCurve.getValue());

    // The DSP works on a copy with the left channel at index 0. The gain hold is loaded because
    // the result replaces it below; the input hold is not, since it is merged by maximum.
    compressorh::FollowerState state;
    state.h1[0] = pairs[1].left;    state.h1[1] = pairs[1].right;
    state.h2[0] = pairs[4].left;    state.h2[1] = pairs[4].right;
    state.level[0] = pairs[5].left; state.level[1] = pairs[5].right;
    state.release[0] = pairs[6].left; state.release[1] = pairs[6].right;
    state.gainHold[0] = gainHold[0].load (std::memory_order_relaxed);
    state.gainHold[1] = gainHold[1].load (std::memory_order_relaxed);

    // Without a side-chain, side and frames point to the same samples, so the detector must read a
    // frame before the output overwrites it.
    compressorh::process (frames, side, n, settings, state, levels.getFrames());

    // A bad sample must not stop the follower for good: back to the start values.
    if (! isFinitePair (state.h1) || ! isFinitePair (state.h2) || ! isFinitePair (state.level)
        || ! isFinitePair (state.release))
    {
        // One bad channel resets both, and the holds inside state go back to their start values
        // too.
        state = {};
    }

    // A pair lists right before left, hence the swapped indices.
    pairs[1] = { state.h1[1], state.h1[0] };
    pairs[4] = { state.h2[1], state.h2[0] };
    pairs[5] = { state.level[1], state.level[0] };
    pairs[6] = { state.release[1], state.release[0] };

    bool moved = false;

    for (int c = 0; c < 2; ++c)
    {
        // The input hold can only rise here; updateMeters() lowers it. With 0.5 stored, a block
        // reaching 0.3 changes nothing, and one reaching 0.8 stores 0.8 and counts as movement.
        if (std::isfinite (state.inputHold[c]) && state.inputHold[c] > inputHold[c].load (std::memory_order_relaxed))
        {
            inputHold[c].store (state.inputHold[c], std::memory_order_relaxed);
            moved = true;
        }

        if (std::isfinite (state.gainHold[c]) && state.gainHold[c] != gainHold[c].exchange (state.gainHold[c], std::memory_order_relaxed))
            moved = true;
    }

    if (moved)
        gaugeSteps.wake();
}

//==============================================================================
juce::String CompressorH::getTextForValue (const core::Parameter& parameter)
{
    if (&parameter == &threshold)
    {
        const double v = parameter.getValue();
        return (v > 0.0 ? "-" : "") + core::toFixedText (v, 2) + "db";
    }

    if (&parameter == &highpass)
        return core::toStoredText (parameter.getValue()) + "hz";

    return {};
}

void CompressorH::recalculate (core::Parameter* changed)
{
    if (changed == &sidechain)
    {
        // Held for the whole rebuild, so that rendering under the same lock cannot meet
        // half-prepared oversamplers.
        const juce::ScopedLock lock (getRealtimeOversampler().getLock());
        prepareOversamplers();
    }
}

void CompressorH::channelCountsChanged()
{
    updateSideChainSwitch (sidechain);
}

int CompressorH::getInputChannelCount() const
{
    return getSideChainInputCount();
}

juce::Array<core::Parameter*> CompressorH::getMainParameters() const
{
    return { &threshold, &ratio, &attack, &release, &gain };
}

void CompressorH::movedToTrash (core::TarqHistory* history)
{
    MultiFXChainElement::movedToTrash (history);

    if (auto& close = quickEditorCloser(); close != nullptr)
        close (*this);
}

void CompressorH::setQuickEditorCloser (QuickEditorCloser closer)
{
    quickEditorCloser() = std::move (closer);
}

void CompressorH::setQuickEditorQuery (QuickEditorQuery query)
{
    quickEditorQuery() = std::move (query);
}

void CompressorH::itemClicked (const juce::MouseEvent&)
{
    // The click that opened the windows, repeated, closes them.
    if (auto& isOpen = quickEditorQuery(); isOpen != nullptr && isOpen (*this))
    {
        // Without a closer the click still ends here, so it does not ask for windows that are
        // already open.
        if (auto& close = quickEditorCloser(); close != nullptr)
            close (*this);

        return;
    }

    if (auto& open = quickEditorOpener(); open != nullptr)
    {
        open (*this, QuickView::transfer, 500, 500);
        open (*this, QuickView::follower, 500, 500);
    }
}

//==============================================================================
double CompressorH::showGauge (const core::SimpleParameter& channel, const core::SimpleParameter& quantity) const
{
    // The option texts decide: "R/S" (0) is the right channel, or the side signal with M/S on,
    // which lies in channel 0; "L/M" (1) is the left channel, or the mid signal in channel 1.
    const bool midSide = ms.getValue() != 0.0;
    const bool first = channel.getValue() != 0.0;
    const int lane = midSide ? (first ? 1 : 0) : (first ? 0 : 1);

    // Input is shown at half scale: a hold of 1.0 reads 24, 0.1 (-20 dB) reads 14 and -48 dB reads
    // 0. Reduction is one to one, so a gain hold of 0.5 reads about 6.02.
    const double shown = quantity.getValue() != 0.0 ? 0.5 * toDb (getInputHold (lane)) + 24.0
                                                   : toDb (1.0 / getGainHold (lane));
    // An input hold of 0 gives minus infinity and shows 0; a gain hold of 0 gives plus infinity
    // and shows 24; NaN fails the comparison and shows 0.
    return std::isfinite (shown) ? juce::jlimit (0.0, 24.0, shown) : (shown > 0.0 ? 24.0 : 0.0);
}

bool CompressorH::stepGauges()
{
    // The holds are compared as well as the gauges, because a hold may still be moving while its
    // gauge sits at a limit.
    const double before[] = { meter1.getValue(), meter2.getValue(), getInputHold (0), getInputHold (1), getGainHold (0), getGainHold (1) };
    updateMeters();
    const double after[] = { meter1.getValue(), meter2.getValue(), getInputHold (0), getInputHold (1), getGainHold (0), getGainHold (1) };

    // Bit for bit: a NaN that stays one is no change either.
    return std::memcmp (before, after, sizeof (before)) != 0;
}

void CompressorH::updateMeters()
{
    meter1.setValue (showGauge (meter1Channel, meter1Quantity), nullptr);
    meter2.setValue (showGauge (meter2Channel, meter2Quantity), nullptr);

    // The factors are about 0.891 and 1.059. At half scale, 1 dB of input fall moves a gauge by
    // 0.5, the same pace as the reduction's 0.5 dB.
    const double fall = std::pow (10.0, -1.0 / 20.0), rise = std::pow (10.0, 0.5 / 20.0);

    for (int c = 0; c < 2; ++c)
    {
        inputHold[c].store (getInputHold (c) * fall, std::memory_order_relaxed);

        // The hold rises while nothing reduces; far above 1 it shows nothing more.
        gainHold[c].store (std::min (getGainHold (c) * rise, 1.0e12), std::memory_order_relaxed);
    }
}

} // namespace tarq::fx
