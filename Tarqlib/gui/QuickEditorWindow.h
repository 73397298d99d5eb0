// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/core/NamedObject.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarq::gui
{

/** A small resizable window that shows an editor component for one model object, titled with the
    object's name (a rename renames it) in a title bar with a close button. Inside an editor
    (below a layout slot provider) the window floats over the editor; elsewhere it is a desktop
    window. The close button closes it, and so does Escape while the keyboard focus is in it (a
    click into the window gives it the focus). All windows sit in one process-wide list,
    by object, so that an object's windows are found again and closed when it goes.

    The window holds its object by weak reference: one whose object is gone changes nothing.
    [message thread]
*/
class QuickEditorWindow : public juce::DocumentWindow,
                          public juce::ChangeListener,
                          public juce::ComponentListener,
                          public juce::Button::Listener
{
public:
    /** Opens a window for the object showing the editor (which the window deletes when it goes,
        if it still exists). A 0-sized editor gets 100 x 100. Below a provider found from the near
        component the window is placed centred inside the provider's component; otherwise it is
        a visible desktop window. The list owns the window. */
    static QuickEditorWindow* open (core::NamableObject* object, juce::Component* editor,
                                    juce::Component* nearComponent);

    /** Closes (deletes) every window of the object, the newest first. */
    static void closeWindowsFor (const core::NamableObject* object);

    /** Shows and focuses the newest window of the object; false when it has none. */
    static bool bringToFrontFor (const core::NamableObject* object);

    /** Whether the object has a window open. */
    static bool hasWindowFor (const core::NamableObject* object);

    /** Deletes every window at once, the newest first, and the closed ones whose deletion still
        waits for the message loop. */
    static void closeAllWindows();

    /** The open windows, oldest first. */
    static int getNumWindows();
    static QuickEditorWindow* getWindow (int index);

    ~QuickEditorWindow() override;

    /** The command id of the alert-window button that was clicked, -1 before. */
    int getResult() const noexcept                      { return result; }

    core::NamableObject* getObject() const              { return object.get(); }

    /** Closes this window only (the object's other windows stay). */
    void close();

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void componentBeingDeleted (juce::Component& component) override;
    void buttonClicked (juce::Button* button) override;
    void closeButtonPressed() override;
    bool keyPressed (const juce::KeyPress& key) override;

private:
    QuickEditorWindow (core::NamableObject* object, juce::Component* editor);

    const void* key;                                    // the object's identity, also once it is gone
    juce::WeakReference<core::NamableObject> object;
    juce::Component::SafePointer<juce::Component> editor;
    int result = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuickEditorWindow)
};

} // namespace tarq::gui
