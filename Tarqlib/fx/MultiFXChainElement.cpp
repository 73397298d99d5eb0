// SPDX-License-Identifier: GPL-3.0-or-later
#include "MultiFXChainElement.h"

#include "Tarqlib/fx/FxConfig.h"
#include "Tarqlib/fx/MultiFXChain.h"
#include "Tarqlib/fx/MultiFXChainElementFactory.h"
#include "Tarqlib/fx/MultiFXChainElemtentManager.h"

#include "Tarqlib/core/XmlTools.h"
#include "Tarqlib/gui/Translate.h"
#include "Tarqlib/modulation/ModulationSource.h"
#include "Tarqlib/modulation/ModulationTarget.h"

#include <algorithm>

namespace tarq::fx
{

namespace
{
    // Gives a chain element its common machinery: parameter records and state, realtime and
    // offline oversamplers with their renderers, work buffers, dry/wet latency matching, presets,
    // XML and the makers of its views. prepareToPlay() sizes the records, adds renderers and pair
    // buffers, and last reserves frames, since only buffers that exist can be reserved.
    // setOfflineMode() binds all renderers to one oversampler and listens to that one alone, so a
    // rate change comes back through oversamplingChanged() and resizes the buffers. The resizing
    // runs under the render lock, which several methods take again while their caller holds it.
    juce::String sharedText (const juce::String& key)
    {
        return gui::Translate::getInstance()->translate ("shared", key);
    }

    MultiFXChainElement::ViewMaker& editorMaker()
    {
        // Empty until setEditorMaker() fills it, and shared by all elements, since a static local
        // exists once. createEditor() tests it for that reason.
        static MultiFXChainElement::ViewMaker maker;
        return maker;
    }

    MultiFXChainElement::ViewMaker& contextEditorMaker()
    {
        static MultiFXChainElement::ViewMaker maker;
        return maker;
    }

    MultiFXChainElement::ViewMaker& rowMaker()
    {
        static MultiFXChainElement::ViewMaker maker;
        return maker;
    }

    /** A choice row on one setting of an oversampler, which it reads and sets directly (the
        oversampler takes its own locks). */
    class OverSamplerChoice : public juce::ChoicePropertyComponent
    {
    public:
        OverSamplerChoice (routing::MultiOverSampler& o, const juce::String& name,
                           const juce::StringArray& texts, bool isRate)
            : juce::ChoicePropertyComponent (name), overSampler (o), rate (isRate)
        {
            choices = texts;
        }

        void setIndex (int index) override
        {
            // The row index is the power of two: the row labelled x4 stands at index 2, since the
            // labels are built as 1 << i. It goes to the oversampler unchanged, so the labels must
            // stay in that order.
            if (rate)
                overSampler.setRatio (index);
            else
                overSampler.setMode (index);

            refresh();
        }

        int getIndex() const override
        {
            return rate ? overSampler.getRatio() : (overSampler.getMode() <= 0 ? 0 : 1);
        }

    private:
        routing::MultiOverSampler& overSampler;
        const bool rate;
    };

    void addOverSamplerRows (juce::PropertyPanel& panel, routing::MultiOverSampler& overSampler)
    {
        juce::StringArray rates;

        for (int i = 0; i <= routing::config::maxOverSamplingStages; ++i)
            rates.add ("x" + juce::String (1 << i));

        juce::Array<juce::PropertyComponent*> rows;
        rows.add (new OverSamplerChoice (overSampler, "rate", rates, true));
        rows.add (new OverSamplerChoice (overSampler, "mode", { "polyphase", "linear phase" }, false));
        // The panel takes ownership of the rows made with new. They keep a reference to the
        // oversampler, so the section must go before the element does.
        panel.addSection (overSampler.getName(), rows);
    }
}

std::unique_ptr<juce::Component> MultiFXChainElement::createEditor()
{
    if (auto& maker = editorMaker())
        return maker (*this);

    return {};
}

std::unique_ptr<juce::Component> MultiFXChainElement::createContextEditor()
{
    if (auto& maker = contextEditorMaker())
        return maker (*this);

    return routing::AudioItem::createContextEditor();
}

std::unique_ptr<juce::Component> MultiFXChainElement::createComponent()
{
    if (auto& maker = rowMaker())
        return maker (*this);

    return routing::AudioItem::createComponent();
}

void MultiFXChainElement::setRowMaker (ViewMaker maker)
{
    rowMaker() = std::move (maker);
}

void MultiFXChainElement::setEditorMaker (ViewMaker maker)
{
    editorMaker() = std::move (maker);
}

void MultiFXChainElement::setContextEditorMaker (ViewMaker maker)
{
    contextEditorMaker() = std::move (maker);
}

void MultiFXChainElement::addToPropertyPanel (juce::PropertyPanel& panel)
{
    juce::Array<juce::PropertyComponent*> own;
    addOwnProperties (own);

    if (! own.isEmpty())
        panel.addSection (getName(), own);

    addOverSamplerRows (panel, realtimeOversampler);
    addOverSamplerRows (panel, offlineOversampler);
}

MultiFXChainElement::MultiFXChainElement (int numStatePairs)
    : statePairCount (std::max (0, numStatePairs))
{
    // setOfflineMode() returns early when the mode is unchanged. Starting from true makes the
    // setOfflineMode (false) below do its full work: bind the first renderer to the realtime
    // oversampler, register as its listener and send the rate.
    offline = true;
    editorFlag = false;

    parameterList.setName ("parameters");
    monoParameter.setDisplayText ("signal is mono");
    monoParameter.setShortText (sharedText ("signalIsMono"));

    // prepareOversamplers() and reserveWorkBuffers() use the first renderer without checking that
    // there is one, so one exists from here on; more are added when the channel count asks for
    // them.
    renderers.add (new routing::MultiOverSampler::Renderer (&realtimeOversampler));

    realtimeOversampler.setName ("realtime oversampling");
    offlineOversampler.setName ("offline oversampling");
    realtimeOversampler.setLockRank (core::LockRank::elementRealtime);
    offlineOversampler.setLockRank (core::LockRank::elementOffline);
    offlineOversampler.setSyncSource (&realtimeOversampler);

    dryParameter.setDisplayText ("dry through");
    dryParameter.setShortText (sharedText ("dryThrough"));
    dryParameter.setStyleName ("dry");
    wetParameter.setDisplayText ("wet through");
    wetParameter.setShortText (sharedText ("wetThrough"));
    wetParameter.setStyleName ("wet");

    setChannelCounts (2, 2);
    setOfflineMode (false);

    changeTransporter.addTransporterListener (this);
}

MultiFXChainElement::~MultiFXChainElement()
{
    changeTransporter.removeTransporterListener (this);

    // A parameter owned elsewhere can outlive this element, so both listeners are taken off while
    // the list can still name the parameters.
    for (int i = parameterList.getNumParameters(); --i >= 0;)
        if (auto* p = parameterList.getParameterAt (i))
        {
            p->removeChangeListener (&changeTransporter);
            p->removeChangeListener (&parameterList);
        }

    realtimeOversampler.removeListener (this);
    offlineOversampler.removeListener (this);

    // The renderers unregister from the oversamplers, which must still exist then.
    renderers.clear();

    if (presetList != nullptr)
        presetList->removeListener (this);

    // The owned parameters go with ownedParameters, the others with their owners.
    parameterList.clearWithoutDeleting();
}

//==============================================================================
void MultiFXChainElement::addListedParameter (core::Parameter& parameter, const juce::String& key)
{
    // An empty key falls back to the parameter's name. The position the parameter gets in this
    // list is also the index into records and readOncePerBlock.
    parameterList.addParameter (&parameter, key.isNotEmpty() ? key : parameter.getName());
    modulatableParameters.add (&parameter);
    parameter.setOwner (this);
}

// The mark is kept by list position, so the parameter has to be listed first; one that is not
// found is ignored. Marking index 3 in an empty table grows it to four entries with only the last
// set to 1, so the table can be shorter than the list.
void MultiFXChainElement::setReadOncePerBlock (const core::Parameter& parameter)
{
    const int index = parameterList.indexOf (&parameter);

    if (index < 0)
        return;

    if ((int) readOncePerBlock.size() <= index)
        readOncePerBlock.resize ((size_t) index + 1, 0);

    readOncePerBlock[(size_t) index] = 1;
}

void MultiFXChainElement::readEveryParameterOncePerBlock()
{
    for (int i = 0; i < parameterList.getNumParameters(); ++i)
        if (auto* p = parameterList.getParameterAt (i))
            setReadOncePerBlock (*p);
}

int MultiFXChainElement::getSideChainInputCount() const
{
    int count = numInputChannels;

    if (monoParameter.getValue() != 0.0)
        count /= 2;

    if (numInputChannels <= numOutputChannels)
        count /= 2;

    return count;
}

void MultiFXChainElement::updateSideChainSwitch (core::Parameter& sideChainSwitch)
{
    const bool displayOnly = numOutputChannels == numInputChannels;

    if (sideChainSwitch.getIndicatorFlag() != displayOnly)
    {
        sideChainSwitch.setIndicatorFlag (displayOnly);
        sideChainSwitch.sendChangeMessage();
    }
}

void MultiFXChainElement::transportedChange (core::ChangeTransporter*)
{
    sendChangeMessage();
}

void MultiFXChainElement::listenToParameters()
{
    for (int i = 0; i < parameterList.getNumParameters(); ++i)
        if (auto* p = parameterList.getParameterAt (i))
            p->addChangeListener (&changeTransporter);
}

//==============================================================================
bool MultiFXChainElement::isInPerVoiceChain() const
{
    auto* owner = getChain();
    return owner != nullptr && owner->isPerVoice();
}

void MultiFXChainElement::prepareToPlay (double newSampleRate, int blockSize)
{
    const bool perVoice = isInPerVoiceChain();

    // Before the render locks: muting takes the chain's lock, which comes first.
    if (perVoice)
        if (auto* factory = getElementFactory(); factory != nullptr && ! factory->isPerVoiceCapable() && ! isMuted())
            setMuted (true);

    // Held until the end, so no block renders while records, renderers and buffers change size.
    // The methods called below lock again, so the render lock has to be re-entrant.
    const ScopedRenderLock lock (*this);

    sampleRate = newSampleRate;
    // A block size of 0 or less keeps the size of the last preparation; the default steps in when
    // there was none.
    maxBlockFrames = blockSize > 0 ? blockSize : (maxBlockFrames > 0 ? maxBlockFrames : config::defaultBlockFrames);

    allocateParameterBuffers();

    for (int i = modulatableParameters.size(); --i >= 0;)
        modulatableParameters.getUnchecked (i)->setPolyphonic (perVoice);

    prepareOversamplers();
    reserveWorkBuffers();
}

void MultiFXChainElement::allocateParameterBuffers()
{
    const ScopedRenderLock lock (*this);

    const int numParameters = parameterList.getNumParameters();

    // Tables and value buffers only grow here, and a call that finds them large enough resizes
    // nothing. The reset at the end still runs, so every call discards the running state.
    if ((int) records.size() < numParameters)
        records.resize ((size_t) numParameters);

    if ((int) statePairs.size() < statePairCount)
        statePairs.resize ((size_t) statePairCount);

    const int frames = maxBlockFrames > 0 ? maxBlockFrames : config::defaultBlockFrames;

    for (int i = 0; i < numParameters; ++i)
    {
        if (auto* p = parameterList.getParameterAt (i))
        {
            auto& values = p->getValues();

            if (values.getCapacity() < frames)
                values.setSize (frames);
        }
    }

    resetParameterState();
}

void MultiFXChainElement::resetParameterState()
{
    for (int i = 0; i < (int) records.size(); ++i)
    {
        auto* p = parameterList.getParameterAt (i);
        // Both values start where they have no effect: 0 for an additive base, 1 for the others. A
        // record without a parameter gets 0.
        const float neutral = p == nullptr || p->isAdditiveBase() ? 0.0f : 1.0f;
        records[(size_t) i] = { neutral, neutral, 0 };
    }

    resetState (statePairs.data());
}

void MultiFXChainElement::releaseParameterState()
{
    const ScopedRenderLock lock (*this);

    statePairs.clear();
    records.clear();
}

void MultiFXChainElement::resetState (StatePair* pairs) noexcept
{
    // The length comes from statePairs, not from the array passed in, which must hold at least
    // that many pairs. After releaseParameterState() the length is 0 and nothing is cleared. Null
    // is passed over, since data() of an empty vector may be null.
    if (pairs != nullptr)
        std::fill (pairs, pairs + statePairs.size(), StatePair());
}

void MultiFXChainElement::prepareOversamplers()
{
    // Two inputs and two outputs give 2 when stereo, but 4 with the mono switch on. One input and
    // two outputs also give 4, as an odd input count is not stereo. A count of 0 is raised to 1.
    int count = std::max (getInputChannelCount(), getOutputChannelCount());

    if (! isStereo())
        count *= 2;

    count = std::max (1, count);

    {
        const ScopedRenderLock lock (*this);
        // New renderers join whatever oversampler the first one is bound to, so all of them stay
        // on the same one in offline mode too. Nothing is removed when the count falls.
        auto& bound = getFirstRenderer().getOverSampler() != nullptr ? *getFirstRenderer().getOverSampler()
                                                                     : realtimeOversampler;

        while (renderers.size() < count)
            renderers.add (new routing::MultiOverSampler::Renderer (&bound));

        while (oversampledPairBuffers.size() < count)
            oversampledPairBuffers.add (new routing::SSE2Buffer());

        while (baseRatePairBuffers.size() < count)
            baseRatePairBuffers.add (new routing::SSE2Buffer());
    }

    {
        const core::ScopedRankedLock realtimeLock (realtimeOversampler.getLock(), core::LockRank::elementRealtime);
        realtimeOversampler.setSampleRate (sampleRate);
    }

    {
        const ScopedRenderLock lock (*this);
        offlineOversampler.setSampleRate (sampleRate);
    }
}

void MultiFXChainElement::oversamplingChanged (double oversampledRate)
{
    // The buffers are reserved before processingRateChanged() runs, so code behind that call
    // already finds them large enough for the new rate.
    reserveWorkBuffers();
    processingRateChanged (oversampledRate);
}

void MultiFXChainElement::reserveWorkBuffers()
{
    const ScopedRenderLock lock (*this);

    if (maxBlockFrames <= 0)
        return;

    // The renderers follow the active oversampler, or its sync source while it follows one.
    auto& active = getActiveOversampler();
    const auto* rendering = active.isSynced() ? active.getSyncSource() : &active;
    // The largest factor wins, so the buffers suffice even while the renderers and their
    // oversampler disagree. With 512 frames, an oversampler at 4 and renderers still at 2, each
    // buffer gets 512 * 4 = 2048 frames; the 1 guards against a factor of 0.
    const int factor = std::max ({ 1, rendering->getFactor(), getFirstRenderer().getSettings().factor });
    const int processedFrames = maxBlockFrames * factor;

    workingBuffer.reserve (processedFrames);

    for (auto* b : oversampledPairBuffers)
        b->reserve (processedFrames);

    for (auto* b : baseRatePairBuffers)
        b->reserve (processedFrames);

    conversionBuffer.reserve (processedFrames);
    chunkBuffer.reserve (processedFrames);

    // The dry path runs at the outer rate, delayed by what the wet path takes.
    const int latency = std::max (0, getLatencySamples());
    dryWet.prepare (maxBlockFrames, latency);
    dryDelayFrames.store (latency, std::memory_order_relaxed);
}

void MultiFXChainElement::dryDelayChanged()
{
    reserveWorkBuffers();
}

//==============================================================================
int MultiFXChainElement::getLatencySamples() const
{
    // The dry delay counts frames at the oversampled rate, so it is divided by the factor, with
    // half the factor added first to round to nearest: a delay of 10 at factor 4 gives (10 + 2) /
    // 4 = 3 outer frames. max() rules out a division by 0.
    const int factor = std::max (1, getActiveOversampler().getFactor());
    return getActiveOversampler().getLatencySamples() + (getDryDelaySamples() + factor / 2) / factor;
}

juce::Array<core::Parameter*> MultiFXChainElement::getMainParameters() const
{
    auto all = getParameters();
    all.removeRange (5, all.size());
    return all;
}

juce::Array<core::Parameter*> MultiFXChainElement::getParameters() const
{
    juce::Array<core::Parameter*> all;

    for (int i = 0; i < parameterList.getNumParameters(); ++i)
        all.add (parameterList.getParameterAt (i));

    return all;
}

std::vector<MultiFXChainElement::ParameterGroup> MultiFXChainElement::getParameterGroups() const
{
    return { ParameterGroup { {}, getParameters() } };
}

bool MultiFXChainElement::isStereo() const
{
    // Needs an even input count, the mono switch off and an output count other than one: 2 in and
    // 1 out is not stereo, 4 in and 2 out is. prepareOversamplers() doubles its count when this is
    // false.
    return getInputChannelCount() % 2 == 0 && monoParameter.getAudioValue() < 0.5f && getOutputChannelCount() != 1;
}

bool MultiFXChainElement::outputIsStereo() const
{
    return getOutputChannelCount() % 2 == 0;
}

void MultiFXChainElement::setChannelCounts (int numInputs, int numOutputs)
{
    if (numInputs == numInputChannels && numOutputs == numOutputChannels)
        return;

    numInputChannels = numInputs;
    numOutputChannels = numOutputs;
    channelCountsChanged();
}

//==============================================================================
void MultiFXChainElement::setOfflineMode (bool shouldBeOffline)
{
    const ScopedRenderLock lock (*this);

    if (shouldBeOffline == offline)
        return;

    offline = shouldBeOffline;
    // Offline mode still uses the realtime oversampler while the sync parameter is on.
    // getActiveOversampler() repeats this test, and the two must agree, or buffers would be sized
    // for one oversampler while the renderers run on the other.
    const bool useOffline = offline && offlineOversampler.getSyncParameter().getValue() == 0.0;
    auto& target = useOffline ? offlineOversampler : realtimeOversampler;

    for (auto* r : renderers)
        r->setOverSampler (&target);

    // Taking the listener off both before adding it to one leaves a single registration, whichever
    // was bound before. sendRateChange() comes last, when renderers and listener are in place, so
    // the buffers get sized for the new target.
    realtimeOversampler.removeListener (this);
    offlineOversampler.removeListener (this);
    target.addListener (this);
    target.sendRateChange();
}

routing::MultiOverSampler& MultiFXChainElement::getActiveOversampler()
{
    return offline && offlineOversampler.getSyncParameter().getValue() == 0.0 ? offlineOversampler : realtimeOversampler;
}

const routing::MultiOverSampler& MultiFXChainElement::getActiveOversampler() const
{
    return const_cast<MultiFXChainElement&> (*this).getActiveOversampler();
}

double MultiFXChainElement::getOversampledRate() const
{
    return getActiveOversampler().getFactor() * sampleRate;
}

void MultiFXChainElement::toggleEditorFlag()
{
    editorFlag = ! editorFlag;
    sendChangeMessage();
}

void MultiFXChainElement::setChain (MultiFXChain* newChain)
{
    chain = newChain;
}

MultiFXChain* MultiFXChainElement::getChain() const
{
    return chain.get();
}

MultiFXChainElementFactory* MultiFXChainElement::getElementFactory() const
{
    if (auto* madeBy = dynamic_cast<MultiFXChainElementFactory*> (getFactory()))
        return madeBy;

    // An element made directly, not by its factory, and put into a chain still is of a
    // registered type there: it is stored, named and offered as one. (Parts that an object owns
    // itself, such as a bus's amp, are read back by their place, not by their type.)
    if (getChain() != nullptr)
        if (auto* registry = MultiFXChainElemtentManager::getInstanceWithoutCreating())
            return registry->findElementFactory (*this);

    return nullptr;
}

// Tries the element factory first, then the plain factory's name. An empty answer means the type
// is unknown: then no "typename" is written and getPresetList() gives null.
juce::String MultiFXChainElement::getElementTypeName() const
{
    if (auto* f = getElementFactory())
        return f->getElementTypeName();

    if (auto* f = getFactory())
        return f->getName();

    return {};
}

// Built on first request because list and folder are named after the type, which may become known
// only once the element is in a chain. While the type name is empty nothing is stored, so a later
// call tries again.
frame::PresetList<frame::Preset>* MultiFXChainElement::getPresetList()
{
    if (presetList == nullptr)
    {
        const auto typeName = getElementTypeName();

        if (typeName.isEmpty())
            return nullptr;

        presetList = std::make_unique<frame::PresetList<frame::Preset>> (typeName, typeName + "/presets");
        presetList->addListener (this);
        presetList->setPresetSource (this);
    }

    return presetList.get();
}

juce::String MultiFXChainElement::getIconName() const
{
    if (auto* f = getElementFactory())
        return f->getIconName();

    return "star";
}

//==============================================================================
void MultiFXChainElement::listChanged (core::List* newList)
{
    AudioItem::listChanged (newList);
    // A list that is not a chain, or no list at all, leaves the pointer null; isInPerVoiceChain()
    // then answers false and drags are no longer passed on.
    chain = dynamic_cast<MultiFXChain*> (newList);
}

void MultiFXChainElement::aboutToBeTrashed (core::TarqHistory* history)
{
    AudioItem::aboutToBeTrashed (history);

    for (int i = modulatableParameters.size(); --i >= 0;)
        modulatableParameters.getUnchecked (i)->removeAllConnections (history);
}

bool MultiFXChainElement::isInterestedInDrag (const routing::DraggedObjects& payload)
{
    if (AudioItem::isInterestedInDrag (payload))
        return true;

    auto* owner = getChain();

    if (owner == nullptr)
        return false;

    // An element is no target for itself. Other drags that it does not take are judged by its
    // chain, so dropping on an element works like dropping on the list.
    if (payload.getLastDraggedObject() == static_cast<routing::DraggableObject*> (this))
        return false;

    return owner->isInterestedInDrag (payload);
}

void MultiFXChainElement::itemDropped (int x, int y, routing::DraggedObjects& payload)
{
    if (AudioItem::isInterestedInDrag (payload))
    {
        AudioItem::itemDropped (x, y, payload);
        return;
    }

    if (auto* owner = getChain())
        owner->itemDropped (x, y, payload);
}

void MultiFXChainElement::infoChanged()
{
    for (int i = modulatableParameters.size(); --i >= 0;)
    {
        auto* p = modulatableParameters.getUnchecked (i);
        p->assign (*this);
        p->setOwner (this);
    }
}

juce::Array<modulation::ModulationConnection*> MultiFXChainElement::getModulationConnections()
{
    juce::Array<modulation::ModulationConnection*> all;

    for (int i = 0; i < parameterList.getNumParameters(); ++i)
        if (auto* p = parameterList.getParameterAt (i))
            all.addArray (p->getConnections());

    return all;
}

juce::Array<modulation::ModulationSource*> MultiFXChainElement::collectModulationSources()
{
    juce::Array<modulation::ModulationSource*> sources;
    getModulationSources (sources);
    return sources;
}

//==============================================================================
void MultiFXChainElement::writeXmlAttributes (juce::XmlElement& element, int restoreMode)
{
    writeExtraXml (element, restoreMode);

    // The registry finds the element's class by this name when the chain is read back, so it is
    // written whenever the type is known.
    if (auto typeName = getElementTypeName(); typeName.isNotEmpty())
        element.setAttribute ("typename", typeName);

    monoParameter.addParameterXml (element, restoreMode);
    dryParameter.addParameterXml (element, restoreMode);
    wetParameter.addParameterXml (element, restoreMode);

    AudioItem::writeXmlAttributes (element, restoreMode);

    realtimeOversampler.addToXml (element, restoreMode);
    offlineOversampler.addToXml (element, restoreMode);

    parameterList.addToXml (element, restoreMode);

    for (int i = persistableParts.size(); --i >= 0;)
        persistableParts.getUnchecked (i)->writeToXml (element, restoreMode);
}

void MultiFXChainElement::readXmlAttributes (const juce::XmlElement& element, int restoreMode, core::TarqHistory* history)
{
    AudioItem::readXmlAttributes (element, restoreMode, history);

    // In any other mode the oversamplers keep their present settings, although
    // writeXmlAttributes() stores them in every mode.
    if (restoreMode == 0)
    {
        // The oversamplers recompute and rebuild the renderers: never in the middle of a block.
        const ScopedRenderLock lock (*this);
        realtimeOversampler.restoreFromXml (element, restoreMode, history);
        offlineOversampler.restoreFromXml (element, restoreMode, history);
    }

    monoParameter.restoreParameterXml (element, restoreMode, history);
    dryParameter.restoreParameterXml (element, restoreMode, history);
    wetParameter.restoreParameterXml (element, restoreMode, history);

    // Older files named the element's parameter list "pluginParameters".
    const juce::XmlElement* source = &element;
    // Declared outside the loop because source may point to it until the parameter list is
    // restored. The incoming element is const, so the renaming works on a full copy, made only
    // when the old name is found.
    std::unique_ptr<juce::XmlElement> renamed;

    for (auto* child : element.getChildIterator())
    {
        if (child->getStringAttribute ("name") == "pluginParameters")
        {
            renamed = std::make_unique<juce::XmlElement> (element);
            for (auto* copy : renamed->getChildIterator())
                if (copy->getStringAttribute ("name") == "pluginParameters")
                    copy->setAttribute ("name", "parameters");

            source = renamed.get();
            break;
        }
    }

    parameterList.restoreFromXml (*source, restoreMode, history);

    // The parts read from the original element, not the renamed copy, and in the same backward
    // order as they were written.
    for (int i = persistableParts.size(); --i >= 0;)
        persistableParts.getUnchecked (i)->readFromXml (element, restoreMode, history);
}

} // namespace tarq::fx
