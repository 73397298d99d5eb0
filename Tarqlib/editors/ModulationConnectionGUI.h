// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/gui/IconButton.h"
#include "Tarqlib/gui/MuteSoloButtons.h"
#include "Tarqlib/gui/ParameterSlider.h"

namespace tarq::modulation
{
class ModulationConnection;
class ModulationSource;
class ModulationTarget;
}

namespace tarq::editors
{

/** The one-line row of a modulation connection: target and source icons, the source's name
    (a click shows the source's editor), mute, the per-voice switch "P", depth, lag, the
    voice-constant switch "C" and delete. Hovering lights the connection, its source's rows and
    its target's slider. "P" and "C" are offered only where both ends can run per voice; lag
    only while "P" is off.

    Holds the connection and its ends weakly; follows the connection's and the source's change
    messages and runs no timer. [message thread]
*/
class ModulationConnectionGUI : public juce::Component,
                                public juce::Button::Listener,
                                public juce::ChangeListener
{
public:
    explicit ModulationConnectionGUI (modulation::ModulationConnection& connection);

    /** Clears the hover flag the row set. */
    ~ModulationConnectionGUI() override;

    modulation::ModulationConnection* getConnection() const;

    gui::ToolbarSlider& getLagSlider() noexcept             { return lagSlider; }
    gui::ToolbarSlider& getDepthSlider() noexcept           { return depthSlider; }
    gui::IconButton& getSourceIcon() noexcept               { return sourceIcon; }
    gui::IconButton& getTargetIcon() noexcept               { return targetIcon; }
    juce::TextButton& getSourceName() noexcept              { return sourceName; }
    juce::TextButton& getPolyButton() noexcept              { return polyButton; }
    juce::TextButton& getVoiceConstantButton() noexcept     { return voiceConstantButton; }
    gui::IconButton& getDeleteButton() noexcept             { return deleteButton; }
    gui::MuteButton& getMuteButton() noexcept               { return muteButton; }

    /** Brings the switches and the name up to date with the connection and its ends. */
    void refresh();

    void resized() override;
    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void buttonClicked (juce::Button* button) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

private:
    void setLit (bool shouldLight);

    gui::ToolbarSlider lagSlider;
    gui::IconButton sourceIcon;
    gui::IconButton targetIcon;
    juce::TextButton sourceName;
    juce::TextButton polyButton { "P" };
    gui::IconButton deleteButton { "delete" };
    gui::MuteButton muteButton;
    juce::TextButton voiceConstantButton { "C" };
    gui::ToolbarSlider depthSlider;
    juce::WeakReference<modulation::ModulationConnection> connection;
    juce::WeakReference<modulation::ModulationSource> source;
    bool lit = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModulationConnectionGUI)
};

/** The row of a connection from a MIDI source: in the place of "P" a "map" button that shows the
    connection's velocity map in the context editor area. [message thread] */
class MidiModulationConnectionGUI : public ModulationConnectionGUI
{
public:
    explicit MidiModulationConnectionGUI (modulation::ModulationConnection& connection);
    ~MidiModulationConnectionGUI() override;

    gui::IconButton& getMapButton() noexcept                { return mapButton; }

    void resized() override;
    void buttonClicked (juce::Button* button) override;

private:
    gui::IconButton mapButton { "map" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiModulationConnectionGUI)
};

} // namespace tarq::editors
