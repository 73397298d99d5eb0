// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/core/ClassMessages.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarq::sampler
{
class AudioDataOverviewImage;
class AudioDataPart;
}

namespace tarq::editors
{

/** The wave view (component ID "WaveView"): the overview of one sample, channel above channel,
    drawn for the part of the view that is visible (a view wider than its viewport shows only the
    visible stretch, at full resolution), with the not yet loaded part of the file veiled in the
    accent colour. Without an overview, once the overview or its part has gone, after a failed
    load, or with no room for a band, it shows the shared empty text.

    What it draws is rendered into an image of the visible area and kept while the overview, the
    visible area and the file range stay as they were, so the repaints of children (a region's
    flash, a marker's hover) cost only the copy. Its timer runs only while the overview is being
    computed or the file loaded.

    Threading: [message thread]. The overview's thread publishes how far it got; the view reads
    only what is published.
*/
class AudioLoopGUI : public juce::Component,
                     public core::ClassMessageListener,
                     public juce::ChangeListener,
                     public juce::Timer,
                     public juce::ComponentListener
{
public:
    /** Free space above the first and below the last channel band, unless set otherwise. */
    static constexpr int defaultMargin = 10;

    /** Timer periods: a new incomplete overview, and a change message while peaks are missing. */
    static constexpr int newImageIntervalMs = 30;
    static constexpr int computingIntervalMs = 125;

    explicit AudioLoopGUI (sampler::AudioDataOverviewImage* image = nullptr);
    ~AudioLoopGUI() override;

    /** Shows another overview (or none); the same one again changes nothing. */
    void setOverviewImage (sampler::AudioDataOverviewImage* image);
    sampler::AudioDataOverviewImage* getOverviewImage() const;

    /** The free space above the first and below the last band (a source strip uses 0). */
    void setVerticalMargin (int pixels);
    int getVerticalMargin() const noexcept              { return margin; }

    /** The local bounds that the parents leave visible (empty when nothing is). */
    juce::Rectangle<int> getVisibleArea() const;

    /** The empty state's text: the shared text 13. */
    static juce::String getEmptyText();

    /** How many times the view rendered its image (benchmarks and tests). */
    int getRenderCount() const noexcept                  { return renderCount; }

    /** Forgets the kept image, so that the next paint renders anew (benchmarks). */
    void discardRenderedImage()                          { rendered = {}; }

    /** The area the kept image was rendered for (empty before the first render). */
    juce::Rectangle<int> getRenderedArea() const noexcept { return renderedKey.area; }

    void paint (juce::Graphics& g) override;
    void parentHierarchyChanged() override;
    void componentMovedOrResized (juce::Component&, bool, bool) override    { repaint(); }
    void componentBeingDeleted (juce::Component& c) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void timerCallback() override;
    void handleClassMessage (core::ClassMessageBroadcaster*, int) override {}

private:
    /** What the rendered image shows; a different key renders anew. */
    struct RenderKey
    {
        const void* image = nullptr;
        juce::Rectangle<int> area;
        int width = 0, height = 0;
        int peaksWritten = 0;
        bool fromMemory = false;
        int channels = 0;
        int margin = 0;

        bool operator== (const RenderKey& o) const
        {
            return image == o.image && area == o.area && width == o.width && height == o.height
                && peaksWritten == o.peaksWritten && fromMemory == o.fromMemory && channels == o.channels
                && margin == o.margin;
        }
    };

    bool showsEmptyState() const;
    int getNumChannels() const;
    void render (const juce::Rectangle<int>& area);
    void listenTo (juce::Component* zoomedTarget);

    juce::WeakReference<sampler::AudioDataOverviewImage> image;
    juce::Image rendered;
    RenderKey renderedKey;
    int renderCount = 0;
    int margin = defaultMargin;
    juce::Component::SafePointer<juce::Component> listenedTarget;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioLoopGUI)
};

} // namespace tarq::editors
