// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/core/ListReadInterface.h"
#include "Tarqlib/routing/AudioItem.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarq::gui
{

/** A panel that shows the editor of one audio item and follows its size as the switches say.
    [message thread] */
class AudioItemEditor : public juce::Viewport,
                        public juce::ChangeListener
{
public:
    AudioItemEditor();
    ~AudioItemEditor() override;

    /** The item to show now, or null. */
    virtual routing::AudioItem* getItemToEdit() = 0;

    /** Shows the item's editor, reusing or replacing the current one; hides it without one. */
    void update();

    juce::Component* getEditor() const noexcept         { return editor.get(); }
    routing::AudioItem* getItem() const                 { return item.get(); }

    bool followContentHeight = false, followContentWidth = false;
    bool keepContentHeight = false, keepContentWidth = false;

    void changeListenerCallback (juce::ChangeBroadcaster*) override     { update(); }
    void resized() override;
    void childBoundsChanged (juce::Component* child) override;
    void paintOverChildren (juce::Graphics& g) override;

protected:
    void followEditorSize();
    virtual bool isShowingNothing() const;

    juce::WeakReference<routing::AudioItem> item;
    juce::WeakReference<routing::AudioItem> editorItem;     // the item the editor was made for
    std::unique_ptr<juce::Component> editor;
    juce::WeakReference<core::ListReadInterface> list;

private:
    /** Follows the editor's size changes. */
    struct EditorWatcher : public juce::ComponentListener
    {
        explicit EditorWatcher (AudioItemEditor& e) : owner (e) {}

        void componentMovedOrResized (juce::Component&, bool, bool wasResized) override
        {
            if (wasResized)
                owner.followEditorSize();
        }

        AudioItemEditor& owner;
    };

    EditorWatcher editorWatcher { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioItemEditor)
};

/** The editor panel beside a list: it shows the editor of the last selected item, or "nothing
    selected". [message thread] */
class AudioItemListEditorComp : public AudioItemEditor
{
public:
    explicit AudioItemListEditorComp (core::ListReadInterface* list);
    ~AudioItemListEditorComp() override;

    void setList (core::ListReadInterface* newList);
    routing::AudioItem* getItemToEdit() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioItemListEditorComp)
};

} // namespace tarq::gui
