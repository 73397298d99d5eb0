// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "DropTargets.h"
#include "IconButton.h"
#include "MuteSoloButtons.h"
#include "NamableObjectLabel.h"

#include "Tarqlib/core/ListReadInterface.h"
#include "Tarqlib/routing/AudioItem.h"
#include "Tarqlib/routing/AudioItemList.h"

namespace tarq::gui
{

/** What a list view tells the rows inside it: the list whose selection they use and whether its
    rows stand one below the other (orientation 0) or side by side (1). */
class RowContainer
{
public:
    virtual ~RowContainer() = default;
    virtual core::ListReadInterface* getRowList() = 0;
    virtual int getOrientation() const = 0;
};

/** The plain row of a list item: its name, a delete button, the selection painting and the
    selection rules of mouse and arrow keys. Holds its item weakly. [message thread] */
class AudioItemCompLight : public juce::Component,
                           public juce::ChangeListener,
                           public juce::Button::Listener
{
public:
    explicit AudioItemCompLight (core::ListItem& item);
    ~AudioItemCompLight() override;

    /** The list whose selection the row uses (the list view's); null: the item's own list. */
    void setList (core::ListReadInterface* list);

    /** The selection the row works on (see setList). */
    juce::SelectedItemSet<core::ListItem*>& getSelection() const;

    /** A selection change for one item: shift makes it the last selected, command toggles it,
        otherwise it becomes the only one. */
    virtual void selectWithModifiers (core::ListItem* item, juce::ModifierKeys mods);

    bool isSelected() const;
    bool isLastSelected() const;

    core::ListItem* getPreviousItem() const;
    core::ListItem* getNextItem() const;

    core::ListItem* getItem() const                     { return item.get(); }
    NamableObjectLabel* getNameLabel() const            { return nameLabel.get(); }
    IconButton& getDeleteButton() noexcept              { return deleteButton; }

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void buttonClicked (juce::Button* button) override;
    void parentHierarchyChanged() override;
    void resized() override;
    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    bool keyPressed (const juce::KeyPress& key) override;

protected:
    core::ListReadInterface* getNavigationList() const;
    bool pressWasOnSlider (const juce::MouseEvent& e) const;

    juce::WeakReference<core::ListItem> item;
    juce::WeakReference<core::List> itemList;
    juce::WeakReference<core::ListReadInterface> selectionList;
    std::unique_ptr<NamableObjectLabel> nameLabel;
    IconButton deleteButton { "delete" };
    bool mouseDownResult = false;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioItemCompLight)
};

/** The full row of an audio item: mute and solo buttons, dragging the item, "drop before" and
    "drop after" areas, and the item menu (remove, duplicate, insert new before or after).
    [message thread] */
class AudioItemComp : public AudioItemCompLight,
                      public GrandvoDragAndDropTarget
{
public:
    explicit AudioItemComp (routing::AudioItem& item);
    ~AudioItemComp() override;

    /** Adds the menu entries from id base + 1. */
    virtual void showItemMenu (juce::PopupMenu& menu, int base);

    /** Carries out a chosen entry (ids without base). */
    virtual void performItemMenuCommand (int id);

    /** Shows the item menu through the user-choice service and acts on the choice. */
    void openItemMenu();

    /** Whether the item may be removed now: it is removable and its list holds more than its minimum. */
    bool canRemoveItem() const;

    routing::AudioItem* getAudioItem() const            { return audioItem.get(); }
    MuteButton& getMuteButton() noexcept                { return muteButton; }
    SoloButton& getSoloButton() noexcept                { return soloButton; }

    void resized() override;
    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void buttonClicked (juce::Button* button) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    bool isInterestedInItems (GrandvoTreeItemDragAndDropComponent& payload) override;
    void itemsDropped (int x, int y, GrandvoTreeItemDragAndDropComponent& payload) override;

    /** Installs the row as the one that audio items make for their lists. */
    static void installAsRowMaker();

private:
    void updateDeleteButton();
    void insertNewItem (int offset);

    juce::WeakReference<routing::AudioItem> audioItem;
    juce::WeakReference<routing::AudioItemList> audioItemList;
    MuteButton muteButton;
    SoloButton soloButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioItemComp)
};

} // namespace tarq::gui
