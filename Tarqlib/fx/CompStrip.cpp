// SPDX-License-Identifier: GPL-3.0-or-later
#include "CompStrip.h"

#include "Tarqlib/fx/dsp/NoiseDsp.h"
#include "Tarqlib/fx/dsp/StateGuard.h"

#include "Tarqlib/core/DocumentReader.h"
#include "Tarqlib/core/LockRanks.h"
#include "Tarqlib/core/ProductInfo.h"
#include "Tarqlib/gui/LiveModifierKeys.h"

#include <cmath>
#include <cstring>

namespace tarq::fx
{

namespace
{
    // Colours, compresses and equalises a working copy of each block, and links the live strips of
    // the process so that one can name another as its master. A rate change has to come first: it
    // reserves the buffers, clears the states and restarts the fades, and a block without that
    // capacity passes through unchanged. The compressor section leaves its reduction peaks in the
    // compressor, where the timed meter step shows them and lets them fall. The links rest on
    // identifiers, resolved to pointers again under the registry's lock whenever a strip comes,
    // goes, is loaded or picks a master.
    juce::Array<CompStrip*>& registry()
    {
        static juce::Array<CompStrip*> strips;
        return strips;
    }

    void addChoices (core::SimpleParameter& p, const char* off, const char* on)
    {
        p.addOption (off, 0.0);
        p.addOption (on, 1.0);
    }

    // position and width are values for the band's parameters, not Hz; the two limits are in Hz.
    // name and prefix differ for the side-chain band, "sc" against "sc-hp".
    struct BandSetting
    {
        const char* name;
        const char* prefix;
        int type;
        double minimumHz, maximumHz, position, width;
    };

    void configure (eq::EQBand& band, const BandSetting& s)
    {
        band.setName (s.name);
        band.setTagPrefix (s.prefix);
        band.setFrequencyRange (s.minimumHz, s.maximumHz);
        band.getTypeParameter().setValue (s.type);
        band.getFrequencyParameter().setValue (s.position);
        band.getWidthParameter().setValue (s.width);
    }

    /** tanh (d x) / d: unity slope, large values towards +-1 / d. */
    void saturate (routing::SSE2Buffer& b, double p) noexcept
    {
        // Zero means off and must return here, since d would be 0 and its inverse infinite.
        if (p == 0.0)
            return;

        // p = 0.5 gives d = 2.5 and a ceiling of 0.4; p = 1 gives d = 10 and a ceiling of 0.1.
        // More saturation therefore also lowers the loudest level.
        const double d = p * p * 10.0, inverse = 1.0 / d;

        // A frame in braces takes the right lane first and then the left, here and in the loops
        // below; the other order would swap the channels.
        for (int i = 0; i < b.getSize(); ++i)
            b[i] = { std::tanh (d * b[i].right) * inverse, std::tanh (d * b[i].left) * inverse };
    }
}

//==============================================================================
CompStripParts::CompStripParts()
{
    configure (sideChainBand, { "sc", "sc-hp", eq::highPass, 20.0, 320.0, 0.0, 0.1333 });
    configure (highPassBand, { "hp", "hp", eq::highPass, 20.0, 320.0, 0.0, 0.1333 });
    configure (lowShelfBand, { "ls", "ls", eq::lowShelf, 40.0, 520.0, 0.5, 0.001 });
    configure (peakOneBand, { "pk1", "pk1", eq::peak, 80.0, 2200.0, 0.5, 0.25 });
    configure (peakTwoBand, { "pk2", "pk2", eq::peak, 1200.0, 15000.0, 0.5, 0.25 });
    // Equal limits pin the shelf at 12000 Hz, so its position has no effect. The width of 1.0 is
    // replaced by 0.5 on the next line.
    configure (highShelfBand, { "hs", "hs", eq::highShelf, 12000.0, 12000.0, 0.0, 1.0 });
    highShelfBand.getWidthParameter().setValue (0.5);
    sideChainBand.getFrequencyParameter().setStyleName ("hp");
    highPassBand.getFrequencyParameter().setStyleName ("hp");

    // All three share one sense, 0 "bypassed" and 1 "enabled", so a bypass value of 1 means that
    // the colouring stage runs.
    for (auto* p : { &bypass, &compressorState, &eqState })
        addChoices (*p, "bypassed", "enabled");

    addChoices (isMaster, "channel", "bus");
    addChoices (optimized, "off", "on");
    addChoices (order, "ce", "ec");
    compressorState.setStyleName ("power");
    eqState.setStyleName ("power");
    style.setStyleName ("saturation");
    order.setStyleName ("star");
    reduction.setStyleName ("gauge");
    reduction.setIndicatorFlag (true);
    reduction.setIndicatorOnce();
    reduction.disableUndo();
}

//==============================================================================
juce::CriticalSection& CompStrip::getRegistryLock()
{
    // registry() takes no lock itself, so its callers hold this one. It is re-entrant, which the
    // code relies on: the constructor calls rebuildMasterOptions(), which locks again, while
    // already holding it.
    static juce::CriticalSection lock;
    return lock;
}

juce::Array<CompStrip*> CompStrip::getLiveStrips()
{
    // The list is copied under the lock, so callers can walk it without holding the lock. The
    // pointers in it stay good only while no strip is destroyed.
    const juce::ScopedLock lock (getRegistryLock());
    return registry();
}

juce::Array<CompStrip::Style> CompStrip::readStyles()
{
    juce::Array<Style> styles;
    const auto file = core::ProductInfo::getCommonFileForReading ("GR-U-M-E/styles.json");

    if (! file.existsAsFile())
        return styles;

    // A file that does not read (or is hostile) offers no styles.
    juce::var parsed;
    core::readJsonFile (file, parsed);

    if (const auto* entries = parsed.getArray())
    {
        for (const auto& entry : *entries)
        {
            // A missing key or a number that is not finite reads as 0, so no NaN or infinity from
            // the file reaches the parameters.
            const auto number = [&entry] (const char* key)
            {
                const double v = (double) entry.getProperty (key, 0.0);
                return std::isfinite (v) ? v : 0.0;
            };

            styles.add ({ entry.getProperty ("name", {}).toString(), number ("noise"), number ("odd"), number ("even") });
        }
    }

    return styles;
}

CompStrip::CompStrip()
    : MultiFXChainElement (6)
{
    // An option's value is its entry's index in the file, which recalculate() uses to find the
    // entry again.
    const auto styles = readStyles();

    for (int i = 0; i < styles.size(); ++i)
        style.addOption (styles.getReference (i).name, (double) i);

    hasStyles = ! styles.isEmpty();

    for (auto* p : std::initializer_list<core::Parameter*> { &order, &bypass, &isMaster })
        p->setRecalculator (this);

    if (hasStyles)
        style.setRecalculator (this);

    listParameters();
    readEveryParameterOncePerBlock();
    noiseState = noise::startState;

    {
        const juce::ScopedLock lock (getRegistryLock());
        // A new strip refers to itself and so starts as its own master. Its label is the list's
        // size with itself included: the first strip is "1".
        referencedId = instanceId;
        registry().add (this);
        instanceLabel = juce::String (registry().size());

        for (auto* strip : registry())
            strip->rebuildMasterOptions();
    }
}

CompStrip::~CompStrip()
{
    const juce::ScopedLock lock (getRegistryLock());
    // The strip leaves the list before the others rebuild, so they drop their pointers to it while
    // it still exists. One that had it as master becomes its own master but keeps the identifier.
    registry().removeAllInstancesOf (this);

    for (auto* strip : registry())
        strip->rebuildMasterOptions();
}

void CompStrip::listParameters()
{
    // The stored names are the list's keys: several bands share their parameters' names.
    const auto add = [this] (core::Parameter& p, const juce::String& key)
    {
        // An empty key leaves the parameter under the name it was built with.
        if (key.isNotEmpty())
            p.setName (key);

        addParameter (p, key);
    };

    add (even, {});
    add (odd, {});
    add (noise, {});
    add (bypass, {});
    add (masterSelector, {});
    add (highPassBand.getFrequencyParameter(), "High Pass Frequency");
    add (lowShelfBand.getGainParameter(), "Low Shelf Gain");
    add (lowShelfBand.getFrequencyParameter(), "Low Shelf Frequency");
    add (peakOneBand.getGainParameter(), "Peak I Gain");
    add (peakOneBand.getFrequencyParameter(), "Peak I Frequency");
    add (peakTwoBand.getGainParameter(), "Peak II Gain");
    add (peakTwoBand.getFrequencyParameter(), "Peak II Frequency");
    add (highShelfBand.getGainParameter(), "High Shelf Gain");
    add (gain, "EQ Gain");
    add (eqState, "EQ Power");
    add (compressor.threshold, "Threshold");
    add (compressor.ratio, "Ratio");
    // This parameter and the master selector are both built with the name "master"; the key given
    // here tells them apart.
    add (isMaster, "isMaster");
    add (compressor.attack, "Attack");
    add (compressor.release, "Release");
    add (sideChainBand.getFrequencyParameter(), "SC High Pass Frequency");
    add (compressor.makeup, {});
    add (compressor.hardness, "Hardness");
    add (compressor.mix, {});
    add (reduction, {});
    add (compressorState, "Compressor Power");
    add (optimized, {});
    add (compressor.ms, {});
    add (preSaturation, {});
    add (compressorSaturation, {});
    add (postSaturation, {});
    add (style, {});
}

eq::EQBand& CompStrip::getBand (int index) noexcept
{
    // The order matches the state runs in bandPairs: 0 is the side chain and 1 to 5 are the EQ in
    // processing order. An index outside 0 to 5 is clamped, so 7 gives the high shelf.
    eq::EQBand* all[] = { &sideChainBand, &highPassBand, &lowShelfBand, &peakOneBand, &peakTwoBand, &highShelfBand };
    return *all[juce::jlimit (0, 5, index)];
}

juce::Array<core::Parameter*> CompStrip::getParameters() const
{
    auto& s = const_cast<CompStrip&> (*this);
    return { &s.highPassBand.getFrequencyParameter(), &s.peakOneBand.getGainParameter(), &s.peakOneBand.getFrequencyParameter(),
             &s.peakTwoBand.getGainParameter(), &s.peakTwoBand.getFrequencyParameter(), &s.highShelfBand.getGainParameter(),
             &s.lowShelfBand.getGainParameter(), &s.lowShelfBand.getFrequencyParameter(), &s.gain, &s.eqState,
             &s.compressor.threshold, &s.compressor.ratio, &s.compressor.attack, &s.compressor.release, &s.compressor.makeup,
             &s.compressor.hardness, &s.sideChainBand.getFrequencyParameter(), &s.compressor.mix, &s.compressor.ms,
             &s.compressorState, &s.order, &s.reduction };
}

juce::Array<core::Parameter*> CompStrip::getMeters() const
{
    return { &const_cast<CompStrip&> (*this).style };
}

juce::Array<core::Parameter*> CompStrip::getPropertyParameters() const
{
    if (! hasStyles)
        return {};

    return { &const_cast<CompStrip&> (*this).style };
}

//==============================================================================
void CompStrip::rebuildMasterOptions()
{
    const juce::ScopedLock lock (getRegistryLock());
    // Both pointers are cleared first, so that a strip no longer in the list cannot remain as
    // master or selection.
    master = nullptr;
    masterSelector.setSelectedOptionObject (nullptr);

    for (auto* strip : registry())
    {
        if (strip->instanceId == referencedId)
        {
            master = strip;
            masterSelector.setSelectedOptionObject (strip);
        }
    }

    masterSelector.clearOptions();

    for (auto* strip : registry())
        masterSelector.addOption (std::make_unique<core::ParameterOption> (strip->instanceLabel, -1.0, this, strip));

    // referencedId is left as it is: if a strip with that identifier appears later, the next
    // rebuild finds it.
    if (master == nullptr)
        master = this;

    // No change message: the list of strips is no change of this strip's sound, and a message
    // would reach the instrument of every strip in the process (it recomputes its latency on
    // every change of its chains). The selector's menu reads the options when it opens.
}

bool CompStrip::optionSelected (core::Parameter* parameter, core::ParameterOption* option)
{
    if (parameter != &masterSelector || option == nullptr)
        return false;

    const juce::ScopedLock lock (getRegistryLock());

    // The tag is a plain pointer from the time the menu was built, so it is looked up among the
    // live strips before its identifier is read.
    if (auto* chosen = static_cast<CompStrip*> (option->getTag()); registry().contains (chosen))
        referencedId = chosen->instanceId;

    rebuildMasterOptions();
    return true;
}

void CompStrip::recalculate (core::Parameter* changed)
{
    // Strips that already hold the value are skipped. Should a strip set here pass the value on in
    // turn, the switching therefore ends once all of them agree.
    if (changed == &bypass && gui::LiveModifierKeys::get().isAltDown())
    {
        for (auto* strip : getLiveStrips())
            if (strip != this && strip->bypass.getValue() != bypass.getValue())
                strip->bypass.setValue (bypass.getValue(), nullptr);
    }

    if (changed == &style)
    {
        // The file is read again: an index beyond the entries read now sets nothing.
        const auto styles = readStyles();
        const int index = (int) style.getValue();

        if (index >= 0 && index < styles.size())
        {
            const auto& chosen = styles.getReference (index);
            noise.setValue (chosen.noise, nullptr);
            odd.setValue (chosen.odd, nullptr);
            even.setValue (chosen.even, nullptr);
        }
    }

    sendChangeMessage();
}

//==============================================================================
void CompStrip::writeXmlAttributes (juce::XmlElement& element, int restoreMode)
{
    MultiFXChainElement::writeXmlAttributes (element, restoreMode);
    element.setAttribute ("instance_id", instanceId.toString());
    element.setAttribute ("referenced_id", referencedId.toString());
}

void CompStrip::readXmlAttributes (const juce::XmlElement& element, int restoreMode, core::TarqHistory* history)
{
    MultiFXChainElement::readXmlAttributes (element, restoreMode, history);

    const juce::ScopedLock lock (getRegistryLock());

    if (element.hasAttribute ("instance_id"))
    {
        // A null identifier is ignored and the strip keeps the one it has.
        const juce::Uuid stored (element.getStringAttribute ("instance_id"));

        if (! stored.isNull())
        {
            instanceId = stored;

            // A copy of a live strip (a preset loaded twice) must not share its identifier.
            for (auto* strip : registry())
                if (strip != this && strip->instanceId == instanceId)
                    instanceId = juce::Uuid();
        }
    }

    if (element.hasAttribute ("referenced_id"))
    {
        // The reference is kept as stored even if the strip's own identifier was just renewed. If
        // X is live and refers to itself, a copy of it gets a new identifier but still names X as
        // its master.
        const juce::Uuid stored (element.getStringAttribute ("referenced_id"));

        if (! stored.isNull())
            referencedId = stored;
    }

    // All strips rebuild, not just this one, because another may refer to the identifier that this
    // strip has just taken on or given up.
    for (auto* strip : registry())
        strip->rebuildMasterOptions();
}

//==============================================================================
bool CompStrip::stepMeter()
{
    // These four values are all that a tick changes. The answer tells the timer whether to go on,
    // so any further state of the meter has to be added to both arrays.
    const double before[] = { reduction.getValue(), compressor.getReductionPeak (0), compressor.getReductionPeak (1), meterFall };
    meterTick();
    const double after[] = { reduction.getValue(), compressor.getReductionPeak (0), compressor.getReductionPeak (1), meterFall };

    // Bit for bit: a NaN that stays one is no change either.
    return std::memcmp (before, after, sizeof (before)) != 0;
}

void CompStrip::meterTick()
{
    // Peaks are zero or negative, so the smaller one is the channel with more reduction; the meter
    // shows it as a positive number.
    const double b = -std::min (compressor.getReductionPeak (0), compressor.getReductionPeak (1));

    // This must compare before the new value is stored. A reduction deeper than the one shown
    // restarts the fall at its slowest.
    if (b > reduction.getValue())
        meterFall = 0.1;

    reduction.setValue (b, nullptr);

    for (int c = 0; c < 2; ++c)
        compressor.setReductionPeak (c, std::min (0.0, compressor.getReductionPeak (c) + meterFall));

    // The fall speeds up with each tick: a peak of -3 goes to -2.9, -2.7, -2.3, -1.5 and then 0,
    // where the minimum above stops it.
    meterFall *= 2.0;
}

void CompStrip::processingRateChanged (double rate)
{
    // Written as a negation so that a NaN is turned away along with zero and negative rates.
    if (! (rate > 0.0))
        return;

    processingRate = rate;
    harmonicFadeStep = 1.0 / rate;
    harmonicFade = 1.0e-25;
    fade = 0.0;
    noiseState = noise::startState;

    eq::EQBand* bands[] = { &sideChainBand, &highPassBand, &lowShelfBand, &peakOneBand, &peakTwoBand, &highShelfBand };

    // The bands are the strip's own parts: their locks come after the strip's, afresh.
    const core::ScopedLockNesting nesting;

    for (int k = 0; k < 6; ++k)
    {
        bands[k]->prepareToPlay (rate, 128);
        bands[k]->resetState (bandPairs[k]);
    }

    compressor.setSampleRate (rate);

    // The buffers must hold a block at the processing rate: 96000 over a base of 48000 gives a
    // factor of 2, so 512 frames become 1024. Without a base rate the factor is 1.
    const int factor = getSampleRate() > 0.0 ? std::max (1, (int) std::lround (rate / getSampleRate())) : 1;
    const int frames = std::max (1, getMaxBlockFrames()) * factor;

    for (auto* b : { &working, &sideChain, &gains })
        b->reserve (frames);
}

void CompStrip::colour (routing::SSE2Frame* frames, int n, StatePair& follower) noexcept
{
    const double e = (double) even.getAudioValue() * 5000.0;
    const double o = (double) odd.getAudioValue();
    const double noiseGain = (double) noise.getAudioValue();
    // The follower's share per frame is 0.01 at 44100 and shrinks as the rate rises, which keeps
    // its speed in seconds about the same. The limit of 1 keeps it an average at very low rates.
    const double c = std::min (1.0, 441.0 / processingRate);
    const double rise = harmonicFadeStep;
    double a[2] = { follower.left, follower.right };
    double f = harmonicFade;

    for (int i = 0; i < n; ++i)
    {
        // f nears 1 by 1 / rate of the remaining distance per frame: at 48000 it reaches about
        // 0.63 after one second.
        f = (1.0 - rise) * f + rise;
        const auto g = noise::next (noiseState);
        double x[2] = { frames[i].left, frames[i].right };
        const double gl[2] = { g.left, g.right };

        for (int k = 0; k < 2; ++k)
        {
            const double v = 0.001 * x[k];
            const double w = std::clamp (v, -juce::MathConstants<double>::pi, juce::MathConstants<double>::pi);
            const double s = std::sin (2.0 * w);
            // sin w / sin 2w equals 1 / (2 cos w), which is the same for w and -w and so yields
            // even harmonics. It rests near 0.5 for small signals, and 0.5 stands in at w = 0,
            // where the quotient would be 0 / 0.
            const double q = s != 0.0 ? std::sin (w) / s : 0.5;
            a[k] = (1.0 - c) * a[k] + c * q;
            // Subtracting the follower takes away the resting 0.5. From a cleared state the
            // follower is still near 0 and the difference is large; f, tiny at that point, keeps
            // it out of the output.
            const double evenPart = std::clamp ((q - a[k]) * e, -1.0, 1.0);
            // v is a thousandth of the input, so the odd part comes to 0.0001 x^3 o. The fade
            // applies to the even part alone.
            x[k] = x[k] + evenPart * f + v * v * v * 100000.0 * o + gl[k] * noiseGain;
        }

        frames[i] = { x[1], x[0] };
    }

    follower = { a[1], a[0] };
    harmonicFade = f;
}

void CompStrip::compressorSection (routing::SSE2Buffer& w) noexcept
{
    if (compressorState.getValue() == 0.0)
        return;

    // The high pass works on a copy, so it shapes what the compressor detects and not what is
    // heard.
    std::copy (w.getFrames(), w.getFrames() + w.getSize(), sideChain.getFrames());
    sideChainBand.process (sideChain, bandPairs[0]);
    // The peaks are compared around the gain computation so that the resting meter timer is woken
    // only by a block that moved them.
    const double before[] = { compressor.getReductionPeak (0), compressor.getReductionPeak (1) };
    compressor.computeGains (sideChain, gains);

    if (before[0] != compressor.getReductionPeak (0) || before[1] != compressor.getReductionPeak (1))
        meterSteps.wake();

    compressor.applyGains (w, gains);
    saturate (w, compressorSaturation.getValue());
}

void CompStrip::eqSection (routing::SSE2Buffer& w) noexcept
{
    if (eqState.getValue() != 0.0)
    {
        const double g = (double) gain.getAudioValue();

        if (g != 1.0)
            for (int i = 0; i < w.getSize(); ++i)
                w[i] = { w[i].right * g, w[i].left * g };

        // Each band keeps its own state run from block to block; a changed index would feed it
        // another filter's history.
        highPassBand.process (w, bandPairs[1]);
        lowShelfBand.process (w, bandPairs[2]);
        peakOneBand.process (w, bandPairs[3]);
        peakTwoBand.process (w, bandPairs[4]);
        highShelfBand.process (w, bandPairs[5]);
    }

    // This stands outside the test above, so post-saturation also works with the EQ off, whereas
    // the compressor's saturation is skipped along with its section.
    saturate (w, postSaturation.getValue());
}

void CompStrip::process (routing::SSE2Buffer& block, StatePair* pairs) noexcept
{
    const int n = block.getSize();

    // The sizes are set within the reserved capacity, so nothing is allocated here. On failure the
    // block is left as it came.
    if (n <= 0 || pairs == nullptr || ! working.setSizeWithinCapacity (n) || ! sideChain.setSizeWithinCapacity (n)
        || ! gains.setSizeWithinCapacity (n))
        return;

    auto* frames = working.getFrames();
    std::copy (block.getFrames(), block.getFrames() + n, frames);
    const bool midSide = compressor.ms.getValue() != 0.0;

    // The right lane now carries mid and the left lane side, and all stages up to the decoding
    // work on those: left 0.6 and right 0.2 become mid 0.4 and side 0.2.
    if (midSide)
        for (int i = 0; i < n; ++i)
            frames[i] = { (frames[i].left + frames[i].right) * 0.5, (frames[i].left - frames[i].right) * 0.5 };

    if (bypass.getValue() != 0.0)
        colour (frames, n, pairs[0]);

    saturate (working, preSaturation.getValue());

    if (order.getValue() == 0.0)
    {
        compressorSection (working);
        eqSection (working);
    }
    else
    {
        eqSection (working);
        compressorSection (working);
    }

    // At 48000 the step is 1 / 480, so the fade takes 480 frames. It can span several blocks,
    // since fade is kept between them, and at 1 the loop no longer runs.
    const double fadeStep = 1.0 / (processingRate / 100.0);

    for (int i = 0; i < n && fade < 1.0; ++i)
    {
        frames[i] = { frames[i].right * fade, frames[i].left * fade };
        fade = std::min (1.0, fade + fadeStep);
    }

    // Right is mid minus side and left is mid plus side: 0.4 and 0.2 give back 0.2 and 0.6.
    if (midSide)
        for (int i = 0; i < n; ++i)
            frames[i] = { (frames[i].right - frames[i].left) * 0.5 * 2.0, (frames[i].right + frames[i].left) * 0.5 * 2.0 };

    std::copy (frames, frames + n, block.getFrames());

    // A bad sample must not stop the strip for good: the even-harmonic follower, the fades and
    // the noise start again (the bands and the compressor clear their own state).
    if (! stateguard::isFinite (pairs, 1) || ! std::isfinite (harmonicFade) || ! std::isfinite (fade))
    {
        // The two resets belong together: the follower settles again from 0 while the restarted
        // fade holds the even part down.
        pairs[0] = {};
        harmonicFade = 1.0e-25;
    }
}

} // namespace tarq::fx
