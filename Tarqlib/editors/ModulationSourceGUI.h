// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/gui/AudioItemComp.h"
#include "Tarqlib/gui/IconButton.h"

namespace tarq::modulation
{
class ModulationConnection;
class ModulationSource;
}

namespace tarq::editors
{

/** The row of one modulation source: its icon and its editable name. Hovering lights every
    connection of the source (their rows and the modulated sliders), dragging it onto a slider
    connects it, a right click offers "remove" and the icon shows the source's editor.

    The base of the inline rows of particular sources, which add their own controls. Holds its
    source weakly: once the source has gone the row paints and does nothing. [message thread]
*/
class ModulationSourceGUI : public gui::AudioItemComp
{
public:
    explicit ModulationSourceGUI (modulation::ModulationSource& source);

    /** Clears the hover flags the row set. */
    ~ModulationSourceGUI() override;

    /** The source while it lives. */
    modulation::ModulationSource* getSource() const;

    gui::IconButton& getIconButton() noexcept           { return iconButton; }

    /** Whether the row has lit the connections of its source. */
    bool isLightingConnections() const noexcept         { return ! litConnections.isEmpty(); }

    void resized() override;
    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void buttonClicked (juce::Button* button) override;

protected:
    /** Makes hovering the child (and what it holds) count as hovering the row; subclasses call
        it for the controls they add. */
    void hoverWith (juce::Component& child);

    /** The layout of rows with three sliders: icon, mute, a name of two width units, then the
        sliders sharing the rest (the last takes what rounding leaves) up to the delete button. */
    void layOutWithSliders (juce::Component& first, juce::Component& second, juce::Component& third);

    /** Places the icon, mute, the name (two width units) and delete as those rows do; answers
        the x where the row's own controls start. */
    int layOutRowFrame();

private:
    void setLit (bool shouldLight);
    void removeSource();

    juce::WeakReference<modulation::ModulationSource> source;
    gui::IconButton iconButton;
    juce::Array<juce::Component::SafePointer<juce::Component>> hoverChildren;
    juce::Array<juce::WeakReference<modulation::ModulationConnection>> litConnections;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModulationSourceGUI)
};

} // namespace tarq::editors
