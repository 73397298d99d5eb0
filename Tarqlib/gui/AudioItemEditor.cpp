// SPDX-License-Identifier: GPL-3.0-or-later
#include "AudioItemEditor.h"

#include "AudioItemComp.h"
#include "TobbelLook.h"

namespace tarq::gui
{

// Shows one item's editor in a viewport and keeps editor and panel sizes in step. update() asks
// getItemToEdit() for the item, finds or makes its editor, then either takes on the editor's size
// or lets resized() fit the editor to the panel. Items, list and editorItem are held weakly, while
// the editor itself is owned here and only lent to the viewport. The list version calls update()
// when its list is set and whenever that list's selection reports a change.
AudioItemEditor::AudioItemEditor()
{
    setScrollBarsShown (false, false, false, false);
    setInterceptsMouseClicks (false, true);
}

AudioItemEditor::~AudioItemEditor()
{
    // The watcher is declared after the editor and so is destroyed first; the editor must not
    // still hold a pointer to it when it goes.
    if (editor != nullptr)
        editor->removeComponentListener (&editorWatcher);

    setViewedComponent (nullptr, false);
}

bool AudioItemEditor::isShowingNothing() const
{
    auto* l = list.get();
    return l == nullptr || l->getSelection().getNumSelected() == 0 || item == nullptr;
}

void AudioItemEditor::update()
{
    auto* toEdit = getItemToEdit();

    if (toEdit == nullptr)
    {
        // Only the item is dropped. The hidden editor and editorItem stay, so selecting the same
        // item again brings the old editor back.
        item = nullptr;

        if (editor != nullptr)
            editor->setVisible (false);

        repaint();
        return;
    }

    if (toEdit != item.get() || editor == nullptr)
    {
        item = toEdit;

        // The editor made for this item is its own again; another item may take it over.
        if (editor == nullptr || (toEdit != editorItem.get() && ! toEdit->canReuseEditor (*editor)))
        {
            if (editor != nullptr)
                editor->removeComponentListener (&editorWatcher);

            // The viewport must let go before the assignment below deletes the old editor; false
            // means that it never deletes the component itself.
            setViewedComponent (nullptr, false);
            editor = toEdit->createEditor();
            editorItem = toEdit;

            if (editor != nullptr)
                editor->addComponentListener (&editorWatcher);
        }

        // A row used as an editor then works on the selection of the shown list instead of its
        // item's own list.
        if (auto* row = dynamic_cast<AudioItemCompLight*> (editor.get()))
            row->setList (list.get());

        if (editor != nullptr)
            setViewedComponent (editor.get(), false);
    }

    if (editor != nullptr)
        editor->setVisible (true);

    repaint();

    if (editor != nullptr && ((followContentHeight && editor->getHeight() != getHeight())
                               || (followContentWidth && editor->getWidth() != getWidth())))
    {
        // A changed size makes JUCE call resized(), which lays out the editor, hence the return.
        setBounds (getX(), getY(), followContentWidth ? editor->getWidth() : getWidth(),
                   followContentHeight ? editor->getHeight() : getHeight());
        return;
    }

    resized();
}

void AudioItemEditor::resized()
{
    juce::Viewport::resized();

    if (editor == nullptr || getWidth() <= 0 || getHeight() <= 0)
        return;

    // Unless kept, the height is the panel's less a visible scroll bar: 100 with a bar of 8 gives
    // 92.
    const auto h = keepContentHeight ? editor->getHeight()
                                     : getHeight() - (getHorizontalScrollBar().isVisible() ? getScrollBarThickness() : 0);
    const auto w = keepContentWidth ? editor->getWidth()
                                    : getWidth() - (getVerticalScrollBar().isVisible() ? getScrollBarThickness() : 0);
    editor->setBounds (0, 0, w, h);
}

void AudioItemEditor::followEditorSize()
{
    if (editor == nullptr)
        return;

    const auto h = followContentHeight ? editor->getHeight() : getHeight();
    const auto w = followContentWidth ? editor->getWidth() : getWidth();

    if (w == getWidth() && h == getHeight())
        resized();
    else
        setBounds (getX(), getY(), w, h);
}

void AudioItemEditor::childBoundsChanged (juce::Component* child)
{
    juce::Viewport::childBoundsChanged (child);

    if (child == editor.get())
        followEditorSize();
}

void AudioItemEditor::paintOverChildren (juce::Graphics& g)
{
    g.setColour (juce::Colours::black);
    g.drawRoundedRectangle (getLocalBounds().toFloat(), 5.0f, 1.0f);
    g.setColour (TobbelLook::getInstance()->textColour);

    if (isShowingNothing())
        g.drawFittedText ("nothing selected", getLocalBounds(), juce::Justification::centred, 2);
}

//==============================================================================
AudioItemListEditorComp::AudioItemListEditorComp (core::ListReadInterface* shownList)
{
    setList (shownList);
}

AudioItemListEditorComp::~AudioItemListEditorComp()
{
    setList (nullptr);
}

void AudioItemListEditorComp::setList (core::ListReadInterface* newList)
{
    // The old list may already be gone; then there is nothing to unregister from.
    if (auto* old = list.get())
        old->getSelection().removeChangeListener (this);

    list = newList;

    if (newList != nullptr)
        newList->getSelection().addChangeListener (this);

    // The new list's existing selection sends no message, so it is read here.
    update();
}

routing::AudioItem* AudioItemListEditorComp::getItemToEdit()
{
    auto* l = list.get();

    if (l == nullptr || l->getSelection().getNumSelected() == 0)
        return nullptr;

    auto& selection = l->getSelection();
    // With three items selected this takes index 2. An item that is not an AudioItem gives null,
    // so the editor is hidden.
    return dynamic_cast<routing::AudioItem*> (selection.getSelectedItem (selection.getNumSelected() - 1));
}

} // namespace tarq::gui
