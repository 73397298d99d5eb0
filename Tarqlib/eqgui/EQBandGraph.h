// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace tarq::eq
{
class EQScene;
class EQScenes;
class EQSceneBand;
}

namespace tarq::eqgui
{

/** The summed response curves of one EQ scene on the EQ graph: one curve per channel, sampled
    once per pixel column (column x of a graph W wide stands for position x / (W - 1)), with the
    responses adding in dB. The "all" curve is always drawn (a flat 1.5-px line at H/2 without
    bands); a single-channel curve, which holds the "all" bands too, is drawn 1 px wide only for
    a channel with static bands of its own. Where dynamic bands take part, a dashed 0.5-px curve
    with their full static response lies under the solid one. Colours are the editor instance's
    band colours (the channel's, or the scene's instance colour while a reference is shown).

    Only bands that are shown in the scene's view and active count. The graph takes no mouse
    input and paints from its image cache, repainting on the scene's, its switches', its power's
    and its instance's change messages.

    Threading: [message thread]. It holds the scene and the instance weakly and draws nothing
    once the scene has gone.
*/
class EQBandGraph : public juce::Component,
                    public juce::ChangeListener
{
public:
    /** One drawn curve: its channel (0 all .. 4 side), whether it is the dashed dynamic one, its
        colour and stroke width, and its y per column. */
    struct Curve
    {
        int channel = 0;
        bool dynamic = false;
        juce::Colour colour;
        float thickness = 1.0f;
        std::vector<float> y;
    };

    /** The instance whose band colours are used: the scene's own when null. */
    explicit EQBandGraph (eq::EQScene& scene, eq::EQScenes* editorInstance = nullptr);
    ~EQBandGraph() override;

    /** The curves at the size, in drawing order; the view stays valid until the next call. */
    const std::vector<Curve>& computeCurves (int width, int height);

    void paint (juce::Graphics& g) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override     { repaint(); }

private:
    /** One band's static response per column, kept while its design, its dynamics and the
        width stay as they were. */
    struct SampledResponse
    {
        const eq::EQSceneBand* band = nullptr;
        unsigned version = 0;
        bool dynamic = false;
        double rangeDb = 0.0;
        bool used = false;
        std::vector<double> db;
    };

    void channelPass (int channel, bool dynamic, std::vector<float>& sums, int width, int height);
    const std::vector<double>& responseOf (eq::EQSceneBand& band, int width);
    bool matches (const eq::EQSceneBand& band, int channel, bool dynamic) const;
    juce::Colour colourOf (int channel) const;
    void listen (bool start);

    juce::WeakReference<eq::EQScene> scene;
    juce::WeakReference<eq::EQScenes> editor;
    std::vector<Curve> curves;
    // Kept between paints, so that a paint allocates nothing of its own once sized.
    std::vector<float> allSums, channelSums, dynamicSums;
    juce::Array<eq::EQSceneBand*> staticBands, dynamicBands;
    juce::Path line, dashed;
    std::vector<SampledResponse> responses;
    size_t used = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EQBandGraph)
};

} // namespace tarq::eqgui
