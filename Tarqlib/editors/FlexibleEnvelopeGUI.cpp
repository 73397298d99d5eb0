// SPDX-License-Identifier: GPL-3.0-or-later
#include "FlexibleEnvelopeGUI.h"

#include "HoverRules.h"

#include "Tarqlib/gui/TobbelLook.h"
#include "Tarqlib/modulation/FlexibleEnvelope.h"

namespace tarq::editors
{

// Stacks the loop's editor above a time ruler and draws the sustain and release marks over both
// children's area from the envelope's current segments. A change of the envelope reaches the
// callback, which enforces the zoom limits and repaints; the marks are looked up afresh in each
// paint, so no copy of them can go stale. The constructor calls the callback once itself, so the
// limits hold before the first change.
FlexibleEnvelopeGUI::FlexibleEnvelopeGUI (modulation::FlexibleEnvelope& e)
    : envelope (&e),
      loopEditor (e.getLoop()),
      ruler (&e.getLoop())
{
    loopEditor.setComponentID ("EnvelopeLoop");
    ruler.setComponentID ("ruler");
    addAndMakeVisible (loopEditor);
    addAndMakeVisible (ruler);
    e.addChangeListener (this);
    changeListenerCallback (&e);
}

FlexibleEnvelopeGUI::~FlexibleEnvelopeGUI()
{
    if (auto* e = envelope.get())
        e->removeChangeListener (this);
}

modulation::FlexibleEnvelope* FlexibleEnvelopeGUI::getEnvelope() const
{
    return envelope.get();
}

// The ruler gets what the editor leaves: at height 200 the editor takes 190 and the ruler 10, at
// height 6 the editor takes 0 and the ruler all 6.
void FlexibleEnvelopeGUI::resized()
{
    loopEditor.setBounds (0, 0, getWidth(), nonNegative (getHeight() - rulerHeight));
    ruler.setBounds (0, loopEditor.getBottom(), getWidth(), getHeight() - loopEditor.getBottom());
}

void FlexibleEnvelopeGUI::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // Only the limits: the user's zoom and offset stay.
    if (zoomed.getMaxZoomX() != maxTimeZoom)
        zoomed.setMaxZoomX (maxTimeZoom);

    if (zoomed.getMaxZoomY() != 1.0f)
        zoomed.setMaxZoomY (1.0f);

    repaint();
}

void FlexibleEnvelopeGUI::paintOverChildren (juce::Graphics& g)
{
    auto* e = envelope.get();

    if (e == nullptr)
        return;

    const modulation::FlexibleEnvelopeSegment* start = nullptr;
    const modulation::FlexibleEnvelopeSegment* end = nullptr;
    const modulation::FlexibleEnvelopeSegment* release = nullptr;

    // The first segment with a given mark wins; later ones with the same mark are ignored. One
    // segment may fill several roles.
    for (int i = 0; i < e->getNumSegments(); ++i)
    {
        if (auto* s = e->getSegment (i))
        {
            if (start == nullptr && s->isSustainStart())    start = s;
            if (end == nullptr && s->isSustainEnd())        end = s;
            if (release == nullptr && s->isRelease())       release = s;
        }
    }

    const int w = getWidth();
    const int h = loopEditor.getHeight();
    const auto shade = gui::TobbelLook::getInstance()->highlightColour.withAlpha (0.5f);
    g.setColour (shade);

    // A span needs two different segments. If one segment is both start and end, there is no fill
    // and just the line below remains.
    if (start != nullptr && end != nullptr && start != end)
    {
        // Times are fractions of the width: with w = 400, a start at 0.25 and an end at 0.5 fill
        // from 100 to 200. An end at or before the start fills nothing.
        const int x0 = (int) (w * start->getTime());
        const int x1 = (int) (w * end->getTime());

        if (x1 > x0)
        {
            g.fillRect (x0, 0, x1 - x0, h);

            if (e->isAligningSustainEdges())
                g.fillRect (x0, (int) (h * start->getNodeValue()), x1 - x0, 1);
        }
    }

    for (auto* s : { start, end })
        if (s != nullptr)
            g.drawVerticalLine ((int) (w * s->getTime()), 0.0f, (float) h);

    if (release != nullptr)
    {
        const int x = (int) (w * release->getTime());

        // A release at the right edge leaves no room to fade, and the gradient would start and end
        // at the same point. With w = 400 and a release at 0.75 it fades from 300 to 400.
        if (x < w)
        {
            g.setGradientFill (juce::ColourGradient (shade, (float) x, 0.0f, shade.withAlpha (0.0f), (float) w, 0.0f, false));
            g.fillRect (x, 0, w - x, h);
        }
    }
}

} // namespace tarq::editors
