// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "SimpleStrecher.h"

#include "Tarqlib/routing/AudioItemList.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarq::gui
{

class AudioItemListEditorComp;
class ListCompViewPort;

/** A list of model items on the left and the editor of the selected item on the right, the
    editor shown only while something is selected. An empty list can show a hint over it: a
    line of help and a button that adds an item. [message thread] */
class ListAndEditor : public juce::ChangeListener,
                      public SimpleStrecher
{
public:
    explicit ListAndEditor (routing::AudioItemList& list);
    ~ListAndEditor() override;

    /** The component IDs: this one's is the name, the editor's name + ".Editor", the list
        view's name + ".List". */
    void setIDs (const juce::String& name);

    ListCompViewPort* getListView() const;
    AudioItemListEditorComp* getEditor() const;

    /** Shows the text and a button of that text over the list while it is empty; the button adds
        a new item (one undo step, "add item"). */
    void setEmptyHint (const juce::String& helpText, const juce::String& buttonText);

    /** The hint, or null when none was set. */
    juce::Component* getEmptyHint() const;

    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void resized() override;

private:
    struct EmptyHint;
    void updateEmptyHint();
    void addItem();

    juce::WeakReference<core::ListReadInterface> list;
    std::unique_ptr<EmptyHint> emptyHint;
    juce::Component::SafePointer<juce::Component> editor;
    juce::Component::SafePointer<juce::Component> listView;
    int orientation = 1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ListAndEditor)
};

} // namespace tarq::gui
