// SPDX-License-Identifier: GPL-3.0-or-later
// One paint of a parameter slider, uncached, beside one of JUCE's own slider drawn by its
// LookAndFeel_V4 at the same size.

#include "Tarqlib/core/SimpleParameter.h"
#include "Tarqlib/gui/ParameterSlider.h"
#include "Tarqlib/gui/TobbelLook.h"

#include <benchmark/benchmark.h>

using namespace tarq;

namespace
{
    // The image takes the component's size on entry, so callers must set the size first. It is
    // cleared only when created, and each later pass paints over the previous result through a
    // fresh Graphics.
    void paintRepeatedly (benchmark::State& state, juce::Component& component)
    {
        juce::Image image (juce::Image::ARGB, component.getWidth(), component.getHeight(), true);

        for (auto _ : state)
        {
            juce::Graphics g (image);
            component.paintEntireComponent (g, true);
            benchmark::DoNotOptimize (image.getPixelAt (1, 1));
        }

        state.SetItemsProcessed (state.iterations());
    }

    void BM_ParameterSliderHorizontalText (benchmark::State& state)
    {
        core::SimpleParameter gain ("gain", 0.0, 1.0, 0.5);
        gain.setValue (0.6);
        // The slider is given a pointer to gain, so gain is declared first and therefore outlives
        // it.
        gui::ParameterSlider slider (&gain, {}, true);
        // Switches off JUCE's cached image of the component, so that no stored picture can stand
        // in for the drawing being measured.
        slider.setBufferedToImage (false);
        slider.setSize (120, 24);
        paintRepeatedly (state, slider);
    }

    void BM_ParameterSliderVerticalIcon (benchmark::State& state)
    {
        core::SimpleParameter gain ("gain", 0.0, 1.0, 0.5);
        gain.setValue (0.6);
        gain.setIconName ("volume");
        gui::ParameterSlider slider (&gain, {}, false);
        slider.setBufferedToImage (false);
        // The horizontal size turned on its side, matching BM_JuceSliderV4 with argument 1.
        slider.setSize (24, 120);
        paintRepeatedly (state, slider);
    }

    void BM_ParameterSliderTwoState (benchmark::State& state)
    {
        core::OnOffParameter power ("power", true);
        power.setIconName ("power");
        gui::ParameterSlider slider (&power, {}, false);
        slider.setBufferedToImage (false);
        // The same 120 x 24 as the horizontal text slider, so the two times cover equal areas.
        slider.setSize (120, 24);
        paintRepeatedly (state, slider);
    }

    void BM_JuceSliderV4 (benchmark::State& state)
    {
        const auto vertical = state.range (0) != 0;
        // Declared before the slider, because the slider refers to it without owning it.
        juce::LookAndFeel_V4 look;
        juce::Slider slider (vertical ? juce::Slider::LinearVertical : juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
        slider.setLookAndFeel (&look);
        slider.setRange (0.0, 1.0);
        // The same value, 0.6, as the two gain sliders are given.
        slider.setValue (0.6);
        slider.setSize (vertical ? 24 : 120, vertical ? 120 : 24);
        paintRepeatedly (state, slider);
        // Detaches the look while both objects are alive; JUCE expects that no component still
        // uses a LookAndFeel when it is destroyed.
        slider.setLookAndFeel (nullptr);
    }
}

BENCHMARK (BM_ParameterSliderHorizontalText)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_ParameterSliderVerticalIcon)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_ParameterSliderTwoState)->Unit (benchmark::kMicrosecond);
// Argument 0 paints the 120 x 24 horizontal slider, argument 1 the 24 x 120 vertical one.
BENCHMARK (BM_JuceSliderV4)->Arg (0)->Arg (1)->Unit (benchmark::kMicrosecond);
