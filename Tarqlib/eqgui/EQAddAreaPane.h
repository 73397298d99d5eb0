// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

namespace tarq::eq
{
class EQScene;
class EQScenes;
class EQSceneBand;
}

namespace tarq::eqgui
{

/** The empty space of the EQ graph, in seven areas: a double-click adds a band whose type
    follows the area (the low and high ends give shelves, high and low passes, the top strip a
    band pass, the bottom strip a notch, the centre a peak; Alt gives the steep high pass and the
    gentle low pass instead) at the clicked position, in one "add band" step under the lock above
    the pane. The new band's selection follows Shift (add) and Ctrl (toggle).

    Positions map as the curves do: p = x / (W - 1), gain fraction 1 - 2 y / (H - 1). A pane of
    1 pixel or less in either direction adds nothing.

    Threading: [message thread]. Scene and instance are held weakly; nothing happens once the
    scene has gone.
*/
class EQAddAreaPane : public juce::Component
{
public:
    /** One area: a black tint at alpha 0.05 while the pointer is over it. */
    class AreaComp : public juce::Component
    {
    public:
        AreaComp();
        void paint (juce::Graphics& g) override;
    };

    enum Area { leftTop, leftBottom, topStrip, centre, bottomStrip, rightTop, rightBottom, numAreas };

    EQAddAreaPane (eq::EQScene& scene, eq::EQScenes* editorInstance);
    ~EQAddAreaPane() override;

    AreaComp& getArea (Area area)                   { return *areas[(size_t) area]; }

    /** The band type a double-click at the point makes. */
    int typeAt (juce::Point<int> position, bool alt) const;

    /** Adds the band of the area at the position, as a double-click there does; answers it. */
    eq::EQSceneBand* addBandAt (juce::Point<int> position);

    void resized() override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;

private:
    juce::WeakReference<eq::EQScene> scene;
    juce::WeakReference<eq::EQScenes> editor;
    std::array<std::unique_ptr<AreaComp>, numAreas> areas;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EQAddAreaPane)
};

} // namespace tarq::eqgui
