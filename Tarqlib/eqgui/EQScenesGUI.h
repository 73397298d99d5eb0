// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/eqgui/EQBandEditorGUI.h"
#include "Tarqlib/eqgui/EQMasterGUI.h"
#include "Tarqlib/eqgui/QuietRepaintCheck.h"

#include "Tarqlib/gui/IconButton.h"
#include "Tarqlib/gui/ListComp.h"
#include "Tarqlib/gui/ParameterSlider.h"
#include "Tarqlib/gui/PresetListGUI.h"
#include "Tarqlib/gui/SimpleStrecher.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace tarq::eq
{
class EQScenes;
}

namespace tarq::eqgui
{

/** The band list row of the EQ editor ("BandList"): the columns of the aggregated band list side
    by side. The child is made anew only when the list it would show changes (the effect has
    gone); renames, colours and selections keep it. Holds the effect weakly. [message thread]
*/
class BandListHolder : public juce::Component,
                       public juce::ChangeListener,
                       public BandListSource
{
public:
    /** Makes the child that shows a list. */
    using ChildMaker = std::function<std::unique_ptr<juce::Component> (core::ListReadInterface& list)>;

    /** A holder of the columns of the list. */
    explicit BandListHolder (eq::EQScenes& effect);
    BandListHolder (eq::EQScenes& effect, ChildMaker maker);
    ~BandListHolder() override;

    juce::Component* getChild() const noexcept              { return child.get(); }
    int getNumRebuilds() const noexcept                     { return rebuilds; }

    /** The aggregated band list of the effect while it lives. */
    core::ListReadInterface* getShownBandList() override;

    void changeListenerCallback (juce::ChangeBroadcaster*) override     { update(); }
    void resized() override;

private:
    void update();
    void listen (bool start);

    juce::WeakReference<eq::EQScenes> effect;
    ChildMaker childMaker;
    juce::WeakReference<core::ListReadInterface> shown;
    std::unique_ptr<juce::Component> child;
    int rebuilds = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BandListHolder)
};

/** The band editor row of the EQ editor ("SelectedBand"): the editor of the selected band of
    the aggregated band list. [message thread] */
class EditorHolder : public BandListHolder
{
public:
    explicit EditorHolder (eq::EQScenes& effect);
};

/** The references row of the EQ editor ("ReferencesList"): "clear mix", the filter box, the
    reference group, the mix presets and the list of references, filtered by the box's text.
    Holds the effect weakly. [message thread]
*/
class ReferencesPane : public juce::Component,
                       public juce::Button::Listener,
                       private core::ListListener
{
public:
    explicit ReferencesPane (eq::EQScenes& effect);
    ~ReferencesPane() override;

    /** One row height plus two per reference. */
    static int getPreferredHeight (eq::EQScenes& effect);

    gui::IconButton& getClearButton() noexcept              { return clearButton; }
    gui::SearchBox& getFilterBox() noexcept                 { return *filterBox; }
    gui::ToolbarSlider& getGroupControl() noexcept          { return *groupControl; }
    gui::ListCompViewPort& getList() noexcept               { return *list; }
    gui::PresetListGUI& getPresetBar() noexcept             { return *presets; }

    /** "clear mix": every band of every resolving reference's instance goes to the trash in one
        step; nothing without a history. */
    void clearMix();

    void resized() override;
    void buttonClicked (juce::Button* button) override;

private:
    /** The effect leaves the registry before it goes: the list and the box let its filter go. */
    void itemAdded (core::List*, core::ListItem*) override {}
    void itemRemoved (core::List* list, core::ListItem* item) override;
    void detachFilter();

    juce::WeakReference<eq::EQScenes> effect;
    core::TextEditorListItemFilter* filter = nullptr;
    gui::IconButton clearButton { "clear" };
    std::unique_ptr<gui::ToolbarSlider> groupControl;
    std::unique_ptr<gui::ListCompViewPort> list;
    std::unique_ptr<gui::PresetListGUI> presets;
    std::unique_ptr<gui::SearchBox> filterBox;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ReferencesPane)
};

/** The editor of one EQ instance ("EQMainLayout"): a stack of five rows, the instance's own
    reference strip, the band editor, the master pane with graph and analyser, the references
    and the band list (the last two hidden at first; the menu shows them, and the stack keeps
    their visibility in the UI state). A right click on its free area opens its menu: "purge
    stored references", "show references", "show band list" and "analyser window". Its
    quiet-repaint check wakes the views whose audio-driven data moved (dynamic fills, analyser
    curves, the strips' meters), so that an idle editor repaints nothing. Holds the effect
    weakly. [message thread]
*/
class EQScenesGUI : public gui::SimpleStrecher,
                    public juce::ChangeListener
{
public:
    enum MenuIds { purgeId = 1, showReferencesId = 2, showBandListId = 3, analyserWindowId = 4 };

    explicit EQScenesGUI (eq::EQScenes& effect);
    ~EQScenesGUI() override;

    juce::Component* getMasterStrip() const                 { return masterStrip.getComponent(); }
    EditorHolder* getEditorHolder() const                   { return editorHolder.getComponent(); }
    EQMasterGUI* getMasterPane() const                      { return master.getComponent(); }
    ReferencesPane* getReferencesPane() const               { return references.getComponent(); }
    BandListHolder* getBandListHolder() const               { return bandList.getComponent(); }
    juce::ResizableBorderComponent& getResizeBorder() noexcept  { return *border; }

    /** The quiet-repaint check: ticks four times a second while the editor shows. */
    QuietRepaintCheck& getQuietCheck() noexcept             { return *quietCheck; }

    /** One look of the quiet-repaint check over the editor's views. */
    void checkQuietViews();

    /** Shows the menu through the user-choice service and acts on the answer. */
    void showMenu();

    /** Opens the instance's analyser window, or brings the open one to the front. */
    void openAnalyserWindow();

    /** The window that the analyser entry opened, while it is open. */
    juce::Component* getAnalyserWindow() const              { return analyserWindow.getComponent(); }

    /** The height the rows shown need: the rows above the graph, eight rows of graph, and the
        references and the band list while they show. */
    int getRoomForRows() const;

    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void resized() override;
    void mouseUp (const juce::MouseEvent& e) override;
    void componentVisibilityChanged (juce::Component& component) override;

private:
    void performMenuCommand (int id);

    juce::WeakReference<eq::EQScenes> effect;
    juce::Component::SafePointer<juce::Component> masterStrip;
    juce::Component::SafePointer<EditorHolder> editorHolder;
    juce::Component::SafePointer<BandListHolder> bandList;
    juce::Component::SafePointer<EQMasterGUI> master;
    juce::Component::SafePointer<ReferencesPane> references;
    juce::Component::SafePointer<juce::Component> analyserWindow;
    std::unique_ptr<juce::ResizableBorderComponent> border;
    std::unique_ptr<QuietRepaintCheck> quietCheck;
    int laidOutHeight = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EQScenesGUI)
};

/** What the analyser entry shows in place of the instance's tap window (tests); none: the
    taps' own window content. */
using TapWindowMaker = std::function<std::unique_ptr<juce::Component> (eq::EQScenes& effect)>;
void setTapWindowMaker (TapWindowMaker maker);

} // namespace tarq::eqgui
