// SPDX-License-Identifier: GPL-3.0-or-later
#include "TagListComponent.h"

#include "Tarqlib/library/Tag.h"
#include "Tarqlib/library/TagGrit.h"
#include "Tarqlib/library/Tagomat.h"

#include "Tarqlib/core/HistorySource.h"
#include "Tarqlib/routing/AudioItem.h"
#include "Tarqlib/core/TarqHistory.h"
#include "Tarqlib/gui/DragAndDrop.h"
#include "Tarqlib/gui/TobbelLook.h"

namespace tarq::library
{

// Shows one tag with its counts and assign button, and lets the user select, rename, drag and drop
// onto it. setTag() binds the cell and, through listenTo(), registers it with the tag's library
// and grid; their change messages then come to changeListenerCallback(), which refreshes only the
// affected parts. Tag, library and grid are held weakly, so each handler checks what it needs
// first. Drops become either an import linked to this tag or a swap with another tag. Unbinding
// needs both setTag() and listenTo() with null, as the destructor does.
TagListComponent::TagListComponent (Tag* tagToShow)
    : GrandvoDragAndDropTarget (static_cast<juce::Component&> (*this))
{
    setComponentID ("Tag");
    // The four-way move cursor stands for the dragging hand, as during the drag itself: JUCE
    // decodes the hand from GIF data with a decoder that reads outside its table on Linux.
    setMouseCursor (juce::MouseCursor::UpDownLeftRightResizeCursor);
    setWantsKeyboardFocus (false);

    assignButton.setComponentID ("TagAssign");
    assignButton.setWantsKeyboardFocus (false);
    assignButton.addListener (this);

    countLabel.setComponentID ("TagCount");
    countLabel.setJustificationType (juce::Justification::centredRight);
    countLabel.setWantsKeyboardFocus (false);
    countLabel.setColour (juce::Label::textColourId, gui::TobbelLook::getInstance()->textColour);
    // Presses on the count reach the cell's mouse handlers, so they select and drag like presses
    // on the cell itself. The assign button gets no such listener, so clicking it leaves the tag
    // selection alone.
    countLabel.addMouseListener (this, true);

    addAndMakeVisible (countLabel);
    addAndMakeVisible (assignButton);
    // Last, because showing a tag writes to the count label and the assign button.
    setTag (tagToShow);
}

TagListComponent::~TagListComponent()
{
    // Clearing the tag leaves the listeners on the library and the grid in place, so the second
    // call takes those away.
    setTag (nullptr);
    listenTo (nullptr, nullptr);
    countLabel.removeMouseListener (this);
}

Tag* TagListComponent::getTag() const
{
    return tag.get();
}

// Moves the cell's change listeners from the old library and grid to the new ones. Binding to
// another tag of the same library passes the same pair again, and the registrations then stay as
// they are.
void TagListComponent::listenTo (Tagomat* newLibrary, TagGrit* newGrid)
{
    if (newLibrary != library.get() || library == nullptr)
    {
        if (auto* old = library.get())
            old->getResults().getSelectedItemSet().removeChangeListener (this);

        library = newLibrary;

        if (newLibrary != nullptr)
            newLibrary->getResults().getSelectedItemSet().addChangeListener (this);
    }

    if (newGrid != grid.get() || grid == nullptr)
    {
        if (auto* old = grid.get())
        {
            old->getSelection().removeChangeListener (this);
            old->getSelectedCounts().removeChangeListener (this);
        }

        grid = newGrid;

        if (newGrid != nullptr)
        {
            newGrid->getSelection().addChangeListener (this);
            newGrid->getSelectedCounts().addChangeListener (this);
        }
    }
}

void TagListComponent::setTag (Tag* newTag)
{
    // The label's presence is compared as well, because a deleted tag also reads as null here.
    // Clearing such a cell must go on and remove the label that was made for the deleted tag.
    if (newTag == tag.get() && (newTag != nullptr) == (nameLabel != nullptr))
        return;

    if (auto* old = tag.get())
        old->removeChangeListener (this);

    if (nameLabel != nullptr)
        nameLabel->removeMouseListener (this);

    nameLabel.reset();
    tag = newTag;

    if (newTag == nullptr)
        return;

    // Must come before showState(), which takes the counts from the grid set here.
    if (auto* owner = newTag->getLibrary())
        listenTo (owner, &owner->getTagGrit());

    // The label reports the typed text only: the cell's undoable "rename tag" renames, so the
    // step records the name the tag had before.
    nameLabel = std::make_unique<gui::NamableObjectLabel> (*newTag);
    nameLabel->setComponentID ("TagName");
    nameLabel->removeListener (newTag);
    nameLabel->addListener (this);
    // Presses on the name must reach the cell too, so that it can be selected and dragged by its
    // name.
    nameLabel->addMouseListener (this, true);
    nameLabel->setColour (juce::Label::textColourId, gui::TobbelLook::getInstance()->textColour);
    addAndMakeVisible (*nameLabel);
    newTag->addChangeListener (this);

    showState (true, true);
    // The new label has no bounds yet, and the cell's own size has not changed, so nothing else
    // would lay it out.
    resized();
}

//==============================================================================
void TagListComponent::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    auto* shown = tag.get();

    if (shown == nullptr)
        return;

    // A change of the tag refreshes both parts, the selected items only the assign icon, and the
    // selected counts only the numbers. A change of the tag selection sets neither flag, but
    // showState() still repaints, and paint() reads the selection afresh.
    auto* owner = library.get();
    auto* tagSource = static_cast<juce::ChangeBroadcaster*> (shown);
    const bool assignment = source == tagSource || (owner != nullptr && source == &owner->getResults().getSelectedItemSet());
    const bool counts = source == tagSource || (grid != nullptr && source == &grid->getSelectedCounts());
    showState (assignment, counts);
}

void TagListComponent::showState (bool assignment, bool counts)
{
    auto* shown = tag.get();

    if (shown == nullptr)
        return;

    if (assignment)
        assignButton.setIconName (shown->getCheckStateName());

    if (counts)
    {
        if (auto* g = grid.get())
        {
            const int id = shown->getTagId();
            const int selectedCount = g->getSelectedCounts().getCount (id);
            const int allCount = g->getAllCounts().getCount (id);
            // The number within the selected set stands before the overall one, as in "2/10". A
            // tag with "0/10" is dimmed to half opacity, the whole cell included.
            const auto text = juce::String (selectedCount) + "/" + juce::String (allCount);
            countLabel.setText (text, juce::dontSendNotification);
            countLabel.setTooltip (text);
            setAlpha (selectedCount > 0 ? 1.0f : 0.5f);
        }
    }

    repaint();
}

//==============================================================================
void TagListComponent::paint (juce::Graphics& g)
{
    auto* shown = tag.get();

    if (shown == nullptr)
        return;

    const auto& look = *gui::TobbelLook::getInstance();
    g.fillAll (look.baseColour.withMultipliedBrightness (0.5f));

    // The highlight depends on the grid's tag selection, not on whether the selected items carry
    // the tag; the assign icon stands for that.
    if (grid != nullptr && grid->getSelection().isSelected (shown->getTagId()))
        g.fillAll (look.highlightColour);
    else
        gui::TobbelLook::fillRoundedBox (g, 0.0f, 0.0f, (float) getWidth(), (float) getHeight(), look.baseColour, 0.0f);
}

void TagListComponent::paintOverChildren (juce::Graphics& g)
{
    // Drawn after the children so that the label and the button do not hide the drop marks.
    if (tag != nullptr)
        paintDropAreas (g);

    gui::TobbelLook::getInstance()->drawGradientBox (g, 0.0f, 0.0f, (float) getWidth(), (float) getHeight(),
                                                     10.0f, 0.0f, juce::Colour (0x00ffffff));
}

void TagListComponent::resized()
{
    const int h = gui::TobbelLook::getInstance()->rowHeight, w = getWidth();
    // The count takes three row heights, the button one and the name the rest: with w = 200 and h
    // = 24 the name starts at 72 and is 104 wide.
    countLabel.setBounds (0, 0, 3 * h, h);
    assignButton.setBounds (w - h, 0, h, h);

    if (nameLabel != nullptr)
        nameLabel->setBounds (3 * h, 0, juce::jmax (0, w - 4 * h), h);
}

//==============================================================================
void TagListComponent::mouseDown (const juce::MouseEvent&)
{
    // A press selects nothing yet, since it may become a drag; mouseUp() decides.
    dragStarted = false;
}

void TagListComponent::mouseDrag (const juce::MouseEvent& e)
{
    auto* shown = tag.get();

    // Only the left button drags, once per press, and not while the name is being edited, where
    // moving the mouse belongs to the text editor.
    if (shown == nullptr || dragStarted || ! e.mods.isLeftButtonDown()
        || juce::roundToInt (e.getDistanceFromDragStart()) == 0
        || (nameLabel != nullptr && nameLabel->isBeingEdited()))
        return;

    auto* payload = gui::GrandvoTreeItemDragAndDropComponent::getInstance();

    if (payload == nullptr)
        return;

    dragStarted = true;
    payload->startDragOf (*this, core::HistorySource::findHistory (this), e.mods,
                          [shown] (auto& p) { p.addItem (*shown); });
}

void TagListComponent::mouseUp (const juce::MouseEvent& e)
{
    auto* shown = tag.get();
    auto* g = grid.get();

    // Only a release without movement counts as a click. The flag is needed besides the distance,
    // because a drag may end exactly where it began.
    if (shown == nullptr || g == nullptr || dragStarted || juce::roundToInt (e.getDistanceFromDragStart()) != 0)
    {
        dragStarted = false;
        return;
    }

    auto& selection = g->getSelection();
    const int id = shown->getTagId();

    // A modified, right or middle click toggles this tag alone; a plain click replaces the
    // selection. With tags 3 and 5 selected, a Ctrl click on 5 leaves 3, while a plain click on 5
    // leaves 5.
    if (e.mods.isShiftDown() || e.mods.isCtrlDown() || e.mods.isRightButtonDown() || e.mods.isMiddleButtonDown())
    {
        if (selection.isSelected (id))
            selection.deselect (id);
        else
            selection.addToSelection (id);
    }
    else
    {
        selection.selectOnly (id);
    }
}

void TagListComponent::buttonClicked (juce::Button* button)
{
    if (auto* shown = tag.get(); shown != nullptr && button == &assignButton)
        shown->toggleOnSelection();
}

void TagListComponent::labelTextChanged (juce::Label* label)
{
    auto* shown = tag.get();

    // An unchanged name ends here, so that closing the editor without an edit adds no undo step.
    if (shown == nullptr || label != nameLabel.get() || label->getText() == shown->getName())
        return;

    // The cell does not rename the tag itself: it changes a copy and gives both to the action.
    Tag renamed (*shown);
    renamed.setName (label->getText());
    auto change = std::make_unique<Tag::UndoableChange> (*shown, renamed);

    if (auto* history = core::HistorySource::findHistory (this))
    {
        history->beginNewTransaction ("rename tag");
        // The history owns the action from here on; without a history the unique_ptr deletes it
        // after it has run.
        history->perform (change.release());
    }
    else
    {
        change->perform();
    }
}

//==============================================================================
bool TagListComponent::isInterestedInItems (gui::GrandvoTreeItemDragAndDropComponent& payload)
{
    auto* shown = tag.get();

    if (shown == nullptr)
        return false;

    // The cell's own tag does not count, since a tag cannot be swapped with itself. A single other
    // tag is enough to accept the drag.
    for (auto* dragged : payload.getDraggedObjects<Tag>())
        if (dragged != shown)
            return true;

    return ! payload.getDraggedObjects<routing::TaggedItemSource>().isEmpty()
        || ! payload.getDraggedObjects<routing::TaggedItemBase>().isEmpty();
}

// Items take precedence over tags: if the drag yields any entries they are linked to this tag, and
// only a drag without them can swap two tags.
void TagListComponent::itemsDropped (int, int, gui::GrandvoTreeItemDragAndDropComponent& payload)
{
    auto* shown = tag.get();
    auto* owner = library.get();

    if (shown == nullptr || owner == nullptr)
        return;

    // Every dragged item is stored and linked, as one job.
    juce::Array<Tagomat::ImportEntry> entries;

    auto add = [&entries] (const routing::TaggedItemBase& item)
    {
        // An item without a name of its own is listed under its file name, so a path ending in
        // "drums/kick.wav" gives "kick.wav".
        auto* named = dynamic_cast<const core::NamedObject*> (&item);
        const auto name = named != nullptr ? named->getName() : juce::File (item.getFilePath()).getFileName();
        entries.add ({ name, item.getLibraryTypeName(), item.getFilePath() });
    };

    // Oldest first, as they were added to the drag.
    auto sources = payload.getDraggedObjects<routing::TaggedItemSource>();

    // The list is walked backwards to get the oldest first. A source may yield nothing and is then
    // passed over; the entry keeps the name, type and path, so the made item need not outlast this
    // step.
    for (int i = sources.size(); --i >= 0;)
        if (auto made = sources.getUnchecked (i)->createTaggedItem())
            add (*made);

    auto items = payload.getDraggedObjects<routing::TaggedItemBase>();

    for (int i = items.size(); --i >= 0;)
        if (dynamic_cast<routing::TaggedItemSource*> (items.getUnchecked (i)) == nullptr)
            add (*items.getUnchecked (i));

    if (! entries.isEmpty())
    {
        owner->addItemsToTag (entries, { shown->getTagId() });
        return;
    }

    // A dragged audio item that gave no entry ends the drop here, so it cannot turn into a swap of
    // tags.
    if (! payload.getDraggedObjects<routing::AudioItem>().isEmpty())
        return;

    Tag* dragged = nullptr;

    // Keeps the first tag that is not this one; further dragged tags do not replace it.
    for (auto* candidate : payload.getDraggedObjects<Tag>())
        if (candidate != shown)
            dragged = dragged != nullptr ? dragged : candidate;

    if (dragged != nullptr)
        Tag::flip (*shown, *dragged, core::HistorySource::findHistory (this));
}

void TagListComponent::filesDropped (const juce::StringArray& files, int, int)
{
    // Both must still exist. The tag's id goes along with the files, so the import can link them
    // to this tag.
    if (auto* shown = tag.get())
        if (auto* owner = library.get())
            owner->addFiles (files, { shown->getTagId() });
}

} // namespace tarq::library
