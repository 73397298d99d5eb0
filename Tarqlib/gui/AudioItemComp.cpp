// SPDX-License-Identifier: GPL-3.0-or-later
#include "AudioItemComp.h"

#include "DragAndDrop.h"
#include "ParameterSlider.h"
#include "SVGIcon.h"
#include "TobbelLook.h"
#include "UserChoices.h"

#include "Tarqlib/core/HistorySource.h"
#include "Tarqlib/core/List.h"
#include "Tarqlib/core/TarqHistory.h"

namespace tarq::gui
{

namespace
{
    juce::SelectedItemSet<core::ListItem*>& emptySelection()
    {
        static juce::SelectedItemSet<core::ListItem*> none;
        return none;
    }

    std::unique_ptr<juce::Drawable> menuIcon (const juce::String& id)
    {
        auto* icons = SVGIcon::getInstance();
        const auto& look = *TobbelLook::getInstance();
        return icons != nullptr ? icons->createIcon (id, look.rowHeight, look.textColour) : nullptr;
    }

    enum MenuIds { removeId = 1, duplicateId = 4, beforeId = 5, afterId = 6 };
}

AudioItemCompLight::AudioItemCompLight (core::ListItem& listItem)
    : item (&listItem), itemList (listItem.getList())
{
    if (auto* namable = dynamic_cast<core::NamableObject*> (&listItem))
    {
        nameLabel = std::make_unique<NamableObjectLabel> (*namable);
        nameLabel->setJustificationType (juce::Justification::centred);
        nameLabel->setWantsKeyboardFocus (false);
        nameLabel->setMouseClickGrabsKeyboardFocus (false);
        nameLabel->addMouseListener (this, true);
        addAndMakeVisible (*nameLabel);
        setName (namable->getName());
    }

    addAndMakeVisible (deleteButton);
    deleteButton.addListener (this);
    setWantsKeyboardFocus (true);

    if (auto* broadcaster = dynamic_cast<juce::ChangeBroadcaster*> (&listItem))
        broadcaster->addChangeListener (this);

    if (auto* l = itemList.get())
        l->getSelection().addChangeListener (this);
}

AudioItemCompLight::~AudioItemCompLight()
{
    if (auto* i = item.get())
        if (auto* broadcaster = dynamic_cast<juce::ChangeBroadcaster*> (i))
            broadcaster->removeChangeListener (this);

    if (auto* l = itemList.get())
        l->getSelection().removeChangeListener (this);

    if (auto* s = selectionList.get())
        s->getSelection().removeChangeListener (this);

    deleteButton.removeListener (this);
}

void AudioItemCompLight::setList (core::ListReadInterface* list)
{
    if (list == selectionList.get())
        return;

    if (auto* old = selectionList.get())
        old->getSelection().removeChangeListener (this);

    selectionList = list;

    if (list != nullptr)
    {
        list->getSelection().addChangeListener (this);
        changeListenerCallback (&list->getSelection());
    }
}

juce::SelectedItemSet<core::ListItem*>& AudioItemCompLight::getSelection() const
{
    if (auto* s = selectionList.get())
        return s->getSelection();

    if (auto* i = item.get())
        if (auto* l = i->getList())
            return l->getSelection();

    if (auto* l = itemList.get())
        return l->getSelection();

    return emptySelection();
}

core::ListReadInterface* AudioItemCompLight::getNavigationList() const
{
    if (auto* s = selectionList.get())
        return s;

    auto* i = item.get();
    return i != nullptr ? i->getList() : nullptr;
}

bool AudioItemCompLight::isSelected() const
{
    auto* i = item.get();
    return i != nullptr && getSelection().isSelected (i);
}

bool AudioItemCompLight::isLastSelected() const
{
    auto& selection = getSelection();
    return item != nullptr && selection.getNumSelected() > 0
        && selection.getSelectedItem (selection.getNumSelected() - 1) == item.get();
}

void AudioItemCompLight::selectWithModifiers (core::ListItem* target, juce::ModifierKeys mods)
{
    if (target == nullptr)
        return;

    auto& selection = getSelection();

    if (mods.isShiftDown())
    {
        selection.deselect (target);
        selection.addToSelection (target);
    }
    else if (mods.isCommandDown())
    {
        if (selection.isSelected (target))
            selection.deselect (target);
        else
            selection.addToSelection (target);
    }
    else
    {
        selection.selectOnly (target);
    }
}

core::ListItem* AudioItemCompLight::getPreviousItem() const
{
    auto* list = getNavigationList();
    auto* i = item.get();

    if (list == nullptr || i == nullptr || list->getNumItems() == 0)
        return nullptr;

    const auto n = list->getNumItems();
    return list->getItem ((list->indexOf (i) - 1 + n) % n);
}

core::ListItem* AudioItemCompLight::getNextItem() const
{
    auto* list = getNavigationList();
    auto* i = item.get();

    if (list == nullptr || i == nullptr || list->getNumItems() == 0)
        return nullptr;

    return list->getItem ((list->indexOf (i) + 1) % list->getNumItems());
}

void AudioItemCompLight::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (getWantsKeyboardFocus() && isEnabled() && isSelected() && source == &getSelection() && isShowing())
        grabKeyboardFocus();

    if (nameLabel != nullptr)
        setName (nameLabel->getText());

    repaint();
}

void AudioItemCompLight::buttonClicked (juce::Button* button)
{
    if (button != &deleteButton)
        return;

    if (auto* i = item.get(); i != nullptr && i->isRemovable())
        i->moveToTrash (core::HistorySource::beginNewTransaction ("remove " + getName(), this));
}

void AudioItemCompLight::parentHierarchyChanged()
{
    if (auto* container = dynamic_cast<RowContainer*> (getParentComponent()))
        setList (container->getRowList());
}

void AudioItemCompLight::resized()
{
    const auto h = getHeight();

    if (nameLabel != nullptr)
        nameLabel->setBounds (0, 0, juce::jmax (0, getWidth() - h), h);

    deleteButton.setBounds (juce::jmax (0, getWidth() - h), 0, h, h);
}

void AudioItemCompLight::paint (juce::Graphics& g)
{
    if (item == nullptr || ! isSelected())
        return;

    g.setColour (TobbelLook::getInstance()->highlightColour.withAlpha (isLastSelected() ? 0.5f : 0.25f));
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 5.0f);
}

bool AudioItemCompLight::pressWasOnSlider (const juce::MouseEvent& e) const
{
    for (auto* c = e.originalComponent; c != nullptr && c != this; c = c->getParentComponent())
        if (dynamic_cast<ParameterSlider*> (c) != nullptr)
            return true;

    return false;
}

void AudioItemCompLight::mouseDown (const juce::MouseEvent& e)
{
    bool clicksHere = true, clicksInside = true;
    getInterceptsMouseClicks (clicksHere, clicksInside);

    if (! clicksHere)
        return;

    if (pressWasOnSlider (e))
    {
        mouseDownResult = true;
        return;
    }

    if (auto* i = item.get(); i != nullptr && i->getList() != nullptr)
        mouseDownResult = getSelection().addToSelectionOnMouseDown (i, e.mods);
}

void AudioItemCompLight::mouseUp (const juce::MouseEvent& e)
{
    bool clicksHere = true, clicksInside = true;
    getInterceptsMouseClicks (clicksHere, clicksInside);
    auto* i = item.get();

    if (! clicksHere || (pressWasOnSlider (e) && e.mods.isCommandDown()) || i == nullptr || i->getList() == nullptr
         || juce::roundToInt (e.getDistanceFromDragStart()) != 0)
        return;

    auto& selection = getSelection();

    if (e.mods.isShiftDown() && ! mouseDownResult && selection.getNumSelected() > 1)
    {
        auto* list = i->getList();
        const auto a = list->indexOf (selection.getSelectedItem (selection.getNumSelected() - 2));
        const auto b = list->indexOf (selection.getSelectedItem (selection.getNumSelected() - 1));

        for (int index = juce::jmin (a, b); index <= juce::jmax (a, b); ++index)
            selectWithModifiers (list->getItem (index), e.mods);
    }

    selection.addToSelectionOnMouseUp (i, e.mods, false, mouseDownResult);

    if (isSelected() && ! isLastSelected())
    {
        selection.deselect (i);
        selection.addToSelection (i);
    }
}

bool AudioItemCompLight::keyPressed (const juce::KeyPress& key)
{
    auto* container = dynamic_cast<RowContainer*> (getParentComponent());

    if (container == nullptr || item == nullptr)
        return false;

    const auto sideBySide = container->getOrientation() == 1;
    const auto previousKey = sideBySide ? juce::KeyPress::leftKey : juce::KeyPress::upKey;
    const auto nextKey = sideBySide ? juce::KeyPress::rightKey : juce::KeyPress::downKey;

    if (key.getKeyCode() == previousKey)
        selectWithModifiers (getPreviousItem(), key.getModifiers());
    else if (key.getKeyCode() == nextKey)
        selectWithModifiers (getNextItem(), key.getModifiers());
    else
        return false;

    return true;
}

//==============================================================================
AudioItemComp::AudioItemComp (routing::AudioItem& audio)
    : AudioItemCompLight (audio),
      GrandvoDragAndDropTarget (static_cast<juce::Component&> (*this)),
      audioItem (&audio),
      audioItemList (dynamic_cast<routing::AudioItemList*> (audio.getList())),
      muteButton (&audio),
      soloButton (&audio)
{
    addAndMakeVisible (muteButton);
    addAndMakeVisible (soloButton);
    muteButton.addListener (this);
    soloButton.addListener (this);
    // Through the item, which stops listening when it is deleted before the row.
    static_cast<ContextEditorSource&> (audio).followPlacementOf (*this);
    addDropArea ("drop before", {});
    addDropArea ("drop after", {});

    if (auto* l = audioItemList.get())
        l->addChangeListener (this);

    updateDeleteButton();
}

AudioItemComp::~AudioItemComp()
{
    if (auto* a = audioItem.get())
        static_cast<ContextEditorSource&> (*a).detachFrom (*this);

    if (auto* l = audioItemList.get())
        l->removeChangeListener (this);

    muteButton.removeListener (this);
    soloButton.removeListener (this);
}

bool AudioItemComp::canRemoveItem() const
{
    auto* a = audioItem.get();

    if (a == nullptr || ! a->isRemovable())
        return false;

    auto* l = dynamic_cast<routing::AudioItemList*> (a->getList());
    return l == nullptr || l->getNumItems() > l->getMinimumItems();
}

void AudioItemComp::updateDeleteButton()
{
    deleteButton.setActive (canRemoveItem());
}

void AudioItemComp::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    updateDeleteButton();
    AudioItemCompLight::changeListenerCallback (source);
}

void AudioItemComp::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    dropAreas[0]->bounds = { 0, 0, w, h / 2 };
    dropAreas[1]->bounds = { 0, h / 2, w, h - h / 2 };
    muteButton.setBounds (0, 0, h, h);
    soloButton.setBounds (muteButton.getRight(), 0, h, h);

    if (nameLabel != nullptr)
        nameLabel->setBounds (soloButton.getRight(), 0, juce::jmax (0, w - h - soloButton.getRight()), h);

    deleteButton.setBounds (juce::jmax (soloButton.getRight(), w - h), 0, h, h);
}

void AudioItemComp::paint (juce::Graphics& g)
{
    if (audioItem != nullptr)
        AudioItemCompLight::paint (g);
}

void AudioItemComp::paintOverChildren (juce::Graphics& g)
{
    paintDropAreas (g);
}

void AudioItemComp::mouseDrag (const juce::MouseEvent& e)
{
    auto* a = audioItem.get();

    if (a == nullptr || pressWasOnSlider (e) || juce::roundToInt (e.getDistanceFromDragStart()) == 0)
        return;

    auto* payload = GrandvoTreeItemDragAndDropComponent::getInstance();

    if (payload == nullptr)
        return;

    payload->startDragOf (*this, core::HistorySource::findHistory (this), e.mods, [a] (auto& p) { p.addAudioItem (*a); });
}

void AudioItemComp::buttonClicked (juce::Button* button)
{
    auto* a = audioItem.get();

    if (a == nullptr)
        return;

    if (button == &muteButton || button == &soloButton)
    {
        if (! isSelected())
            return;

        // The mute changes of the whole selection join the click's "toggle mute" step.
        auto* history = core::HistorySource::findHistory (this);
        const auto selected = getSelection().getItemArray();

        for (auto* listItem : selected)
        {
            auto* other = dynamic_cast<routing::AudioItem*> (listItem);

            if (other == nullptr || other == a)
                continue;

            if (button == &muteButton && other->isMuted() != a->isMuted())
            {
                if (history != nullptr)
                    history->perform (new routing::UndoAbleMutoSoloChange (*other, a->isMuted()));
                else
                    other->setMuted (a->isMuted());

                other->sendMuteSoloChange();
            }
            else if (button == &soloButton && other->isSoloed() != a->isSoloed())
            {
                other->setSoloed (a->isSoloed());
                other->sendMuteSoloChange();
            }
        }

        return;
    }

    if (button == &deleteButton)
    {
        // As the menu's "remove": not for items that must stay or lists at their minimum.
        if (canRemoveItem())
            a->moveToTrash (core::HistorySource::beginNewTransaction ("remove", this));

        return;
    }

    AudioItemCompLight::buttonClicked (button);
}

void AudioItemComp::showItemMenu (juce::PopupMenu& menu, int base)
{
    auto* a = audioItem.get();

    if (a == nullptr)
        return;

    if (a->isRemovable())
        menu.addItem (base + removeId, "remove", canRemoveItem(), false, menuIcon ("delete"));

    menu.addItem (base + duplicateId, "duplicate", true, false, menuIcon ("duplicate"));
    menu.addSectionHeader ("insert new");
    menu.addItem (base + beforeId, "before", true, false, menuIcon ("top"));
    menu.addItem (base + afterId, "after", true, false, menuIcon ("bottom"));
}

void AudioItemComp::insertNewItem (int offset)
{
    auto* a = audioItem.get();
    auto* list = a != nullptr ? a->getList() : nullptr;

    if (list == nullptr)
        return;

    const auto index = list->indexOf (a) + offset;
    auto* history = core::HistorySource::beginNewTransaction ("insert item", this);

    // The move joins the same transaction, so a redo puts the item back at this index.
    if (auto* added = list->addNewItem (history))
        added->moveToList (list, index, history);
}

void AudioItemComp::performItemMenuCommand (int id)
{
    auto* a = audioItem.get();

    if (a == nullptr)
        return;

    switch (id)
    {
        case removeId:
            if (canRemoveItem())
                a->moveToTrash (core::HistorySource::beginNewTransaction ("remove " + a->getName(), this));
            break;

        case duplicateId:
            a->duplicate (dynamic_cast<routing::AudioItemList*> (a->getList()),
                          core::HistorySource::beginNewTransaction ("duplicate " + a->getName(), this));
            break;

        case beforeId:  insertNewItem (0); break;
        case afterId:   insertNewItem (1); break;
        default:        break;
    }
}

void AudioItemComp::openItemMenu()
{
    juce::PopupMenu menu;
    showItemMenu (menu, 0);
    juce::Component::SafePointer<AudioItemComp> safeThis (this);
    UserChoices::getCurrent().showMenu (menu, [safeThis] (int chosen)
    {
        if (safeThis != nullptr)
            safeThis->performItemMenuCommand (chosen);
    });
}

bool AudioItemComp::isInterestedInItems (GrandvoTreeItemDragAndDropComponent& payload)
{
    payload.setDropTargetComponent (this);
    auto* a = audioItem.get();
    return a != nullptr && a->isInterestedInDrag (payload);
}

void AudioItemComp::itemsDropped (int x, int y, GrandvoTreeItemDragAndDropComponent& payload)
{
    payload.setSourceHistory (core::HistorySource::findHistory (this));

    if (auto* a = audioItem.get())
        a->itemDropped (x, y, payload);
}

void AudioItemComp::installAsRowMaker()
{
    routing::AudioItem::setRowComponentMaker ([] (routing::AudioItem& audio) -> std::unique_ptr<juce::Component>
    {
        return std::make_unique<AudioItemComp> (audio);
    });
}

} // namespace tarq::gui
