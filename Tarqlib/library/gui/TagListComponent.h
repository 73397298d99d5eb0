// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/gui/DropTargets.h"
#include "Tarqlib/gui/IconButton.h"
#include "Tarqlib/gui/NamableObjectLabel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace tarq::library
{

class Tag;
class TagGrit;
class Tagomat;

/** One cell of the tag grid: the tag's counts ("selected/all", half transparent when none of
    the current results carries it), its name and the button that puts it on or takes it off
    the selected results. A release without movement selects the tag for the search (Shift,
    Ctrl, the right or the middle button toggle it); a drag drags the tag; a tag dropped on
    another swaps their places ("flip tags"); library items dropped on it are stored under it,
    files from the system imported with it. A rename through the label is one "rename tag" step.

    Cells are rebound to another row's tag instead of being made anew, and read the assignment
    state from the one pass the results make per selection change. The tag, the grid and the
    library are held weakly. [message thread]
*/
class TagListComponent : public juce::Component,
                         public gui::GrandvoDragAndDropTarget,
                         private juce::ChangeListener,
                         private juce::Label::Listener,
                         private juce::Button::Listener
{
public:
    explicit TagListComponent (Tag* tag);
    ~TagListComponent() override;

    /** Shows another tag (or none). */
    void setTag (Tag* tag);
    Tag* getTag() const;

    juce::Label& getCountLabel() noexcept               { return countLabel; }
    juce::Label* getNameLabel() const noexcept          { return nameLabel.get(); }
    gui::IconButton& getAssignButton() noexcept         { return assignButton; }

    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

    bool isInterestedInItems (gui::GrandvoTreeItemDragAndDropComponent& payload) override;
    void itemsDropped (int x, int y, gui::GrandvoTreeItemDragAndDropComponent& payload) override;
    bool isInterestedInFileDrag (const juce::StringArray&) override  { return true; }
    void filesDropped (const juce::StringArray& files, int x, int y) override;

private:
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void labelTextChanged (juce::Label* label) override;
    void buttonClicked (juce::Button* button) override;
    void showState (bool assignment, bool counts);
    void listenTo (Tagomat* library, TagGrit* grid);

    gui::IconButton assignButton { "empty" };
    juce::Label countLabel;
    std::unique_ptr<gui::NamableObjectLabel> nameLabel;
    juce::WeakReference<Tag> tag;
    juce::WeakReference<TagGrit> grid;
    juce::WeakReference<Tagomat> library;
    bool dragStarted = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TagListComponent)
};

} // namespace tarq::library
