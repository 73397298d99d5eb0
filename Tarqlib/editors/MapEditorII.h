// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "MapEditor.h"

#include "Tarqlib/gui/BevelOverlayComp.h"
#include "Tarqlib/gui/PresetListGUI.h"

#include <vector>

namespace tarq::modulation
{
class VeloMap;
}

namespace tarq::editors
{

/** The editor of a velocity map: the map's preset bar over the MapEditor, a bevel over both, and
    one accent line per client of the map at the client's current input.

    The inputs are written by the audio thread; the editor reads them (atomically, through the
    clients) from a timer that runs only while the map has clients and stops after a tick in
    which no input moved. The map's input broadcaster, posted on the message thread when an
    input moved, starts it again, so an idle editor runs no timer. Holds the map weakly.
    [message thread]
*/
class MapEditorII : public juce::Component,
                    public juce::ChangeListener,
                    private juce::Timer
{
public:
    /** The period of the input timer. */
    static constexpr int inputTimerMs = 40;

    explicit MapEditorII (modulation::VeloMap& map);
    ~MapEditorII() override;

    modulation::VeloMap* getMap() const;
    MapEditor& getEditor() noexcept                     { return editor; }
    gui::PresetListGUI& getPresetBar() noexcept         { return presetBar; }
    gui::BevelOverlayComp& getOverlay() noexcept        { return *overlay; }

    /** Whether the input timer runs. */
    bool isWatchingInputs() const                       { return isTimerRunning(); }

    /** The x of each client's input line, as painted (clients without a line left out). */
    juce::Array<int> getInputLineXs() const;

    void resized() override;
    void paintOverChildren (juce::Graphics& g) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    /** One tick of the input timer, for tests that do not wait for it. */
    void timerCallback() override;

private:
    std::vector<int> readInputs() const;
    void watchInputs();

    juce::WeakReference<modulation::VeloMap> map;
    gui::PresetListGUI presetBar;
    MapEditor editor;
    std::unique_ptr<gui::BevelOverlayComp> overlay;
    std::vector<int> lastInputs;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MapEditorII)
};

} // namespace tarq::editors
