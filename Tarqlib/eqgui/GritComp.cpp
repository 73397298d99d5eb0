// SPDX-License-Identifier: GPL-3.0-or-later
#include "GritComp.h"

#include "Tarqlib/core/NumberText.h"
#include "Tarqlib/gui/TobbelLook.h"

#include <cmath>

namespace tarq::eqgui
{

// Lays out and draws a frequency and level grid from a pane's display range, and turns a pointer
// position back into a frequency. layout() works the lines out anew for each paint, while
// frequencyAt() inverts the same axis for the InfoBar, so the two formulas must change together.
// The pane is held weakly; once it has gone, the layout is empty and the frequency is 0.
GritComp::GritComp (eq::FreqPane* freqPane)
    : pane (freqPane)
{
    if (freqPane != nullptr)
        freqPane->addChangeListener (this);

    setBufferedToImage (true);
    setGridAlpha ((double) 0.2f);
}

GritComp::~GritComp()
{
    if (auto* p = pane.get())
        p->removeChangeListener (this);
}

void GritComp::setGridAlpha (double alpha)
{
    gridAlpha = juce::jlimit (0.0, 1.0, alpha);
    repaint();
}

void GritComp::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // The component is buffered to an image, so new pane values show only after this call discards
    // the cached picture.
    repaint();
}

std::unique_ptr<juce::Component> GritComp::createHelpComponent()
{
    return std::make_unique<InfoBar> (*this);
}

GritComp::Layout GritComp::layout (int width, int height) const
{
    Layout out;
    auto* p = pane.get();

    if (p == nullptr || width <= 0 || height <= 0)
        return out;

    const double top = p->getDisplayTopFrequency();
    const double span = p->getFrequencyRatio();
    const auto w = (double) width;

    // The axis divides by log (span), which is zero at a ratio of 1. The level lines below do not
    // depend on it.
    if (span > 1.0)
    {
        for (int i = p->frequencies.size(); --i >= 0;)
        {
            const float t = p->frequencies.getUnchecked (i);
            // With a top of 22000, a span of 1000 and a width of 900, 22 Hz falls at x = 0, 2200
            // Hz at 600 and 22000 Hz at 900.
            const double x = w * std::log (t / top * span) / std::log (span);

            if (! std::isfinite (x))
                continue;

            out.columns.add ((float) x);
            out.labels.add ({ core::toStoredText ((double) t) + "hz", { 0, 0, width, 15 }, (float) x, true });
        }
    }

    const double topLevel = p->getDisplayTopLevel();
    const double levelSpan = p->getDisplayLevelSpan();
    auto levelOfLine = [topLevel, levelSpan] (int line) { return topLevel - levelSpan * line / 6.0; };

    for (int k = 5; k >= 0; --k)
    {
        const int y = (int) (height * k / 6.0);
        out.rows.add (y);

        // The upper labels hang below their lines; the lower ones stand on the next line down.
        const double level = k <= 2 ? levelOfLine (k) : levelOfLine (k + 1);
        const int labelTop = k <= 2 ? y : y + height / 6 - 15;
        out.labels.add ({ core::toFixedText (std::isfinite (level) ? level : 0.0, 1) + "db", { 5, labelTop, width, 15 }, 0.0f, false });
    }

    return out;
}

double GritComp::frequencyAt (float x) const
{
    auto* p = pane.get();
    const int width = getWidth();

    if (p == nullptr || width <= 0)
        return 0.0;

    const double span = p->getFrequencyRatio();

    // Written as a negation so that a NaN ratio is turned away too.
    if (! (span > 1.0))
        return 0.0;

    const double f = p->getDisplayTopFrequency() * std::pow (span, (double) x / width) / span;
    return std::isfinite (f) ? f : 0.0;
}

void GritComp::paint (juce::Graphics& g)
{
    const int width = getWidth(), height = getHeight();
    auto& look = *gui::TobbelLook::getInstance();

    if (isOpaque())
        g.fillAll (look.baseColour.withMultipliedBrightness (2.0f));

    g.setColour (look.dimTextColour.withAlpha ((float) gridAlpha));
    g.setFont (g.getCurrentFont().withHeight (0.75f * g.getCurrentFont().getHeight()));

    const auto lines = layout (width, height);

    for (float x : lines.columns)
        g.fillRect ((int) x, 0, 1, height);

    for (int y : lines.rows)
        g.fillRect (0, y, width, 1);

    for (const auto& label : lines.labels)
    {
        if (label.turned)
        {
            juce::Graphics::ScopedSaveState saved (g);
            // The quarter turn maps the box's width to downwards and its height to leftwards, so
            // the text fills the 15 pixels left of x.
            g.addTransform (juce::AffineTransform::rotation (1.5707964f).translated (label.x, 5.0f));
            g.drawText (label.text, label.box, juce::Justification::centredLeft, true);
        }
        else
        {
            g.drawText (label.text, label.box, juce::Justification::centredLeft, true);
        }
    }
}

//==============================================================================
GritComp::InfoBar::InfoBar (GritComp& gridToFollow)
    : grid (&gridToFollow)
{
    // The flag also brings in events from the grid's children, hence the conversion to grid
    // coordinates in mouseMove().
    gridToFollow.addMouseListener (this, true);
}

GritComp::InfoBar::~InfoBar()
{
    if (auto* g = grid.getComponent())
        g->removeMouseListener (this);
}

void GritComp::InfoBar::mouseMove (const juce::MouseEvent& e)
{
    auto* g = grid.getComponent();

    // The bar also receives its own mouse moves here, and those are not positions over the grid.
    if (g == nullptr || e.eventComponent == this)
        return;

    const auto x = e.getEventRelativeTo (g).position.x;
    setText (juce::String (juce::roundToInt (g->frequencyAt (x))) + "hz", juce::dontSendNotification);
}

} // namespace tarq::eqgui
