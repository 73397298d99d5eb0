// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarq::modulation
{
class ModulationSource;
class ModulationSourceProvider;
}

namespace tarq::editors
{

/** A transparent list of the inline rows of every source of one provider, as tall as its rows
    (it never scrolls: the owner makes room for it). Rows are made only for sources that have no
    row yet, so a resize or a repeated change message keeps the rows, and a gesture inside one
    of them, alive. Holds the provider weakly. [message thread]
*/
class ModulationSourceListGUI : public juce::ListBoxModel,
                                public juce::ListBox,
                                public juce::ChangeListener
{
public:
    explicit ModulationSourceListGUI (modulation::ModulationSourceProvider& provider);
    ~ModulationSourceListGUI() override;

    /** Sets the height of each row (at least 1), then the list's height to fit every row. */
    void setRowHeight (int rowHeight);

    /** The provider's sources now, in its order; empty once the provider has gone. */
    juce::Array<modulation::ModulationSource*> getCurrentSources() const;

    /** The row component shown for the row, or null. */
    juce::Component* getRowComponent (int row) const    { return getComponentForRowNumber (row); }

    /** Asks the provider again and rebuilds the rows when the sources differ from those the
        rows were built from; answers whether it rebuilt them. */
    bool refresh();

    /** How often the rows were rebuilt. */
    int getRebuildCount() const noexcept                { return rebuilds; }

    int getNumRows() override;
    void paintListBoxItem (int, juce::Graphics&, int, int, bool) override {}
    juce::Component* refreshComponentForRow (int row, bool isSelected, juce::Component* existing) override;
    void paint (juce::Graphics&) override {}
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

private:
    juce::WeakReference<modulation::ModulationSourceProvider> provider;
    juce::Array<juce::WeakReference<modulation::ModulationSource>> shownSources;
    int rebuilds = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModulationSourceListGUI)
};

} // namespace tarq::editors
