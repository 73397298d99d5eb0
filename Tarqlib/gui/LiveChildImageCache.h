// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarq::gui
{

/** The image cache of a component that holds one child whose picture changes often (a meter
    under sliders and a bevel). The component is kept in two images: what lies below the child
    (its own paint and the children before it) and what lies above it (the children after it and
    what it paints over its children); the child is painted live between them. A repaint of the
    child made through repaintLive() shows the child's new picture without painting anything of
    the component again; every other repaint invalidates both images, as the standard cache
    does. [message thread] */
class LiveChildImageCache : public juce::CachedComponentImage
{
public:
    /** The owner takes the cache with setCachedComponentImage(); the child is one of its own. */
    LiveChildImageCache (juce::Component& owner, juce::Component& liveChild);

    /** Repaints the area of the child (in its own coordinates). Where its parent keeps it as
        the live child, only the child is painted again; elsewhere this is the child's repaint. */
    static void repaintLive (juce::Component& child, juce::Rectangle<int> area);

    /** The times the two images were drawn again (in part or whole). */
    int getNumLayerRenders() const noexcept             { return layerRenders; }

    /** The times the live child was painted between the images. */
    int getNumLivePaints() const noexcept               { return livePaints; }

    void paint (juce::Graphics& g) override;
    bool invalidateAll() override;
    bool invalidate (const juce::Rectangle<int>& area) override;
    void releaseResources() override;

private:
    void renderLayers();
    static void paintChild (juce::Graphics& g, juce::Component& child);

    juce::Component& owner;
    juce::Component::SafePointer<juce::Component> live;
    juce::Image below, above;
    juce::RectangleList<int> validArea;
    float scale = 1.0f;
    bool liveRepaint = false;
    int layerRenders = 0, livePaints = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LiveChildImageCache)
};

} // namespace tarq::gui
