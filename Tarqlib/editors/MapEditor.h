// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarq::modulation
{
class VeloMap;
class AutomationLoop;
}

namespace tarq::gui
{
class DrawableMap;
}

namespace tarq::editors
{

class AutomationLoopGUI;
class VeloMapGraph;

/** The tabs of a velocity map, one per mode: "curve" (the loop editor), "draw" (the drawing
    surface) and "disabled". Choosing a tab sets the map's mode, outside the undo history.

    The pages are built for the map's curve and drawn map and kept while those stay the same
    objects, so a message that arrives during an edit never deletes the page under the mouse.
    Holds the map weakly. [message thread]
*/
class MapEditor : public juce::TabbedComponent
{
public:
    /** The depth of the tab bar along the top. */
    static constexpr int tabBarDepth = 15;

    MapEditor();
    ~MapEditor() override;

    /** Shows the map: builds the three pages when they are not already those of the map's
        curve and drawn map, then shows the tab of the map's mode. Null leaves no tabs. */
    void setMap (modulation::VeloMap* map);

    /** Shows the tab of the map's current mode, without setting the mode. */
    void showMapMode();

    modulation::VeloMap* getMap() const;
    AutomationLoopGUI* getCurveEditor() const;
    VeloMapGraph* getGraph() const;

    void currentTabChanged (int newCurrentTabIndex, const juce::String& newCurrentTabName) override;

private:
    juce::WeakReference<modulation::VeloMap> map;
    juce::WeakReference<modulation::AutomationLoop> pagesLoop;
    juce::WeakReference<gui::DrawableMap> pagesDrawnMap;
    bool building = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MapEditor)
};

} // namespace tarq::editors
