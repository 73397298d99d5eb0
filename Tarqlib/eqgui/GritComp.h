// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/eq/FreqPane.h"
#include "Tarqlib/gui/HelpRenderer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace tarq::eqgui
{

/** The measuring grid behind a spectrum or EQ display: a vertical line at each frequency of the
    pane's list on the pane's logarithmic axis, labelled with its frequency ("1000hz", reading
    downwards just left of the line), and horizontal lines at sixths of the height labelled with
    the level each stands for ("-5.0db").

    The axis is the one the curves drawn over the grid use: the pane's display top frequency at
    the right edge (22000 Hz for the EQ and the analysers) down to that over the pane's frequency
    ratio at the left edge, and levels from the pane's display top level at the top edge down by
    its level span to the bottom edge. Labels of the upper three lines hang below their lines; the
    lower three stand on the line below them, so the bottom label reads the bottom edge; the
    middle line has none. A frequency whose position is not finite (no sample rate yet) gets no
    line, and a ratio of 1 or less draws no frequency lines.

    The grid paints into the component's image cache, so it is drawn again only when its pane
    changes or it is resized. Its help component is an InfoBar.

    Threading: [message thread].
*/
class GritComp : public juce::Component,
                 public juce::ChangeListener,
                 public gui::HelpCompSource
{
public:
    /** One label: its text and box; a turned label reads downwards from its box's origin at
        (x, 5). */
    struct Label
    {
        juce::String text;
        juce::Rectangle<int> box;
        float x = 0.0f;
        bool turned = false;
    };

    /** What a grid of a size draws. */
    struct Layout
    {
        juce::Array<float> columns;     // x of each frequency line
        juce::Array<int> rows;          // y of each level line
        juce::Array<Label> labels;
    };

    explicit GritComp (eq::FreqPane* pane);
    ~GritComp() override;

    /** The lines and labels at the size. */
    Layout layout (int width, int height) const;

    /** The frequency at a horizontal position over the grid (the inverse of its axis); 0 while
        the axis has no extent. */
    double frequencyAt (float x) const;

    /** The alpha of lines and labels (0.2 at first). */
    void setGridAlpha (double alpha);
    double getGridAlpha() const noexcept                    { return gridAlpha; }

    eq::FreqPane* getFreqPane() const                       { return pane.get(); }

    void paint (juce::Graphics& g) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    /** A new InfoBar on this grid. */
    std::unique_ptr<juce::Component> createHelpComponent() override;

    /** The help line under the grid: the frequency under the pointer, in whole hertz ("469hz"). */
    class InfoBar : public juce::Label
    {
    public:
        explicit InfoBar (GritComp& grid);
        ~InfoBar() override;

        void mouseMove (const juce::MouseEvent& e) override;

    private:
        juce::Component::SafePointer<GritComp> grid;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InfoBar)
    };

private:
    juce::WeakReference<eq::FreqPane> pane;
    double gridAlpha = (double) 0.2f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GritComp)
};

} // namespace tarq::eqgui
