// SPDX-License-Identifier: GPL-3.0-or-later
#include "LiveChildImageCache.h"

namespace tarq::gui
{

// Caches a component in two images, one for what lies below a chosen live child and one for what
// lies above it, so that the child can repaint often without redrawing the rest. paint() draws the
// lower image, the child itself and then the upper image. validArea is the part of both images
// that is current: invalidate() subtracts from it and renderLayers() fills the gaps. Callers
// repaint the child through repaintLive(), as its plain repaint() would mark the area stale.
LiveChildImageCache::LiveChildImageCache (juce::Component& cachedOwner, juce::Component& liveChild)
    : owner (cachedOwner), live (&liveChild)
{
}

void LiveChildImageCache::repaintLive (juce::Component& child, juce::Rectangle<int> area)
{
    if (auto* parent = child.getParentComponent())
    {
        if (auto* cache = dynamic_cast<LiveChildImageCache*> (parent->getCachedComponentImage());
            cache != nullptr && cache->live == &child)
        {
            // child.repaint() reaches the parent's invalidate() before it returns, so the flag
            // need only be set during this call.
            const juce::ScopedValueSetter<bool> onlyTheChild (cache->liveRepaint, true);
            child.repaint (area);
            return;
        }
    }

    child.repaint (area);
}

bool LiveChildImageCache::invalidateAll()
{
    validArea.clear();
    return true;
}

bool LiveChildImageCache::invalidate (const juce::Rectangle<int>& area)
{
    // The live child's own repaint leaves both images as they are.
    if (! (liveRepaint && live != nullptr && live->getBounds().contains (area)))
        validArea.subtract (area);

    return true;
}

void LiveChildImageCache::releaseResources()
{
    below = {};
    above = {};
    validArea.clear();
}

void LiveChildImageCache::paintChild (juce::Graphics& g, juce::Component& child)
{
    // As the framework paints a child within its parent: through the child's own cache if it
    // has one.
    const juce::Graphics::ScopedSaveState state (g);

    // Clipping comes before the origin moves, because the child's bounds are in its parent's
    // coordinates.
    if (! g.reduceClipRegion (child.getBounds()))
        return;

    g.setOrigin (child.getPosition());

    if (auto* cache = child.getCachedComponentImage())
        cache->paint (g);
    else
        child.paintEntireComponent (g, false);
}

void LiveChildImageCache::renderLayers()
{
    ++layerRenders;
    const auto bounds = owner.getLocalBounds();
    auto* child = live.getComponent();
    // Stays -1 when the live child was deleted or now has another parent.
    const auto liveIndex = child != nullptr && child->getParentComponent() == &owner ? owner.getIndexOfChildComponent (child) : -1;

    for (auto* image : { &below, &above })
    {
        juce::Graphics ig (*image);
        auto& context = ig.getInternalContext();
        context.addTransform (juce::AffineTransform::scale (scale));

        // Keeps pixels that are still current; just the stale parts are cleared and painted again.
        for (auto& r : validArea)
            context.excludeClipRectangle (r);

        context.setFill (juce::Colours::transparentBlack);
        // Passing true replaces the old pixels; blending a transparent colour would leave them as
        // they were.
        context.fillRect (bounds, true);
        context.setFill (juce::Colours::black);

        // Without its live child the owner is all in the lower image.
        if (liveIndex < 0)
        {
            if (image == &below)
                owner.paintEntireComponent (ig, true);

            continue;
        }

        const auto isBelow = image == &below;

        if (isBelow)
        {
            const juce::Graphics::ScopedSaveState state (ig);
            owner.paint (ig);
        }

        // With five children and the live one at index 2, the lower image gets 0 and 1, the upper
        // one 3 and 4.
        for (int i = isBelow ? 0 : liveIndex + 1; i < (isBelow ? liveIndex : owner.getNumChildComponents()); ++i)
            if (auto* c = owner.getChildComponent (i); c->isVisible())
                paintChild (ig, *c);

        if (! isBelow)
        {
            const juce::Graphics::ScopedSaveState state (ig);
            owner.paintOverChildren (ig);
        }
    }

    validArea = bounds;
}

void LiveChildImageCache::paint (juce::Graphics& g)
{
    scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto bounds = owner.getLocalBounds();
    // Images are kept in physical pixels: an owner of 100 by 50 at scale 2 needs 200 by 100.
    const auto imageBounds = bounds * scale;

    // A new size or display scale makes both images useless, so they are replaced and nothing
    // counts as valid.
    if (below.isNull() || below.getBounds() != imageBounds)
    {
        for (auto* image : { &below, &above })
            *image = juce::Image (juce::Image::ARGB, juce::jmax (1, imageBounds.getWidth()), juce::jmax (1, imageBounds.getHeight()), true);

        validArea.clear();
    }

    // Tests the whole owner, not the clip, so stale parts outside the clip are rendered now too.
    if (! validArea.containsRectangle (bounds))
        renderLayers();

    // Only the part in the clip is drawn: a meter tick repaints a few rows.
    const auto area = g.getClipBounds().getIntersection (bounds);

    if (area.isEmpty())
        return;

    const auto colour = juce::Colours::black.withAlpha (owner.getAlpha());
    const auto drawLayer = [&] (const juce::Image& image)
    {
        g.setColour (colour);

        // At equal size the clipped part is copied pixel for pixel; otherwise the image is scaled
        // back to the owner's logical size.
        if (image.getBounds() == bounds)
            g.drawImageAt (image.getClippedImage (area), area.getX(), area.getY());
        else
            g.drawImageTransformed (image, juce::AffineTransform::scale ((float) bounds.getWidth() / (float) image.getWidth(),
                                                                         (float) bounds.getHeight() / (float) image.getHeight()), false);
    };

    drawLayer (below);

    // Painted between the layers, so that siblings in front of the child still cover it.
    if (auto* child = live.getComponent(); child != nullptr && child->getParentComponent() == &owner && child->isVisible())
    {
        ++livePaints;
        paintChild (g, *child);
    }

    drawLayer (above);
}

} // namespace tarq::gui
