// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "AudioProcessorLight.h"
#include "PropertySource.h"

#include "Tarqlib/core/IdObject.h"
#include "Tarqlib/core/SimpleParameter.h"
#include "Tarqlib/core/TarqHistory.h"
#include "Tarqlib/gui/ContextEditorManager.h"
#include "Tarqlib/gui/LayoutStore.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace tarq::frame
{

class HostParameterSlot;
class Product;

/** The audio processor that every deliverable's wrapper creates: it owns the product, the undo
    history, the bypass parameter "power" (off means bypassed), "showHelp", the context-editor
    manager and the processor lock, which brackets every audio block and is the history's lock.
    It is its own command manager and menu bar model, and writes and reads the processor state.

    Buses: one stereo input bus ("input1", enabled) and sixteen stereo output buses ("output1" to
    "output16", only the first enabled); accepted layouts are main input 2, or disabled (as
    instrument hosts do), with main output 2, 8, 16 or 32 channels.

    Latency: the frame reports the product's latency (Product::getLatencySamples()) to the host
    whenever it changes: when prepared, after a state was restored, when the product says so
    (updateLatency()) and whenever work that other threads left is delivered.

    Threading: construction, the product, the history, the editor, commands, the state and
    setBypassed() belong to the message thread (or a host thread of its own for the state). The
    audio thread reads power's audio value and tries the lock (rank frame).
*/
class TarqFrame : public AudioProcessorLight,
                  public juce::ChangeListener,
                  public juce::ApplicationCommandManager,
                  public juce::MenuBarModel,
                  public virtual core::IdObject,
                  public PropertySource,
                  public gui::LayoutStore
{
public:
    TarqFrame();

    /** Deletes the product first (its parameters leave the host list), then the history and the
        frame's own parameters. */
    ~TarqFrame() override;

    //==============================================================================
    /** Takes ownership of a product that is being constructed with this frame; the product held
        before is deleted. The product calls it itself (Product's constructor). [message thread] */
    void bindProduct (Product& newProduct);

    /** The product, or null. */
    Product* getProduct() const noexcept                      { return product.get(); }

    /** The processor lock: held for a whole audio block (which only tries it: a block that finds
        it taken is silent), and by editors while they change what the audio thread reads. Its
        rank is frame (Tarqlib/core/LockRanks.h). */
    juce::CriticalSection& getLock() noexcept                 { return lock; }

    /** Tells the host the product's latency when it differs from what the host was told.
        [message thread, or a state call] */
    void updateLatency();

    core::TarqHistory& getHistory() noexcept                  { return *history; }
    core::OnOffParameter& getPower() noexcept                 { return *power; }
    core::OnOffParameter& getShowHelp() noexcept              { return *showHelp; }
    gui::ContextEditorManager& getContextEditorManager() noexcept   { return contextEditorManager; }
    gui::ContextEditorManagerScene& getContextEditorStack() noexcept { return contextEditorStack; }

    /** Whether power is off. */
    bool isBypassed() const noexcept                          { return power->getValue() == 0.0; }

    /** Switches power to the opposite of bypassed (no undo step) and sends the frame's change
        message asynchronously; nothing when power already agrees. [message thread] */
    void setBypassed (bool shouldBeBypassed);

    /** The "new" command: sends the change message synchronously, lets the product move its model
        into the history's trash, clears the history (deleting the trash), and sends the change
        message synchronously again. Answers true. [message thread] */
    bool resetHistory();

    /** The editor toolbar shows undo and redo buttons when this answers true (always). */
    virtual bool showsHistoryButtons()                        { return showsHistory; }

    //==============================================================================
    /** The size at which the editor opens; the product sets it, the editor updates it. */
    int getGuiWidth() const noexcept                          { return guiWidth; }
    int getGuiHeight() const noexcept                         { return guiHeight; }
    void setGuiSize (int width, int height) noexcept          { guiWidth = width; guiHeight = height; }

    /** How many channels the block processing maps from the host into the audio input port. */
    int getInputChannelCount() const noexcept                 { return inputChannelCount; }
    void setInputChannelCount (int count) noexcept            { inputChannelCount = juce::jmax (0, count); }

    bool isFullScreen() const noexcept                        { return fullScreen; }
    void setFullScreen (bool shouldBeFullScreen) noexcept     { fullScreen = shouldBeFullScreen; }

    /** The layouts that isBusesLayoutSupported() accepts, as pairs "inputs_outputs" joined by
        "__"; the first pair gives the buses. A pair's main input may also be disabled. */
    static constexpr const char* busLayoutText = "2_32__2_2__2_8__2_16";

    /** The pairs of busLayoutText: x inputs, y outputs. */
    static juce::Array<juce::Point<int>> getSupportedChannelPairs();

    //==============================================================================
    /** The state element: tag the product's name, the key mappings as first child, "instanceid",
        "guiw", "guih", "bypassed", the "showHelp" and "helpDelay" parameters, "version", the
        product's preset list (or the host parameters) and the product's own content. Null without
        a product. */
    std::unique_ptr<juce::XmlElement> createStateXml() override;

    /** Applies a state element written by createStateXml(). An element whose tag is not the
        product's name (another plug-in's state) changes nothing. Processing is never suspended:
        what the product's preset list prepares for the state (for the instrument: its sample
        files read, what sounds faded) is made first, while blocks play on; a product with a
        preset list then keeps the block out (the frame's lock) only while it builds its model,
        any other reads its content under the frame's lock. The undo history is empty afterwards.
        Sizes ("guiw", "guih") that no screen holds are refused (the sizes stay); "version" is
        read, and a number that is not one counts as 0 (getRestoredStateVersion()). */
    void restoreStateXml (const juce::XmlElement& element) override;

    /** The "version" of the state being restored, or of the last one restored (0 before any):
        products that read older states differently ask it while they restore. */
    double getRestoredStateVersion() const noexcept           { return restoredStateVersion; }

    //==============================================================================
    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override;
    juce::AudioProcessorEditor* createEditor() override;
    int getNumPrograms() override                             { return 1; }
    int getCurrentProgram() override                          { return 0; }
    void setCurrentProgram (int) override                     {}
    const juce::String getProgramName (int index) override;
    bool isBusesLayoutSupported (const BusesLayout& layout) const override;
    juce::AudioProcessorParameter* getBypassParameter() const override;

    void changeListenerCallback (juce::ChangeBroadcaster*) override {}

protected:
    /** Told after the latency reported to the host changed. [message thread] */
    virtual void latencyChanged (int /*newLatencySamples*/) {}

    juce::CriticalSection& getProcessingLock() noexcept override  { return lock; }
    void messageThreadTick() override                         { updateLatency(); }

public:

    juce::StringArray getMenuBarNames() override;
    juce::PopupMenu getMenuForIndex (int topLevelMenuIndex, const juce::String& menuName) override;
    void menuItemSelected (int, int) override                 {}

private:
    static BusesProperties createBuses();

    int guiHeight = 556;
    int guiWidth = 900;
    int inputChannelCount = 2;
    double restoredStateVersion = 0.0;
    bool fullScreen = false;
    std::unique_ptr<Product> product;

    gui::ContextEditorManager contextEditorManager;
    gui::ContextEditorManagerScene contextEditorStack { &contextEditorManager };
    juce::CriticalSection lock;
    bool showsHistory = true;
    std::unique_ptr<core::TarqHistory> history;
    std::unique_ptr<core::OnOffParameter> power;
    std::unique_ptr<core::OnOffParameter> showHelp;
    HostParameterSlot* bypassSlot = nullptr;    // owned by the processor base

    JUCE_DECLARE_WEAK_REFERENCEABLE (TarqFrame)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TarqFrame)
};

} // namespace tarq::frame
