// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ContextEditorManager.h"
#include "DragAndDrop.h"
#include "HelpRenderer.h"
#include "LayoutSlotProvider.h"
#include "StatusBar.h"
#include "TarqCommandTarget.h"
#include "UIStateSource.h"

#include "Tarqlib/core/HistorySource.h"
#include "Tarqlib/core/LockSource.h"
#include "Tarqlib/frame/ProductSource.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_opengl/juce_opengl.h>

namespace tarq::frame
{
class TarqFrame;
}

namespace tarq::gui
{

/** The editor of a frame: the product's toolbar on top, its main component (the layout slot
    "product") in the middle and the inline help bar at the bottom. It is the top of every look-up
    that views make among their parents (history, lock, UI state, context editors, help, layout
    slots, drags, commands, the product), covers itself with a shade while the frame is bypassed,
    shows help in the help bar and, with Ctrl+Alt held or help switched on, in a callout over the
    documented control. It keeps its size in the frame and never goes below the product's default
    size. Inside a document window (the standalone program) the frame's key mappings are attached
    to the window. [message thread]
*/
class TarqFrameGUI : public juce::AudioProcessorEditor,
                     public juce::Button::Listener,
                     public juce::ChangeListener,
                     public AudioDragAndDropContainer,
                     public TarqCommandTarget,
                     public LayoutSlotProvider,
                     public core::HistorySource,
                     public core::LockSource,
                     public HelpRenderer,
                     public ContextEditorManager::Source,
                     public UIStateSource,
                     public frame::ProductSource
{
public:
    explicit TarqFrameGUI (frame::TarqFrame& frame);
    ~TarqFrameGUI() override;

    /** The help bar's height: rowHeight × int (600 / w) but at least rowHeight × 1.2, where w is
        the main component's width (the editor's without one); 28 for widths of 0 or less. */
    int getHelpBarHeight() const;

    juce::Component* getToolbar() const noexcept                { return toolbar.get(); }
    juce::Component* getMainComponent() const noexcept          { return mainComponent.get(); }
    juce::Component* getHelpBar() const noexcept                { return helpBar.get(); }
    juce::CallOutBox* getHelpCallout() const noexcept           { return helpCallout.get(); }
    juce::Component* getLastHelpTarget() const noexcept         { return lastHelpTarget.getComponent(); }
    juce::ResizableBorderComponent& getResizer() noexcept       { return resizer; }
    juce::ComponentBoundsConstrainer& getSizeConstrainer() noexcept { return constrainer; }
    juce::DocumentWindow* getHostWindow() const noexcept        { return hostWindow.getComponent(); }
    frame::TarqFrame* getFrame() const;

    //==============================================================================
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent&) override           {}
    void parentHierarchyChanged() override;
    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress&) override            { return false; }
    void resized() override;

    void buttonClicked (juce::Button*) override                 {}
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    void getCommandInfo (juce::CommandID commandId, juce::ApplicationCommandInfo& result) override;
    bool perform (const InvocationInfo& info) override;

    core::TarqHistory* getHistory() override;
    juce::CriticalSection& getLock() override;
    ContextEditorManager* getContextEditorManager() override;
    juce::XmlElement* getUIState() override;
    frame::Product* getProduct() override;

protected:
    void showHelpFor (juce::Component* component) override;
    void showHelpComponent (HelpCompSource* source) override;
    void editHelpValue (juce::Component* component) override;
    void clearHelpFrom (HelpCompSource* source) override;
    int getHelpDelayMs() override;

private:
    void save();
    void askAndReset();
    void quit();
    bool canQuit() const;
    void deleteHelpBarContent();
    void updateCallout (const juce::MouseEvent& e);

    juce::WeakReference<frame::TarqFrame> frame;
    juce::OpenGLContext openGLContext;
    std::unique_ptr<juce::Component> helpBar;
    juce::ComponentBoundsConstrainer constrainer;
    juce::ResizableBorderComponent resizer { this, &constrainer };
    juce::Component::SafePointer<juce::DocumentWindow> hostWindow;
    std::unique_ptr<juce::Component> toolbar;
    std::unique_ptr<juce::Component> mainComponent;
    std::unique_ptr<juce::CallOutBox> helpCallout;
    std::unique_ptr<RichTextComp> helpCalloutText;
    juce::Component::SafePointer<juce::Component> lastHelpTarget;
    juce::WeakReference<HelpCompSource> helpBarSource;    // whose panel the help bar shows
    juce::KeyListener* attachedMappings = nullptr;
    juce::KeyListener* ownMappings = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TarqFrameGUI)
};

} // namespace tarq::gui
