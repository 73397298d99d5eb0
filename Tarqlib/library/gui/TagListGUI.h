// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarq::library
{

class TagList;

/** One column of the tag grid: a list box of the grid's "rows" rows, a tag cell for each tag of
    the column and empty rows after them. It takes no keyboard focus and holds its column list
    weakly (the grid rebuilds its lists). [message thread] */
class TagListGUI : public juce::ListBox,
                   private juce::ListBoxModel,
                   private juce::ChangeListener
{
public:
    explicit TagListGUI (TagList* list);
    ~TagListGUI() override;

    TagList* getList() const;

    /** The rows the list box shows. */
    int getNumRows() override;

private:
    void paintListBoxItem (int, juce::Graphics&, int, int, bool) override {}
    juce::Component* refreshComponentForRow (int row, bool isSelected, juce::Component* existing) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    juce::WeakReference<TagList> list;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TagListGUI)
};

} // namespace tarq::library
