// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/eqgui/EQAddAreaPane.h"

#include "Tarqlib/core/ListItem.h"
#include "Tarqlib/core/ListReadInterface.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace tarq::eq
{
class EQScene;
class EQScenes;
class EQSceneBand;
}

namespace tarq::eqgui
{

class EQBandGraphDotPane;

/** The handle of one band on the EQ graph ("EQGraphHandle"): a dot 30 x "dotScale" pixels wide
    (a square for a linear-phase band) centred at (p (W - 1), H gainToY (gain)) of its pane, in
    the band's colour (dashed for a dynamic band), outlined and tinted while selected; hidden
    while the scene's view hides the band's channel, and for the listen band.

    Hovering sets the band's hover flag and opens its popup. A drag moves the band, and every
    other selected band by the same pixel offset, in one "drag band" step; a click records
    nothing. The wheel widens or narrows the band ("invertQWheel" and Alt reverse it, Shift, Ctrl
    or Alt make the step ten times finer), turns within 500 ms of each other on one band forming
    one "changeQ" step. Alt or the middle button auditions the band while pressed: in the legacy
    monitor mode the band turns into a band pass and the scene's gain rises by 6 dB plus the
    band's gain; otherwise the scene's listen band sounds at the band's frequency and width (on
    the band's channel with "monitorFollowChannel"). The release, or the handle's end during the
    press, puts everything back. A double-click removes the band ("remove"); the middle button toggles its
    mute ("toggle mute"), with Alt its solo (no undo step). A right click offers the handle menu
    through the user-choice service: remove, duplicate, mirror, enabled, the band types, the
    filter kinds, the target channels, and "move to" / "copy to" every EQ instance. Its entries
    stand for the bands and instances of the moment it was built; one gone by the answer is left
    alone. Each entry is one named undo step over the selected bands. Value edits run under the
    lock found above the handle, held for the edit alone.

    Threading: [message thread]. The band and the pane are held weakly; a handle whose band has
    gone paints nothing and does nothing.
*/
class EQBandGUIGraphic : public juce::Component,
                         public juce::ChangeListener
{
public:
    EQBandGUIGraphic (eq::EQSceneBand& band, EQBandGraphDotPane* pane, eq::EQScenes* editorInstance);

    /** Clears the hover flag and lets the popup fade. */
    ~EQBandGUIGraphic() override;

    eq::EQSceneBand* getBand() const;

    /** Size, visibility and position from the band, the instance and the parent's size. */
    void updateBounds();

    /** The centre the band asks for, in the parent's coordinates. */
    juce::Point<float> getTargetCentre() const;

    bool isSelected() const;

    void paint (juce::Graphics& g) override;
    bool hitTest (int x, int y) override;
    void parentSizeChanged() override                       { updateBounds(); }
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;

private:
    /** The steps of a gesture; the handle the pointer is on passes them to the co-moving ones. */
    void beginDrag();
    void audition (bool on, bool atPress);
    void showMenu();
    static void carryOut (int result, juce::Component* handle, const std::vector<juce::WeakReference<eq::EQSceneBand>>& bands,
                          const std::vector<juce::WeakReference<eq::EQScenes>>& instances);
    void endAudition();
    void dragBy (juce::Point<int> offset);
    void endDrag (bool recordInto, core::TarqHistory* history);
    void turnWheel (double direction, bool alt, bool finer);
    juce::Array<EQBandGUIGraphic*> coMovingHandles() const;
    void listen (bool start);

    juce::WeakReference<eq::EQSceneBand> band;
    juce::WeakReference<eq::EQScene> scene;
    juce::WeakReference<eq::EQScenes> editor;
    juce::Component::SafePointer<EQBandGraphDotPane> pane;

    juce::Point<float> centreAtDown;
    int typeAtDown = 0;
    double sceneGainAtDown = 0.0, widthAtDown = 0.0;
    bool auditioning = false;
    std::vector<juce::WeakReference<eq::EQSceneBand>> coMoving;
    bool dragging = false;
    juce::uint32 lastWheelTime = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EQBandGUIGraphic)
};

/** The interactive layer of the EQ graph: one handle per band of the edited instance's
    aggregated band list over the add areas. The handles are built again only when the bands
    (count or any band) differ from those they were built from; other messages move and repaint
    them, so a handle under the mouse survives the scene's messages during a drag.

    A press on empty space starts a lasso that selects the bands of shown handles lying wholly
    inside it (less 4 pixels on each side): Shift adds, Ctrl toggles. A plain click on empty space
    deselects all bands and resets the held analyser peaks once; a right click offers the band
    types through the user-choice service and adds the chosen one in an "add band" step.

    Threading: [message thread]. Scene and instance are held weakly.
*/
class EQBandGraphDotPane : public juce::Component,
                           public juce::ChangeListener,
                           public juce::LassoSource<core::ListItem*>
{
public:
    EQBandGraphDotPane (eq::EQScene& scene, eq::EQScenes* editorInstance);
    ~EQBandGraphDotPane() override;

    int getNumHandles() const noexcept                      { return handles.size(); }
    EQBandGUIGraphic* getHandle (int index) const           { return handles[index]; }
    EQBandGUIGraphic* findHandle (const eq::EQSceneBand* band) const;
    EQAddAreaPane& getAddAreaPane() noexcept                { return addAreas; }

    /** The aggregated selection of the edited bands. */
    juce::SelectedItemSet<core::ListItem*>& getLassoSelection() override;
    void findLassoItemsInArea (juce::Array<core::ListItem*>& items, const juce::Rectangle<int>& area) override;

    void resized() override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

private:
    void rebuildWhenChanged();
    core::ListReadInterface* getBandList() const;
    void offerBandTypes (juce::Point<int> position);

    juce::WeakReference<eq::EQScene> scene;
    juce::WeakReference<eq::EQScenes> editor;
    EQAddAreaPane addAreas;
    juce::LassoComponent<core::ListItem*> lasso;
    juce::OwnedArray<EQBandGUIGraphic> handles;
    juce::Array<eq::EQSceneBand*> builtFrom;
    juce::SelectedItemSet<core::ListItem*> ownSelection;
    bool lassoing = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EQBandGraphDotPane)
};

} // namespace tarq::eqgui
