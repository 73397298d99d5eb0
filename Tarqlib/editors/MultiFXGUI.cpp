// SPDX-License-Identifier: GPL-3.0-or-later
#include "MultiFXGUI.h"

#include "WeakArrays.h"

#include "Tarqlib/fx/MultiFXChainElement.h"
#include "Tarqlib/gui/TobbelLook.h"

namespace tarq::editors
{

// Keeps sliders in step with an effect's parameter list. The shared base compares the current
// parameters with those last shown and, when they differ, makes new sliders and calls
// slidersChanged(), where the strip resizes itself and the grid lays itself out. The first
// refresh() is left to the derived constructors, because slidersChanged() is pure virtual and not
// yet available in this one.
EffectKnobs::EffectKnobs (fx::MultiFXChainElement& e, bool onlyMain)
    : effect (&e),
      mainOnly (onlyMain)
{
    e.addChangeListener (this);
}

EffectKnobs::~EffectKnobs()
{
    if (auto* e = effect.get())
        e->removeChangeListener (this);
}

fx::MultiFXChainElement* EffectKnobs::getEffect() const
{
    return effect.get();
}

juce::Array<core::Parameter*> EffectKnobs::readParameters() const
{
    if (auto* e = getEffect())
        return mainOnly ? e->getMainParameters() : e->getParameters();

    return {};
}

bool EffectKnobs::refresh()
{
    const auto parameters = readParameters();

    // madeOnce lets the first call through even for an effect without parameters, so that the
    // strip still gets its height.
    if (madeOnce && sameObjects (shown, parameters))
        return false;

    madeOnce = true;
    // Weak references turn null when a parameter is deleted, so a new one at the same address is
    // not mistaken for it.
    shown = weakCopy (parameters);
    sliders.clear();

    for (auto* p : parameters)
        addAndMakeVisible (sliders.add (new gui::ToolbarSlider (p, {}, false)));

    slidersChanged();
    return true;
}

void EffectKnobs::changeListenerCallback (juce::ChangeBroadcaster*)
{
    refresh();
}

//==============================================================================
MultiFXGUI::MultiFXGUI (fx::MultiFXChainElement& effect, bool /*eqStrip*/)
    : EffectKnobs (effect, true)
{
    addChildComponent (moreButton);
    refresh();
}

MultiFXGUI::~MultiFXGUI() = default;

int MultiFXGUI::getKnobSize()
{
    // The cast cuts off the fraction: a row height of 24 gives 28.8 and so 28.
    return (int) (gui::TobbelLook::getInstance()->rowHeight * 1.2);
}

void MultiFXGUI::slidersChanged()
{
    moreButton.setVisible (false);
    const auto k = getKnobSize();
    const auto width = k * sliders.size();

    // Swapping three knobs for three others keeps the size, and setSize would then leave the new
    // sliders without bounds.
    if (getWidth() == width && getHeight() == k)
        resized();
    else
        setSize (width, k);
}

void MultiFXGUI::resized()
{
    const auto k = getHeight();

    for (int i = 0; i < sliders.size(); ++i)
        sliders.getUnchecked (i)->setBounds (i * k, 0, k, k);
}

//==============================================================================
MultiFXEditor::MultiFXEditor (fx::MultiFXChainElement& effect)
    : EffectKnobs (effect, false)
{
    refresh();
}

MultiFXEditor::~MultiFXEditor() = default;

juce::Array<juce::Rectangle<int>> MultiFXEditor::layoutKnobs (int n, int width, int height)
{
    juce::Array<juce::Rectangle<int>> places;

    if (n <= 0 || width <= 0 || height <= 0)
        return places;

    const auto e = juce::jmin ((int) (height / 3.0), (int) (width / 3.0),
                               3 * gui::TobbelLook::getInstance()->rowHeight);

    // Too small for a knob: nothing is placed.
    if (e <= 0)
        return places;

    // For 10 knobs in 500 x 300 with a row height of 24, e is 72, perRow 6, rows 2 (rounded up),
    // x0 34 and y 78. e is at most a third of the width, so perRow is at least 1 and the division
    // is sound.
    const auto perRow = juce::jmin (n, width / e);
    const auto rows = (n + perRow - 1) / perRow;
    const auto x0 = (width - e * perRow) / 2;
    auto y = (height - e * rows) / 2;
    auto g = 0;

    for (int i = 0; i < n; ++i)
    {
        // g leaves out x0, so this wraps after the same count as perRow: after six knobs, 432 + 72
        // exceeds 500.
        if (g + e > width)
        {
            g = 0;
            y += e;
        }

        places.add ({ x0 + g, y, e, e });
        g += e;
    }

    return places;
}

void MultiFXEditor::slidersChanged()
{
    resized();
}

void MultiFXEditor::resized()
{
    const auto places = layoutKnobs (sliders.size(), getWidth(), getHeight());

    // When nothing was placed, the array answers an index out of range with an empty rectangle,
    // which hides the knobs.
    for (int i = 0; i < sliders.size(); ++i)
        sliders.getUnchecked (i)->setBounds (places[i]);
}

} // namespace tarq::editors
