// SPDX-License-Identifier: GPL-3.0-or-later
#include "EQSceneBand.h"

#include "Tarqlib/eq/EQScene.h"
#include "Tarqlib/eq/EQScenes.h"
#include "Tarqlib/eq/dsp/ChannelMatrix.h"

#include "Tarqlib/core/TarqHistory.h"
#include "Tarqlib/core/XmlAbleUndoableAction.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>

namespace tarq::eq
{

namespace
{
    // The smallest radicand of a shelf's Q factor (so the factor is at least 1): a huge gain at
    // a large Q then stays a resonant shelf whose poles settle within a fraction of a second,
    // even at the top of the range, instead of having no design. Designs of the usual ranges
    // ("scaleQ" 0, any gain and width) never come near it.
    constexpr double shelfRadicandFloor = 1.0;

    // Where a dynamic band at 0 dB still has a finite proportion: the formula's limit.
    constexpr double smallestDynamicGainDb = 1e-6;

    void copyFrames (const routing::SSE2Frame* from, routing::SSE2Frame* to, int n) noexcept
    {
        std::copy (from, from + n, to);
    }

    /** Frames that would stay in a delay ring for a long time enter it finite. */
    void silenceNonFinite (routing::SSE2Frame* frames, int n) noexcept
    {
        // A frame is kept or dropped as a pair: one non-finite channel zeroes both, since the
        // check and the assignment work on the whole frame.
        for (int i = 0; i < n; ++i)
            if (! std::isfinite (frames[i].right) || ! std::isfinite (frames[i].left))
                frames[i] = {};
    }
}

//==============================================================================
EQSceneBand::Factory::Factory()
    : MultiFXChainElementFactoryT<EQSceneBand> ("EQBand", "eq", false)
{
}

// A null element means there is no stored state to take a type from, so the new band opens its
// type menu; a band built from an element stays silent about it.
std::unique_ptr<core::XmlAbleFactoryProduct> EQSceneBand::Factory::createProduct (const juce::XmlElement* element)
{
    auto band = std::make_unique<EQSceneBand> (true);

    if (element == nullptr)
        band->getTypeParameter().showOptionsMenu();

    return band;
}

std::unique_ptr<fx::MultiFXChainElement> EQSceneBand::Factory::createElement()
{
    return std::make_unique<EQSceneBand> (true);
}

//==============================================================================
detail::SceneBandParts::SceneBandParts()
    : dynamics (BandDynamics::create())
{
    // The two options hold 0.0 and 1.0, which is why the audio thread can test the mode with a
    // plain comparison of getAudioValue() to zero.
    linearPhase.setInteger (true);
    linearPhase.setDisplayText ("linear phase");
    linearPhase.setStyleName ("phaseFlip");
    linearPhase.addOption ("minimal phase", 0.0, "minphase");
    linearPhase.addOption ("linear phase", 1.0, "linphase");
    bypassDynamics.setStyleName ("dynamicsBypass");
    boostRatio.setName ("boostRatio");
    boostRatio.setDisplayText ("boost ratio");
    boostRatio.setStyleName ("boostRatio");
}

//==============================================================================
EQSceneBand::EQSceneBand (bool withBandPassDetector)
{
    // After the band's five: linear phase, dynamics bypass, boost ratio, the kernel's threshold,
    // ratio, the kernel's attack and release, range.
    const auto detectorSettings = dynamics != nullptr ? dynamics->getDetectorParameters() : juce::Array<core::Parameter*>();
    addParameter (linearPhase, "linear phase");
    addParameter (bypassDynamics);
    addParameter (boostRatio, "boost ratio");

    // The kernel's parameters join the list only when it reports exactly three. Otherwise they are
    // left out and the ratio follows the boost ratio directly, which shifts the positions of
    // everything after it.
    if (detectorSettings.size() == 3)
        addParameter (*detectorSettings[0]);

    addParameter (ratio);

    if (detectorSettings.size() == 3)
    {
        addParameter (*detectorSettings[1]);
        addParameter (*detectorSettings[2]);
    }

    addParameter (range);
    getGainParameter().setTextReader (&gainReader);

    // A change to one of these five runs recalculate() on this band. The kernel's own threshold,
    // attack and release are not in the list.
    for (auto* p : std::initializer_list<core::Parameter*> { &linearPhase, &bypassDynamics, &ratio, &boostRatio, &range })
        p->setRecalculator (this);

    readEveryParameterOncePerBlock();

    // The detector is itself an EQSceneBand, built with false here, so a band owns at most one
    // detector and construction does not recurse.
    if (withBandPassDetector)
        setBandPassDetector (true);
}

EQSceneBand::~EQSceneBand()
{
    // The scene drops the band from its active list first, so the audio thread no longer reaches
    // it while the parts below are taken down.
    if (auto* s = scene.get())
        s->forgetBand (this);

    setScene (nullptr);

    // The workers stop before anything they read goes.
    transformer.setSource (nullptr);
    transformer.setEnabled (false);
    detectorBand.reset();
    getGainParameter().setTextReader (nullptr);
    masterReference.clear();
}

//==============================================================================
juce::CriticalSection& EQSceneBand::getSceneLock() const
{
    // The lock is looked up on each call, so it changes when the band joins or leaves a scene. A
    // band without a scene locks its private one, which lets the buffer swaps in this class use
    // the same code in both cases.
    if (auto* s = scene.get())
        return s->getLock();

    return privateLock;
}

EQScene* EQSceneBand::getScene() const
{
    return scene.get();
}

// Moves the band between scenes. The message thread uses the scene member, while the audio thread
// reads the separate audioScene pointer, which is written under a lock. The old scene stops
// listening to the parameters before the new one starts, and the detector band follows so that
// both resolve to the same lock.
void EQSceneBand::setScene (EQScene* newScene)
{
    auto* old = scene.get();

    if (old != nullptr)
        for (auto* p : getParameters())
            p->removeListener (old);

    scene = newScene;

    {
        const core::ScopedRankedLock sl (newScene != nullptr ? newScene->getLock() : privateLock, core::LockRank::itemList);
        audioScene = newScene;
    }

    if (detectorBand != nullptr)
        detectorBand->setScene (newScene);

    if (newScene != nullptr)
        for (auto* p : getParameters())
            p->addListener (newScene);

    // The frequency range follows the scene's.
    getFrequencyParameter().pushValueToAudio();
    // Whether the band counts as listed depends on the scene just assigned, so the flag the audio
    // thread reads has to be worked out again here.
    refreshMembership();
}

// Condenses list membership, mute and solo into one atomic that isAudibleNow() can read without
// touching the list. A band with no scene counts as listed, and so does an excluded one such as
// the detector band, which no list holds. Anything that changes one of these inputs must call this
// again, as setScene(), markExcluded() and muteSoloChanged() do.
void EQSceneBand::refreshMembership()
{
    auto* s = scene.get();
    const bool listed = s == nullptr || s->holdsBand (this) || isExcluded();
    audioMember.store (listed && ! isMuted() && MuteSoloItem::isAudible());
}

//==============================================================================
bool EQSceneBand::isDynamic() const noexcept
{
    // A ratio of zero means static; its sign does not matter here. finishBlock() and
    // beginPlainBlock() repeat this test with the audio values of the same parameters, so the
    // three conditions have to stay in step.
    return dynamics != nullptr && ratio.getValue() != 0.0 && bypassDynamics.getValue() == 0.0;
}

bool EQSceneBand::isShownInView() const
{
    auto* scene = getScene();

    // The scene's own band stays out of the graph except while it is being listened to.
    if (scene != nullptr && &scene->getSceneBand() == this && ! listening)
        return false;

    return scene != nullptr && scene->getViewSwitches().getSwitchForChannel (getChannelIndex()).getValue() != 0.0;
}

void EQSceneBand::setListening (bool isListening)
{
    if (listening == isListening)
        return;

    listening = isListening;
    sendChangeMessage();
}

void EQSceneBand::setHovered (bool isHovered)
{
    if (hovered == isHovered)
        return;

    hovered = isHovered;
    sendChangeMessage();
}

bool EQSceneBand::isChannelActive() const
{
    if (! followsChannelSwitches())
        return false;

    if (auto* s = scene.get())
        return s->getProcSwitches().getSwitchForChannel (getChannelIndex()).getValue() != 0.0;

    return true;
}

// The message thread's full answer, read from the live parameters. Its audio thread counterpart is
// isAudibleNow(), and a new condition usually belongs in both. With a gain range of 0 dB the band
// is inaudible even without a scene.
bool EQSceneBand::isAudible() const
{
    if (getGainRangeDb() == 0.0 || isMuted() || ! MuteSoloItem::isAudible())
        return false;

    auto* s = scene.get();

    if (s == nullptr)
        return true;

    return (s->holdsBand (this) || isExcluded())
        && s->getProcSwitches().getSwitchForChannel (getChannelIndex()).getValue() != 0.0
        && s->isPowered() && ! s->isCurveBypassed();
}

// Uses only the cached membership flag, the audioScene pointer and audio values, so it needs
// neither the band list nor a lock of its own. Power, curve bypass and a zero gain range are
// covered by the scene's isAudibleForBands().
bool EQSceneBand::isAudibleNow() const noexcept
{
    if (! audioMember.load (std::memory_order_relaxed))
        return false;

    auto* s = audioScene;

    return s == nullptr
        || (s->isAudibleForBands() && s->getProcSwitches().getSwitchForChannel (audioChannel.load (std::memory_order_relaxed)).getAudioValue() != 0.0f);
}

double EQSceneBand::getMinFrequency() const
{
    if (auto* s = scene.get())
        return s->getMinFrequency();

    return EQBand::getMinFrequency();
}

double EQSceneBand::getMaxFrequency() const
{
    if (auto* s = scene.get())
        return s->getMaxFrequency();

    return EQBand::getMaxFrequency();
}

double EQSceneBand::getGainRangeDb() const
{
    if (auto* s = scene.get())
        return s->getScaleDb();

    return EQBand::getGainRangeDb();
}

// From bandPass upwards the gain control sets the Q, as 100 to the power of gain over range: with
// a range of 15 dB, 0 dB gives 1, 7.5 dB gives 10 and -15 dB gives 0.01. The scene's scaleQ then
// divides by ten at 1 and multiplies by ten at -1. A peak finally multiplies by its boost ratio
// when boosting and divides by it otherwise, 0 dB included. The zero range check avoids a division
// by zero.
double EQSceneBand::getQ() const
{
    double q = EQBand::getQ();
    const double gainDb = getGainDb();

    if (getTypeIndex() >= bandPass)
    {
        const double rangeDb = getGainRangeDb();
        q = std::pow (100.0, rangeDb != 0.0 ? gainDb / rangeDb : 0.0);
    }

    if (auto* s = scene.get())
        q *= std::pow (0.1, s->getScaleQ());

    if (getTypeIndex() == peak)
        q = gainDb > 0.0 ? q * boostRatio.getQ() : q / boostRatio.getQ();

    return q;
}

double EQSceneBand::computeShelfQFactor (double A, double q) const
{
    return biquad::shelfQFactor (A, q, shelfRadicandFloor);
}

// Butterworth types answer from the design at the processing rate once there is one. Before
// preparation the display design stands in, evaluated at its own rate, so that a curve can be
// drawn without audio running. With neither design the response is flat, 1.0.
double EQSceneBand::getMagnitude (double frequencyHz) const
{
    ButterworthKind kind;

    if (butterworth::kindOfType (getTypeIndex(), kind))
    {
        if (hasButterworth)
            return butterworth::magnitude (butterworthDesign, frequencyHz, sampleRate);

        return hasDisplayButterworth ? butterworth::magnitude (displayButterworth, frequencyHz, displayRateHz) : 1.0;
    }

    return EQBand::getMagnitude (frequencyHz);
}

// The position runs from 0 to 1 on a logarithmic axis: between 10 and 22000 Hz, 0.5 gives 10 x
// sqrt(2200), about 469 Hz.
double EQSceneBand::getResponseDb (double position, bool withDynamics) const
{
    const double fmin = getMinFrequency();
    const double f = fmin * std::pow (getMaxFrequency() / fmin, position);
    const double d = getMagnitude (f);
    // 9e-51 is about -1001 dB, so the cut-off joins the -1000 dB floor almost without a step and
    // also keeps a magnitude of zero away from the logarithm.
    double e = d < 9e-51 ? -1000.0 : 20.0 * std::log10 (d);

    if (isDynamic())
    {
        if (withDynamics && isAudible())
        {
            // The curve is scaled in dB by the proportion applyDynamics() last stored. For a 12 dB
            // peak at a proportion of 0.25, a positive ratio shows 3 dB and a negative one 9 dB.
            const float proportion = dynamicProportion.load();
            e *= ratio.getValue() > 0.0 ? proportion : 1.0f - proportion;
        }

        e += range.getValue();
    }

    return e;
}

//==============================================================================
void EQSceneBand::recalculate (core::Parameter* changed)
{
    updateEnabledFlags();
    EQBand::recalculate (changed);

    audioType.store (getTypeIndex());
    audioChannel.store (getChannelIndex());
    audioGainDb.store (getGainDb());

    auto* s = scene.get();

    if (s != nullptr && s->isActiveBand (this))
        sendChangeMessage();

    // A dynamic linear-phase band is rendered by its own filter rather than by a group's, so it
    // has to supply the response itself.
    if (isLinearPhase() && isDynamic())
        transformer.setSource (this);

    if (changed == &linearPhase)
        linearPhaseChanged();

    updateDelays();

    // The detector listens to the region the band filters, so it copies the frequency and width.
    // For a static band this is skipped, because applyDynamics() does not run.
    if (isDynamic() && detectorBand != nullptr)
    {
        detectorBand->getFrequencyParameter().setValue (getFrequencyParameter().getValue());
        detectorBand->getWidthParameter().setValue (getWidthParameter().getValue());
    }

    // Inside a scene the filter that renders this band may belong to another band of its group, so
    // the scene decides which gains to fill again. A band on its own updates its own filter,
    // provided it is that filter's source.
    if (s != nullptr)
        s->bandResponseChanged (*this);
    else if (transformer.getSource() == this)
        transformer.updateResponse();

    if (sampleRate > 0.0)
        updateButterworthTarget();
    else
        updateDisplayButterworth();

    // One counter serves all bands, so a new version also differs from those handed to other bands
    // until the unsigned value wraps.
    static std::atomic<unsigned> designs { 0 };
    responseVersion.store (++designs);
}

void EQSceneBand::updateEnabledFlags()
{
    const bool dynamic = isDynamic();
    const int t = (int) std::nearbyint ((float) getTypeParameter().getValue());

    juce::Array<core::Parameter*> dynamicControls { &ratio, &bypassDynamics };

    if (dynamics != nullptr)
        dynamicControls.addArray (dynamics->getDetectorParameters());

    for (auto* p : dynamicControls)
        p->setEnabled (dynamic);

    getWidthParameter().setEnabled (! (t == bandPass || t == lowPass || t == highPass || t == notch));
    getGainQInteractionParameter().setEnabled (t == peak);
    // In getQ() only the peak branch reads the boost ratio.
    boostRatio.setEnabled (t == peak);
}

// Leaving linear phase while the spectral filter runs keeps it running through instanceFilter, so
// the band's latency does not drop in the middle of playback. prepareForProcessing() clears the
// flag, and the filter then stops for a minimum-phase band. The delays are updated before the
// filter is switched, so that the dry ring is ready when it starts, and again afterwards in case
// the switch changed its latency.
void EQSceneBand::linearPhaseChanged()
{
    const bool lin = isLinearPhase();
    instanceFilter.store (! lin && transformer.isEnabled());
    updateDelays();
    transformer.setEnabled (lin || instanceFilter.load());
    updateDelays();

    if (auto* s = scene.get())
        s->bandLatencyChanged();
}

// Sizes the dry ring to the spectral filter's latency whenever that filter runs, and the
// side-chain ring only for a dynamic linear-phase band. New rings are allocated before the lock is
// taken, so the audio thread waits on no allocation. A ring whose length is already right keeps
// its contents.
void EQSceneBand::updateDelays()
{
    const bool running = isLinearPhase() || instanceFilter.load();
    const int wanted = running ? transformer.getLatencySamples() : 0;
    const int wantedSideChain = isLinearPhase() && isDynamic() ? wanted : 0;

    if (dryDelay.getLength() == wanted && sideChainDelay.getLength() == wantedSideChain)
        return;

    routing::LatencyDelayLine freshDry (wanted), freshSideChain (wantedSideChain);

    {
        const core::ScopedRankedLock sl (getSceneLock(), core::LockRank::itemList);

        if (dryDelay.getLength() != wanted)
            dryDelay.swapWith (freshDry);

        if (sideChainDelay.getLength() != wantedSideChain)
            sideChainDelay.swapWith (freshSideChain);
    }
    // The old rings go here, after the lock.
}

// When the design fails or the cutoff is not finite, the previous display design and its flag stay
// as they were.
void EQSceneBand::updateDisplayButterworth()
{
    ButterworthKind kind;
    const double cutoff = getFrequencyParameter().getFrequencyHz();

    if (butterworth::kindOfType (getTypeIndex(), kind) && std::isfinite (cutoff)
        && butterworth::design (kind, cutoff, displayRateHz, displayButterworth))
        hasDisplayButterworth = true;
}

// Keeps two things in step: the design getMagnitude() draws from, and the target the running
// filter moves to. If the design fails the curve keeps its last valid one; a cutoff that is not
// finite changes neither.
void EQSceneBand::updateButterworthTarget()
{
    ButterworthKind kind;

    if (! butterworth::kindOfType (getTypeIndex(), kind))
        return;

    const double cutoff = getFrequencyParameter().getFrequencyHz();

    if (! std::isfinite (cutoff))
        return;

    ButterworthCoefficients designed;

    if (butterworth::design (kind, cutoff, sampleRate, designed))
    {
        butterworthDesign = designed;
        hasButterworth = true;
    }

    butterworth.setTarget (kind, cutoff, sampleRate);
}

//==============================================================================
void EQSceneBand::prepareToPlay (double newSampleRate, int blockSize)
{
    MultiFXChainElement::prepareToPlay (newSampleRate, blockSize);
    // Nothing has sounded since this preparation, so the first block has no earlier minimum-phase
    // sound to carry on and does not ask for the fallback.
    soundedSincePrepared.store (false);

    auto* s = scene.get();
    const int exponent = s != nullptr ? s->getOversamplingExponent() : 0;
    prepareForProcessing (newSampleRate, blockSize > 0 ? blockSize : 512, exponent);
}

void EQSceneBand::processingRateChanged (double)
{
    // The scene prepares its bands at the rate at which it processes.
}

// Allocates outside the lock, swaps under it, and lets the old buffers go when the function
// returns. The rate and block size are stored before the filters are set up, because recalculate()
// and the delays at the end depend on them.
void EQSceneBand::prepareForProcessing (double processingRate, int maxBlockFrames, int exponent)
{
    // Written as a negation so that NaN is turned away along with zero and negative rates.
    if (! (processingRate > 0.0))
        return;

    const int frames = std::max (1, maxBlockFrames);
    routing::SSE2Buffer freshWet (frames), freshEnvelope (frames), freshDetector (frames), freshFallback (frames);

    {
        const core::ScopedRankedLock sl (getSceneLock(), core::LockRank::itemList);
        wet.swapWith (freshWet);
        envelope.swapWith (freshEnvelope);
        detector.swapWith (freshDetector);
        fallback.swapWith (freshFallback);
    }

    instanceFilter.store (false);
    sampleRate = processingRate;
    blockFrames = frames;
    oversamplingExponent = std::max (0, exponent);

    if (dynamics != nullptr)
        dynamics->setSampleRate (processingRate);

    prepare (processingRate);

    {
        const core::ScopedRankedLock sl (getSceneLock(), core::LockRank::itemList);
        filterState.setSmoothingForRate (processingRate);
        BandDesign design;

        // The filter state is set to the current design, so the first block starts there with no
        // glide from settings of an earlier run.
        if (readDesign (design))
        {
            filterState.reset (design);
            audioDesign = design;
            hasAudioDesign = true;
        }

        butterworth.reset();

        if (dynamics != nullptr)
            dynamics->envelope = {};
    }

    if (detectorBand != nullptr)
        detectorBand->prepareForProcessing (processingRate, frames, exponent);

    auto* s = scene.get();
    const int order = s != nullptr ? s->getLinearPhaseOrder() : (int) std::lround (transformer.getOrderParameter().getValue());
    transformer.getOrderParameter().setValue (order);
    // The offset is capped so that order plus offset never exceeds maxOrder. An order of 13 with
    // an exponent of 1 asks for 14, which doubles the transform length along with the rate.
    transformer.setOrderOffset (std::min (oversamplingExponent, SpectralTransformer::maxOrder - order));
    transformer.setBlockSize (frames);
    transformer.setEnabled (isLinearPhase());

    // Null skips linearPhaseChanged(), which would set instanceFilter from the filter's previous
    // state; the filter was already switched directly above.
    recalculate (nullptr);
    updateDelays();
}

//==============================================================================
void EQSceneBand::process (routing::SSE2Buffer& block, StatePair*) noexcept
{
    process (block);
}

void EQSceneBand::process (routing::SSE2Buffer& block) noexcept
{
    const int n = block.getSize();

    // The work buffers are sized in preparation and do not grow here. A block larger than their
    // capacity passes through unchanged.
    if (n <= 0 || n > wet.getCapacity())
        return;

    const juce::ScopedNoDenormals noDenormals;
    takeAudioDesign();
    finishBlock (block);
}

// If no design can be read, the block uses the last one taken. The very first design resets the
// filter state to itself instead of gliding in from an empty state.
void EQSceneBand::takeAudioDesign() noexcept
{
    if (readDesign (audioDesign))
    {
        if (! hasAudioDesign)
            filterState.reset (audioDesign);

        hasAudioDesign = true;
    }
}

// Offers the band's biquad to a caller that runs several bands together, frame by frame. On true
// the caller filters the block through the section; on false it must call finishBlock(), not
// process(), because the design has already been taken here.
bool EQSceneBand::beginPlainBlock (int n, BiquadCascadeSection& section) noexcept
{
    if (n <= 0 || n > wet.getCapacity())
        return false;

    takeAudioDesign();

    // Plain means one settled biquad over both channels and nothing else: no spectral filter, no
    // dynamics, no channel conversion and no Butterworth type, which begin at highPass18. An
    // inaudible band, or an identity filter whose histories match, is also left to finishBlock().
    const bool plain = hasAudioDesign
        && linearPhase.getAudioValue() == 0.0f
        && ! (transformer.isEnabled() && instanceFilter.load (std::memory_order_relaxed))
        && ! (dynamics != nullptr && ratio.getAudioValue() != 0.0f && bypassDynamics.getAudioValue() == 0.0f)
        && audioChannel.load (std::memory_order_relaxed) == allChannels
        && audioType.load (std::memory_order_relaxed) < highPass18
        && filterState.isSettledAt (audioDesign)
        && isAudibleNow()
        && ! (BiquadRunner::isIdentity (audioDesign.coefficients) && filterState.filter.makeRunner().historiesMatch());

    if (! plain)
        return false;

    // finishBlock() is not called for a plain block, so the mark that the band has sounded has to
    // be set here as well.
    soundedSincePrepared.store (true, std::memory_order_relaxed);

    // What process() leaves besides the filtered frames: the settled design values exactly.
    wet.setSizeWithinCapacity (n);
    filterState.filter.w0 = audioDesign.w0;
    filterState.filter.A = audioDesign.A;
    filterState.filter.qFactor = audioDesign.qFactor;
    // The section borrows pointers into this band's filter storage and design, so it is valid for
    // this block only and under the lock that protects the band.
    section = { filterState.filter.storage + 1, filterState.filter.storage + 4, &audioDesign.coefficients };
    return true;
}

void EQSceneBand::finishBlock (routing::SSE2Buffer& block) noexcept
{
    const int n = block.getSize();

    if (n <= 0 || n > wet.getCapacity())
        return;

    const bool lin = linearPhase.getAudioValue() != 0.0f;
    const bool filterRuns = transformer.isEnabled() && (lin || instanceFilter.load (std::memory_order_relaxed));
    const bool dynamic = dynamics != nullptr && ratio.getAudioValue() != 0.0f && bypassDynamics.getAudioValue() == 0.0f;

    // A static member of a linear-phase group whose first band's filter renders it.
    if (lin && ! filterRuns && ! dynamic)
        return;

    wet.setSizeWithinCapacity (n);
    const bool sounded = soundedSincePrepared.exchange (true, std::memory_order_relaxed);

    if (filterRuns)
    {
        // The spectral filter runs whenever its latency is counted, and the block then carries
        // exactly that delay, whatever follows. Switched to linear phase while it sounds, the
        // band goes on with its minimum-phase sound until the new filter's output is whole,
        // and the filter crossfades from that.
        const routing::SSE2Frame* before = nullptr;

        if (lin && sounded && transformer.wantsFallback()
            && fallback.setSizeWithinCapacity (n))
        {
            filterMinimumPhase (block.getFrames(), fallback.getFrames(), n);
            before = fallback.getFrames();
        }

        // The wet copy is taken before the dry ring replaces the block with delayed frames. In the
        // other order the filtered signal would be delayed twice.
        copyFrames (block.getFrames(), wet.getFrames(), n);
        transformer.process (wet.getFrames(), n, before);

        if (dryDelay.getLength() > 0)
        {
            silenceNonFinite (block.getFrames(), n);
            dryDelay.process (block, n);
        }
    }

    if (! isAudibleNow())
        return;

    if (lin)
    {
        // Only a dynamic band gets here without a running filter, as static ones returned above.
        // Wet and dry are then equal, so the mix leaves the sound alone and only the range gain
        // acts.
        if (! filterRuns)
            copyFrames (block.getFrames(), wet.getFrames(), n);
    }
    else
    {
        // If the spectral filter ran for its latency only, its output in wet is overwritten here.
        // The input is the block already delayed by the dry ring, so the total delay stays as
        // reported.
        filterMinimumPhase (block.getFrames(), wet.getFrames(), n);
    }

    if (! dynamic)
    {
        copyFrames (wet.getFrames(), block.getFrames(), n);
        return;
    }

    applyDynamics (block, n);
}

// The source frames are read again at the end to put the filtered channel back, so the output must
// be a different buffer. Butterworth types have their own filter; the others pass unfiltered until
// a first design has been taken.
void EQSceneBand::filterMinimumPhase (const routing::SSE2Frame* frames, routing::SSE2Frame* out, int n) noexcept
{
    const int channel = audioChannel.load (std::memory_order_relaxed);
    const int type = audioType.load (std::memory_order_relaxed);
    channelmatrix::in (channel, frames, out, n);

    if (type >= highPass18)
        butterworth.process (out, n);
    else if (hasAudioDesign)
        filterState.process (out, n, audioDesign);

    channelmatrix::out (channel, frames, out, n);
}

void EQSceneBand::applyDynamics (routing::SSE2Buffer& block, int n) noexcept
{
    detector.setSizeWithinCapacity (n);
    envelope.setSizeWithinCapacity (n);
    auto* det = detector.getFrames();

    // The instance's second input, another instance's side-chain block, or the band's own input.
    bool fromElsewhere = false;
    const auto* second = audioScene != nullptr && externalSideChain.load (std::memory_order_relaxed)
                             ? audioScene->getSecondInput() : nullptr;

    if (second != nullptr)
    {
        // A second input shorter than the block is padded with silence, so the detector does not
        // read past its end or see frames of an earlier block.
        const int available = std::min (n, second->getSize());
        copyFrames (second->getFrames(), det, available);
        std::fill (det + available, det + n, routing::SSE2Frame());
        fromElsewhere = true;
    }
    else if (sideChainSource != nullptr && sideChainSource->copySideChainBlock (det, n))
    {
        fromElsewhere = true;
    }
    else
    {
        copyFrames (block.getFrames(), det, n);
    }

    if (detectorBand != nullptr)
        detectorBand->process (detector);

    // The band's own input is delayed already; any other detector input in linear phase
    // follows it through the side-chain delay.
    if (linearPhase.getAudioValue() != 0.0f && fromElsewhere)
    {
        silenceNonFinite (det, n);
        sideChainDelay.process (detector, n);
    }

    // The envelope state lives in the dynamics object and carries over from block to block;
    // preparation clears it.
    banddetector::process (det, envelope.getFrames(), n, dynamics->getCoefficients(), dynamics->envelope);

    const double r = ratio.getAudioValue();
    const double absRatio = std::abs (r);
    // The floor keeps the division below defined at 0 dB. Any scaled envelope value of at least
    // 1e-6 then gives a proportion of 1.
    const double g = std::max (std::abs (audioGainDb.load (std::memory_order_relaxed)), smallestDynamicGainDb);
    const double rangeGain = range.getAudioValue();
    const auto* env = envelope.getFrames();
    const auto* w = wet.getFrames();
    auto* out = block.getFrames();
    double proportion = 1.0;

    for (int i = 0; i < n; ++i)
    {
        // The right lane of the envelope drives both channels. With an envelope value of 12, a
        // ratio of 0.5 and a gain of 24 dB the proportion is 6 / 24 = 0.25, so the mix is a
        // quarter filtered. With a ratio of -0.5 it is three quarters filtered, and the effect
        // shrinks as the level rises.
        proportion = std::max (0.0, std::min (env[i].right * absRatio, g)) / g;
        const double filtered = r > 0.0 ? proportion : 1.0 - proportion;
        const double dry = 1.0 - filtered;
        out[i] = { (filtered * w[i].right + dry * out[i].right) * rangeGain,
                   (filtered * w[i].left + dry * out[i].left) * rangeGain };
    }

    // Only the block's last value is published; getResponseDb() uses it to draw the moving curve.
    dynamicProportion.store ((float) proportion, std::memory_order_relaxed);
}

//==============================================================================
int EQSceneBand::getLatencySamples() const
{
    if (! isLinearPhase() && ! instanceFilter.load())
        return 0;

    return transformer.isEnabled() ? transformer.getLatencySamples() : 0;
}

// Fills the gains of this band's filter with the product of its whole group: this band plus the
// audible static linear-phase bands after it, up to the next audible dynamic one. Inaudible bands
// neither join nor end the group. A dynamic band fills in only its own response.
void EQSceneBand::fillResponse (const SpectralTransformer::Response& response)
{
    juce::Array<const EQSceneBand*> members { this };
    auto* s = scene.get();

    if (s != nullptr && ! isDynamic())
    {
        const auto& bands = s->getTypedItems();

        // A band outside the list has index -1, so i starts at 0 and the loop does not run; such a
        // band stands alone.
        for (int i = bands.indexOf (this) + 1; i > 0 && i < bands.size(); ++i)
        {
            auto* b = bands.getUnchecked (i);

            if (! b->isAudible())
                continue;

            if (b->isDynamic())
                break;

            if (b->isLinearPhase())
                members.add (b);
        }
    }

    Source::fillFromGains (response, sampleRate > 0.0 ? sampleRate : 44100.0, [&members] (double f)
    {
        double gains[5] = { 1.0, 1.0, 1.0, 1.0, 1.0 };

        for (auto* b : members)
        {
            const double m = b->getMagnitude (f);
            // A NaN magnitude becomes silence at that frequency rather than spreading through the
            // spectrum.
            gains[juce::jlimit (0, 4, b->getChannelIndex())] *= std::isnan (m) ? 0.0 : m;
        }

        // Slot 0 applies to both slot 1 and slot 2, while 3 and 4 are passed on separately. A
        // channel 0 band with gain 2 and a channel 1 band with gain 0.5 give { 2, 1, 1, 1 }.
        return SpectralTransformer::BinGains { gains[2] * gains[0], gains[1] * gains[0], gains[4], gains[3] };
    });
}

//==============================================================================
void EQSceneBand::setBandPassDetector (bool shouldHaveDetector)
{
    std::unique_ptr<EQSceneBand> replacement;

    if (shouldHaveDetector)
    {
        if (detectorBand != nullptr)
            return;

        replacement = std::make_unique<EQSceneBand> (false);
        replacement->markExcluded();
        replacement->setScene (scene.get());
        replacement->getTypeParameter().setValue (bandPass);

        if (sampleRate > 0.0)
            replacement->prepareForProcessing (sampleRate, blockFrames, oversamplingExponent);
    }
    else if (detectorBand == nullptr)
    {
        return;
    }

    {
        const core::ScopedRankedLock sl (getSceneLock(), core::LockRank::itemList);
        std::swap (detectorBand, replacement);
    }
    // A deleted detector band goes here, after the lock.
}

namespace
{
    EQSceneBand::ViewMaker& bandRowMaker()
    {
        // A function-local static is created on first use, so a maker can be installed during
        // static initialisation in any order.
        static EQSceneBand::ViewMaker maker;
        return maker;
    }

    EQSceneBand::ViewMaker& bandEditorMaker()
    {
        static EQSceneBand::ViewMaker maker;
        return maker;
    }
}

void EQSceneBand::setBandViewMakers (ViewMaker rowMaker, ViewMaker editorMaker)
{
    bandRowMaker() = std::move (rowMaker);
    bandEditorMaker() = std::move (editorMaker);
}

std::unique_ptr<juce::Component> EQSceneBand::createComponent()
{
    // The maker is shared by all bands; while none is installed the base class supplies the
    // component.
    if (auto& maker = bandRowMaker())
        return maker (*this);

    return EQBand::createComponent();
}

std::unique_ptr<juce::Component> EQSceneBand::createEditor()
{
    if (auto& maker = bandEditorMaker())
        return maker (*this);

    return EQBand::createEditor();
}

void EQSceneBand::setExternalSideChain (bool shouldUseSecondInput)
{
    // The exchange stores the flag and reveals whether it changed, so repeating the same value
    // sends no message.
    if (externalSideChain.exchange (shouldUseSecondInput) != shouldUseSecondInput)
    {
        updateDelays();
        sendChangeMessage();
    }
}

// The name is what gets saved, and the pointer is resolved from it. Both name and flag are stored
// before the owner is asked to resolve. An empty name clears the pointer directly, which also
// works for a band without an owner.
void EQSceneBand::setSideChainSourceName (const juce::String& name)
{
    sideChainSourceName = name;
    hasSideChainSourceFlag.store (name.isNotEmpty());

    if (auto* s = scene.get())
        if (auto* o = s->getOwner())
            o->resolveSideChainSources();

    if (name.isEmpty())
        setSideChainSource (nullptr);

    sendChangeMessage();
}

void EQSceneBand::setSideChainSource (EQScenes* source)
{
    if (source == sideChainSource)
        return;

    // applyDynamics() tests this pointer and then calls through it, so it may change only while
    // the audio thread is outside the scene's lock.
    const core::ScopedRankedLock sl (getSceneLock(), core::LockRank::itemList);
    sideChainSource = source;
}

bool EQSceneBand::dependsOn (const core::DependecyNode* node) const
{
    return node != nullptr && sideChainSource != nullptr && node == static_cast<const core::DependecyNode*> (sideChainSource);
}

void EQSceneBand::setFollowsChannelSwitches (bool shouldFollow)
{
    followSwitches.store (shouldFollow);
    sendChangeMessage();
}

void EQSceneBand::markExcluded (bool shouldBeExcluded)
{
    excluded.store (shouldBeExcluded);
    refreshMembership();
    sendChangeMessage();
}

void EQSceneBand::muteSoloChanged()
{
    // The membership flag is refreshed before the scene is told, so whatever the scene rebuilds
    // already sees the new state.
    refreshMembership();

    if (auto* s = scene.get())
        s->bandMuteSoloChanged (*this);
}

// Defaults are taken from a temporary band placed in the same scene and written out as XML, so
// they also cover the detector, the side-chain flag and its source name. The id is removed so this
// band keeps its own identity. The temporary band leaves the scene before its state is applied.
void EQSceneBand::resetToDefaults (core::TarqHistory* history)
{
    EQSceneBand fresh (true);
    fresh.setScene (scene.get());
    juce::XmlElement state ("state");
    fresh.writeXmlAttributes (state, 0);
    state.removeAttribute ("id");
    fresh.setScene (nullptr);

    if (history != nullptr)
        history->perform (new core::XmlAbleUndoableAction (*this, state, 0), "reset");
    else
        readXmlAttributes (state, 0, nullptr);
}

//==============================================================================
double EQSceneBand::GainTextReader::getValueForText (const core::Parameter& parameter, const juce::String& text)
{
    // The user types dB, but the parameter holds a fraction of the scene's scale: 6 with a scale
    // of 15 dB gives 0.4. Text without a leading number keeps the current value, and a missing
    // scene or a scale of 0 gives 0.
    const auto number = core::ParameterTextReader::readLeadingNumber (text);

    if (! number.has_value())
        return parameter.getValue();

    auto* s = band.scene.get();

    if (s == nullptr || s->getScaleDb() == 0.0)
        return 0.0;

    return *number / s->getScaleDb();
}

//==============================================================================
void EQSceneBand::writeXmlAttributes (juce::XmlElement& element, int restoreMode)
{
    EQBand::writeXmlAttributes (element, restoreMode);
    element.setAttribute ("bandPassDetector", detectorBand != nullptr ? "1" : "0");
    element.setAttribute ("externalsidechain", isExternalSideChain() ? "1" : "0");
    element.setAttribute ("sidechainsource", sideChainSourceName);
    ratio.addParameterXml (element, restoreMode);
}

void EQSceneBand::readXmlAttributes (const juce::XmlElement& element, int restoreMode, core::TarqHistory* history)
{
    EQBand::readXmlAttributes (element, restoreMode, history);

    // A missing attribute leaves the present setting alone, so a partial element changes only what
    // it names.
    if (element.hasAttribute ("bandPassDetector"))
        setBandPassDetector (element.getBoolAttribute ("bandPassDetector"));

    if (element.hasAttribute ("externalsidechain"))
        setExternalSideChain (element.getBoolAttribute ("externalsidechain"));

    if (element.hasAttribute ("sidechainsource"))
        setSideChainSourceName (element.getStringAttribute ("sidechainsource"));

    ratio.restoreParameterXml (element, restoreMode, history);
}

} // namespace tarq::eq
