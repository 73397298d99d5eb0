// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace tarq::gui
{
class DrawableMap;
}

namespace tarq::editors
{

/** The drawing surface of a drawn map: the step values as a filled curve (1 at the top edge) that
    the user draws with the left button, along straight lines between pointer positions. An
    unmoved right click offers "sine", "rect", "ramp" and "flip y". Whatever a gesture changed
    becomes one "change map" step, from the values as they were at the press.

    Step i sits at x = i W / (n - 1). The map's lock is held only while one drag step writes its
    values; painting takes none. Holds the map weakly and draws only the background once it has
    gone. [message thread]
*/
class VeloMapGraph : public juce::Component,
                     public juce::ChangeListener
{
public:
    explicit VeloMapGraph (gui::DrawableMap& map);
    ~VeloMapGraph() override;

    /** The map, or null once it has gone. */
    gui::DrawableMap* getMap() const;

    /** The shape menu. Acts in its callback, then records the gesture. */
    void showMenu();

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override    { repaint(); }

private:
    void drawLine (juce::Point<float> from, juce::Point<float> to);
    void recordChange();

    juce::WeakReference<gui::DrawableMap> map;
    std::vector<double> valuesAtPress;
    juce::Point<float> lastPosition;
    bool pressed = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VeloMapGraph)
};

} // namespace tarq::editors
