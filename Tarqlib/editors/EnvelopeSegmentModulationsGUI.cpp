// SPDX-License-Identifier: GPL-3.0-or-later
#include "EnvelopeSegmentModulationsGUI.h"

#include "SegmentModulationsGUI.h"

#include "Tarqlib/gui/TobbelLook.h"
#include "Tarqlib/modulation/FlexibleEnvelope.h"

namespace tarq::editors
{

// Shows an envelope's segments as rows of a list box that is also its own model. The rows are
// drawn from a cached array of weak references, not from the envelope directly; changes of the
// envelope or its loop arrive in one callback, which refills the cache and refreshes the list when
// the segments differ.
EnvelopeSegmentModulationsGUI::EnvelopeSegmentModulationsGUI (modulation::FlexibleEnvelope& e)
    : juce::ListBox ("segemnts", nullptr),
      envelope (&e)
{
    setComponentID ("segemnts");
    setModel (this);
    setOpaque (false);
    setColour (juce::ListBox::backgroundColourId, juce::Colour (0x00000000));
    setRowHeight (juce::jmax (1, gui::TobbelLook::getInstance()->rowHeight));
    getViewport()->setSingleStepSizes (20, getRowHeight());

    for (int i = 0; i < e.getNumSegments(); ++i)
        cached.add (e.getSegment (i));

    updateContent();
    e.addChangeListener (this);
    e.getLoop().addChangeListener (this);
}

EnvelopeSegmentModulationsGUI::~EnvelopeSegmentModulationsGUI()
{
    if (auto* e = envelope.get())
    {
        e->removeChangeListener (this);
        e->getLoop().removeChangeListener (this);
    }

    // The ListBoxModel base is destroyed before the ListBox base, so the list must let go of its
    // model while both still exist.
    setModel (nullptr);
}

int EnvelopeSegmentModulationsGUI::getNumRows()
{
    return cached.size();
}

// The list box hands over ownership of the existing component: it has to be returned or deleted. A
// row past the end, or one whose segment has died, ends up with no component.
juce::Component* EnvelopeSegmentModulationsGUI::refreshComponentForRow (int row, bool, juce::Component* existing)
{
    auto* segment = juce::isPositiveAndBelow (row, cached.size()) ? cached.getReference (row).get() : nullptr;

    if (auto* kept = dynamic_cast<SegmentModulationsGUI*> (existing); kept != nullptr && segment != nullptr
                                                                      && kept->getSegment() == segment)
        return kept;

    delete existing;
    return segment != nullptr ? new SegmentModulationsGUI (*segment) : nullptr;
}

void EnvelopeSegmentModulationsGUI::changeListenerCallback (juce::ChangeBroadcaster*)
{
    auto* e = envelope.get();
    const int n = e != nullptr ? e->getNumSegments() : 0;
    bool same = n == cached.size();

    // With different counts the loop is skipped, so the cache is not read past its end: 3 cached
    // against 4 segments goes straight to the refill. A segment that died reads as null here and
    // so differs from a live one.
    for (int i = n; same && --i >= 0;)
        same = cached.getReference (i).get() == e->getSegment (i);

    if (same)
        return;

    cached.clearQuick();

    for (int i = 0; i < n; ++i)
        cached.add (e->getSegment (i));

    updateContent();
}

} // namespace tarq::editors
