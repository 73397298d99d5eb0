// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ContextEditorManager.h"
#include "ContextEditorSource.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace tarq::gui
{

/** An area of the editor that always shows the editor of the source on top of the manager's
    active scene. It rebuilds that editor only when the top or the active scene changed, so the
    editor of the current object survives unrelated changes. With no active scene it keeps what
    it shows; with an empty active scene it shows nothing. [message thread]
*/
class ContextEditor : public juce::Component,
                      public juce::ChangeListener
{
public:
    /** Listens to the manager (may be null) and shows its current top at once. */
    explicit ContextEditor (ContextEditorManager* manager);
    ~ContextEditor() override;

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void resized() override;

    /** Brings the shown editor in line with the manager's active scene. */
    void update();

    /** The editor component shown, or null. */
    juce::Component* getEditorComponent() const noexcept   { return editor.get(); }

    /** The source whose editor is shown, or null. */
    ContextEditorSource* getShownSource() const            { return shownSource.get(); }

    /** The height below which an editor cannot show its content; 0 when it tells none. When a
        new editor shows in a context editor that is lower than that, the context editor asks
        the stretcher it sits in to give it that height, as a drag of its bar would (within the
        pane's maximum). A later drag by the user is kept until the next editor shows. */
    static void setMinimumHeight (juce::Component& editorComponent, int height);
    static int getMinimumHeight (const juce::Component& editorComponent);

    /** A part of a shown editor that needs `height` now (it has just shown a row): the context
        editor around it grows by what the part lacks of that, as when an editor shows (within
        the pane's maximum). Nothing outside a context editor or before the part is laid out. */
    static void askForRoom (juce::Component& part, int height);

private:
    /** Grows this area in its stretcher to the shown editor's minimum height, when the
        stretcher is laid out. */
    void makeRoomForEditor();

    juce::WeakReference<ContextEditorManager> manager;
    juce::WeakReference<ContextEditorManagerScene> shownScene;
    juce::WeakReference<ContextEditorSource> shownSource;
    std::unique_ptr<juce::Component> editor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ContextEditor)
};

} // namespace tarq::gui
