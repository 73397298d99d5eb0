// SPDX-License-Identifier: GPL-3.0-or-later
#include "ListAndEditor.h"

#include "AudioItemEditor.h"
#include "ListComp.h"
#include "TobbelLook.h"

#include "Tarqlib/core/HistorySource.h"
#include "Tarqlib/core/List.h"

namespace tarq::gui
{

// Joins a list view and an item editor in one stretcher and keeps them in step with the model
// through a single change callback. The constructor registers with the list's selection, and
// setEmptyHint() also registers with the list itself, so that the hint follows the item count. The
// callback ignores its sender and updates both the editor's and the hint's visibility. The list is
// held weakly and both children through safe pointers, so they are checked for null before use.
struct ListAndEditor::EmptyHint : public juce::Component
{
    EmptyHint (ListAndEditor& ownerToUse, const juce::String& helpText, const juce::String& buttonText)
        : owner (ownerToUse), button (buttonText)
    {
        text.setText (helpText, juce::dontSendNotification);
        text.setJustificationType (juce::Justification::centred);
        text.setMinimumHorizontalScale (1.0f);
        addAndMakeVisible (text);
        addAndMakeVisible (button);
        button.onClick = [this] { owner.addItem(); };
    }

    void resized() override
    {
        // The block is three and a half rows high: with a rowHeight of 20 it takes 70, split into
        // 40 for the text, a gap of 10 and 20 for the button.
        const int row = TobbelLook::getInstance()->rowHeight;
        auto area = getLocalBounds().withSizeKeepingCentre (getWidth(), 3 * row + row / 2);
        text.setBounds (area.removeFromTop (2 * row));
        area.removeFromTop (row / 2);
        button.setBounds (area.withSizeKeepingCentre (juce::jmin (getWidth(), 6 * TobbelLook::getInstance()->widthUnit), row));
    }

    ListAndEditor& owner;
    juce::Label text;
    juce::TextButton button;
};

ListAndEditor::ListAndEditor (routing::AudioItemList& shownList)
    : SimpleStrecher (false, false), list (&shownList)
{
    shownList.getSelection().addChangeListener (this);

    auto view = std::make_unique<ListCompViewPort> (shownList, orientation);
    // The pointer is kept before the move gives the view away.
    listView = view.get();
    addComponent (std::move (view), -0.1, -0.9, -0.7, true, false);

    auto panel = std::make_unique<AudioItemListEditorComp> (&shownList);
    editor = panel.get();
    addComponent (std::move (panel), -0.1, -0.9, -0.3, false, true);

    // Called directly so that the editor starts hidden when nothing is selected, without waiting
    // for a change message.
    changeListenerCallback (nullptr);
}

ListAndEditor::~ListAndEditor()
{
    if (auto* l = list.get())
    {
        l->getSelection().removeChangeListener (this);
        // Harmless when no hint was ever set, as removing an unregistered listener does nothing.
        l->removeChangeListener (this);
    }
}

void ListAndEditor::setEmptyHint (const juce::String& helpText, const juce::String& buttonText)
{
    auto* l = list.get();

    if (l == nullptr)
        return;

    // Registers with the first hint; a later call just replaces the hint component.
    if (emptyHint == nullptr)
        l->addChangeListener (this);

    emptyHint = std::make_unique<EmptyHint> (*this, helpText, buttonText);
    addChildComponent (*emptyHint);
    emptyHint->setAlwaysOnTop (true);
    // The hint was added after the last layout and has no bounds yet; it also stays hidden until
    // updateEmptyHint() has looked at the item count.
    resized();
    updateEmptyHint();
}

juce::Component* ListAndEditor::getEmptyHint() const
{
    return emptyHint.get();
}

void ListAndEditor::addItem()
{
    // A list that is gone or is not a core::List fails the cast, and then no undo transaction is
    // begun either.
    if (auto* l = dynamic_cast<core::List*> (list.get()))
        l->addNewItem (core::HistorySource::beginNewTransaction ("add item", this));
}

void ListAndEditor::updateEmptyHint()
{
    if (emptyHint != nullptr)
    {
        auto* l = list.get();
        // A deleted list hides the hint, since its button would have nothing to add to.
        emptyHint->setVisible (l != nullptr && l->getNumItems() == 0);
    }
}

void ListAndEditor::resized()
{
    SimpleStrecher::resized();

    if (emptyHint != nullptr)
        emptyHint->setBounds (getLocalBounds());
}

void ListAndEditor::setIDs (const juce::String& name)
{
    setComponentID (name);

    if (auto* e = editor.getComponent())
        e->setComponentID (name + ".Editor");

    if (auto* v = listView.getComponent())
        v->setComponentID (name + ".List");
}

ListCompViewPort* ListAndEditor::getListView() const
{
    return dynamic_cast<ListCompViewPort*> (listView.getComponent());
}

AudioItemListEditorComp* ListAndEditor::getEditor() const
{
    return dynamic_cast<AudioItemListEditorComp*> (editor.getComponent());
}

void ListAndEditor::changeListenerCallback (juce::ChangeBroadcaster*)
{
    auto* l = list.get();
    auto* e = editor.getComponent();

    if (orientation == 1 && l != nullptr && e != nullptr)
        e->setVisible (l->getSelection().getNumSelected() > 0);

    updateEmptyHint();
}

} // namespace tarq::gui
