// SPDX-License-Identifier: GPL-3.0-or-later
#include "ContextEditor.h"

#include "SimpleStrecher.h"

namespace tarq::gui
{

ContextEditor::ContextEditor (ContextEditorManager* managerToUse)
    : manager (managerToUse)
{
    if (managerToUse != nullptr)
        managerToUse->addChangeListener (this);

    update();
}

ContextEditor::~ContextEditor()
{
    if (auto* m = manager.get())
        m->removeChangeListener (this);

    editor.reset();
}

void ContextEditor::changeListenerCallback (juce::ChangeBroadcaster*)
{
    update();
}

void ContextEditor::resized()
{
    if (editor != nullptr)
        editor->setBounds (0, 0, getWidth(), getHeight());
}

void ContextEditor::setMinimumHeight (juce::Component& editorComponent, int height)
{
    editorComponent.getProperties().set ("minimumHeight", juce::jmax (0, height));
}

int ContextEditor::getMinimumHeight (const juce::Component& editorComponent)
{
    return (int) editorComponent.getProperties().getWithDefault ("minimumHeight", 0);
}

void ContextEditor::askForRoom (juce::Component& part, int height)
{
    auto* area = part.findParentComponentOfClass<ContextEditor>();

    if (area == nullptr || part.getHeight() < 1)
        return;

    const auto lacking = height - part.getHeight();
    auto* stretcher = dynamic_cast<SimpleStrecher*> (area->getParentComponent());

    if (lacking > 0 && stretcher != nullptr && stretcher->isVertical() && area->getHeight() >= 1)
        stretcher->growPane (*area, area->getHeight() + lacking);
}

void ContextEditor::makeRoomForEditor()
{
    auto* stretcher = dynamic_cast<SimpleStrecher*> (getParentComponent());

    if (editor == nullptr || stretcher == nullptr || ! stretcher->isVertical())
        return;

    // Before the stretcher is laid out there is no bar to move yet; the area then keeps the
    // size the stored layout gives it.
    if (getHeight() < 1 || stretcher->getHeight() < 1)
        return;

    const auto wanted = getMinimumHeight (*editor);

    if (wanted > getHeight())
        stretcher->growPane (*this, wanted);
}

void ContextEditor::update()
{
    auto* m = manager.get();

    if (m == nullptr)
        return;

    {
        // A push or removal in progress on another call path has finished once this is taken.
        const juce::ScopedLock sl (m->getLock());
    }

    auto* scene = m->getActiveScene();

    if (scene == nullptr)
        return;

    if (scene->isEmpty())
    {
        shownSource = nullptr;
        editor.reset();
        return;
    }

    auto* top = scene->getTop();

    if (top == shownSource.get() && scene == shownScene.get() && editor != nullptr)
        return;

    shownScene = scene;
    shownSource = top;

    auto created = top->createContextEditor();

    if (created.get() != editor.get())
        editor = std::move (created);
    else
        created.release();      // the source handed back the editor already shown; it stays owned here

    if (editor != nullptr)
    {
        addAndMakeVisible (*editor);
        editor->setBounds (0, 0, getWidth(), getHeight());
        makeRoomForEditor();
    }
}

} // namespace tarq::gui
