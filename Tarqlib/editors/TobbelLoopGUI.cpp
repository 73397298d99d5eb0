// SPDX-License-Identifier: GPL-3.0-or-later
#include "TobbelLoopGUI.h"

#include "Tarqlib/sampler/AudioDataPart.h"
#include "Tarqlib/sampler/AudioPart.h"
#include "Tarqlib/sampler/Loop.h"

#include <cmath>

namespace tarq::editors
{

// Stacks the loop view on the audio view and keeps the horizontal zoom limit in step with the
// sample length and the available width. A change of the part or of the size leads to resized(),
// which recomputes the limit and, if it moved, schedules applyBounds() through the async updater.
// Mouse events land on the audio view and are relayed to the loop view.
TobbelLoopGUI::TobbelLoopGUI (sampler::AudioPart* partToShow, sampler::Loop* loopToShow)
    : gui::Zoomed (static_cast<juce::Component&> (*this)),
      audioView (partToShow),
      loopView (loopToShow),
      part (partToShow),
      loop (loopToShow)
{
    addAndMakeVisible (audioView);
    addAndMakeVisible (loopView);

    if (partToShow != nullptr)
        partToShow->addChangeListener (static_cast<gui::Zoomed*> (this));

    // The loop view itself lets clicks through while its children still take them; what falls
    // through reaches the audio view, and the listener below brings it back.
    loopView.setInterceptsMouseClicks (false, true);
    audioView.addMouseListener (&loopView, true);

    // There is no parent or width yet, so this gives 1; resized() sets the real limit.
    setMaxZoomX (computeMaxZoomX());
    setMaxZoomY (1.0f);
    triggerAsyncUpdate();
}

TobbelLoopGUI::~TobbelLoopGUI()
{
    cancelPendingUpdate();
    // The loop view is destroyed before the audio view, which must not keep a pointer to it.
    audioView.removeMouseListener (&loopView);

    if (auto* p = part.get())
        p->removeChangeListener (static_cast<gui::Zoomed*> (this));
}

float TobbelLoopGUI::computeMaxZoomX() const
{
    auto* p = part.get();
    auto* data = p != nullptr ? p->getAudioData() : nullptr;
    const double samples = data != nullptr ? (double) data->getLengthInFrames() : 0.0;
    // The parent's width is used because this component's own width grows with the zoom.
    const int width = getParentComponent() != nullptr ? getParentComponent()->getWidth() : getWidth();

    // Before the first layout there is no width to divide by.
    if (width <= 0)
        return 1.0f;

    // 48000 frames in a width of 600 give 5 * 48000 / 600 = 400; 100 frames would give 0.83, which
    // is raised to 1.
    const auto limit = juce::jmax (1.0, pixelsPerSampleAtMaximum * samples / (double) width);
    return std::isfinite (limit) ? (float) limit : 1.0f;
}

void TobbelLoopGUI::resized()
{
    const auto limit = computeMaxZoomX();

    // Acting only on a changed limit keeps resizing and applyBounds() from triggering each other
    // without end.
    if (limit != getMaxZoomX())
    {
        setMaxZoomX (limit);
        triggerAsyncUpdate();
    }

    audioView.setBounds (getLocalBounds());
    loopView.setBounds (getLocalBounds());
}

void TobbelLoopGUI::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    auto* p = part.get();

    if (p == nullptr || source != static_cast<juce::ChangeBroadcaster*> (p))
        return;

    if (auto* data = p->getAudioData())
        audioView.getWaveView().setOverviewImage (data->getOverviewImage());

    // New data can have another frame count, which moves the zoom limit even though the size
    // stayed the same.
    resized();
}

} // namespace tarq::editors
