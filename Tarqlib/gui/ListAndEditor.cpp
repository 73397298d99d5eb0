// SPDX-License-Identifier: GPL-3.0-or-later
#include "ListAndEditor.h"

#include "AudioItemEditor.h"
#include "ListComp.h"

namespace tarq::gui
{

ListAndEditor::ListAndEditor (routing::AudioItemList& shownList)
    : SimpleStrecher (false, false), list (&shownList)
{
    shownList.getSelection().addChangeListener (this);

    auto view = std::make_unique<ListCompViewPort> (shownList, orientation);
    listView = view.get();
    addComponent (std::move (view), -0.1, -0.9, -0.7, true, false);

    auto panel = std::make_unique<AudioItemListEditorComp> (&shownList);
    editor = panel.get();
    addComponent (std::move (panel), -0.1, -0.9, -0.3, false, true);

    changeListenerCallback (nullptr);
}

ListAndEditor::~ListAndEditor()
{
    if (auto* l = list.get())
        l->getSelection().removeChangeListener (this);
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
}

} // namespace tarq::gui
