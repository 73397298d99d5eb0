// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/core/HistorySource.h"
#include "Tarqlib/core/LockSource.h"
#include "Tarqlib/core/TarqHistory.h"
#include "Tarqlib/gui/ContextEditorManager.h"
#include "Tarqlib/gui/DragAndDrop.h"
#include "Tarqlib/gui/HelpRenderer.h"
#include "Tarqlib/gui/LayoutSlotProvider.h"
#include "Tarqlib/gui/LayoutStore.h"
#include "Tarqlib/gui/UIStateSource.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarq::frame
{
class TarqFrame;
}

namespace tarq::gui
{
class TarqFrameGUI;
}

namespace tarq::test
{

/** What the test host keeps for the views inside it; made before the host's other parts. */
struct TestHostState
{
    /** The history's lock is the host's own, or the model's given one (an instrument's frame lock,
        as in the editor window, where the history and the model share that lock). */
    explicit TestHostState (juce::CriticalSection* modelLock = nullptr)
        : history (modelLock != nullptr ? modelLock : &lock), historyLock (modelLock != nullptr ? *modelLock : lock) {}

    juce::CriticalSection lock;
    core::TarqHistory history;
    juce::CriticalSection& historyLock;
    gui::UIState uiState;
    gui::ContextEditorManager contextEditors;
    gui::LayoutStore layoutStore;
};

/** The window in which GUI tests show what they test: a real window on the test display that
    stands for the editor window, so the views inside it find their services above them: the undo
    history, the model lock, the UI state, the context-editor manager, the help renderer (which
    records what it was asked to show) and the layout slots (the slot "product" covers the host
    less one row at the top and the bottom). It draws with the application's look, which it makes
    the desktop's default. It is the drag container of the views inside it, and the parameter
    widgets and item rows are the program's.

    Later services of the editor window are added here as they are built, so every GUI test
    program gets them by linking the harness. [message thread]
*/
class TestHost : public TestHostState,
                 public juce::Component,
                 public core::HistorySource,
                 public core::LockSource,
                 public gui::UIStateSource,
                 public gui::ContextEditorManager::Source,
                 public gui::HelpRenderer,
                 public gui::LayoutSlotProvider,
                 public gui::AudioDragAndDropContainer
{
public:
    /** Opens the window at (40, 40) of the test display with the given content size; the model's
        lock, where given, is the one the history and the views take. */
    explicit TestHost (int width = 640, int height = 480, juce::CriticalSection* modelLock = nullptr);
    ~TestHost() override;

    /** Adds the component as a visible child at the bounds (its current bounds when empty). */
    void show (juce::Component& content, juce::Rectangle<int> bounds = {});

    core::TarqHistory* getHistory() override                            { return &history; }
    juce::CriticalSection& getLock() override                           { return historyLock; }
    juce::XmlElement* getUIState() override                             { return &uiState.getElement(); }
    gui::ContextEditorManager* getContextEditorManager() override       { return &contextEditors; }

    /** The component that marks the slot "product". */
    juce::Component productSlot;

    /** What the help renderer was asked to show, in order: "help <component ID or name>",
        "panel" for a help source, "edit <component ID or name>". */
    juce::StringArray helpLog;
    juce::Array<juce::Component::SafePointer<juce::Component>> helpShownFor;
    int helpDelayMs = 500;

    void paint (juce::Graphics& g) override;
    void resized() override;

protected:
    void showHelpFor (juce::Component* component) override;
    void showHelpComponent (gui::HelpCompSource* source) override;
    void editHelpValue (juce::Component* component) override;
    int getHelpDelayMs() override                                       { return helpDelayMs; }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TestHost)
};

/** The frame's editor in a window of its own at (40, 40) of the test display (a plain top-level
    window, as a host gives it), shown, with the messages of its opening delivered. */
std::unique_ptr<gui::TarqFrameGUI> openEditorWindow (frame::TarqFrame& frame);

/** The first component of the tree below the root (the root included) with the ID, or null. */
juce::Component* findComponentById (juce::Component& root, const juce::String& id);

/** Every component of the class in the tree below the root (the root included), in the tree's
    order. */
template <class T>
juce::Array<T*> findComponentsOf (juce::Component& root)
{
    juce::Array<T*> found;

    if (auto* t = dynamic_cast<T*> (&root))
        found.add (t);

    for (auto* child : root.getChildren())
        found.addArray (findComponentsOf<T> (*child));

    return found;
}

/** The first of them, or null. */
template <class T>
T* findComponentOf (juce::Component& root)
{
    if (auto* t = dynamic_cast<T*> (&root))
        return t;

    for (auto* child : root.getChildren())
        if (auto* found = findComponentOf<T> (*child))
            return found;

    return nullptr;
}

/** An undo step that counts up when done and down when undone. */
struct CountingAction : juce::UndoableAction
{
    explicit CountingAction (int& counter) : count (counter) {}
    bool perform() override     { ++count; return true; }
    bool undo() override        { --count; return true; }
    int& count;
};

} // namespace tarq::test
