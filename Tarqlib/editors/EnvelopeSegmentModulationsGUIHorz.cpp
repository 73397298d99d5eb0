// SPDX-License-Identifier: GPL-3.0-or-later
#include "EnvelopeSegmentModulationsGUIHorz.h"

#include "HoverRules.h"

#include "Tarqlib/gui/TobbelLook.h"
#include "Tarqlib/modulation/FlexibleEnvelope.h"

namespace tarq::editors
{

// Extends the source row with quick sliders and a small envelope drawing. The cache of segments
// and their two switches is the shared state: it decides whether sliders must be rebuilt, and it
// records which segments this row listens to. Changes of the envelope, its loop or a cached
// segment arrive in one callback, which lets the base react and then checks the cache.
EnvelopeSegmentModulationsGUIHorz::EnvelopeSegmentModulationsGUIHorz (modulation::FlexibleEnvelope& e)
    : ModulationSourceGUI (e),
      envelope (&e),
      overview (std::make_unique<FlexibleEnvelopeOverViewUI> (e))
{
    getMuteButton().setVisible (true);
    getDeleteButton().setVisible (true);
    overview->setComponentID ("overview");
    addAndMakeVisible (*overview);

    e.addChangeListener (this);
    e.getLoop().addChangeListener (this);
    rebuildQuickSliders();
}

EnvelopeSegmentModulationsGUIHorz::~EnvelopeSegmentModulationsGUIHorz()
{
    followSegments (false);

    if (auto* e = envelope.get())
    {
        e->removeChangeListener (this);
        e->getLoop().removeChangeListener (this);
    }

    quickSliders.clear();
}

// Walks the cache and not the envelope, so that listeners are removed from the segments they were
// added to, even from those the envelope no longer lists. Segments that have died are skipped.
void EnvelopeSegmentModulationsGUIHorz::followSegments (bool shouldFollow)
{
    for (auto& entry : cached)
    {
        if (auto* s = entry.segment.get())
        {
            if (shouldFollow)
                s->addChangeListener (this);
            else
                s->removeChangeListener (this);
        }
    }
}

// Compares identity and both switches, so reordering segments counts as a change just as flipping
// a switch does. The count is checked first, which keeps the index inside the cache.
bool EnvelopeSegmentModulationsGUIHorz::cacheIsCurrent() const
{
    auto* e = envelope.get();
    const int n = e != nullptr ? e->getNumSegments() : 0;

    if ((size_t) n != cached.size())
        return false;

    for (int i = n; --i >= 0;)
    {
        const auto& entry = cached[(size_t) i];
        auto* s = e->getSegment (i);

        if (s == nullptr || entry.segment.get() != s || entry.time != s->isTimeInMacro() || entry.volume != s->isVolumeInMacro())
            return false;
    }

    return true;
}

void EnvelopeSegmentModulationsGUIHorz::rebuildQuickSliders()
{
    if (cacheIsCurrent())
        return;

    // The old segments must be released before the cache is cleared, since the cache is the record
    // of whom to release.
    followSegments (false);
    cached.clear();
    quickSliders.clear();

    if (auto* e = envelope.get())
    {
        for (int i = 0; i < e->getNumSegments(); ++i)
        {
            auto* s = e->getSegment (i);

            if (s == nullptr)
                continue;

            cached.push_back ({ s, s->isTimeInMacro(), s->isVolumeInMacro() });

            // Time comes before volume within a segment. If segment 0 shows its time and segment 1
            // shows both, the result is quick0 for the first and quick1 (time) and quick2 (volume)
            // for the second.
            if (s->isTimeInMacro())
                addAndMakeVisible (quickSliders.add (new gui::ToolbarSlider (&s->getTimeParameter(), s->getName(), false)));

            if (s->isVolumeInMacro())
                addAndMakeVisible (quickSliders.add (new gui::ToolbarSlider (&s->getVolumeParameter(), s->getName(), false)));
        }
    }

    for (int i = 0; i < quickSliders.size(); ++i)
    {
        quickSliders.getUnchecked (i)->setComponentID ("quick" + juce::String (i));
        hoverWith (*quickSliders.getUnchecked (i));
    }

    followSegments (true);
    // New sliders have no bounds yet and the row's own size has not changed, so the layout is run
    // by hand.
    resized();
}

void EnvelopeSegmentModulationsGUIHorz::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    ModulationSourceGUI::changeListenerCallback (source);
    rebuildQuickSliders();
}

void EnvelopeSegmentModulationsGUIHorz::resized()
{
    ModulationSourceGUI::resized();

    const auto a = gui::TobbelLook::getInstance()->rowHeight;
    const auto w = getWidth();
    const auto h = getHeight();
    int x = layOutRowFrame();

    for (auto* slider : quickSliders)
    {
        slider->setBounds (x, 0, a, h);
        x += slider->getWidth();
    }

    // One row height stays free at the right, and the overview takes the middle 80 % of the
    // remainder. With w = 400, a = 20 and x = 100 the rest is 280 wide, so the overview is 224
    // wide and starts at 128.
    const juce::Rectangle<int> rest (x, 0, nonNegative (w - x - a), h);
    const int ow = (int) (0.8 * rest.getWidth());
    const int oh = (int) (0.8 * rest.getHeight());
    overview->setBounds (rest.getX() + (rest.getWidth() - ow) / 2, rest.getY() + (rest.getHeight() - oh) / 2, ow, oh);
}

} // namespace tarq::editors
