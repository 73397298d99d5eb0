// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "LoopGUI.h"
#include "MapEditorII.h"

#include "Tarqlib/gui/ParameterSlider.h"

namespace tarq::modulation
{
class LFO;
}

namespace tarq::editors
{

/** The full editor of an LFO: "tempo" and "freq" side by side, the wave shape's map editor, and a
    20-pixel loop strip at the bottom whose "phase" handle shows and drags the LFO's phase (only
    the handle takes presses). A press anywhere in the
    wave editor also shows the LFO in the context area (which keeps this editor when the LFO is
    already shown). Holds the LFO weakly. [message thread] */
class LFOGUI : public juce::Component
{
public:
    static constexpr int loopStripHeight = 20;

    explicit LFOGUI (modulation::LFO& lfo);
    ~LFOGUI() override;

    modulation::LFO* getLFO() const;
    MapEditorII& getMapEditor() noexcept                    { return mapEditor; }
    gui::ParameterSlider& getTempoSlider() noexcept         { return tempo; }
    gui::ToolbarSlider& getFreqSlider() noexcept            { return freq; }
    LoopGUI& getLoopStrip() noexcept                        { return loopStrip; }

    void resized() override;

    /** Presses in the wave editor show the LFO in the context area. */
    void mouseDown (const juce::MouseEvent& e) override;

private:
    juce::WeakReference<modulation::LFO> lfo;
    MapEditorII mapEditor;
    gui::ToolbarSlider freq;
    gui::ParameterSlider tempo;
    LoopGUI loopStrip;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LFOGUI)
};

} // namespace tarq::editors
