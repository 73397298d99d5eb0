// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "DropTargets.h"
#include "IconButton.h"
#include "ListComp.h"

#include "Tarqlib/core/TarqHistory.h"
#include "Tarqlib/frame/PresetListBase.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarq::gui
{

/** The numbered buttons of a preset list's snapshots, side by side; a click recalls one ("load
    snapshot"), a click with Alt held deletes it. Each button shows the time of its snapshot as
    tooltip. [message thread] */
class SnapshotListGUI : public ContentSizedComponent,
                        public juce::ChangeListener
{
public:
    explicit SnapshotListGUI (frame::PresetListBase& list);
    ~SnapshotListGUI() override;

    /** Makes one button per snapshot anew. */
    void rebuild();

    void changeListenerCallback (juce::ChangeBroadcaster*) override   { rebuild(); }
    void mouseUp (const juce::MouseEvent& e) override;

private:
    juce::WeakReference<frame::PresetListBase> list;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SnapshotListGUI)
};

/** The preset bar of a preset list: load, previous, the current preset's name (a click opens the
    preset menu), next, save, the snapshot buttons and the snapshot button (a click takes a
    snapshot, a right click opens the snapshot menu). The bar can be dragged out (it carries the
    list) and takes library presets of the list's type. Preset changes are undo steps named
    "change preset", "load snapshot" and "load preset" in the history found above the bar, made
    under the lock found above it. [message thread]
*/
class PresetListGUI : public juce::Component,
                      public juce::Button::Listener,
                      public juce::ChangeListener,
                      public GrandvoDragAndDropTarget     // also the listener of the snapshot row's size
{
public:
    /** The extra listener (may be null, not owned) is registered with the list while the bar lives. */
    explicit PresetListGUI (frame::PresetListBase& list, frame::PresetListListener* extraListener = nullptr);
    ~PresetListGUI() override;

    /** Brings the buttons, the label and the layout in line with the list. */
    void refresh();

    frame::PresetListBase* getPresetList() const        { return presetList.get(); }
    SnapshotListGUI& getSnapshotList() noexcept         { return *snapshotList; }
    IconButton& getSnapshotButton() noexcept            { return snapshotButton; }
    IconButton& getLoadButton() noexcept                { return loadButton; }
    IconButton& getSaveButton() noexcept                { return saveButton; }
    IconButton& getNextButton() noexcept                { return nextButton; }
    IconButton& getPrevButton() noexcept                { return prevButton; }
    juce::TextButton& getPresetLabel() noexcept         { return presetLabel; }

    void resized() override;
    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void buttonClicked (juce::Button* button) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override     { refresh(); }
    void parentHierarchyChanged() override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void componentMovedOrResized (juce::Component& component, bool wasMoved, bool wasResized) override;

    bool isInterestedInItems (GrandvoTreeItemDragAndDropComponent& payload) override;
    void itemsDropped (int x, int y, GrandvoTreeItemDragAndDropComponent& payload) override;

private:
    void loadFile (const juce::File& file);
    void showSnapshotMenu (bool deleteChosen);
    core::TarqHistory* beginTransaction (const juce::String& name);

    frame::PresetListListener* extraListener;
    std::unique_ptr<SnapshotListGUI> snapshotList;
    IconButton snapshotButton { "snapshot" };
    IconButton loadButton { "load" };
    IconButton saveButton { "save" };
    IconButton nextButton { "right" };
    IconButton prevButton { "left" };
    juce::TextButton presetLabel;
    juce::WeakReference<frame::PresetListBase> presetList;
    juce::WeakReference<core::TarqHistory> history;
    bool isDraggingOut = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetListGUI)
};

} // namespace tarq::gui
