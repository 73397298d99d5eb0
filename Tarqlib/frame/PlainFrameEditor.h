// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/core/HistorySource.h"
#include "Tarqlib/core/LockSource.h"
#include "Tarqlib/gui/ContextEditorManager.h"
#include "Tarqlib/gui/UIStateSource.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace tarq::frame
{

class TarqFrame;

/** The plain editor of a frame: the product's main component filling the window, at the size
    the frame keeps (and updates when the user resizes). It answers the services that views look
    for among their parents: the undo history, the processor lock, the UI state and the
    context-editor manager. The frame's full editor replaces it. [message thread]
*/
class PlainFrameEditor : public juce::AudioProcessorEditor,
                         public core::HistorySource,
                         public core::LockSource,
                         public gui::UIStateSource,
                         public gui::ContextEditorManager::Source
{
public:
    explicit PlainFrameEditor (TarqFrame& frame);
    ~PlainFrameEditor() override;

    /** The product's main component, or null when the frame has no product. */
    juce::Component* getMainComponent() const noexcept          { return mainComponent.get(); }

    core::TarqHistory* getHistory() override;
    juce::CriticalSection& getLock() override;
    juce::XmlElement* getUIState() override;
    gui::ContextEditorManager* getContextEditorManager() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    TarqFrame& frame;
    std::unique_ptr<juce::Component> mainComponent;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PlainFrameEditor)
};

} // namespace tarq::frame
