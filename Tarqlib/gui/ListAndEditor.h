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
    editor shown only while something is selected. [message thread] */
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

    void changeListenerCallback (juce::ChangeBroadcaster*) override;

private:
    juce::WeakReference<core::ListReadInterface> list;
    juce::Component::SafePointer<juce::Component> editor;
    juce::Component::SafePointer<juce::Component> listView;
    int orientation = 1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ListAndEditor)
};

} // namespace tarq::gui
