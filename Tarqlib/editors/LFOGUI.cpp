// SPDX-License-Identifier: GPL-3.0-or-later
#include "LFOGUI.h"

#include "HoverRules.h"

#include "Tarqlib/gui/TobbelLook.h"
#include "Tarqlib/modulation/LFO.h"

namespace tarq::editors
{

// Puts one LFO's tempo, frequency, wave shape and loop strip into a single component, each child
// bound to a part of that LFO. Presses inside the wave editor, its nested children included, reach
// mouseDown through a mouse listener and go on to the LFO as a context source. The LFO is held
// weakly, so this forwarding ends once it is gone.
LFOGUI::LFOGUI (modulation::LFO& l)
    : lfo (&l),
      mapEditor (l.getShape()),
      freq (&l.getFreqParameter(), {}, false),
      tempo (&l.getTempoParameter(), {}, false),
      loopStrip (&l.getLoop())
{
    tempo.setComponentID ("tempo");
    freq.setComponentID ("freq");
    mapEditor.setComponentID ("wave");
    loopStrip.setComponentID ("loop");

    addAndMakeVisible (tempo);
    addAndMakeVisible (mapEditor);
    mapEditor.addMouseListener (this, true);
    addAndMakeVisible (freq);
    loopStrip.setInterceptsMouseClicks (false, true);
    addAndMakeVisible (loopStrip);
}

LFOGUI::~LFOGUI()
{
    mapEditor.removeMouseListener (this);
}

modulation::LFO* LFOGUI::getLFO() const
{
    return lfo.get();
}

void LFOGUI::resized()
{
    const int r = gui::TobbelLook::getInstance()->rowHeight;
    const int w = getWidth();
    const int h = getHeight();
    tempo.setBounds (0, 0, w / 2, r);
    // Takes what tempo leaves, so an odd width has no gap: at 101 pixels tempo gets 50 and freq
    // 51.
    freq.setBounds (tempo.getRight(), 0, w - tempo.getRight(), r);
    const int mapHeight = nonNegative (h - r - loopStripHeight);
    mapEditor.setBounds (0, r, w, mapHeight);
    loopStrip.setBounds (0, juce::jmin (h, r + mapHeight), w, juce::jmin (loopStripHeight, nonNegative (h - r)));
}

void LFOGUI::mouseDown (const juce::MouseEvent& e)
{
    // A press on this component itself also arrives here; only those from the wave editor are
    // forwarded.
    if (e.eventComponent == this)
        return;

    if (auto* l = lfo.get())
        static_cast<gui::ContextEditorSource&> (*l).mouseDown (static_cast<juce::Component*> (this));
}

} // namespace tarq::editors
