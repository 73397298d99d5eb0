// SPDX-License-Identifier: GPL-3.0-or-later
#include "MapEditor.h"

#include "AutomationLoopGUI.h"
#include "VeloMapGraph.h"

#include "Tarqlib/gui/TobbelLook.h"
#include "Tarqlib/modulation/VeloMap.h"

namespace tarq::editors
{

namespace
{
    /** Tab index to map mode. */
    constexpr int modeOfTab[] = { 0, 1, 2 };
}

MapEditor::MapEditor()
    : juce::TabbedComponent (juce::TabbedButtonBar::TabsAtTop)
{
    setTabBarDepth (tabBarDepth);
    setOutline (0);
}

MapEditor::~MapEditor()
{
    // Clearing the tabs reports a tab change, which currentTabChanged must not take for a choice
    // of mode.
    building = true;
    clearTabs();
}

modulation::VeloMap* MapEditor::getMap() const
{
    return map.get();
}

AutomationLoopGUI* MapEditor::getCurveEditor() const
{
    // Three tabs means that the pages are built; before setMap, or after a null map, there are
    // none and the result is null.
    return getNumTabs() == 3 ? dynamic_cast<AutomationLoopGUI*> (getTabContentComponent (0)) : nullptr;
}

VeloMapGraph* MapEditor::getGraph() const
{
    return getNumTabs() == 3 ? dynamic_cast<VeloMapGraph*> (getTabContentComponent (1)) : nullptr;
}

void MapEditor::setMap (modulation::VeloMap* newMap)
{
    // The weak references become null with their objects, so a new curve at a deleted one's
    // address does not pass as the same page.
    const bool samePages = newMap != nullptr && getNumTabs() == 3
                            && pagesLoop.get() == &newMap->getCurve()
                            && pagesDrawnMap.get() == &newMap->getDrawnMap();

    map = newMap;

    if (samePages)
    {
        showMapMode();
        return;
    }

    // JUCE selects the first tab as soon as it is added. Without this flag that would set the map
    // to mode 0 during the build.
    building = true;
    clearTabs();
    pagesLoop = nullptr;
    pagesDrawnMap = nullptr;

    if (newMap != nullptr)
    {
        const auto colour = gui::TobbelLook::getInstance()->baseColour;
        auto* curveEditor = new AutomationLoopGUI (newMap->getCurve());
        auto* graph = new VeloMapGraph (newMap->getDrawnMap());
        auto* disabled = new juce::Component();
        curveEditor->setComponentID ("curve");
        graph->setComponentID ("draw");
        disabled->setComponentID ("disabled");
        // The last argument hands the page to the tabbed component, which deletes it in clearTabs.
        addTab ("curve", colour, curveEditor, true);
        addTab ("draw", colour, graph, true);
        addTab ("disabled", colour, disabled, true);
        pagesLoop = &newMap->getCurve();
        pagesDrawnMap = &newMap->getDrawnMap();
    }

    building = false;
    showMapMode();
}

void MapEditor::showMapMode()
{
    auto* m = map.get();

    if (m == nullptr || getNumTabs() != 3)
        return;

    for (int tab = 0; tab < 3; ++tab)
    {
        // A mode that matches no tab leaves the current one showing.
        if (modeOfTab[tab] == m->getMode() && getCurrentTabIndex() != tab)
        {
            // The false argument below only holds back the change message; currentTabChanged is
            // still called, so the flag is needed as well.
            const juce::ScopedValueSetter<bool> quiet (building, true);
            setCurrentTabIndex (tab, false);
        }
    }
}

void MapEditor::currentTabChanged (int index, const juce::String&)
{
    auto* m = map.get();

    // Also turns away index -1, which stands for no tab.
    if (building || m == nullptr || getNumTabs() != 3 || ! juce::isPositiveAndBelow (index, 3))
        return;

    if (modeOfTab[index] != m->getMode())
        m->setMode (modeOfTab[index]);
}

} // namespace tarq::editors
