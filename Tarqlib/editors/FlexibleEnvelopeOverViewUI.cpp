// SPDX-License-Identifier: GPL-3.0-or-later
#include "FlexibleEnvelopeOverViewUI.h"

#include "Tarqlib/modulation/FlexibleEnvelope.h"

#include <cmath>
#include <vector>

namespace tarq::editors
{

// Turns the envelope's segments into an outline and paints it as a line over a translucent fill.
// The outline is computed anew in each paint from the live envelope, and a change message merely
// triggers a repaint. The image buffer spares that work when nothing changed, and mouse clicks
// fall through to what lies behind.
FlexibleEnvelopeOverViewUI::FlexibleEnvelopeOverViewUI (modulation::FlexibleEnvelope& e)
    : envelope (&e)
{
    e.addChangeListener (this);
    setBufferedToImage (true);
    setInterceptsMouseClicks (false, false);
}

FlexibleEnvelopeOverViewUI::~FlexibleEnvelopeOverViewUI()
{
    if (auto* e = envelope.get())
        e->removeChangeListener (this);
}

juce::Path FlexibleEnvelopeOverViewUI::createPath (int width, int height) const
{
    juce::Path path;
    auto* e = envelope.get();
    const int n = e != nullptr ? e->getNumSegments() : 0;

    if (n == 0 || width <= 0 || height <= 0)
        return path;

    struct Piece { const modulation::FlexibleEnvelopeSegment* segment; double duration, level, endLevel; };
    std::vector<Piece> pieces;
    double total = 0.0;

    for (int i = 0; i < n; ++i)
    {
        auto* s = e->getSegment (i);
        auto* next = i + 1 < n ? e->getSegment (i + 1) : nullptr;

        if (s == nullptr)
            continue;

        // The gap to the next segment is scaled by this one's time value: from 0.2 to 0.5 with a
        // value of 2 gives 0.6. The last segment has no successor and so no duration.
        const double duration = next != nullptr ? (next->getTime() - s->getTime()) * s->getTimeParameter().getValue() : 0.0;
        // Node values count downwards from the top, so they are flipped: 0.25 becomes 0.75, and a
        // volume of 0.5 makes it 0.375.
        const double level = (1.0 - s->getNodeValue()) * s->getVolumeParameter().getValue();
        const double endLevel = next != nullptr ? (1.0 - next->getNodeValue()) * next->getVolumeParameter().getValue()
                                                : 1.0 - s->getNodeValue();
        // Negative or non-finite durations become 0, so the total stays a sum of values that are
        // not negative.
        pieces.push_back ({ s, std::isfinite (duration) ? juce::jmax (0.0, duration) : 0.0, level, endLevel });
        total += pieces.back().duration;
    }

    if (pieces.empty())
        return path;

    const float w = (float) width, h = (float) height;
    const auto yOf = [h] (double level) { return (float) (int) (h - h * level); };

    // Without duration there is only the start level to show.
    if (! (total > 0.0))
    {
        const float y = juce::jlimit (0.0f, h, yOf (pieces.front().level));
        path.startNewSubPath (0.0f, y);
        path.lineTo (w, y);
        return path;
    }

    const double step = total / width;
    path.startNewSubPath (0.0f, yOf (pieces.front().level));
    size_t index = 0;
    double start = 0.0;

    for (int c = 0; c < width; ++c)
    {
        const double u = c * step;

        // Moves on to the piece that covers this column, passing several short or empty ones at
        // once. With width 8 and durations 1 and 3 the step is 0.5, so column 2 lies at 1.0 and
        // already starts the second piece.
        while (index < pieces.size() && start + pieces[index].duration <= u)
            start += pieces[index++].duration;

        // Rounding in the sums could place a column past the last piece; the outline then ends
        // early and is stretched below.
        if (index >= pieces.size())
            break;

        const auto& p = pieces[index];
        // Position within the piece, from 0 to 1. A shape of 0 gives the piece's level and a shape
        // of 1 its end level.
        const double x = p.duration > 0.0 ? (u - start) / p.duration : 0.0;
        const double shape = p.segment->applyCurve (x, p.endLevel > p.level);
        path.lineTo ((float) c, yOf (p.level - shape * (p.level - p.endLevel)));
    }

    // Stretched along each axis that has an extent; a flat envelope keeps its height.
    const auto box = path.getBounds();
    // The last column is width - 1, so even a full outline falls short of the right edge until it
    // is scaled.
    const float sx = box.getWidth() > 0.0f ? w / box.getWidth() : 1.0f;
    const float sy = box.getHeight() > 0.0f ? h / box.getHeight() : 1.0f;
    // The vertical shift comes after scaling and so is scaled too: an outline from 20 to 70 in a
    // height of 100 gives sy = 2 and dy = -40, which maps it to 0 and 100.
    const float dy = box.getHeight() > 0.0f ? -box.getY() * sy : 0.0f;
    path.applyTransform (juce::AffineTransform::translation (-box.getX(), 0.0f).scaled (sx, sy).translated (0.0f, dy));
    return path;
}

void FlexibleEnvelopeOverViewUI::paint (juce::Graphics& g)
{
    auto path = createPath (getWidth(), getHeight());

    if (path.isEmpty())
        return;

    g.setColour (juce::Colours::white);
    g.strokePath (path, juce::PathStrokeType (1.0f));

    // The path is closed along the bottom after it was stroked, so these edges are filled but not
    // outlined.
    path.lineTo ((float) getWidth(), (float) getHeight());
    path.lineTo (0.0f, (float) getHeight());
    path.closeSubPath();
    g.setColour (juce::Colours::white.withAlpha (0.5f));
    g.fillPath (path);
}

} // namespace tarq::editors
