// SPDX-License-Identifier: GPL-3.0-or-later
#include "VromStandalone.h"

#include "Vrom3ColLayout.h"
#include "VromAudioFilePlayerGUI.h"
#include "VromToolbar.h"

#include "FactoryDefaults.h"
#include "SlaveInstance.h"

#include "Tarqlib/gui/TobbelLook.h"
#include "Tarqlib/core/LockRanks.h"
#include "Tarqlib/core/ProductInfo.h"
#include "Tarqlib/core/ResourceManager.h"
#include "Tarqlib/core/XmlTools.h"
#include "Tarqlib/frame/FrameConfig.h"
#include "Tarqlib/frame/TarqStudioFrame.h"
#include "Tarqlib/gui/PresetPropertyComp.h"
#include "Tarqlib/gui/UserChoices.h"
#include "Tarqlib/routing/dsp/OverSamplingEngine.h"
#include "Tarqlib/sampler/SamplePreloader.h"

#include <cmath>
#include <mutex>

namespace vrom
{

using namespace tarq;

namespace
{
    constexpr int numPortChannels = 2 * VromStandalone::maxOutputPairs;

    int roundUpToMultiple (int value, int factor) noexcept
    {
        return factor <= 1 ? value : ((value + factor - 1) / factor) * factor;
    }
}

//==============================================================================
namespace
{
    /** A kit about to be applied: its sample files are read and decoded while the instrument
        plays on, then what sounds fades out over each group's fade-out while new notes wait for
        the new kit, so that applying the kit under the frame's lock only builds the model and
        cuts nothing. The notes play once the kit is applied (this goes). */
    struct KitPreparation final : public frame::PresetPreparation
    {
        KitPreparation (VromStandalone& productToChange, const juce::XmlElement& document)
            : product (&productToChange), samples (document)
        {
            productToChange.beginModelChange();
        }

        ~KitPreparation() override
        {
            if (auto* p = product.get())
                p->endModelChange();
        }

        const juce::WeakReference<VromStandalone> product;   // a preset may outlive it
        const sampler::SamplePreloader samples;
    };
}

VromStandalone::VromStandalone (frame::TarqFrame& frameToUse, bool isPreviewInstance)
    : SimpleProduct (frameToUse, "Vrom"),
      SamplerInstrumentModule (&frameToUse, [] (sampler::SamplerInstrument& instrument)
                               {
                                   return std::make_unique<VromPadGrid> (instrument);
                               }),
      previewOnly (isPreviewInstance),
      previewOutput (&getBusList(), nullptr)
{
    overSampler.setLockRank (core::LockRank::instrumentOverSampler);

    if (! previewOnly)
    {
        previewInstance = std::make_unique<SlaveInstance> (*this);

        auto player = std::make_unique<sampler::VromAudioFilePlayer> (this);
        filePlayer = player.get();
        previewNode = std::make_unique<library::TagomatNode> (std::move (player));

        previewNode->addItemType (std::make_unique<library::TaggedVromPad>(), previewInstance.get());
        previewNode->addItemType (std::make_unique<library::TaggedVromPreset>(), previewInstance.get());
        previewNode->addItemType (std::make_unique<library::TaggedVromLayerPreset>(), previewInstance.get());

        // The product's player shows the product's panel.
        static std::once_flag installed;
        std::call_once (installed, []
        {
            sampler::VromAudioFilePlayer::setProductViewMaker ([] (sampler::VromAudioFilePlayer& player)
                -> std::unique_ptr<juce::Component>
            {
                return std::make_unique<VromAudioFilePlayerGUI> (dynamic_cast<VromStandalone*> (player.getProduct()));
            });
        });
    }

    // The frame moves blocks through the instrument's ports; the instrument takes no audio in.
    if (auto* studio = dynamic_cast<frame::TarqStudioFrame*> (&frameToUse))
    {
        studio->setInputChannelCount (numPortChannels);
        studio->setAudioOutputPort (&getAudioOutputPort());
        studio->setMidiInputPort (&getMidiInputPort());
    }

    int width = 900, height = 556;

    if (auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
    {
        width = (int) (display->userArea.getWidth() * 0.7);
        height = (int) (display->userArea.getHeight() * 0.7);
    }

    frameToUse.setGuiSize (width, height);

    for (auto& renderer : renderers)
        renderer = std::make_unique<routing::MultiOverSampler::Renderer> (&overSampler);

    overSampler.addListener (this);

    getPresets().setNotUndoable();
    getPresets().setPreparer ([this] (const juce::XmlElement& document) -> std::unique_ptr<frame::PresetPreparation>
    {
        return std::make_unique<KitPreparation> (*this, document);
    });
    guiState.browserVisible = true;
    SimpleProduct::sendChangeMessage();
    guiState.bussesVisible = false;

    retimed.ensureSize ((size_t) frame::config::midiBufferBytes);

    // Preview instruments play what they are given: they load no default kit of their own.
    if (! previewOnly)
        loadDefault();
}

VromStandalone::~VromStandalone()
{
    cancelPendingUpdate();

    // Out of the frame first: no block may render a product that is going.
    if (auto* studio = dynamic_cast<frame::TarqStudioFrame*> (getFrame()))
    {
        studio->setAudioOutputPort (nullptr);
        studio->setMidiInputPort (nullptr);
    }

    leaveRenderOrder();
    overSampler.removeListener (this);
    previewInstance.reset();

    // Removed layers, pads' effects and sounds wait in the history's trash and refer to the
    // instrument: they go while it is still whole.
    if (auto* f = getFrame())
        f->getHistory().clearUndoHistory();

    SamplerInstrumentModule::releaseResources();
    filePlayer = nullptr;
    previewNode.reset();
    core::ResourceManager::getInstance()->purge();
    masterReference.clear();

    for (auto& renderer : renderers)
        renderer.reset();
}

//==============================================================================
void VromStandalone::prepareToPlay (double sampleRate, int maximumBlockSize)
{
    hostSampleRate = sampleRate;
    hostBlockSize = juce::jmax (1, maximumBlockSize);
    hostGapFader.prepare (2 * maxOutputPairs, routing::config::gapFadeSamples);

    {
        // The renderers follow the rate at once; the instrument is prepared here, below.
        const juce::ScopedValueSetter<bool> inPreparation (preparing, true);
        const core::ScopedRankedLock sl (overSampler.getLock(), overSampler.getLockRank());
        overSampler.setSampleRate (sampleRate);
    }

    prepareInstrument();
}

void VromStandalone::oversamplingChanged (double)
{
    // Under the oversampler's lock: the instrument is prepared again from the message thread,
    // under the frame's lock, which ranks before it.
    if (! preparing)
        triggerAsyncUpdate();
}

void VromStandalone::handleAsyncUpdate()
{
    if (hostSampleRate <= 0.0)
        return;

    const core::ScopedRankedLock sl (getFrameLock(), core::LockRank::frame);
    prepareInstrument();
}

void VromStandalone::prepareInstrument()
{
    const int factor = juce::jmax (1, overSampler.getFactor());
    const double rate = hostSampleRate * factor;
    const int maxFrames = hostBlockSize * factor;

    auto* frameInUse = getFrame();
    const int outputChannels = frameInUse != nullptr ? frameInUse->getTotalNumOutputChannels() : 2;
    getBusList().setNumOutputs (juce::jlimit (1, maxOutputPairs, outputChannels / 2));

    {
        auto& channels = getAudioOutputPort().getChannels();
        const core::ScopedRankedLock sl (getLock(), core::LockRank::routingNode);
        channels.reserve (numPortChannels, maxFrames);
        channels.setSize (juce::jlimit (2, numPortChannels, outputChannels), maxFrames);
    }

    SamplerInstrumentModule::prepareToPlay (rate, maxFrames);

    // The player renders any block in pieces of its own size.
    if (previewNode != nullptr)
        previewNode->prepareToPlay (rate, 512);

    if (previewInstance != nullptr)
        previewInstance->setSampleRate (rate, maxFrames);

    previewBlock.setSize (2, maxFrames, false, false, true);
    previewFrames.reserve (maxFrames);
    pairFrames.reserve (maxFrames);
    pairFramesBase.reserve (maxFrames);
    retimed.ensureSize ((size_t) frame::config::midiBufferBytes);

    measureDownsamplingDelay();
    preparedFactor.store (factor, std::memory_order_release);
    updateLatency();
}

void VromStandalone::releaseResources()
{
    SamplerInstrumentModule::releaseResources();

    if (previewNode != nullptr)
        previewNode->releaseResources();
}

void VromStandalone::reserveBlockSize (int maxNumSamples)
{
    SamplerInstrumentModule::reserveBlockSize (maxNumSamples * juce::jmax (1, preparedFactor.load()));
}

void VromStandalone::measureDownsamplingDelay()
{
    // The filter's delay is what an impulse shows: on a frame that is a whole number of host
    // frames, as every note lands once the look-ahead is rounded to the factor.
    const auto settings = renderers[0]->getSettings();
    downsamplingDelay = 0;

    if (! settings.isActive() || settings.factor <= 1)
        return;

    constexpr int hostFrames = 1024, impulseAt = 64;
    routing::OverSamplingEngine probe;
    probe.prepare (settings);

    routing::SSE2Buffer input (hostFrames * settings.factor), output (hostFrames);
    input[impulseAt * settings.factor] = { 1.0, 1.0 };
    probe.downsample (input, output);

    int peak = 0;

    for (int i = 1; i < output.getSize(); ++i)
        if (std::abs (output[i].left) > std::abs (output[peak].left))
            peak = i;

    downsamplingDelay = juce::jmax (0, peak - impulseAt);
}

int VromStandalone::updateLatency()
{
    const int lookAhead = SamplerInstrument::updateLatency();
    const int factor = juce::jmax (1, overSampler.getFactor());

    // Voices start on whole host frames: the look-ahead and every path are rounded up to the
    // factor, so that the host latency is exact.
    const int roundedLookAhead = roundUpToMultiple (lookAhead, factor);
    setInstrumentLatency (roundedLookAhead);

    auto& grid = getPadGrid();
    const int busLatency = getBusList().getMixLatencyCompensation();
    const int padPath = roundUpToMultiple (grid.getSlowestPadPath() + busLatency, factor) - busLatency;
    grid.setPadPathLatency (padPath);

    const int latency = (roundedLookAhead + padPath + busLatency) / factor + downsamplingDelay;

    if (hostLatency.exchange (latency) != latency)
        latencyChanged();

    return lookAhead;
}

//==============================================================================
void VromStandalone::processBlock()
{
    const int hostFrames = getCurrentBlockSize();
    auto& channels = getAudioOutputPort().getChannels();
    auto& events = getMidiInputPort().getEvents();

    const core::ScopedRankedTryLock sl (overSampler.getLock(), overSampler.getLockRank());
    const int factor = preparedFactor.load (std::memory_order_acquire);

    // A change of the oversampling is prepared on the message thread: until then the renderers
    // and the instrument disagree, and the block cannot play. What sounded fades out instead of
    // stopping dead, and the first block that plays again fades in.
    const auto& settings = renderers[0]->getSettings();
    const bool agreed = factor == (settings.isActive() ? settings.factor : 1);

    if (! sl.isLocked() || ! agreed
        || ! channels.setSizeWithinCapacity (channels.getNumChannels(), hostFrames * factor))
    {
        keepEventsForNextBlock (events);
        channels.setSizeWithinCapacity (channels.getNumChannels(), hostFrames);
        channels.clearWriteCounts();
        const int fadedChannels = juce::jmin (channels.getNumChannels(), hostGapFader.getNumChannels());

        if (hostGapFader.skipped (channels.getArrayOfWritePointers(), fadedChannels, 0, hostFrames))
            for (int c = 0; c < fadedChannels; ++c)
                channels.countWrite (c);

        skippedBlocks.fetch_add (1, std::memory_order_relaxed);
        return;
    }

    currentFactor = factor;
    const int frames = hostFrames * factor;

    for (int c = channels.getNumChannels(); --c >= 0;)
        juce::FloatVectorOperations::clear (channels.getWritePointer (c), frames);

    channels.clearWriteCounts();

    if (factor > 1)
        retimeEvents (factor);

    mixPreviews (frames);
    SamplerInstrumentModule::processBlock();

    if (factor > 1)
        downsampleWrittenPairs (hostFrames, factor);

    hostGapFader.passed (channels.getArrayOfWritePointers(), juce::jmin (channels.getNumChannels(), hostGapFader.getNumChannels()),
                         0, hostFrames);
}

void VromStandalone::retimeEvents (int factor) noexcept
{
    auto& events = getMidiInputPort().getEvents();
    retimed.clear();

    for (const auto event : events)
    {
        if (retimed.data.size() + (int) (sizeof (juce::int32) + sizeof (juce::uint16)) + event.numBytes > frame::config::midiBufferBytes)
            break;

        retimed.addEvent (event.data, event.numBytes, event.samplePosition * factor);
    }

    events.swapWith (retimed);
    retimed.clear();
}

void VromStandalone::mixPreviews (int numSamples) noexcept
{
    auto& channels = getAudioOutputPort().getChannels();

    if (channels.getNumChannels() < 2)
        return;

    bool wrote = false;

    // File previews without a chosen bus sound on the first pair.
    if (filePlayer != nullptr && previewOutput.getTypedItem() == nullptr)
    {
        previewBlock.setSize (2, numSamples, false, false, true);
        previewBlock.clear();
        filePlayer->renderBlock (previewBlock);

        for (int c = 0; c < 2; ++c)
            juce::FloatVectorOperations::add (channels.getWritePointer (c), previewBlock.getReadPointer (c), numSamples);

        wrote = true;
    }

    if (previewInstance != nullptr)
    {
        juce::AudioBuffer<float> view (channels.getArrayOfWritePointers(), 2, numSamples);

        if (previewInstance->renderListeningJobs (view))
            wrote = true;
    }

    if (wrote)
    {
        channels.countWrite (0);
        channels.countWrite (1);
    }
}

void VromStandalone::mixIntoBuses (int numSamples) noexcept
{
    auto* bus = previewOutput.getTypedItem();

    if (filePlayer == nullptr || bus == nullptr || ! bus->acceptsWrites())
        return;

    previewBlock.setSize (2, numSamples, false, false, true);
    previewBlock.clear();
    filePlayer->renderBlock (previewBlock);

    if (! previewFrames.setSizeWithinCapacity (numSamples))
        return;

    auto* frames = previewFrames.getFrames();
    const auto* left = previewBlock.getReadPointer (0);
    const auto* right = previewBlock.getReadPointer (1);

    for (int i = 0; i < numSamples; ++i)
        frames[i] = { (double) right[i], (double) left[i] };

    bus->getInput().receiveScaled (previewFrames, numSamples, 1.0);
}

void VromStandalone::downsampleWrittenPairs (int hostFrames, int factor) noexcept
{
    auto& channels = getAudioOutputPort().getChannels();
    const int frames = hostFrames * factor;
    const int pairs = juce::jmin (maxOutputPairs, channels.getNumChannels() / 2);

    // Every pair that the block wrote (buses reached through other buses included).
    for (int pair = pairs; --pair >= 0;)
    {
        const int left = 2 * pair, right = left + 1;

        if (channels.getWriteCount (left) == 0 && channels.getWriteCount (right) == 0)
            continue;

        if (! pairFrames.setSizeWithinCapacity (frames))
            continue;

        auto* leftData = channels.getWritePointer (left);
        auto* rightData = channels.getWritePointer (right);
        auto* oversampled = pairFrames.getFrames();

        for (int i = 0; i < frames; ++i)
            oversampled[i] = { (double) rightData[i], (double) leftData[i] };

        renderers[(size_t) pair]->downsample (pairFrames, pairFramesBase);
        const int produced = juce::jmin (hostFrames, pairFramesBase.getSize());
        pairFramesBase.copyToChannels (leftData, rightData, produced);

        if (produced < hostFrames)
        {
            juce::FloatVectorOperations::clear (leftData + produced, hostFrames - produced);
            juce::FloatVectorOperations::clear (rightData + produced, hostFrames - produced);
        }

        channels.countWrite (left);
        channels.countWrite (right);
    }
}

//==============================================================================
double VromStandalone::getRenderSampleRate() const
{
    const double rate = previewInstance != nullptr ? previewInstance->getSampleRate() : 0.0;
    return rate > 0.0 ? rate : SlaveInstance::fallbackRenderRate;
}

void VromStandalone::renderToFile (frame::PresetSource& pad, std::unique_ptr<juce::AudioFormatWriter> writer,
                                   std::function<void (bool)> onFinished)
{
    if (previewInstance == nullptr
        || previewInstance->renderToFile (pad, std::move (writer), onFinished) == nullptr)
    {
        if (onFinished != nullptr)
            juce::MessageManager::callAsync ([onFinished] { onFinished (false); });
    }
}

//==============================================================================
std::unique_ptr<juce::Component> VromStandalone::createMainComponent()
{
    return std::make_unique<Vrom3ColLayout> (*this);
}

juce::Rectangle<float> VromStandalone::getDefaultEditorSize() const
{
    const auto size = SimpleProduct::getDefaultEditorSize();

    // The toolbar and the help bar take a row and a fifth each.
    const auto bars = 2 * (int) (gui::TobbelLook::getInstance()->rowHeight * 1.2);
    const auto rows = const_cast<VromStandalone*> (this)->getPadGrid().getNumRows();
    const auto needed = (float) (bars + Vrom3ColLayout::getMinimumMiddleHeight (rows));
    return size.withHeight (juce::jmax (size.getHeight(), needed));
}

std::unique_ptr<juce::Component> VromStandalone::createToolbar()
{
    return std::make_unique<VromToolbar> (*this);
}

void VromStandalone::addToPropertyPanel (juce::PropertyPanel& panel)
{
    SimpleProduct<VromPreset>::addToPropertyPanel (panel);

    addSectionToPanel (panel, { new gui::PresetPropertyComp (getPadGrid().getPadMaps()) }, getInstrumentSectionName());

    if (auto* library = getLibrary())
        library->addToPropertyPanel (panel);
}

juce::String VromStandalone::getInstrumentSectionName()
{
    const auto name = tarq::sampler::SamplerInstrument::getName();
    return name.isNotEmpty() ? name : juce::String ("instrument");
}

juce::ChangeBroadcaster& VromStandalone::getInstrumentBroadcaster()
{
    return static_cast<tarq::sampler::SamplerInstrumentModule&> (*this);
}

void VromStandalone::setBussesVisible (bool shouldBeVisible)
{
    guiState.bussesVisible = shouldBeVisible;
    SamplerInstrumentModule::sendChangeMessage();
}

void VromStandalone::setBrowserVisible (bool shouldBeVisible)
{
    guiState.browserVisible = shouldBeVisible;
    SimpleProduct::sendChangeMessage();
}

void VromStandalone::clearAll()
{
    auto* f = getFrame();

    if (f == nullptr)
        return;

    auto* history = &f->getHistory();
    const core::ScopedRankedLock sl (getFrameLock(), core::LockRank::frame);

    for (auto* pad : getPadGrid().getTypedItems())
        pad->clear (history);

    getBusList().removeItems (history);
    getResources().getEnvelopes().removeItems (history);
    getResources().getLFOs().removeItems (history);
    getSoundList().removeItems (history);
    getVoiceGroups().removeItems (history);
    getResources().getModulationList().removeItems (history);
}

void VromStandalone::loadDefault()
{
    loadDefaultState();
    applyUserDefaultPadMap();
}

void VromStandalone::applyUserDefaultPadMap()
{
    // The grid applied it when it was built, but the default state brought a grid of its own.
    auto& maps = getPadGrid().getPadMaps();
    const auto file = maps.getUserDefaultFile();

    if (! file.existsAsFile() || ! maps.isPresetFileOfType (file))
        return;

    std::unique_ptr<juce::XmlElement> map;

    if (core::readXmlFile (file, map).wasOk() && map != nullptr)
        getPadGrid().applyPadMap (*map);
}

void VromStandalone::loadDefaultState()
{
    if (getDefaultFile().existsAsFile())
    {
        Product::loadDefault();
        return;
    }

    // The factory's default: its samples lie in the factory folder beside it.
    const auto factoryDefault = core::ProductInfo::getCommonFileForReading ("Vrom/default.xml");

    if (! factoryDefault.existsAsFile())
        return;

    std::unique_ptr<juce::XmlElement> element;
    const auto result = core::readXmlFile (factoryDefault, element);

    if (result.failed() || element == nullptr)
    {
        gui::UserChoices::getCurrent().showMessage (gui::MessageKind::warning, getProductName(),
                                                     result.getErrorMessage() + "\nThe instrument starts empty.");
        return;
    }

    FactoryDefaults::resolveSamplePaths (*element, factoryDefault.getParentDirectory());
    const auto preparation = getPresets().prepare (*element);
    presetChanged (nullptr, *element, nullptr, 0);
}

//==============================================================================
std::unique_ptr<frame::Preset> VromStandalone::createPreset (frame::PresetListBase* list, int restoreMode)
{
    auto preset = SimpleProduct::createPreset (list, restoreMode);
    getUIState().addCopyTo (*preset);
    writeXmlAttributes (*preset, restoreMode == 1 ? 2 : restoreMode);
    return preset;
}

void VromStandalone::presetChanged (frame::PresetListBase*, const juce::XmlElement& element,
                                    core::TarqHistory* history, int restoreMode)
{
    getUIState().restoreFrom (element);
    readXmlAttributes (element, restoreMode == 1 ? 2 : restoreMode, history);
}

void VromStandalone::writeXmlAttributes (juce::XmlElement& element, int restoreMode)
{
    SamplerInstrumentModule::writeXmlAttributes (element, restoreMode);

    // Only a whole state reads the library back; presets and the factory default do not carry
    // it (its database path belongs to this machine).
    if (previewNode != nullptr && restoreMode == 0)
        previewNode->addToXml (element, restoreMode);

    guiState.addToXml (element, restoreMode);
    overSampler.addToXml (element, restoreMode);
    previewOutput.addToXml (element, restoreMode);
}

void VromStandalone::readXmlAttributes (const juce::XmlElement& element, int restoreMode, core::TarqHistory* history)
{
    // The block never meets a half-read instrument. The sample files are read before the lock
    // (unless a caller holds it: loads that go through the preset list or the frame's restore
    // have them read by then, and what sounded faded), so the lock is held for the model alone.
    const sampler::SamplePreloader samples (element);

    {
        const core::ScopedRankedLock sl (getFrameLock(), core::LockRank::frame);
        SamplerInstrumentModule::readXmlAttributes (element, restoreMode, history);

        if (restoreMode == 0)
        {
            guiState.restoreFromXml (element, restoreMode, history);
            overSampler.restoreFromXml (element, restoreMode, history);
        }

        previewOutput.restoreFromXml (element, restoreMode, history);
    }

    if (restoreMode == 0 && previewNode != nullptr)
        previewNode->restoreFromXml (element, restoreMode, history);

    updateLatency();
}

void VromStandalone::readFrameStateAttributes (const juce::XmlElement& element)
{
    {
        const core::ScopedRankedLock sl (getFrameLock(), core::LockRank::frame);
        guiState.restoreFromXml (element, 0, nullptr);
        overSampler.restoreFromXml (element, 0, nullptr);
    }

    if (previewNode != nullptr)
        previewNode->restoreFromXml (element, 0, nullptr);

    updateLatency();
    getInstrumentBroadcaster().sendChangeMessage();
}

} // namespace vrom
