// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarq::library
{

class TagGrit;
class TagListGUI;

/** The tag grid: one column view per column list of the grid, side by side, "rows" rows high.
    The columns are made anew on every change message of the grid (after "cols", "rows" or the
    tags changed), so no column view outlives its list. [message thread] */
class TagGritGUI : public juce::Component,
                   private juce::ChangeListener
{
public:
    explicit TagGritGUI (TagGrit* grid);
    ~TagGritGUI() override;

    int getNumColumns() const noexcept              { return columns.size(); }
    TagListGUI* getColumn (int index) const         { return columns[index]; }

    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    juce::WeakReference<TagGrit> grid;
    juce::OwnedArray<TagListGUI> columns;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TagGritGUI)
};

} // namespace tarq::library
