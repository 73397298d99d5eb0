// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarq::modulation
{
class ModulationConnection;
class ModulationConnectionSource;
class ModulationSourceProvider;
}

namespace tarq::editors
{

/** The column of connection rows of one object that owns connections (an effect, a layer): one
    row per connection, made by the connection, stacked from the top at the list's width. The
    rows are rebuilt only when the set of connections changes; the list is as tall as its rows,
    counting at least half a look row height for each. Holds the object weakly. [message thread]
*/
class ContextModulationConnectionsListGUI : public juce::ChangeListener,
                                            public juce::Component
{
public:
    explicit ContextModulationConnectionsListGUI (modulation::ModulationConnectionSource& owner);
    ~ContextModulationConnectionsListGUI() override;

    /** Rebuilds the rows when the owner's connections differ from those they were built from;
        answers whether it did. */
    bool rebuild();

    int getNumRows() const noexcept                     { return rows.size(); }
    juce::Component* getRow (int index) const           { return rows[index]; }

    /** How often the rows were rebuilt. */
    int getRebuildCount() const noexcept                { return rebuilds; }

    /** The height the rows need: each row's own height, but at least half a row height. */
    int getNeededHeight() const;

    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void resized() override;

private:
    juce::Array<modulation::ModulationConnection*> getCurrentConnections() const;

    juce::WeakReference<modulation::ModulationSourceProvider> owner;
    juce::OwnedArray<juce::Component> rows;
    juce::Array<juce::WeakReference<modulation::ModulationConnection>> shownConnections;
    int rebuilds = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ContextModulationConnectionsListGUI)
};

} // namespace tarq::editors
