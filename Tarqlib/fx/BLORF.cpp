// SPDX-License-Identifier: GPL-3.0-or-later
#include "BLORF.h"

#include "Tarqlib/eq/dsp/BiquadDesign.h"
#include "Tarqlib/fx/dsp/PairMath.h"

#include "Tarqlib/core/NumberText.h"

#include <cmath>

namespace tarq::fx
{

namespace
{
    // Runs the limiter on stereo blocks and turns its parameters into filter, follower and clipper
    // settings. A block is optionally high-passed, divided by the threshold, limited by the
    // follower, soft-clipped and scaled to the output gain, while the meter gathers one peak from
    // it. process() relies on what recalculate() and processingRateChanged() leave behind; the
    // room for its pre-gain copy comes from the latter, which therefore has to run before the
    // first block. The follower's delay in frames ties the parts together: it sizes the meter's
    // input delay and is reported as the dry delay.
    bool differs (double a, double b) noexcept      { return std::abs (a - b) > 1.0e-8; }
}

BLORF::BLORF()
    : MultiFXChainElement (0)
{
    highPass.setStyleName ("hp");
    highPass.setTextConverter (this);
    highPass.setTextReader (this);
    highPass.setRecalculator (this);
    clipper.addOption ("off", 0.0);
    clipper.addOption ("on", 1.0);
    clipper.setStyleName ("scissors");
    threshold.setStyleName ("threshold");
    makeup.setDisplayText ("Make Up");
    makeup.setShortText ("Make Up");
    makeup.setStyleName ("makeup");
    automakeup.setStyleName ("autoMakeup");
    monitor.setStyleName ("listen");
    ceiling.setStyleName ("ceiling");
    gainMeter.setName ("Reduction");

    for (auto* p : std::initializer_list<core::Parameter*> { &follower.ahead, &follower.attack, &follower.release })
        p->setTextConverter (this);

    // The follower recalculates its own parameters; the limiter also needs a few of them.
    follower.ratio.setRecalculator (this);
    // Takes the place of the meter's own recalculator, so a mode change arrives in recalculate()
    // here, which has to pass it on.
    peakMeter.meterMode.setRecalculator (this);

    addParameter (threshold);
    addParameter (follower.attack);
    addParameter (follower.release);
    addParameter (highPass);
    addParameter (clipper);
    addParameter (follower.ahead);
    addParameter (peakMeter.meterMode);
    addParameter (input);
    addParameter (softClipper.softness);
    addParameter (softClipper.saturation);
    addParameter (softClipper.flavor);
    addParameter (follower.ratio);
    addParameter (follower.wild);
    addParameter (gainMeter.getGain1());
    addParameter (monitor);
    addParameter (automakeup);
    addParameter (ceiling);
    addParameter (makeup, "MakeUp");
    readEveryParameterOncePerBlock();

    for (auto& design : highPassDesigns)
    {
        // Type and width stay as set here; recalculate() moves only the frequencies.
        design.getTypeParameter().setValue (eq::highPass);
        design.getWidthParameter().setValue (2.0 / 3.0);
    }

    recalculate (nullptr);
}

BLORF::~BLORF() = default;

//==============================================================================
void BLORF::processingRateChanged (double rate)
{
    // Written as a negation so that NaN is turned away along with zero and negative rates; the
    // former setup then stays.
    if (! (rate > 0.0))
        return;

    processingRate = rate;

    for (auto& design : highPassDesigns)
        design.prepare (rate);

    // Has to follow prepare(), since the states copy the designs' values, and the assignment of
    // processingRate, which sets the smoothing.
    resetFilters();

    // Read before setSampleRate() overwrites it: going from 48000 to 96000 moves the delay from 96
    // to 192 frames.
    const int previousDelay = follower.delayFrames;
    follower.setSampleRate (rate);
    recalculate (nullptr);
    // Sizes the follower's rings from the delay that setSampleRate() has just computed, so it
    // cannot come earlier.
    follower.prepareState();
    gainMeter.reset();

    const int d = follower.delayFrames;

    // 44100 and 44200 both give 88 frames, so such a rate change leaves the line and its contents
    // alone.
    if (d != previousDelay || inputDelay.getSize() != d)
    {
        inputDelay.setSize (d);
        inputDelay.clear();
        // The old index could lie beyond the end of a shorter line.
        inputDelayIndex = 0;
    }

    // The blocks process() sees: the prepared length at this rate.
    const int factor = getSampleRate() > 0.0 ? std::max (1, (int) std::lround (rate / getSampleRate())) : 1;
    // A prepared length of 512 at four times oversampling reserves 2048 frames. process() refuses
    // longer blocks.
    const int frames = std::max (1, getMaxBlockFrames()) * factor;
    preGainBuffer.reserve (frames);

    if (d != previousDelay)
        dryDelayChanged();
}

void BLORF::resetFilters()
{
    for (int k = 0; k < 2; ++k)
    {
        auto& state = highPassStates[k];
        state.setSmoothing (44100.0 / processingRate * 0.001);
        state.clearHistory();
        // Starting on the design's own values keeps differs() false, so the filter begins at its
        // target instead of gliding there.
        state.w0 = highPassDesigns[k].getW0();
        state.A = highPassDesigns[k].getA();
        state.qFactor = highPassDesigns[k].getQFactor();
        highPassCoefficients[k] = highPassDesigns[k].getCoefficients();
    }
}

int BLORF::getLatencySamples() const
{
    // The look-ahead is the dry delay, which the base counts at the outer rate.
    return MultiFXChainElement::getLatencySamples();
}

juce::Array<core::Parameter*> BLORF::getMainParameters() const
{
    auto& self = const_cast<BLORF&> (*this);
    return { &self.threshold, &self.follower.attack, &self.follower.release, &self.follower.ahead };
}

juce::Array<core::Parameter*> BLORF::getMeters() const
{
    return { &const_cast<BLORF&> (*this).ceiling };
}

//==============================================================================
void BLORF::recalculate (core::Parameter* changed)
{
    const bool all = changed == nullptr;

    if (changed == &peakMeter.meterMode)
    {
        // Comes first because peakMeter.mode is read just below.
        peakMeter.recalculate (changed);
        gainMeter.reset();
        auto& gain1 = gainMeter.getGain1();
        // Mode 2 meters the ratio of input to output, shown from 0 to 24; the other modes meter
        // levels, shown from -24 to 6.
        const bool isLevel = peakMeter.mode != 2;
        gain1.setMinimum (isLevel ? -24.0 : 0.0);
        gain1.setMaximum (isLevel ? 6.0 : 24.0);
        gain1.sendChangeMessage();
    }

    if (all || changed == &highPass)
    {
        // The second filter gets half the frequency setting of the first. A value of 0 needs no
        // special care, as process() then skips both.
        highPassDesigns[0].getFrequencyParameter().setValue (0.2 * highPass.getValue());
        highPassDesigns[1].getFrequencyParameter().setValue (0.1 * highPass.getValue());
    }

    // The ratio belongs to the follower but also shapes the clipper's knee, so its changes pass
    // through this element.
    if (all || changed == &follower.ratio)
        softClipper.setKnee (follower.ratio.getValue());

    if (changed == &follower.ratio || all)
        follower.recalculate (changed);
}

juce::String BLORF::getTextForValue (const core::Parameter& parameter)
{
    if (&parameter == &highPass)
    {
        const double v = parameter.getValue();
        // 0.5 reads 65hz and 1 reads 120hz; getValueForText() holds the inverse and has to change
        // along with this.
        return v == 0.0 ? juce::String ("off") : core::toStoredText (110.0 * v + 10.0) + "hz";
    }

    if (&parameter == &follower.ahead)
        return core::toFixedText (parameter.getValue(), 3) + "ms";

    if (&parameter == &follower.attack || &parameter == &follower.release)
    {
        auto& own = const_cast<core::Parameter&> (parameter);
        const float time = &parameter == &follower.attack ? follower.attackTime : follower.releaseTime;
        // Asks the parameter itself for the number. This element is the converter set on it, so
        // going through that one would lead back here.
        return static_cast<core::ParameterTextConverter&> (own).getTextForValue (parameter)
             + " (" + core::toFixedText (time, 1) + "ms)";
    }

    return core::toFixedText (parameter.getValue(), 2);
}

double BLORF::getValueForText (const core::Parameter& parameter, const juce::String& text)
{
    // 65 gives (65 - 10) / 110 = 0.5. Numbers of 10 or less end at 0, which switches the filter
    // off; text without a number falls through to the current value.
    if (&parameter == &highPass)
        if (const auto hz = readLeadingNumber (text))
            return juce::jlimit (0.0, 1.0, (*hz - 10.0) / 110.0);

    return parameter.getValue();
}

//==============================================================================
void BLORF::filterHighPass (routing::SSE2Buffer& working) noexcept
{
    eq::BandDesign targets[2];

    // Both designs are read before a state is touched: if either cannot be read, the block passes
    // unfiltered and the histories stay as they were.
    for (int k = 0; k < 2; ++k)
        if (! highPassDesigns[k].readDesign (targets[k]))
            return;

    eq::BiquadRunner runners[2] { highPassStates[0].makeRunner(), highPassStates[1].makeRunner() };
    auto* frames = working.getFrames();

    for (int i = 0; i < working.getSize(); ++i)
    {
        auto x = routing::sse2::load (frames[i]);

        for (int k = 0; k < 2; ++k)
        {
            auto& state = highPassStates[k];
            const auto& target = targets[k];

            // While a value is away from its target, all three glide a little each frame and the
            // coefficients are designed anew from them, so a moved frequency does not jump.
            if (differs (state.w0, target.w0) || differs (state.A, target.A) || differs (state.qFactor, target.qFactor))
            {
                state.w0 = state.smoothing * state.w0 + state.smoothingComplement * target.w0;
                state.A = state.smoothing * state.A + state.smoothingComplement * target.A;
                state.qFactor = state.smoothing * state.qFactor + state.smoothingComplement * target.qFactor;
                eq::biquad::design (target.type, state.w0, state.A, state.qFactor, highPassCoefficients[k]);
            }
            else
            {
                // Within 1e-8 the state snaps to the target and the ready coefficients are used,
                // which spares a design per frame.
                state.w0 = target.w0;
                state.A = target.A;
                state.qFactor = target.qFactor;
                highPassCoefficients[k] = target.coefficients;
            }

            x = runners[k].step (x, highPassCoefficients[k]);
        }

        routing::sse2::store (frames[i], x);
    }

    // The runners worked on their own history; without this the next block would start from an
    // outdated one.
    runners[0].store();
    runners[1].store();
}

void BLORF::process (routing::SSE2Buffer& block, StatePair*) noexcept
{
    using namespace pair;
    const int n = block.getSize();
    const int mode = peakMeter.mode;
    const bool metersInput = mode == 1 || mode == 2;

    // A block beyond the reserved room is left unprocessed, since growing the buffer here would
    // allocate.
    if (n <= 0 || ! preGainBuffer.setSizeWithinCapacity (n))
        return;

    const double thresholdGain = (double) threshold.getAudioValue();
    // With a threshold gain of 0.5 and no input gain this is 2, so a sample of 0.5 reaches the
    // follower as 1.0.
    const double inputGain = (double) input.getAudioValue() / thresholdGain;
    // Monitor wins over automakeup, which wins over makeup. Under automakeup the later
    // multiplication by the threshold cancels the division, so a follower output of 1.0 lands on
    // the ceiling.
    const double outputGain = monitor.getValue() != 0.0 ? 1.0
                            : automakeup.getValue() != 0.0 ? (double) ceiling.getAudioValue() / thresholdGain
                                                           : (double) makeup.getAudioValue();

    // The block itself is the working buffer; the pre-gain copy is kept for the meter.
    auto* work = block.getFrames();
    auto* pre = preGainBuffer.getFrames();

    if (highPass.getValue() != 0.0)
        filterHighPass (block);

    const Pair toInput = splat (inputGain);

    for (int i = 0; i < n; ++i)
    {
        const Pair x = load (work[i]);
        // Copied after the high-pass but before the gain, so what the filters remove does not
        // count as reduction.
        store (pre[i], x);
        store (work[i], mul (x, toInput));
    }

    follower.process (work, n);

    if (clipper.getValue() != 0.0)
        for (int i = 0; i < n; ++i)
            work[i] = { softClipper.processSample (work[i].right), softClipper.processSample (work[i].left) };

    // The meter sees the input as late as the output.
    if (const int d = inputDelay.getSize(); metersInput && d > 0)
    {
        auto* line = inputDelay.getFrames();
        int index = inputDelayIndex;

        for (int i = 0; i < n; ++i)
        {
            // The slot holds the frame from d frames ago; the swap takes it out and leaves the
            // current one in its place.
            std::swap (pre[i], line[index]);
            index = index + 1 < d ? index + 1 : 0;
        }

        inputDelayIndex = index;
    }

    const Pair toThreshold = splat (thresholdGain), toOutput = splat (outputGain), one = splat (1.0), nothing = zero();
    Pair peak = splat (-1.0e300);

    for (int i = 0; i < n; ++i)
    {
        // Back at the scale of the input. Mode 2 compares this value, not the final output, so
        // makeup does not hide the reduction.
        const Pair y = mul (load (work[i]), toThreshold);
        const Pair out = mul (y, toOutput);

        if (mode == 1)
        {
            peak = max (peak, load (pre[i]));
        }
        else if (mode == 2)
        {
            // The larger ratio of input to output in both lanes, 1 where the output is 0.
            const Pair nonZero = selectGreater (abs (y), nothing, y, one);
            // Both lanes are divided whatever the selection, hence the substitute divisor. An
            // input of 0.8 over an output of 0.4 gives 2.
            const Pair ratio = selectGreater (abs (y), nothing, div (load (pre[i]), nonZero), one);
            peak = max (peak, max (ratio, swap (ratio)));
        }
        else
        {
            peak = max (peak, out);
        }

        store (work[i], out);
    }

    routing::SSE2Frame highest;
    store (highest, peak);
    gainMeter.raisePeak (highest);

    // The filters' runners and the follower clear what a bad sample left in them; the input
    // delay line only feeds the meter, which drops what is not finite, and plays it out once.
}

} // namespace tarq::fx
