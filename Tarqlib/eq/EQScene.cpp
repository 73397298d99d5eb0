// SPDX-License-Identifier: GPL-3.0-or-later
#include "EQScene.h"

#include "Tarqlib/eq/EQScenes.h"

#include "Tarqlib/core/XmlTools.h"
#include "Tarqlib/gui/LiveModifierKeys.h"
#include "Tarqlib/gui/Translate.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>

namespace tarq::eq
{

namespace
{
    // A literal 0 selects this overload: int is an exact match, while the const char* one would
    // need a conversion to a null pointer.
    juce::String sceneText (int id)
    {
        return gui::Translate::getInstance()->translateId ("Ommatavel", id);
    }

    juce::String sceneText (const char* key)
    {
        return gui::Translate::getInstance()->translate ("Ommatavel", key);
    }
}

//==============================================================================
EQScene::EQScene()
{
    gain.setShortText (sceneText (4));
    scale.setShortText (sceneText (3));

    procSwitches.setHelpText (sceneText (0));
    viewSwitches.setHelpText (sceneText (1));
    listenSwitches.setHelpText (sceneText (2));
    listenSwitches.getFollowMasterParameter().setShortText (sceneText ("viewFollow"));
    viewSwitches.getFollowMasterParameter().setShortText (sceneText ("listenFollow"));
    viewSwitches.getRadioModeParameter().setShortText (sceneText ("radioView"));
    viewSwitches.addMaster (listenSwitches);
    listenSwitches.addMaster (viewSwitches);
    listenSwitches.getAllSwitch().setValue (1.0);

    bypass.setStyleName ("power");
    bypass.setDisplayText ("global enabled");
    scale.setStyleName ("eqGain");

    scale.setRecalculator (this);
    scaleQ.setRecalculator (this);

    // These parts are built before the loop below registers the scene as a listener, because that
    // loop dereferences them.
    drive = std::make_unique<core::PercentageParameter> ("drive", 0.0, 0.0, 1.0);
    drive->setStyleName ("saturation");
    saturation = std::make_unique<core::OnOffParameter> ("saturation", false);
    saturation->setStyleName ("saturationBypass");

    inputSaturator = std::make_unique<Saturator> ("inputSaturation");
    outputSaturator = std::make_unique<Saturator> ("");
    inputSaturator->getTypeParameter().setStyleName ("inputSaturation");
    outputSaturator->getTypeParameter().setStyleName ("outputSaturation");

    bypassEq = std::make_unique<core::OnOffParameter> ("bypassEq", false);
    bypassEq->setStyleName ("bypassCurve");

    // The list's element type is spelled out because the pointers have different types, from which
    // a bare braced list could not deduce one.
    for (auto* p : std::initializer_list<core::Parameter*> { &bypass, &scale, drive.get(), saturation.get(), bypassEq.get() })
        p->addListener (this);

    // A listener hears changes and not starting values, so the enabled flags are settled by
    // calling the handler directly. The second call also groups the linear-phase bands, over a
    // list that is still empty.
    parameterChanged (saturation.get(), nullptr);
    parameterChanged (bypassEq.get(), nullptr);

    mainParameters = { drive.get(), saturation.get(), bypassEq.get(), &bypass, &scale,
                       &inputSaturator->getTypeParameter(), &outputSaturator->getTypeParameter() };

    setName ("scene");

    // The scene's own band is a member and not a list item, so loops over getTypedItems() miss it
    // and it needs its own calls for preparing, recalculating and latency. Its type, scene,
    // exclusion and mute are set before refreshMembership() evaluates them.
    sceneBand = std::make_unique<EQSceneBand> (true);
    sceneBand->getTypeParameter().setValue (bandPass);
    sceneBand->setScene (this);
    sceneBand->markExcluded();
    sceneBand->setMuted (true);
    sceneBand->refreshMembership();

    for (auto* part : std::initializer_list<juce::ChangeBroadcaster*> { &procSwitches, inputSaturator.get(), outputSaturator.get(), sceneBand.get() })
        part->addChangeListener (&partListener);
}

EQScene::~EQScene()
{
    // Callbacks are cut first, so that nothing taken down below can call back into a scene that is
    // partly gone.
    for (auto* part : std::initializer_list<juce::ChangeBroadcaster*> { &procSwitches, inputSaturator.get(), outputSaturator.get(), sceneBand.get() })
        part->removeChangeListener (&partListener);

    for (auto* p : std::initializer_list<core::Parameter*> { &bypass, &scale, drive.get(), saturation.get(), bypassEq.get() })
        p->removeListener (this);

    scale.setRecalculator (nullptr);
    scaleQ.setRecalculator (nullptr);

    {
        // Publishing an empty array takes the bands away from process() under the lock. From here
        // on it finds no band to run, and the bands can be detached.
        juce::Array<EQSceneBand*> none;
        publishActiveBands (none);
    }

    sceneBand.reset();

    // The list still holds its bands after this body ends, so they must drop their pointer to the
    // scene now.
    for (auto* band : getTypedItems())
        band->setScene (nullptr);

    masterReference.clear();
}

//==============================================================================
void EQScene::PartListener::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    for (auto* saturator : { scene.inputSaturator.get(), scene.outputSaturator.get() })
        saturator->refreshAudioFlags();

    scene.sceneBand->refreshMembership();

    // The processed channels decide which bands are audible, and so the groups.
    if (source == &scene.procSwitches)
        scene.groupLinearPhaseBands();
}

//==============================================================================
void EQScene::process (routing::SSE2Buffer& block) noexcept
{
    const int n = block.getSize();

    if (n <= 0)
        return;

    const juce::ScopedNoDenormals noDenormals;

    // The scene renders inside its owner's element locks, and its saturators are elements of
    // their own: its locks start the order again, as a nested chain's do.
    const core::ScopedLockNesting nesting;
    // The audio thread tries the lock and does not wait. If another thread holds it, to swap the
    // bands or the pass buffer for example, this block goes to the edit fade instead of the
    // filters and is counted as skipped.
    const core::ScopedRankedTryLock lock (getLock(), getLockRank());

    if (! lock.isLocked())
    {
        editFade.fillSkippedBlock (block.getFrames(), n);
        ++skippedBlocks;
        return;
    }

    // A block within the prepared size is processed in place. A longer one also goes this way when
    // the pass buffer has no room to cut it into slices.
    if (n <= maxBlockFrames || passBuffer.getCapacity() == 0)
    {
        processPass (block);
        editFade.processedBlock (block.getFrames(), n);
        return;
    }

    auto* frames = block.getFrames();

    // Slices run in time order, so that filter histories carry over from one to the next. With
    // 1200 frames and a maximum of 512 the passes take 512, 512 and 176 frames.
    for (int start = 0; start < n; start += maxBlockFrames)
    {
        const int length = std::min (maxBlockFrames, n - start);
        passBuffer.setSizeWithinCapacity (length);
        std::copy (frames + start, frames + start + length, passBuffer.getFrames());
        processPass (passBuffer);
        std::copy (passBuffer.getFrames(), passBuffer.getFrames() + length, frames + start);
    }

    // The fade gets the whole block once, as in the unsliced case, and not once per slice.
    editFade.processedBlock (frames, n);
}

void EQScene::processPass (routing::SSE2Buffer& block) noexcept
{
    // Power gates just the saturators here. The bands need no test, because rebuildActiveBands()
    // publishes an empty array while the scene is off.
    const bool powered = bypass.getAudioValue() != 0.0f;

    if (powered && ! inputSaturator->isSkipped())
        inputSaturator->processStereoBlock (block);

    if (fusesPlainBands.load (std::memory_order_relaxed))
        processBands (block);
    else
        for (auto* band : activeBands)
            if (! band->isExcluded())
                band->process (block);

    if (powered && ! outputSaturator->isSkipped())
        outputSaturator->processStereoBlock (block);

    // The scene's own band comes last, so it works on the result of the bands and the output
    // saturator. It is called whether or not the power is on.
    sceneBand->process (block);
}

void EQScene::processBands (routing::SSE2Buffer& block) noexcept
{
    // Consecutive plain bands run their sections together, frame by frame; every other band
    // takes its own block step between them.
    constexpr int maxRun = 16;
    BiquadCascadeSection run[maxRun];
    int count = 0;
    const int n = block.getSize();

    const auto runSections = [&]
    {
        // May be called with nothing gathered, for instance when two bands in a row need their own
        // block step; count is then 0.
        processCascade (block.getFrames(), n, run, count);
        count = 0;
    };

    for (auto* band : activeBands)
    {
        if (band->isExcluded())
            continue;

        // On true the band has filled run[count] and waits for the joint run. On false the slot
        // stays free for the next band, since count is not raised.
        if (band->beginPlainBlock (n, run[count]))
        {
            // Running as soon as the array is full keeps run[count] in range for the next band: 20
            // plain bands in a row go as 16 and then 4.
            if (++count == maxRun)
                runSections();

            continue;
        }

        // The gathered bands come earlier in the series, so their output must be in the block
        // before this band reads it.
        runSections();
        band->finishBlock (block);
    }

    runSections();
}

bool EQScene::isAudibleForBands() const noexcept
{
    // Uses the audio-side values and the atomic copy of the scale that recalculate() stores. A
    // scale of 0 counts as silent for the bands, just as the curve bypass does.
    return bypass.getAudioValue() != 0.0f && bypassEq->getAudioValue() == 0.0f
        && audioScaleDb.load (std::memory_order_relaxed) != 0.0;
}

//==============================================================================
void EQScene::prepareToPlay (double newSampleRate, int blockSize)
{
    sampleRate = newSampleRate;
    // A block size of zero or below falls back to 512, so maxBlockFrames is positive and the
    // slicing loop in process() advances.
    const int frames = blockSize > 0 ? blockSize : 512;

    {
        // The buffer is allocated before the lock is taken. After the swap it holds the old
        // memory, which is freed once the lock is released, since locals are destroyed in reverse
        // order. The audio thread thus meets neither an allocation nor a release under this lock.
        routing::SSE2Buffer fresh (frames);
        const core::ScopedRankedLock sl (getLock(), getLockRank());
        passBuffer.swapWith (fresh);
        maxBlockFrames = frames;     // the audio thread reads it under the lock
    }

    AudioItemList::prepareToPlay (newSampleRate, maxBlockFrames);
    refreshBandCoefficients();

    inputSaturator->prepareToPlay (newSampleRate, 0);
    outputSaturator->prepareToPlay (newSampleRate, 0);

    for (auto* s : { inputSaturator.get(), outputSaturator.get() })
        s->refreshAudioFlags();
    // Comes after the bands have been prepared and recalculated, because it also groups the
    // linear-phase bands and updates their responses.
    rebuildActiveBands();
    sceneBand->prepareToPlay (newSampleRate, maxBlockFrames);
}

void EQScene::releaseResources()
{
    AudioItemList::releaseResources();
    sceneBand->releaseResources();
}

void EQScene::refreshBandCoefficients()
{
    for (auto* band : getTypedItems())
    {
        // Null names no single parameter, so the band recalculates as a whole.
        band->recalculate (nullptr);
        band->sendChangeMessage();
    }

    sceneBand->recalculate (nullptr);
    sendChangeMessage();
}

//==============================================================================
void EQScene::publishActiveBands (juce::Array<EQSceneBand*>& fresh)
{
    const core::ScopedRankedLock sl (getLock(), getLockRank());
    // The swap exchanges the arrays' storage without copying entries, which keeps the lock short.
    // The caller gets the old array back in its argument and frees it after the lock is gone.
    activeBands.swapWith (fresh);
}

void EQScene::rebuildActiveBands()
{
    juce::Array<EQSceneBand*> fresh;

    if (isPowered())
    {
        const auto& bands = getTypedItems();
        fresh.ensureStorageAllocated (bands.size());

        // Walks from the last band to the first, so the audio order is the reverse of the list:
        // bands 0, 1, 2 are published as 2, 1, 0.
        for (int i = bands.size(); --i >= 0;)
        {
            auto* band = bands.getUnchecked (i);

            // The qualified call asks for the plain mute/solo result and bypasses the band's own
            // isAudible(), which groupLinearPhaseBands() uses.
            if (! band->isMuted() && band->MuteSoloItem::isAudible())
                fresh.add (band);
        }
    }

    publishActiveBands (fresh);

    // Follows the publishing so that a band asking isActiveBand() gets the new answer. Grouping
    // comes after that, as it depends on the bands' refreshed state.
    for (auto* band : getTypedItems())
        band->refreshMembership();

    groupLinearPhaseBands();
    bandLatencyChanged();
}

void EQScene::forgetBand (EQSceneBand* band)
{
    if (! activeBands.contains (band))
        return;

    // Edits a copy and publishes it, so process() sees the array with the band or without it, but
    // not halfway through the removal.
    auto fresh = activeBands;
    fresh.removeAllInstancesOf (band);
    publishActiveBands (fresh);
}

juce::Array<EQSceneBand*> EQScene::getActiveBands() const
{
    // Hands out a copy, which a later publish does not alter.
    return activeBands;
}

bool EQScene::holdsBand (const EQSceneBand* band) const
{
    // The const is cast away just to match the array's element type; the pointer is compared and
    // the band is not touched.
    return getTypedItems().contains (const_cast<EQSceneBand*> (band));
}

bool EQScene::isActiveBand (const EQSceneBand* band) const
{
    return activeBands.contains (const_cast<EQSceneBand*> (band));
}

void EQScene::groupLinearPhaseBands()
{
    // Joins audible linear-phase bands so that the first of a group renders for the rest. A
    // dynamic band ends the group, while other bands do not. For the list linear A, minimum-phase
    // B, linear C, dynamic D, linear E, the groups are A with C, and E alone.
    const auto& bands = getTypedItems();
    juce::Array<EQSceneBand*> group, grouped;

    auto close = [&group, &grouped]
    {
        if (group.isEmpty())
            return;

        // The head becomes its own source and is enabled, and the others are switched off before
        // its response is updated, so the group is rendered by one transformer.
        auto* head = group.getFirst();
        head->transformer.setSource (head);
        head->transformer.setEnabled (true);

        for (int i = 1; i < group.size(); ++i)
            group.getUnchecked (i)->transformer.setEnabled (false);

        head->transformer.updateResponse();
        grouped.addArray (group);
        group.clearQuick();
    };

    for (auto* band : bands)
    {
        if (! band->isAudible())
            continue;

        // This holds for a dynamic band of any phase type: the static bands on its two sides must
        // not end up in one group.
        if (band->isDynamic())
            close();
        else if (band->isLinearPhase())
            group.add (band);
    }

    // Closes the last group, which no dynamic band has ended.
    close();

    for (auto* band : bands)
    {
        if (! band->isLinearPhase())
            continue;

        if (band->isDynamic())
        {
            // A dynamic band renders only itself, in its own filter.
            band->transformer.setSource (band);
            band->transformer.setEnabled (true);
            band->transformer.updateResponse();
        }
        else if (! grouped.contains (band) && ! isActiveBand (band))
        {
            band->transformer.setEnabled (false);
        }
    }

    // Delays are updated last, when the loops above have settled which transformers are enabled.
    for (auto* band : bands)
        band->updateDelays();
}

void EQScene::bandResponseChanged (EQSceneBand&)
{
    groupLinearPhaseBands();
    bandLatencyChanged();
}

void EQScene::bandLatencyChanged()
{
    sendChangeMessage();
}

void EQScene::bandMuteSoloChanged (EQSceneBand& band)
{
    // Rebuilds just for a band that has become audible and is not in the active array yet. If it
    // is already there, the array can stay.
    if (band.MuteSoloItem::isAudible() && ! band.isMuted() && isPowered() && ! isActiveBand (&band))
        rebuildActiveBands();
}

int EQScene::getLatencySamples() const
{
    // The bands run in series, so their latencies add up: 1024 and 512 samples give 1536, plus the
    // scene band's own. Excluded bands are left out, as process() skips them too.
    int total = sceneBand->getLatencySamples();

    for (auto* band : activeBands)
        if (! band->isExcluded())
            total += band->getLatencySamples();

    return total;
}

bool EQScene::needsInstanceFilter (bool includeDynamic) const
{
    for (auto* band : getTypedItems())
    {
        const bool dynamicLinear = band->isLinearPhase() && band->isDynamic();

        // A dynamic linear-phase band needs the filter whatever its flag says. Without
        // includeDynamic no dynamic band counts, so just static bands with the flag set remain.
        if ((dynamicLinear || band->instanceFilter.load()) && (includeDynamic || ! band->isDynamic()))
            return true;
    }

    return false;
}

bool EQScene::hasMinimumPhaseBand() const
{
    for (auto* band : getTypedItems())
        if (band->isMinimumPhase())
            return true;

    return false;
}

void EQScene::addScaleListener (juce::ChangeListener* listener)
{
    if (listener != nullptr)
        scale.addChangeListener (listener);
}

void EQScene::removeScaleListener (juce::ChangeListener* listener)
{
    scale.removeChangeListener (listener);
}

void EQScene::setLinearPhaseOrder (int order)
{
    // The comparison below uses the clamped value, so asking for 20 while the order is 16 changes
    // nothing.
    const int clamped = juce::jlimit (10, 16, order);

    if (clamped == linearPhaseOrder)
        return;

    linearPhaseOrder = clamped;

    for (auto* band : getTypedItems())
        if (band->getProcessingRate() > 0.0)
            band->prepareForProcessing (band->getProcessingRate(), maxBlockFrames, oversamplingExponent);

    rebuildActiveBands();
}

void EQScene::setComputeOnCallingThread (bool shouldComputeOnCallingThread)
{
    // Kept in the scene as well, because createItem() and itemInserted() pass it on to bands that
    // join later.
    computeOnCallingThread = shouldComputeOnCallingThread;

    for (auto* band : getTypedItems())
        band->transformer.setComputeOnCallingThread (shouldComputeOnCallingThread);

    sceneBand->transformer.setComputeOnCallingThread (shouldComputeOnCallingThread);
}

void EQScene::setOwner (EQScenes* newOwner)
{
    // The owner is set before the recalculation, so that a band asking the scene for it gets the
    // new one.
    owner = newOwner;

    for (auto* band : getTypedItems())
        band->recalculate (nullptr);
}

EQScenes* EQScene::getOwner() const
{
    return owner.get();
}

double EQScene::getFrequencyRatio() const
{
    if (auto* o = owner.get())
        return o->getTaps().getSettings().getSettings().getFrequencyRatio();

    return 2205.0;
}

//==============================================================================
EQSceneBand* EQScene::addBand (double frequencyValue, double gainValue, core::TarqHistory* history, int type)
{
    // The range check turns the -1 of an open choice into type 0. The raw value is still needed
    // below to tell the two apart.
    const int clamped = juce::jlimit (0, 10, type);
    const auto modifiers = gui::LiveModifierKeys::get();
    auto* o = owner.get();

    // The band stays outside the list until its values are set, so the list receives it complete.
    // On the early return below the unique_ptr deletes what was made.
    auto made = createItem (nullptr);
    auto* band = dynamic_cast<EQSceneBand*> (made.get());

    if (band == nullptr)
        return nullptr;

    band->getFrequencyParameter().setValue (frequencyValue, history);
    // Low and high pass start from a fixed width of 0.15; the other types take the owner's Q, or 0
    // without an owner.
    band->getWidthParameter().setValue (clamped == lowPass || clamped == highPass ? 0.15
                                                                                  : (o != nullptr ? o->getQParameter().getValue() : 0.0), history);
    band->getGainQInteractionParameter().setValue (o != nullptr ? o->getGainQInteractionParameter().getValue() : 0.0, history);
    band->getBoostRatioParameter().setValue (o != nullptr ? o->getBoostRatioParameter().getValue() : 0.0, history);
    band->getGainParameter().setValue (gainValue, history);

    const bool chooseOnCreate = o != nullptr && o->getChooseOnCreateParameter().getValue() != 0.0;
    const bool ctrl = modifiers.isCtrlDown();

    // Ctrl reverses the owner's option. With the option on, the menu opens for type -1 unless Ctrl
    // is held; with it off, Ctrl opens it for whichever type was passed. When the menu opens, the
    // clamped type is not applied.
    if ((type == -1 && chooseOnCreate && ! ctrl) || (! chooseOnCreate && ctrl))
        band->getTypeParameter().showOptionsMenu();
    else if (band->getTypeParameter().getValue() != clamped)
        band->getTypeParameter().setValue (clamped, history);

    const bool linPhase = o != nullptr && o->getLinPhaseParameter().getValue() != 0.0;

    // Shift reverses the owner's linear-phase default: default off with Shift gives a linear-phase
    // band, default on with Shift leaves the parameter as it was made.
    if (linPhase != modifiers.isShiftDown())
        band->getLinearPhaseParameter().setValue (1.0, history);

    auto& listen = listenSwitches;
    // The new band works on the channel being listened to. If several switches are on, the first
    // in this order wins.
    const int channel = listen.getMidSwitch().getValue() != 0.0    ? midChannel
                      : listen.getSideSwitch().getValue() != 0.0   ? sideChannel
                      : listen.getLeftSwitch().getValue() != 0.0   ? leftChannel
                      : listen.getRightSwitch().getValue() != 0.0  ? rightChannel
                                                                   : allChannels;
    band->getChannelParameter().setValue (channel, history);

    // The unique_ptr lets go before the move, so that the band does not have two owners once it is
    // in the list.
    made.release();
    band->moveToList (this, -1, history);
    return band;
}

double EQScene::getDisplayFrequency (double x) const
{
    const double k = getFrequencyRatio();
    // Maps 0 to 1 logarithmically onto maxFrequency / k up to maxFrequency. With k 1000 and a
    // maximum of 20000 Hz, x = 0 gives 20 Hz, 0.5 about 632 Hz and 1 gives 20000 Hz.
    return std::pow (k, x) / k * maxFrequency;
}

std::pair<double, double> EQScene::getDisplayFrequencyAndGain (double x, double y) const
{
    return { getDisplayFrequency (x), yToGain (y) };
}

double EQScene::gainToY (double gainDb) const
{
    const double s = getScaleDb();
    // With a scale of 12 dB, +12 lies at 0, +6 at 0.25 and 0 dB at 0.5. A scale of 0 would divide
    // by zero, so each gain then lies on the centre line.
    return s != 0.0 ? 0.5 - gainDb / (2.0 * s) : 0.5;
}

double EQScene::yToGain (double y) const
{
    return (0.5 - y) * 2.0;
}

//==============================================================================
int EQScene::getNumParameters() const
{
    int total = 0;

    for (auto* band : getTypedItems())
        total += band->getParameterList().getNumParameters();

    return total;
}

core::Parameter* EQScene::getParameter (int index) const
{
    if (index < 0)
        return nullptr;

    for (auto* band : getTypedItems())
    {
        auto& list = band->getParameterList();

        if (index < list.getNumParameters())
            return list.getParameterAt (index);

        // The bands' parameters are numbered through in list order. If the first band has 12,
        // index 14 becomes 2 in the second, so an index changes its meaning when bands are added,
        // removed or moved.
        index -= list.getNumParameters();
    }

    return nullptr;
}

void EQScene::parameterChanged (core::Parameter* p, core::TarqHistory*)
{
    // The power decides whether the active array has bands at all, so it is rebuilt; that includes
    // the grouping, which the curve bypass and the scale ask for separately below.
    if (p == &bypass)
        rebuildActiveBands();

    if (p == &bypass || p == saturation.get() || p == drive.get() || p == bypassEq.get() || p == &scale)
    {
        updateEnabledFlags (p);

        if (p == bypassEq.get() || p == &scale)
            groupLinearPhaseBands();
    }

    sendChangeMessage();
}

void EQScene::updateEnabledFlags (core::Parameter*)
{
    // Allows a call before the three parameters have been built. The flags are worked out from the
    // current values, so the parameter that changed does not matter.
    if (drive == nullptr || saturation == nullptr || bypassEq == nullptr)
        return;

    const bool powered = isPowered();
    const bool saturationEnabled = saturation->getValue() == 0.0 && drive->getValue() != 0.0 && powered;
    saturation->setEnabled (saturationEnabled);
    drive->setEnabled (saturationEnabled);

    const bool curveEnabled = bypassEq->getValue() == 0.0 && powered && scale.getValue() != 0.0;
    bypassEq->setEnabled (curveEnabled);
    scale.setEnabled (curveEnabled);
}

void EQScene::recalculate (core::Parameter* p)
{
    // Stored before the bands are refreshed, because isAudibleForBands() reads this copy and not
    // the parameter.
    if (p == &scale)
        audioScaleDb.store (scale.getValue());

    refreshBandCoefficients();
}

//==============================================================================
std::unique_ptr<routing::AudioItem> EQScene::createItem (const juce::XmlElement* element)
{
    std::unique_ptr<EQSceneBand> band;

    if (element != nullptr && bandFactory.canCreate (*element))
        band.reset (dynamic_cast<EQSceneBand*> (bandFactory.createTypedProduct (element).release()));

    // Covers a null element, one the factory cannot make and a product of another type: in each
    // case a default band is made and tied to the scene's factory.
    if (band == nullptr)
    {
        band = std::make_unique<EQSceneBand> (true);
        band->setFactory (&bandFactory);
    }

    band->setScene (this);
    band->assign (*this);
    band->transformer.setComputeOnCallingThread (computeOnCallingThread);
    return band;
}

bool EQScene::isItemElement (const juce::XmlElement& child) const
{
    return child.getTagName().equalsIgnoreCase (EQSceneBand::getClassTypeString());
}

void EQScene::itemInserted (EQSceneBand* band)
{
    band->transformer.setComputeOnCallingThread (computeOnCallingThread);

    // A band from createItem() already belongs to this scene. One that arrives from elsewhere is
    // attached here, and prepared if the scene has a rate.
    if (band->getScene() != this)
    {
        band->setScene (this);

        if (sampleRate > 0.0)
            band->prepareToPlay (sampleRate, maxBlockFrames);
    }

    rebuildActiveBands();
}

void EQScene::itemRemoved (EQSceneBand* band)
{
    // The transformer is switched off while the band still has its scene.
    band->transformer.setEnabled (false);
    band->setScene (nullptr);
    rebuildActiveBands();
}

void EQScene::itemStateChanged (routing::AudioItem* item, bool removed)
{
    // A band leaves the audio thread's array before it leaves the list.
    if (removed)
        forgetBand (dynamic_cast<EQSceneBand*> (item));

    TypedAudioItemList::itemStateChanged (item, removed);
}

void EQScene::audibleItemsChanged (const juce::Array<routing::MuteSoloItem*>& audibleItems)
{
    // The base call comes first, so that the rebuild reads the mute/solo state it leaves.
    TypedAudioItemList::audibleItemsChanged (audibleItems);
    rebuildActiveBands();
}

bool EQScene::isInterestedInDrag (const routing::DraggedObjects& payload)
{
    return TypedAudioItemList::isInterestedInDrag (payload);
}

void EQScene::itemDropped (int x, int y, routing::DraggedObjects& payload)
{
    TypedAudioItemList::itemDropped (x, y, payload);
}

void EQScene::infoChanged()
{
    for (auto* band : getTypedItems())
        band->assign (*this);
}

//==============================================================================
void EQScene::writeXmlAttributes (juce::XmlElement& element, int restoreMode)
{
    TypedAudioItemList::writeXmlAttributes (element, restoreMode);

    auto* selected = element.createNewChildElement ("selecteditems");

    for (int i = 0; i < getNumItems(); ++i)
        if (getSelection().isSelected (getItem (i)))
            selected->createNewChildElement ("item")->setAttribute ("value", i);

    procSwitches.addToXml (element, restoreMode);
    viewSwitches.addToXml (element, restoreMode);
    listenSwitches.addToXml (element, restoreMode);

    for (auto* p : std::initializer_list<core::Parameter*> { bypassEq.get(), saturation.get(), &scale, &scaleQ })
        p->addParameterXml (element, restoreMode);

    inputSaturator->addToXml (element, restoreMode);
    outputSaturator->addToXml (element, restoreMode);

    for (auto* p : std::initializer_list<core::Parameter*> { &gain, &bypass, &gaining })
        p->addParameterXml (element, restoreMode);

    AudioItem::writeXmlAttributes (element, restoreMode);
}

void EQScene::readXmlAttributes (const juce::XmlElement& element, int restoreMode, core::TarqHistory* history)
{
    // The bands are restored and published first; the scene's own switches and parameters follow.
    TypedAudioItemList::readXmlAttributes (element, restoreMode, history);
    rebuildActiveBands();

    outputSaturator->restoreFromXml (element, restoreMode, history);

    if (inputSaturator->getXmlChild (element) != nullptr)
    {
        inputSaturator->restoreFromXml (element, restoreMode, history);
    }
    else
    {
        // A single saturator was stored without a prefix: both start from it.
        inputSaturator->tagPrefix = outputSaturator->tagPrefix;
        inputSaturator->restoreFromXml (element, restoreMode, history);
        // The borrowed prefix serves this one read. Its own is put back so that the next save
        // keeps the two saturators under separate tags.
        inputSaturator->tagPrefix = "inputSaturation";
    }

    for (auto* s : { inputSaturator.get(), outputSaturator.get() })
        s->refreshAudioFlags();

    for (auto* p : std::initializer_list<core::Parameter*> { bypassEq.get(), saturation.get(), &scale, &scaleQ })
        p->restoreParameterXml (element, restoreMode, history);

    procSwitches.restoreFromXml (element, restoreMode, history);
    viewSwitches.restoreFromXml (element, restoreMode, history);
    listenSwitches.restoreFromXml (element, restoreMode, history);

    for (auto* p : std::initializer_list<core::Parameter*> { &gain, &bypass, &gaining })
        p->restoreParameterXml (element, restoreMode, history);

    AudioItem::readXmlAttributes (element, restoreMode, history);
}

namespace
{
    EQScene::RowMaker& sceneRowMaker()
    {
        // A function-local static is built on first use, so a maker can be set even during static
        // initialisation elsewhere.
        static EQScene::RowMaker maker;
        return maker;
    }
}

void EQScene::setSceneRowMaker (RowMaker maker)
{
    sceneRowMaker() = std::move (maker);
}

std::unique_ptr<juce::Component> EQScene::createComponent()
{
    // While no maker is set, the item's default component is used.
    if (auto& maker = sceneRowMaker())
        return maker (*this);

    return AudioItem::createComponent();
}

} // namespace tarq::eq
