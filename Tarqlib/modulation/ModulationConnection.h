// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ModulationBuffer.h"

#include "Tarqlib/core/ParameterListener.h"
#include "Tarqlib/core/PercentageParameter.h"
#include "Tarqlib/routing/AudioItem.h"
#include "Tarqlib/routing/dsp/DeZipper.h"

#include <atomic>
#include <functional>
#include <memory>

namespace tarq::core
{
class TarqHistory;
}

namespace tarq::modulation
{

class ModulationList;
class ModulationSource;
class ModulationTarget;

/** Links one modulation source to one target with a depth ("mod"), optional one-pole smoothing
    ("speed"), a polyphonic and a voice-constant mode and a target index.

    It is an audio item of its connection list: joining the list registers the connection with
    both ends; leaving it (deletion, the trash) unregisters it. While it is effective (both ends
    alive, source and connection audible, depth not 0, in a list that is not the trash) it is
    connected: it sits in its
    source's arrays, which step it once per block, and in its target's arrays, which the
    consumers read (ModulationFill). reconnect() re-evaluates this after every change that can
    alter it.

    Polyphonic connections pass the source's per-voice values through unsmoothed: the voice's
    client writes them just before the voice reads them, so there is no block to smooth.

    Threading: construction, XML, reconnect() and the reactions to the two parameters run on the
    message thread. connect() and disconnect() build the new arrays of both ends (and grow the
    own buffer) first, then only swap them in under the two node locks (source first, then
    target); the old storage is freed after the locks. The audio thread steps connections under
    the source's lock (ModulationSource::processConnections) and reads them under the target's
    lock (ModulationFill), both only tried. Nothing else is locked inside those locks.
*/
class ModulationConnection : public routing::AudioItem,
                             private core::ParameterListener
{
    TARQ_XMLABLE (ModulationConnection)

public:
    /** Named "modulation"; depth range and default from the target, voice-constant when the
        target does not want per-sample values, polyphonic when both ends are. Not connected
        until it joins a connection list. */
    ModulationConnection (ModulationSource& source, ModulationTarget& target);
    ~ModulationConnection() override;

    //==============================================================================
    /** The live ends, or null once they have been deleted. */
    ModulationSource* getSource() const;
    ModulationTarget* getTarget() const;

    /** Replaces the source (moving the registration over while the connection is listed),
        reconnects and posts a change message. */
    void setSource (ModulationSource* newSource);

    /** The id text of the source, kept when the source has gone, as "sourceid" stores it. */
    juce::String getSourceId() const;

    /** Which slot of a multi-slot target the connection feeds. */
    int getTargetIndex() const noexcept                     { return targetIndex; }
    void setTargetIndex (int newIndex) noexcept             { targetIndex = newIndex; }

    //==============================================================================
    /** Both ends alive, source and connection audible, depth not 0, listed outside the trash.
        The connection is audible as its list's mute/solo set decides; a source that no list
        holds is audible while it is not muted. */
    bool isEffective() const;

    /** In one of the target's arrays and in one of the source's. */
    bool isConnected() const;

    /** The smoother's coefficientA is not 1. */
    bool isSmoothing() const noexcept                       { return smoother.isSmoothing(); }

    /** Disconnects, takes the source's per-connection flag, connects when effective and tells
        the source's list and the target's connection list. */
    virtual void reconnect();

    virtual void connect();
    virtual void disconnect();

    //==============================================================================
    /** The display-only highlight; a change posts change messages of both ends and this. */
    bool isHighlighted() const noexcept                     { return active; }
    void setHighlighted (bool shouldBeActive);

    bool isPolyphonic() const noexcept                      { return polyphonic; }

    /** Stores the flag, reconnects and posts a change message. */
    void setPolyphonic (bool shouldBePolyphonic);

    /** One value per voice (read when the voice starts) instead of one per sample. */
    bool isVoiceConstant() const noexcept                   { return voiceConstant; }
    void setVoiceConstant (bool shouldBeVoiceConstant);

    /** Whether the values come from inputValue (MIDI and host automation sources). */
    bool usesOwnValue() const noexcept                      { return ownValue; }

    core::PercentageParameter& getDepthParameter() noexcept { return depth; }

    /** The depth as the audio side reads it. [any thread] */
    float getDepth() const noexcept                         { return depth.getAudioValue(); }

    routing::DeZipper& getSmoother() noexcept               { return smoother; }
    core::PercentageParameter& getSpeedParameter() noexcept { return smoother.getSpeedParameter(); }

    /** Kept and stored ("stepping"); no computation reads it. */
    float getStepping() const noexcept                      { return stepping; }
    void setStepping (float newStepping) noexcept           { stepping = newStepping; }

    //==============================================================================
    /** The value of a connection whose source hands out one value per connection or per voice
        (MIDI, host automation, voice-constant LFOs). [audio thread] */
    float getInputValue() const noexcept                    { return inputValue.load (std::memory_order_relaxed); }
    void setInputValue (float newValue) noexcept            { inputValue.store (newValue, std::memory_order_relaxed); }

    /** What a voice reads when it starts: the smoothed input value while smoothing, else the
        input value. [audio thread] */
    float getVoiceConstantValue() const noexcept;

    /** The per-sample values of the current block that consumers read, or null while not
        connected. [audio thread, under the target's lock] */
    const ModulationBuffer* getOutput() const noexcept      { return output; }

    /** Whether the output holds values of the source: a source that has not rendered yet
        supplies none, and consumers then leave the target as it is. [audio thread] */
    bool hasValues() const noexcept;

    /** The block step, run by the source after it wrote a block of n samples. Allocates nothing:
        the own buffer was sized on the message thread. [audio thread, under the source's lock] */
    void processBlock (int numSamples) noexcept;

    /** Moves the own values to a piece of the block that starts `start` samples in, so that the
        block's pieces end up side by side (see ModulationBuffer::setWindowStart()).
        [audio thread, under the source's lock] */
    void setPieceStart (int start) noexcept             { values.setWindowStart (start); }

    /** After the block's last piece: the own values show the whole block of n samples.
        [audio thread, under the source's lock] */
    void showWholeBlock (int numSamples) noexcept       { values.showWholeBlock (numSamples); }

    //==============================================================================
    /** Called by the target parameter after every value change while the connection observes
        it; ordinary connections do nothing. */
    virtual void targetValueChanged() {}

    /** Reads the settings (item attributes, speed, poly, voice constant, depth, stepping, target
        index, "active" as the enabled flag), then reconnects. Missing attributes read as 0. */
    virtual void readConnectionXml (const juce::XmlElement& element, int restoreMode, core::TarqHistory* history);

    /** The "modulationconnection" element; with a restore mode that has a bit other than 2 set
        it carries the source's own element in a "source" child. The enabled flag is written as
        "active", which reading turns back into the enabled flag, so that a restored connection is
        among its list's active items exactly when it was before. */
    virtual std::unique_ptr<juce::XmlElement> writeConnectionXml (int restoreMode);

    /** The connection's row view, made by the maker the editors install (it chooses the view
        by the connection's class), or null without one; the list shows it in its rows and the
        context editor area shows it too. */
    std::unique_ptr<juce::Component> createEditor() override;
    std::unique_ptr<juce::Component> createContextEditor() override { return createEditor(); }

    using EditorMaker = std::function<std::unique_ptr<juce::Component> (ModulationConnection&)>;

    /** Installs the maker of connection rows (the editors do; tests may). [message thread] */
    static void setEditorMaker (EditorMaker maker);

    /** A copy from the same source to the same target with the same settings, a fresh id and
        the name followed by " copy", moved to the end of the target list (this connection's
        own list when null), undoably with a history. Null when there is no list, an end has
        gone, the source makes no connection or the list refuses it. A connection list cannot
        make connections from their elements (they are made by their sources for a target),
        so the copy is made here rather than by the list. */
    routing::AudioItem* duplicate (routing::AudioItemList* targetList, core::TarqHistory* history) override;

    //==============================================================================
    /** Stores the rate in the smoother, sizes the own buffer for the block size, reconnects. */
    void prepareToPlay (double sampleRate, int blockSize) override;

    /** Disconnects; the connection stays registered with both ends, so it is still written and
        shown, and the next preparation connects it again. */
    void releaseResources() override;

    /** Reconnects when muting or soloing changed whether the connection is effective. Every
        member of the list's set is told after each change of any member, so the test keeps
        loading many connections cheap. */
    void muteSoloChanged() override;
    void listChanged (core::List* newList) override;
    void aboutToBeTrashed (core::TarqHistory* history) override;

    void writeXmlAttributes (juce::XmlElement& element, int restoreMode) override;
    void readXmlAttributes (const juce::XmlElement& element, int restoreMode, core::TarqHistory* history) override;

protected:
    /** Hooks at the end of connect() and of disconnect(). */
    virtual void connected() {}
    virtual void disconnected() {}

    /** Leaves the arrays of both ends (their connectionRemoved hooks run), then disconnects. */
    void unregister();

private:
    void parameterChanged (core::Parameter* parameter, core::TarqHistory* history) override;
    bool isRoutedAsWanted() const;
    int sizeOwnValues (int numSamples) noexcept;

    int targetIndex = 0;
    bool ownValue = false;
    bool voiceConstant = false;
    core::PercentageParameter depth;
    float stepping = 1.0f;
    // Written by the audio thread (MIDI handling, sources) and by the message thread (a map
    // edit, host automation); read by the block step and by voices.
    std::atomic<float> inputValue { 0.0f };
    const ModulationBuffer* input = nullptr;
    ModulationBuffer values;            // sized on the message thread, written by the block step
    routing::DeZipper smoother;
    bool polyphonic = false;
    bool active = false;
    const ModulationBuffer* output = nullptr;
    const std::atomic<bool>* inputWritten = nullptr;    // the source's "has rendered" flag
    int preparedBlockSize = 0;
    juce::WeakReference<ModulationTarget> target;
    juce::WeakReference<ModulationSource> source;
    juce::String sourceId;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ModulationConnection)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModulationConnection)
};

} // namespace tarq::modulation
