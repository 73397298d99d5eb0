// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/core/HistorySource.h"
#include "Tarqlib/core/LockSource.h"
#include "Tarqlib/core/TarqHistory.h"
#include "Tarqlib/gui/ContextEditorManager.h"
#include "Tarqlib/gui/UIStateSource.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarq::test
{

/** The window in which GUI tests show what they test: a real window on the test display that
    stands for the editor window, so the views inside it find their services above them (the
    undo history, the model lock, the UI state and the context-editor manager). It draws with the
    application's look, which it makes the desktop's default.

    Later services of the editor window are added here as they are built, so every GUI test
    program gets them by linking the harness. [message thread]
*/
class TestHost : public juce::Component,
                 public core::HistorySource,
                 public core::LockSource,
                 public gui::UIStateSource,
                 public gui::ContextEditorManager::Source
{
public:
    /** Opens the window at (40, 40) of the test display with the given content size. */
    explicit TestHost (int width = 640, int height = 480);
    ~TestHost() override;

    /** Adds the component as a visible child at the bounds (its current bounds when empty). */
    void show (juce::Component& content, juce::Rectangle<int> bounds = {});

    core::TarqHistory* getHistory() override                            { return &history; }
    juce::CriticalSection& getLock() override                           { return lock; }
    juce::XmlElement* getUIState() override                             { return &uiState.getElement(); }
    gui::ContextEditorManager* getContextEditorManager() override       { return &contextEditors; }

    void paint (juce::Graphics& g) override;

    core::TarqHistory history;
    juce::CriticalSection lock;
    gui::UIState uiState;
    gui::ContextEditorManager contextEditors;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TestHost)
};

} // namespace tarq::test
