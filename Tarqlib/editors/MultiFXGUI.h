// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/fx/MultiFXChainElement.h"
#include "Tarqlib/gui/ParameterSlider.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarq::editors
{

/** The knobs of an effect's parameters, made again only when the effect's parameter array
    changes (count or any parameter): the element relays every parameter change, gauge tick and
    hover flag as its own change message, and a knob rebuilt under a drag would lose it. Between
    rebuilds each slider follows its parameter by itself. Holds the effect weakly. [message thread]
*/
class EffectKnobs : public juce::Component,
                    private juce::ChangeListener
{
public:
    ~EffectKnobs() override;

    fx::MultiFXChainElement* getEffect() const;

    int getNumSliders() const noexcept                          { return sliders.size(); }
    gui::ToolbarSlider* getSlider (int index) const noexcept    { return sliders[index]; }

    /** Makes the sliders again when the parameters differ from those shown; answers whether it did. */
    bool refresh();

protected:
    /** mainOnly: the compact strip's main parameters, else all of them. */
    EffectKnobs (fx::MultiFXChainElement& effect, bool mainOnly);

    /** Told after the sliders were made again. */
    virtual void slidersChanged() = 0;

    juce::OwnedArray<gui::ToolbarSlider> sliders;

private:
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    juce::Array<core::Parameter*> readParameters() const;

    juce::WeakReference<fx::MultiFXChainElement> effect;
    const bool mainOnly;
    juce::Array<juce::WeakReference<core::Parameter>> shown;
    bool madeOnce = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EffectKnobs)
};

/** The compact strip of an effect: one square knob per main parameter, left to right, as high as
    the strip (28 pixels), which is as wide as its knobs. */
class MultiFXGUI : public EffectKnobs
{
public:
    /** eqStrip: the strip the EQ effect shows (it has the same size here). */
    explicit MultiFXGUI (fx::MultiFXChainElement& effect, bool eqStrip = false);
    ~MultiFXGUI() override;

    /** int (1.2 x row height). */
    static int getKnobSize();

    void resized() override;

private:
    void slidersChanged() override;

    juce::TextButton moreButton { "..." };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MultiFXGUI)
};

/** Every parameter of an effect as a grid of square knobs, centred: the knob size is the least
    of a third of the height, a third of the width and three rows; as many knobs to a row as fit. */
class MultiFXEditor : public EffectKnobs
{
public:
    explicit MultiFXEditor (fx::MultiFXChainElement& effect);
    ~MultiFXEditor() override;

    /** The knob rectangles for n knobs in a w x h area; none when the size leaves no knob. */
    static juce::Array<juce::Rectangle<int>> layoutKnobs (int n, int width, int height);

    void resized() override;

private:
    void slidersChanged() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MultiFXEditor)
};

} // namespace tarq::editors
