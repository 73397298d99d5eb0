// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "MidiModulationNode.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <functional>

namespace tarq::modulation
{

class ClassicMidiModulationSources;

/** The modulation source of one learned MIDI controller. Controller messages drive its
    connections one by one, as absolute values (mode 0) or as steps of an endless encoder
    (mode 1: up above 64, down otherwise), each connection from its own input. The source's own
    value stays 0. Unlike the fixed MIDI nodes it can be removed; it is stored and referred to as
    "cc" followed by its number.

    Threading: handleController() and renderBlock() run on the audio thread and only try the
    node lock; a controller message that meets an edit is applied at the next block step.
*/
class ControllerModulationSource : public MidiModulationNode
{
    TARQ_XMLABLE (ControllerModulationSource)

public:
    enum Mode { absolute = 0, encoder = 1 };

    /** Named after the controller (the framework's name, else "CC:" and the number). */
    explicit ControllerModulationSource (int controllerNumber);
    ~ControllerModulationSource() override;

    /** The framework's name of the controller, or "CC:" followed by the number. */
    static juce::String nameForController (int controllerNumber);

    int getControllerNumber() const noexcept        { return controllerNumber; }

    /** 0 absolute, 1 encoder; other values make controller messages do nothing. */
    int getEncoderMode() const noexcept             { return encoderMode.load (std::memory_order_relaxed); }
    void setEncoderMode (int mode);

    /** The list that holds the source, recorded when it joins it; null otherwise. */
    ClassicMidiModulationSources* getOwner() const;
    void setOwner (ClassicMidiModulationSources* newOwner);

    /** While the source itself goes to the trash, the connections it takes along forget
        nothing: the source's own move is the undoable step. */
    void aboutToBeTrashed (core::TarqHistory* history) override;
    bool isBeingTrashed() const noexcept            { return beingTrashed; }

    /** A controller message with the data value (masked to 7 bits). [audio thread] */
    void handleController (int dataValue) noexcept;

    void renderBlock (int numSamples) noexcept override;
    bool feedsConnectionsDirectly() const noexcept override     { return true; }

    /** "cc" followed by the number. */
    juce::String getIdString() const override;

    /** The id string or the name: connections store the former, so a stored connection finds
        its controller again when the state is read. */
    bool hasId (const juce::String& idString) const override;

    /** The editor that chooses absolute or encoder mode, made by the maker the editors
        install; null without one. */
    std::unique_ptr<juce::Component> createEditor() override;

    /** The mode editor once the editors installed it, else the item's row. */
    std::unique_ptr<juce::Component> createContextEditor() override;

    using EditorMaker = std::function<std::unique_ptr<juce::Component> (ControllerModulationSource&)>;

    /** Installs the maker of mode editors (the editors do; tests may). [message thread] */
    static void setEditorMaker (EditorMaker maker);

    /** The node's attributes, then "ccno" and "encodermode". */
    void writeXmlAttributes (juce::XmlElement& element, int restoreMode) override;

    /** The node's attributes, then "ccno" (0 when absent) and "encodermode" (0 when absent). */
    void readXmlAttributes (const juce::XmlElement& element, int restoreMode, core::TarqHistory* history) override;

private:
    void apply (int mode, int dataValue, int steps) noexcept;

    int controllerNumber;
    bool beingTrashed = false;
    std::atomic<int> encoderMode { absolute };
    std::atomic<int> pendingAbsolute { -1 };
    std::atomic<int> pendingSteps { 0 };
    juce::WeakReference<ClassicMidiModulationSources> owner;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ControllerModulationSource)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ControllerModulationSource)
};

} // namespace tarq::modulation
