// SPDX-License-Identifier: GPL-3.0-or-later
#include "EQScenes.h"

#include "Tarqlib/eq/ViewMakers.h"

#include "Tarqlib/eq/EQInstanceList.h"

#include "Tarqlib/core/LockRanks.h"
#include "Tarqlib/core/NumberText.h"
#include "Tarqlib/core/ParameterPropertyComp.h"
#include "Tarqlib/fx/MultiFXChain.h"
#include "Tarqlib/gui/LiveModifierKeys.h"
#include "Tarqlib/gui/Translate.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>

namespace tarq::eq
{

namespace
{
    juce::String helpText (const char* key)
    {
        return gui::Translate::getInstance()->translate ("Ommatavel", key);
    }

    void describe (core::Parameter& p, const char* displayText, const char* helpKey, const char* style)
    {
        if (displayText != nullptr)
            p.setDisplayText (displayText);

        if (helpKey != nullptr)
            p.setShortText (helpText (helpKey));

        if (style != nullptr)
            if (auto* simple = dynamic_cast<core::SimpleParameter*> (&p))
                simple->setStyleName (style);
    }

    /** A text of exactly the digits a stored id or colour has; anything else is refused. */
    bool isHexText (const juce::String& text, int digits)
    {
        return text.length() == digits && text.containsOnly ("0123456789abcdefABCDEF");
    }

    int exponentOf (int factor)
    {
        int exponent = 0;

        while ((1 << (exponent + 1)) <= factor)
            ++exponent;

        return exponent;
    }
}

//==============================================================================
EQScenes::EQScenes()
    : MultiFXChainElement (0)
{
    describe (bandList, nullptr, "listView", "eqlist");
    describe (linPhase, "default to linear phase", "defLinPhase", "phaseFlip");
    describe (invertQWheel, "invert Q-wheel interaction", "invertWheelQ", nullptr);
    describe (monitorFollowChannel, nullptr, nullptr, "listen");
    describe (gainQInteraction, "default gain-Q-interaction", "gainQ", nullptr);
    describe (defaultQ, "default Q", "defaultQ", nullptr);
    boostRatio.setName ("boostRatio");
    describe (boostRatio, "default boost ratio", "boostRatio", nullptr);
    describe (dotScale, "scale of graph handles", nullptr, nullptr);
    describe (chooseOnCreate, "choose filter type on create", "chooseFilterOnCreate", nullptr);

    referenceGroup = std::make_unique<core::SteppedParameter> ("referenceGroup", 16, 1, true);
    describe (*referenceGroup, "reference group", "groupOfRefenrences", nullptr);
    linearPhase = std::make_unique<core::OnOffParameter> ("linearPhase", false);
    lock = std::make_unique<core::OnOffParameter> ("lock", false);
    lock->setStyleName ("lock");

    taps = std::make_unique<zarnoviewIO>();
    taps->setOwnerColour (this);
    transformer.setSource (this);
    transformer.getOrderParameter().addListener (this);

    scene = std::make_unique<EQScene>();
    scene->setOwner (this);
    children = std::make_unique<EQScenesChildren> (*this);

    setUniqueName ("EQ");
    setRandomColour();
    setColour (getColour().withBrightness (0.8f));

    scene->getProcSwitches().addChangeListener (&sceneListener);
    scene->getBypassParameter().addChangeListener (&sceneListener);
    scene->addChangeListener (&sceneListener);

    auto& inputType = scene->getInputSaturator().getTypeParameter();
    auto& outputType = scene->getOutputSaturator().getTypeParameter();
    inputType.setDisplayText ("input type");
    outputType.setDisplayText ("output type");

    settingsList = { &inputType, &outputType, &dotScale };

    for (auto* os : { &getRealtimeOversampler(), &getOfflineOversampler() })
        settingsList.addArray (juce::Array<core::Parameter*> { &os->getRatioParameter(), &os->getTypeParameter(),
                                                               &os->getMinRateParameter(), &os->getSyncParameter() });

    registerInstance();
    referenceGroup->addListener (this);

    for (auto* p : settingsList)
        p->addListener (this);
}

EQScenes::~EQScenes()
{
    // First thing: the registry, whose listeners (other instances' bands) drop this one.
    unregisterInstance();
    cancelPendingUpdate();

    for (auto* p : settingsList)
        p->removeListener (this);

    referenceGroup->removeListener (this);
    transformer.getOrderParameter().removeListener (this);
    scene->getProcSwitches().removeChangeListener (&sceneListener);
    scene->getBypassParameter().removeChangeListener (&sceneListener);
    scene->removeChangeListener (&sceneListener);

    // The bands' workers stop and are waited for before the scene's buffers go.
    children.reset();
    scene.reset();
    transformer.setSource (nullptr);
    taps.reset();
    masterReference.clear();
}

void EQScenes::registerInstance()
{
    auto* registry = EQInstanceList::getInstance();

    if (registry == nullptr)
        return;

    registry->insertItem (this, -1);
    registry->addListListener (this);
    monitor = std::make_unique<MonitorItem> (&registry->getMuteSoloSet());
    registered = true;
}

void EQScenes::unregisterInstance()
{
    if (! registered)
        return;

    registered = false;

    if (auto* registry = EQInstanceList::getInstance())
    {
        registry->removeListListener (this);
        registry->removeItem (this);
    }

    monitor.reset();
}

routing::MuteSoloItem& EQScenes::getMonitorItem() noexcept
{
    jassert (monitor != nullptr);
    return *monitor;
}

void EQScenes::listChanged (core::List* newList)
{
    MultiFXChainElement::listChanged (newList);
    inLiveChain.store (getChain() != nullptr);
}

juce::Array<core::Parameter*> EQScenes::getMainParameters() const
{
    return { &scene->getBypassParameter() };
}

//==============================================================================
void EQScenes::prepareToPlay (double newSampleRate, int blockSize)
{
    MultiFXChainElement::prepareToPlay (newSampleRate, blockSize);
    inLiveChain.store (getChain() != nullptr);

    {
        routing::SSE2Buffer fresh (std::max (1, getMaxBlockFrames()));
        const core::ScopedRankedLock sl (instanceLock, core::LockRank::eqInstance);
        tapScratch.swapWith (fresh);
    }

    taps->prepare (newSampleRate, std::max (1, getMaxBlockFrames()));
    prepareScene();
}

void EQScenes::processingRateChanged (double oversampledRate)
{
    if (oversampledRate > 0.0 && oversampledRate != processingRate)
    {
        processingRate = oversampledRate;
        triggerAsyncUpdate();
    }
}

void EQScenes::prepareScene()
{
    const double hostRate = getSampleRate();

    if (! (hostRate > 0.0))
        return;

    const int factor = std::max (1, getActiveOversampler().getFactor());
    processingRate = hostRate * factor;
    meter.setFallTime (hostRate);
    taps->prepare (hostRate, std::max (1, getMaxBlockFrames()));

    scene->setOversamplingExponent (exponentOf (factor));
    scene->setLinearPhaseOrder ((int) std::lround (transformer.getOrderParameter().getValue()));
    scene->prepareToPlay (processingRate, std::max (1, getMaxBlockFrames()) * factor);
    updateFollowers();

    for (auto& q : sideChainQueues)
        q.clear();

    updateLinearPhase();
}

void EQScenes::updateFollowers()
{
    const auto& bands = scene->getTypedItems();

    while (followers.size() < bands.size())
        followers.add (new DisplayFollower());

    const double c = 0.001 * 44100.0 / std::max (1.0, processingRate);

    for (int i = 0; i < followers.size(); ++i)
    {
        auto& f = *followers.getUnchecked (i);
        f.band = bands[i];
        f.state.setSmoothing (c);
        f.state.clearHistory();
        f.frames.clear();

        if (auto* b = f.band.get())
        {
            f.state.w0 = b->getW0();
            f.state.A = b->getA();
            f.state.qFactor = b->getQFactor();
        }
    }
}

void EQScenes::updateLinearPhase()
{
    transformer.setSource (this);

    // The instance's own filter never runs: its bands render their groups. Its latency is the
    // scene's, and the element's dry path follows it.
    const int latency = scene->getLatencySamples();

    if (latency != reportedSceneLatency)
    {
        reportedSceneLatency = latency;
        dryDelayChanged();
        sendChangeMessage();
    }

    // The processed rate moved (an oversampler change): prepare the scene for it.
    const int factor = std::max (1, getActiveOversampler().getFactor());

    if (getSampleRate() > 0.0 && scene->getSampleRate() != getSampleRate() * factor)
        prepareScene();
}

int EQScenes::getDryDelaySamples() const
{
    return scene != nullptr ? scene->getLatencySamples() : 0;
}

//==============================================================================
void EQScenes::pushInputTap (const routing::SSE2Buffer& block) noexcept
{
    const double g = scene->getGainParameter().getAudioValue();
    const int capacity = tapScratch.getCapacity();
    const int n = block.getSize();

    if (n == 0 || capacity == 0)
    {
        taps->getInputTap().push (block.getFrames(), 0);
        return;
    }

    // The tap counts one push per block, so a long block goes through the analyser in parts.
    auto* scratch = tapScratch.getFrames();

    for (int done = 0; done < n; done += capacity)
    {
        const int length = std::min (capacity, n - done);

        for (int i = 0; i < length; ++i)
            scratch[i] = { block[done + i].right * g, block[done + i].left * g };

        taps->getInputTap().getAnalyser().push (scratch, length);
    }

    taps->getInputTap().push (scratch, 0);
}

void EQScenes::applyMonitorAndMute (routing::SSE2Buffer& block) noexcept
{
    scene->getListenSwitches().applyMonitor (block.getFrames(), block.getSize());

    if (monitor != nullptr && ! monitor->audibleForAudio.load (std::memory_order_relaxed))
        block.clear();
}

void EQScenes::processStereoBlock (routing::SSE2Buffer& block) noexcept
{
    const bool live = isInLiveChain();

    if (live)
        pushInputTap (block);

    MultiFXChainElement::processStereoBlock (block);

    if (live)
    {
        taps->getOutputTap().push (block.getFrames(), block.getSize());
        applyMonitorAndMute (block);
    }
}

void EQScenes::processBuffer (juce::AudioBuffer<float>& buffer) noexcept
{
    const auto gain = scene->getGainParameter().getAudioValue();
    taps->getInputTap().push (buffer, 0, buffer.getNumSamples(), gain);

    floatPathRunning = true;
    MultiFXChainElement::processBuffer (buffer);
    floatPathRunning = false;

    taps->getOutputTap().push (buffer, 0, buffer.getNumSamples());
    scene->getListenSwitches().applyMonitor (buffer);

    if (monitor != nullptr && ! monitor->audibleForAudio.load (std::memory_order_relaxed))
        buffer.clear();
}

void EQScenes::process (routing::SSE2Buffer& block, StatePair*) noexcept
{
    const core::ScopedRankedTryLock locked (instanceLock, core::LockRank::eqInstance);

    if (! locked.isLocked())
    {
        editFade.fillSkippedBlock (block.getFrames(), block.getSize());
        countSkippedBlock();
        return;
    }

    scene->setSecondInput (getSideChainPair());
    scene->process (block);
    scene->setSecondInput (nullptr);

    // The scene's output gain, once, where the path applies it.
    if (isInLiveChain() || floatPathRunning)
    {
        const double g = scene->getGainParameter().getAudioValue();

        if (g != 1.0)
        {
            auto* frames = block.getFrames();

            for (int i = 0; i < block.getSize(); ++i)
                frames[i] = { frames[i].right * g, frames[i].left * g };
        }
    }

    editFade.processedBlock (block.getFrames(), block.getSize());
}

//==============================================================================
bool EQScenes::copySideChainBlock (routing::SSE2Frame* destination, int numFrames) noexcept
{
    auto& queue = sideChainQueues[0];

    if (! queue.hasBuffers())
        return false;

    const juce::GenericScopedTryLock<juce::CriticalSection> sl (queue.getLock());

    if (! sl.isLocked())
        return false;

    const auto* first = queue.getFirst();

    if (first == nullptr)
        return false;

    const int available = std::min (numFrames, first->getSize());
    std::copy (first->getFrames(), first->getFrames() + available, destination);
    std::fill (destination + available, destination + numFrames, routing::SSE2Frame());
    return true;
}

void EQScenes::resolveSideChainSources()
{
    auto* registry = EQInstanceList::getInstance();

    for (auto* band : scene->getTypedItems())
    {
        EQScenes* source = nullptr;

        if (registry != nullptr && band->hasSideChainSource())
            source = registry->findInstanceByName (band->getSideChainSourceName());

        band->setSideChainSource (source);
    }
}

void EQScenes::itemAdded (core::List*, core::ListItem*)
{
    resolveSideChainSources();
}

void EQScenes::itemRemoved (core::List*, core::ListItem* item)
{
    // An instance that leaves is dropped by every band that names it, before it goes.
    auto* leaving = dynamic_cast<EQScenes*> (item);

    for (auto* band : scene->getTypedItems())
        if (band->getSideChainSource() == leaving)
            band->setSideChainSource (nullptr);

    if (leaving != this)
        resolveSideChainSources();
}

//==============================================================================
void EQScenes::fillResponse (const SpectralTransformer::Response& response)
{
    const double rate = getSampleRate() > 0.0 ? getSampleRate() : 44100.0;
    const auto& bands = scene->getTypedItems();
    const bool powered = scene->isPowered();

    Source::fillFromGains (response, rate, [&bands, powered] (double f)
    {
        double gains[5] = { 1.0, 1.0, 1.0, 1.0, 1.0 };

        for (int i = bands.size(); --i >= 0;)
        {
            auto* b = bands.getUnchecked (i);

            if (! powered || ! b->isLinearPhase() || b->isDynamic() || ! b->isAudible())
                continue;

            const double m = b->getMagnitude (f);
            gains[juce::jlimit (0, 4, b->getChannelIndex())] *= std::isnan (m) ? 0.0 : m;
        }

        return SpectralTransformer::BinGains { gains[0] * gains[2], gains[0] * gains[1], gains[4], gains[3] };
    });
}

void EQScenes::getDependencies (juce::Array<core::Dependency*>& dependencies) const
{
    const auto& bands = scene->getTypedItems();

    for (int i = bands.size(); --i >= 0;)
        if (auto* d = dynamic_cast<core::Dependency*> (bands.getUnchecked (i)))
            dependencies.add (d);

    auto* registry = EQInstanceList::getInstance();

    if (registry == nullptr)
        return;

    for (int i = registry->getNumItems(); --i >= 0;)
        if (auto* other = registry->getInstanceAt (i); other != this && other->isFollowerOf (const_cast<EQScenes*> (this)))
            dependencies.add (other);
}

bool EQScenes::dependsOn (const core::DependecyNode* node) const
{
    return node == this;
}

//==============================================================================
void EQScenes::parameterChanged (core::Parameter* p, core::TarqHistory* history)
{
    if (p == referenceGroup.get())
    {
        if (auto* registry = EQInstanceList::getInstance())
            registry->sendChangeMessage();

        return;
    }

    if (p == &transformer.getOrderParameter())
    {
        prepareScene();
        return;
    }

    const int index = settingsList.indexOf (p);

    if (index < 0 || history == nullptr || ! gui::LiveModifierKeys::get().isAltDown())
        return;

    auto* registry = EQInstanceList::getInstance();

    if (registry == nullptr)
        return;

    // A parameter change takes no processing lock: the audio side reads values, and an
    // oversampler's change takes the element's own locks.
    for (int i = registry->getNumItems(); --i >= 0;)
        if (auto* other = registry->getInstanceAt (i); other != nullptr && other != this)
            if (auto* target = other->settingsList[index])
                target->setValue (p->getValue(), history);
}

void EQScenes::setName (const juce::String& newName)
{
    setUniqueName (newName);
}

void EQScenes::setUniqueName (const juce::String& name)
{
    auto candidate = name;
    auto* registry = EQInstanceList::getInstance();

    for (int k = 1; registry != nullptr; ++k)
    {
        auto* holder = registry->findInstanceByName (candidate);

        if (holder == nullptr || holder == this)
            break;

        candidate = name + juce::String (k);
    }

    const bool changed = candidate != getName();
    SimpleNamableObject::setName (candidate, false);

    // Bands elsewhere may name this instance (or have named its old name).
    if (changed && registry != nullptr)
        for (int i = registry->getNumItems(); --i >= 0;)
            if (auto* instance = registry->getInstanceAt (i))
                instance->resolveSideChainSources();
}

EQScenes* EQScenes::getParent()
{
    if (auto* p = parent.get())
        return p;

    if (parentId.isNull())
        return nullptr;

    if (auto* registry = EQInstanceList::getInstance())
        for (int i = registry->getNumItems(); --i >= 0;)
            if (auto* candidate = registry->getInstanceAt (i); candidate != this && candidate->getId() == parentId)
            {
                parent = candidate;
                return candidate;
            }

    return nullptr;
}

void EQScenes::setParentId (const juce::Uuid& id)
{
    if (id == parentId)
        return;

    parentId = id;
    parent = nullptr;

    if (auto* registry = EQInstanceList::getInstance())
        registry->sendChangeMessage();
}

void EQScenes::setParent (EQScenes* newParent)
{
    setParentId (newParent != nullptr ? newParent->getId() : juce::Uuid::null());
}

bool EQScenes::isFollowerOf (EQScenes* other)
{
    juce::Array<EQScenes*> visited;

    for (auto* p = getParent(); p != nullptr && ! visited.contains (p); p = p->getParent())
    {
        if (p == other)
            return true;

        visited.add (p);
    }

    return false;
}

namespace
{
    EQScenes::EditorMaker& editorMaker()
    {
        static EQScenes::EditorMaker maker;
        return maker;
    }
}

void EQScenes::setEditorMaker (EditorMaker maker)
{
    editorMaker() = std::move (maker);
}

std::unique_ptr<juce::Component> EQScenes::createInlineEditor()
{
    if (auto& maker = editorMaker())
        return maker (*this);

    return MultiFXChainElement::createInlineEditor();
}

std::unique_ptr<juce::Component> EQScenes::createContextEditor()
{
    // The effect's full editor holds the inline editor; without that the installed editor alone.
    if (auto context = MultiFXChainElement::createContextEditor())
        return context;

    if (auto& maker = editorMaker())
        return maker (*this);

    return {};
}

EQScenes* EQScenes::getShownInstance()
{
    auto& selection = children->getSelection();

    for (int i = selection.getNumSelected(); --i >= 0;)
        if (auto* reference = dynamic_cast<EQScenesInstanceReference*> (selection.getSelectedItem (i)))
            if (auto* instance = reference->getEQScenes())
                return instance;

    return this;
}

namespace
{
    /** A property row that shows a view of its own beside its name. */
    class ComponentPropertyRow : public juce::PropertyComponent
    {
    public:
        ComponentPropertyRow (const juce::String& name, std::unique_ptr<juce::Component> view)
            : juce::PropertyComponent (name), content (std::move (view))
        {
            addAndMakeVisible (*content);
        }

        void refresh() override {}

        void resized() override
        {
            juce::PropertyComponent::resized();
            content->setBounds (getLookAndFeel().getPropertyComponentContentPosition (*this));
        }

    private:
        std::unique_ptr<juce::Component> content;
    };
}

juce::Array<juce::PropertyComponent*> EQScenes::getPropertyComponents()
{
    auto& shown = *getShownInstance();
    juce::Array<juce::PropertyComponent*> rows;

    for (auto* p : std::initializer_list<core::Parameter*> { shown.referenceGroup.get(), &shown.transformer.getOrderParameter(),
                                                             &shown.showPopUps, &shown.gridContrast, &shown.chooseOnCreate,
                                                             &shown.monitorFollowChannel, &shown.monitorLegacyMode, &shown.linPhase,
                                                             &shown.defaultQ, &shown.gainQInteraction, &shown.boostRatio,
                                                             &shown.invertQWheel, &shown.scene->getInputSaturator().getTypeParameter(),
                                                             &shown.scene->getOutputSaturator().getTypeParameter(), &shown.dotScale })
        rows.add (new core::ParameterPropertyComp (*p));

    if (auto chooser = eq::ViewMaker<EQScenes, ParentRowView>::make (shown))
        rows.add (new ComponentPropertyRow ("parent", std::move (chooser)));

    return rows;
}

juce::Colour EQScenes::getBandColour (int colourIndex, EQScenes* ownerInstance) const
{
    if (children->hasSelectedReference() && ownerInstance != nullptr)
        return ownerInstance->getColour();

    return ChannelSwitches::getChannelColourByIndex (colourIndex < 0 ? 4 : colourIndex);
}

//==============================================================================
void EQScenes::writeXmlAttributes (juce::XmlElement& element, int restoreMode)
{
    children->addToXml (element, restoreMode);
    MultiFXChainElement::writeXmlAttributes (element, restoreMode);
    scene->addToXml (element, restoreMode);

    for (auto* p : std::initializer_list<core::Parameter*> { &dotScale, &gridContrast, referenceGroup.get(), &monitorFollowChannel,
                                                             &monitorLegacyMode, &transformer.getOrderParameter(), &bandList,
                                                             &showPopUps, &chooseOnCreate, &defaultQ, &gainQInteraction,
                                                             &linPhase, &boostRatio })
        p->addParameterXml (element, restoreMode);

    taps->addToXml (element, restoreMode);
    lock->addToXml (element, restoreMode);

    element.setAttribute ("parent", parentId.toString());
    element.setAttribute ("color", getColour().toString());
    element.setAttribute ("name", getName());
}

void EQScenes::readXmlAttributes (const juce::XmlElement& stored, int restoreMode, core::TarqHistory* history)
{
    juce::XmlElement element (stored);
    auto* registry = EQInstanceList::getInstance();

    if (restoreMode == 0)
    {
        const auto storedId = element.hasAttribute ("id") ? parseId (element.getStringAttribute ("id")) : getId();
        bool isCopy = false;

        if (registry != nullptr)
            for (int i = registry->getNumItems(); --i >= 0;)
                if (auto* other = registry->getInstanceAt (i); other != this && other->getId() == storedId)
                    isCopy = true;

        if (isCopy)
        {
            setNewId();
            element.removeAttribute ("color");
            element.removeAttribute ("eqreference");
            setRandomColour();
            setColour (getColour().withBrightness (0.8f));
        }
        else if (storedId != getId())
        {
            setId (storedId);
        }

        if (registry != nullptr)
            registry->sendChangeMessage();

        setUniqueName (element.getStringAttribute ("name", getName()));
        element.removeAttribute ("name");
        element.removeAttribute ("id");

        if (auto* io = element.getChildByName ("zarnoviewio"))
            io->removeAttribute ("id");

        MultiFXChainElement::readXmlAttributes (element, 0, history);
    }

    scene->restoreFromXml (element, restoreMode, history);

    for (auto* p : std::initializer_list<core::Parameter*> { &linPhase, &gainQInteraction, &defaultQ,
                                                             &transformer.getOrderParameter(), &boostRatio })
        p->restoreParameterXml (element, restoreMode, history);

    if (restoreMode == 0)
    {
        // "lock" is stored as an object element of its own, beside the "parameter" elements.
        for (auto* child : element.getChildIterator())
            if (child->hasTagName (lock->getXmlTag()) && child->hasAttribute ("type")
                && child->getStringAttribute ("name") == lock->getName())
                lock->readXmlAttributes (*child, restoreMode, history);

        for (auto* p : std::initializer_list<core::Parameter*> { referenceGroup.get(), &bandList, &dotScale, &monitorLegacyMode,
                                                                 &monitorFollowChannel, &gridContrast, &chooseOnCreate, &showPopUps })
            p->restoreParameterXml (element, restoreMode, history);

        taps->restoreFromXml (element, restoreMode, history);

        const auto parentText = element.getStringAttribute ("parent");
        setParentId (isHexText (parentText, 32) ? juce::Uuid (parentText) : juce::Uuid::null());
        children->restoreFromXml (element, restoreMode, history);

        const auto colourText = element.getStringAttribute ("color");

        if (isHexText (colourText, 8))
            setColour (juce::Colour::fromString (colourText));
    }

    resolveSideChainSources();
    updateLinearPhase();
}

} // namespace tarq::eq
