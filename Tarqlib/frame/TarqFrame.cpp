// SPDX-License-Identifier: GPL-3.0-or-later
#include "TarqFrame.h"

#include "HostParameterSlot.h"
#include "Product.h"

#include "Tarqlib/gui/EditorFactories.h"
#include "Tarqlib/gui/TarqCommandTarget.h"
#include "Tarqlib/gui/TarqFrameGUI.h"
#include "Tarqlib/gui/Translate.h"

namespace tarq::frame
{

namespace
{
    // Builds the frame, tears it down and answers the host's calls about buses, preparation,
    // latency, bypass, editor and menus. One layout text drives both the buses made at
    // construction and the layouts accepted afterwards. Work that depends on the sound goes to the
    // owned product, and the methods that use it also run while there is none. Preparation reaches
    // the product first and then reports its latency to the host.
    juce::StringArray splitLayoutPairs()
    {
        // fromTokens treats each character of its separator text as a separator, so the double
        // underscore becomes a semicolon first: "2_32__2_2" gives "2_32" and "2_2", with the
        // single underscores left for the next split.
        return juce::StringArray::fromTokens (juce::String (TarqFrame::busLayoutText).replace ("__", ";"), ";", {});
    }
}

juce::Array<juce::Point<int>> TarqFrame::getSupportedChannelPairs()
{
    juce::Array<juce::Point<int>> pairs;

    for (const auto& pair : splitLayoutPairs())
    {
        const auto numbers = juce::StringArray::fromTokens (pair, "_", {});

        if (numbers.size() == 2)
            pairs.add ({ numbers[0].getIntValue(), numbers[1].getIntValue() });
    }

    return pairs;
}

juce::AudioProcessor::BusesProperties TarqFrame::createBuses()
{
    BusesProperties buses;
    // The order of the pairs matters: the first one, 2_32, makes 2 / 2 = 1 stereo input and 32 / 2
    // = 16 stereo outputs.
    const auto first = getSupportedChannelPairs().getFirst();

    for (int i = 0; i < first.x / 2; ++i)
        buses.addBus (true, "input" + juce::String (i + 1), juce::AudioChannelSet::stereo(), i == 0);

    for (int i = 0; i < first.y / 2; ++i)
        buses.addBus (false, "output" + juce::String (i + 1), juce::AudioChannelSet::stereo(), i == 0);

    return buses;
}

TarqFrame::TarqFrame()
    : AudioProcessorLight (createBuses())
{
    setNewId();
    gui::installEditorFactories();

    history = std::make_unique<core::TarqHistory> (&lock);
    showsHistory = true;

    power = std::make_unique<core::OnOffParameter> ("power", true);
    power->setIconName ("power");
    showHelp = std::make_unique<core::OnOffParameter> ("showHelp", false);
    showHelp->setIconName ("help");
    power->setShortText (gui::Translate::getInstance()->translateDefault (14));

    // The host's bypass switch is power, inverted; it is one more of the fixed host parameters.
    bypassSlot = new HostParameterSlot (*this, "power", true);
    bypassSlot->bind (power.get());
    // The processor base takes ownership here, which is why the slot is a raw pointer and is not
    // deleted in the destructor.
    addParameter (bypassSlot);

    contextEditorStack.makeActive();
    inputChannelCount = 2;

    setApplicationCommandManagerToWatch (this);
    gui::TarqCommandTarget::registerEditorCommands (*this);

    fullScreen = false;
    guiWidth = 900;
    guiHeight = 556;

    history->clearUndoHistory();
}

TarqFrame::~TarqFrame()
{
    lockForDestruction();
    setApplicationCommandManagerToWatch (nullptr);

    // The product's parameters are entries of the host list and its objects may sit in the
    // history's trash: it goes first, while everything it refers to is still there.
    product.reset();
    // The list must not delete its entries, because power and showHelp are still held by their own
    // unique pointers.
    getHostParameters().clearWithoutDeleting();
    refreshHostParameters();

    history.reset();
    // The slot outlives this destructor body, as the base deletes it later, so it has to let go of
    // power before power is deleted.
    bypassSlot->bind (nullptr);
    showHelp.reset();
    power.reset();
    masterReference.clear();
}

void TarqFrame::bindProduct (Product& newProduct)
{
    // Without this check, binding the held product again would delete it and then store the
    // dangling pointer.
    if (product.get() == &newProduct)
        return;

    // The old product goes before the new one is held, so that nothing sees two products.
    product.reset();
    product.reset (&newProduct);
}

void TarqFrame::setBypassed (bool shouldBeBypassed)
{
    // A repeated request sends no change message.
    if (isBypassed() == shouldBeBypassed)
        return;

    power->setValue (shouldBeBypassed ? 0.0 : 1.0);
    sendChangeMessage();
}

bool TarqFrame::resetHistory()
{
    sendSynchronousChangeMessage();

    if (product != nullptr)
        product->clearAll();

    history->clearUndoHistory();
    sendSynchronousChangeMessage();
    return true;
}

const juce::String TarqFrame::getName() const
{
    return product != nullptr ? product->getProductName() : AudioProcessorLight::getName();
}

void TarqFrame::prepareToPlay (double sampleRate, int maximumBlockSize)
{
    if (product != nullptr)
        product->prepareToPlay (sampleRate, maximumBlockSize);

    updateLatency();
}

void TarqFrame::releaseResources()
{
    if (product != nullptr)
        product->releaseResources();
}

juce::AudioProcessorEditor* TarqFrame::createEditor()
{
    return new gui::TarqFrameGUI (*this);
}

const juce::String TarqFrame::getProgramName (int)
{
    return getName();
}

// Compares the main buses only. With no input and 8 outputs the pair 2_8 matches; one input with 2
// outputs matches none.
bool TarqFrame::isBusesLayoutSupported (const BusesLayout& layout) const
{
    const auto inputs = layout.getMainInputChannels();
    const auto outputs = layout.getMainOutputChannels();
    const auto pairs = getSupportedChannelPairs();

    // Instrument hosts switch the main input off: that is the same layout without input.
    for (int i = pairs.size(); --i >= 0;)
        if ((pairs[i].x == inputs || inputs == 0) && pairs[i].y == outputs)
            return true;

    return false;
}

void TarqFrame::updateLatency()
{
    // A missing product or a negative value counts as 0.
    const auto latency = product != nullptr ? juce::jmax (0, product->getLatencySamples()) : 0;

    // The message thread's tick also lands here, so an unchanged latency must not notify the host
    // again.
    if (latency == getLatencySamples())
        return;

    setLatencySamples (latency);
    latencyChanged (latency);
}

juce::AudioProcessorParameter* TarqFrame::getBypassParameter() const
{
    return bypassSlot;
}

juce::StringArray TarqFrame::getMenuBarNames()
{
    return getCommandCategories();
}

juce::PopupMenu TarqFrame::getMenuForIndex (int, const juce::String& menuName)
{
    juce::PopupMenu menu;

    // Menu names are the command categories themselves, so the name selects the commands and the
    // index is ignored.
    for (auto commandId : getCommandsInCategory (menuName))
        menu.addCommandItem (this, commandId);

    return menu;
}

} // namespace tarq::frame
