// SPDX-License-Identifier: GPL-3.0-or-later
#include "ZephStrip.h"

#include "Tarqlib/fx/dsp/NoiseDsp.h"
#include "Tarqlib/fx/dsp/StateGuard.h"

#include "Tarqlib/core/LockRanks.h"

#include <cmath>

namespace tarq::fx
{

namespace
{
    // Hands the same object back so that a parameter can be built, styled and passed on in one
    // expression of the constructor's initialiser list. A null style leaves the style name
    // untouched.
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

    // The option values double as indices: process() turns classic, dark and soft into bands 0, 1
    // and 2, while flat selects no band. Renumbering an option means changing that mapping too.
    std::unique_ptr<core::SimpleParameter> makeRevision()
    {
        auto p = styled (std::make_unique<core::SimpleParameter> ("revision", 0.0, 3.0, 0.0), "rev");
        p->addOption ("classic", 0.0);
        p->addOption ("flat", 1.0);
        p->addOption ("dark", 2.0);
        p->addOption ("soft", 3.0);
        return p;
    }

    /** A side-chain band: one fixed frequency, its type, gain and width. */
    std::unique_ptr<eq::EQBand> makeBand (int type, double hz, double gainDb, double width)
    {
        auto band = std::make_unique<eq::EQBand>();
        // Equal ends leave the band a single possible frequency.
        band->setFrequencyRange (hz, hz);
        band->getTypeParameter().setValue (type);
        // The gain parameter holds a fraction of the band's range, so the decibels are divided by
        // that range first.
        band->getGainParameter().setValue (gainDb / band->getGainRangeDb());
        band->getWidthParameter().setValue (width);
        return band;
    }

    void nameGauges (SSE2Meter& meter, const char* first, const char* second, double minimum, double maximum)
    {
        meter.getGain1().setName (first);
        meter.getGain2().setName (second);

        for (auto* g : { &meter.getGain1(), &meter.getGain2() })
        {
            g->setMinimum (minimum);
            g->setMaximum (maximum);
        }
    }
}

// The 9 is the number of state pairs, which resetState() and the finite check in process() repeat
// as a literal; the three must agree. Members are initialised in the order the header declares
// them, so that order, not this list's, decides the order of the addParameter() calls.
ZephStrip::ZephStrip()
    : MultiFXChainElement (9),
      threshold (addParameter (styled (std::make_unique<core::DBParameter> ("threshold", -50.0, 0.0, 0.0), "threshold"))),
      ratio (addParameter (styled (std::make_unique<core::RatioParameter> ("ratio", 0.0), "ratio"))),
      attack (addParameter (percentage ("attack", 0.0, "attack"))),
      release (addParameter (percentage ("release", 0.0, "release"))),
      makeup (addParameter (styled (std::make_unique<core::DBParameter> ("makeup", 0.0, 50.0, 0.0), "makeup"))),
      mix (addParameter (percentage ("mix", 1.0, "percentage"))),
      inputGain (addParameter (std::make_unique<core::DBParameter> ("inputGain", -128.0, 128.0, 0.0))),
      ms (addParameter (styled (std::make_unique<core::OnOffParameter> ("ms", false), "ms"))),
      link (addParameter (percentage ("link", 0.8, "link"))),
      knee (addParameter (percentage ("knee", 0.1, "knee"))),
      highpass (addParameter (styled (std::make_unique<core::SimpleParameter> ("highpass", 0.0, 500.0, 0.0), "hp"))),
      externalSC (addParameter (styled (std::make_unique<core::OnOffParameter> ("externalSC", false), "sidechain"))),
      ecoMode (addParameter (styled (std::make_unique<core::OnOffParameter> ("ecoMode", false), "saturationBypass"))),
      revision (addParameter (makeRevision()))
{
    // The positions matter: 0 serves classic, 1 dark and 2 soft.
    bands[0] = makeBand (eq::lowPass, 6000.0, 0.0, -0.3333);
    bands[1] = makeBand (eq::highShelf, 5000.0, 3.5, -0.3333);
    bands[2] = makeBand (eq::peak, 6000.0, 3.5, 0.0);

    nameGauges (inputMeter, "input1", "input2", -50.0, 0.0);
    nameGauges (reductionMeter, "reduction1", "reduction2", 0.0, 24.0);
    noise.getGainParameter().setValue (-80.0);

    // These three need work beyond the per-block read in process(): attack and release feed stored
    // coefficients, and externalSC changes the oversamplers' setup.
    for (auto* p : std::initializer_list<core::Parameter*> { &attack, &release, &externalSC })
        p->setRecalculator (this);

    readEveryParameterOncePerBlock();
    setChannelCounts (4, 2);
    channelCountsChanged();
}

ZephStrip::~ZephStrip() = default;

//==============================================================================
void ZephStrip::resetState (StatePair* pairs) noexcept
{
    if (pairs == nullptr)
        return;

    for (int i = 0; i < 9; ++i)
        pairs[i] = {};

    // Must follow the loop, which would otherwise wipe the start value.
    pairs[7] = noise::startState;
}

void ZephStrip::processingRateChanged (double fs)
{
    // Written this way round, the test rejects NaN along with zero and negative rates; the
    // previous preparation then stays in force.
    if (! (fs > 0.0))
        return;

    inputMeter.reset();
    reductionMeter.reset();
    // Stored before updateAttackRelease() runs below, since that method and the high pass in
    // process() both divide time by this rate.
    processingRate = fs;

    auto& d = detector;
    d.clear();
    d.lambda1 = zephstrip::timeCoefficient (fs, 1.0);
    d.crestRise = zephstrip::soft (zephstrip::timeCoefficient (fs, 50.0));
    d.crestFall = zephstrip::soft (zephstrip::timeCoefficient (fs, 0.0));

    for (auto& stage : d.stages)
        stage.prepare (fs);

    {
        // The bands are the strip's own parts: their locks come after the strip's, afresh.
        const core::ScopedLockNesting nesting;

        // Has to come before the designs are read below, so that they belong to the new rate.
        for (auto& band : bands)
            band->prepareToPlay (fs, 128);
    }

    // The glide starts at the band's design, so nothing moves after preparation.
    d.filter.setSmoothing (44100.0 / fs * 0.001);
    const int index = juce::jlimit (0, 3, (int) revision.getValue());
    // Flat (1) has no band of its own and borrows band 0 as a valid starting point; 2 and 3 give
    // bands 1 and 2.
    const int bandIndex = index == 0 ? 0 : index - 1;
    d.filter.w0 = bands[bandIndex]->getW0();
    d.filter.A = bands[bandIndex]->getA();
    d.filter.qFactor = bands[bandIndex]->getQFactor();
    d.coefficients = bands[bandIndex]->getCoefficients();

    updateAttackRelease();
}

void ZephStrip::updateAttackRelease()
{
    // The 0..1 controls map linearly, with 33 as the floor: attack spans 33 to 533 and release 33
    // to 10033. At 0.5 they give 283 and 5033.
    detector.attack = zephstrip::timeCoefficient (processingRate, 500.0 * attack.getValue() + 33.0);
    detector.release = zephstrip::timeCoefficient (processingRate, 10000.0 * release.getValue() + 33.0);
}

void ZephStrip::recalculate (core::Parameter* changed)
{
    const juce::ScopedLock lock (getRealtimeOversampler().getLock());

    // Attack and release are recomputed together, whichever of them moved.
    if (changed == &externalSC)
        prepareOversamplers();
    else
        updateAttackRelease();
}

void ZephStrip::channelCountsChanged()
{
    updateSideChainSwitch (externalSC);
}

int ZephStrip::getInputChannelCount() const
{
    // process() compares this count with the outputs to tell whether side-chain channels exist.
    return getSideChainInputCount();
}

juce::Array<core::Parameter*> ZephStrip::getParameters() const
{
    auto all = MultiFXChainElement::getParameters();
    auto& self = const_cast<ZephStrip&> (*this);
    // The gauges are members of the strip, so these pointers are valid only as long as it lives.
    all.addArray ({ &self.inputMeter.getGain1(), &self.inputMeter.getGain2(),
                    &self.reductionMeter.getGain1(), &self.reductionMeter.getGain2() });
    return all;
}

juce::Array<core::Parameter*> ZephStrip::getMeters() const
{
    auto& self = const_cast<ZephStrip&> (*this);
    return { &self.revision, &self.ecoMode };
}

//==============================================================================
void ZephStrip::process (routing::SSE2Buffer& block, StatePair* pairs) noexcept
{
    const int n = block.getSize();

    if (n <= 0 || pairs == nullptr)
        return;

    zephstrip::BlockSettings s;
    s.threshold = (double) threshold.getAudioValue();
    s.link = link.getValue();
    // A wider knee lowers the point where it begins: knee 0 gives 0.99, the default 0.1 gives
    // 0.891 and 1 gives 0.
    s.kneePoint = 0.99 - 0.99 * knee.getValue();
    s.makeup = (double) makeup.getAudioValue();
    s.mix = mix.getValue();
    s.ratio = ratio.getValue();
    // The cutoff is relative to the processing rate, so 500 Hz at 44100 gives about 0.036 and 0 Hz
    // gives 0.
    s.highPass = juce::MathConstants<double>::pi * highpass.getValue() / processingRate;
    s.listen = scListen.getValue() > 0.0;
    // Eco mode overrides the saturation switch.
    s.saturate = saturation.getValue() > 0.0 && ecoMode.getValue() == 0.0;
    s.headroom = (double) headroom.getAudioValue();
    s.noiseGain = (double) noise.getGainParameter().getAudioValue();
    s.midSide = ms.getValue() > 0.0;

    const int index = juce::jlimit (0, 3, (int) revision.getValue());
    // Unlike the preparation, flat becomes -1 here, meaning no band: 0, 1, 2, 3 turn into 0, -1,
    // 1, 2.
    s.revision = index == 1 ? -1 : (index == 0 ? 0 : index - 1);

    // The sign test comes first so that -1 never indexes the array. When no design can be read,
    // this block runs as flat.
    if (s.revision >= 0 && ! bands[s.revision]->readDesign (s.band))
        s.revision = -1;

    const routing::SSE2Frame* side = nullptr;

    // The side chain is used only if it is switched on, has channels beyond the outputs and holds
    // at least n frames; otherwise the pointer stays null.
    if (externalSC.getValue() != 0.0 && getInputChannelCount() > getOutputChannelCount())
        if (const auto* pair = getSideChainPair(); pair != nullptr && pair->getSize() >= n)
            side = pair->getFrames();

    zephstrip::BlockPeaks peaks;
    zephstrip::process (block.getFrames(), side, n, s, detector, pairs, peaks);

    // Channel 1 goes before channel 0 in both meters; swapping them would exchange the gauges.
    inputMeter.raisePeak ({ peaks.input[1], peaks.input[0] });
    reductionMeter.raisePeak ({ peaks.reduction[1], peaks.reduction[0] });

    // A bad sample must not stop the strip for good: its state starts again.
    const auto& d = detector;
    // A NaN or infinity in one term survives the addition, so a single test covers all ten values.
    const double sum = d.crest[0] + d.crest[1] + d.previous[0] + d.previous[1] + d.gain[0] + d.gain[1]
                     + d.fast[0] + d.fast[1] + d.peak[0] + d.peak[1];
    bool stagesFinite = true;

    for (const auto& stage : d.stages)
        for (int c = 0; c < 2; ++c)
            stagesFinite = stagesFinite && std::isfinite (stage.e1[c] + stage.e2[c] + stage.e3[c]);

    if (! std::isfinite (sum) || ! stagesFinite || ! stateguard::isFinite (pairs, 9)
        || ! std::isfinite (d.filter.w0 + d.filter.A + d.filter.qFactor))
    {
        detector.clear();
        resetState (pairs);

        // The filter restarts at the current band's design instead of gliding there from cleared
        // values. Without a band there is no design to restore.
        if (s.revision >= 0)
        {
            detector.filter.w0 = s.band.w0;
            detector.filter.A = s.band.A;
            detector.filter.qFactor = s.band.qFactor;
            detector.coefficients = s.band.coefficients;
        }
    }
}

} // namespace tarq::fx
