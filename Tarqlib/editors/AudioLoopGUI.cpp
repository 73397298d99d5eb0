// SPDX-License-Identifier: GPL-3.0-or-later
#include "AudioLoopGUI.h"

#include "Tarqlib/gui/TobbelLook.h"
#include "Tarqlib/gui/Translate.h"
#include "Tarqlib/gui/Zoomer.h"
#include "Tarqlib/sampler/AudioDataOverviewImage.h"
#include "Tarqlib/sampler/AudioDataPart.h"

namespace tarq::editors
{

namespace
{
    /** The load progress of the overview's part; an overview of a plain file has nothing to load. */
    double progressOf (const sampler::AudioDataOverviewImage& image)
    {
        // An overview without a part counts as fully loaded (1.0), so callers that test for less
        // than 1.0 neither run the timer nor draw the veil for it.
        auto* part = image.getPart();
        return part != nullptr ? part->getProgress() : 1.0;
    }

    /** The visible part of a component's local bounds, in its own coordinates. */
    juce::Rectangle<int> visibleAreaOf (const juce::Component& c)
    {
        // Walks up the parents: each one's visible area is shifted into this component's
        // coordinates and cuts the bounds further. A child 1000 wide at x = -300 in a parent 250
        // wide gets 0..250 shifted by 300, so 300..550 of it is visible.
        auto area = c.getLocalBounds();

        if (auto* parent = c.getParentComponent())
            area = area.getIntersection (visibleAreaOf (*parent) - c.getPosition());

        // Every empty result becomes the same default rectangle, whatever position or single side
        // the intersection left.
        return area.isEmpty() ? juce::Rectangle<int>() : area;
    }
}

AudioLoopGUI::AudioLoopGUI (sampler::AudioDataOverviewImage* imageToShow)
{
    setComponentID ("WaveView");
    // Clicks on the view itself fall through to the component behind it, while its children still
    // receive theirs.
    setInterceptsMouseClicks (false, true);
    setOpaque (false);
    setOverviewImage (imageToShow);
}

AudioLoopGUI::~AudioLoopGUI()
{
    // Passing null takes this view off the overview's two listener lists and stops the timer; the
    // next call does the same for the zoomed target. Both may outlive the view.
    setOverviewImage (nullptr);
    listenTo (nullptr);
}

juce::String AudioLoopGUI::getEmptyText()
{
    auto text = gui::Translate::getInstance()->translateDefault (13);
    return text.isNotEmpty() ? text : juce::String ("no sample");
}

sampler::AudioDataOverviewImage* AudioLoopGUI::getOverviewImage() const
{
    return image.get();
}

void AudioLoopGUI::setOverviewImage (sampler::AudioDataOverviewImage* newImage)
{
    // Null is let through even when nothing is shown: the weak reference turns null by itself when
    // the overview goes, and the kept image and the timer still have to be cleared then.
    if (newImage != nullptr && newImage == image.get())
        return;

    if (auto* old = image.get())
    {
        old->removeChangeListener (this);
        old->removeClassMessageListener (this);
    }

    image = newImage;
    // The key holds the overview's bare address, which a later overview could reuse. Clearing
    // image and key here keeps the old picture from being taken for the new one's.
    rendered = {};
    renderedKey = {};

    if (newImage != nullptr)
    {
        newImage->addChangeListener (this);
        newImage->addClassMessageListener (this);

        auto* part = newImage->getPart();
        const bool failed = part != nullptr && part->hasFailed();

        // Polling is needed while peaks or file data are missing. A failed load gets no timer
        // because it would never reach the end state.
        if (! failed && (! newImage->isComplete() || progressOf (*newImage) < 1.0))
            startTimer (newImageIntervalMs);
        else
            stopTimer();
    }
    else
    {
        stopTimer();
    }

    repaint();
}

void AudioLoopGUI::setVerticalMargin (int pixels)
{
    pixels = juce::jmax (0, pixels);

    if (pixels != margin)
    {
        margin = pixels;
        repaint();
    }
}

juce::Rectangle<int> AudioLoopGUI::getVisibleArea() const
{
    return visibleAreaOf (*this);
}

//==============================================================================
void AudioLoopGUI::changeListenerCallback (juce::ChangeBroadcaster*)
{
    auto* i = image.get();

    // While peaks are missing, the message only sets the slower timer period and the tick does the
    // repaint. Once the overview is complete it repaints at once; the timer is left to
    // timerCallback, as the file may still be loading.
    if (i != nullptr && ! i->isComplete())
        startTimer (computingIntervalMs);
    else
        repaint();
}

void AudioLoopGUI::timerCallback()
{
    auto* i = image.get();
    auto* part = i != nullptr ? i->getPart() : nullptr;

    // A gone overview, and a load that failed, will never complete: the view shows its empty
    // state once and rests.
    if (i == nullptr || (part != nullptr && part->hasFailed()))
        stopTimer();
    else if (i->isComplete() && progressOf (*i) >= 1.0)
        stopTimer();

    // Runs after the timer has stopped too, so the last tick draws the final state.
    repaint();
}

void AudioLoopGUI::parentHierarchyChanged()
{
    // The nearest Zoomer above decides whose movement is followed. When its target moves, the
    // visible stretch changes although this view's own bounds do not, so it must repaint.
    for (auto* p = getParentComponent(); p != nullptr; p = p->getParentComponent())
    {
        if (auto* zoomer = dynamic_cast<gui::Zoomer*> (p))
        {
            auto* zoomed = zoomer->getZoomed();
            listenTo (zoomed != nullptr ? zoomed->getTarget() : nullptr);
            return;
        }
    }

    listenTo (nullptr);
}

void AudioLoopGUI::listenTo (juce::Component* target)
{
    if (target == listenedTarget.getComponent())
        return;

    if (auto* old = listenedTarget.getComponent())
        old->removeComponentListener (this);

    listenedTarget = target;

    // The view never registers with itself; such a target counts as none.
    if (target != nullptr && target != this)
        target->addComponentListener (this);
    else
        listenedTarget = nullptr;
}

void AudioLoopGUI::componentBeingDeleted (juce::Component& c)
{
    if (&c == listenedTarget.getComponent())
    {
        c.removeComponentListener (this);
        listenedTarget = nullptr;
    }
}

//==============================================================================
int AudioLoopGUI::getNumChannels() const
{
    auto* i = image.get();

    if (i == nullptr)
        return 0;

    // The overview's own count wins; until it has one, the part's count stands in.
    if (i->getNumChannels() > 0)
        return i->getNumChannels();

    auto* part = i->getPart();
    return part != nullptr ? part->getNumChannels() : 0;
}

bool AudioLoopGUI::showsEmptyState() const
{
    auto* i = image.get();

    if (i == nullptr)
        return true;

    auto* part = i->getPart();

    if (part != nullptr && part->hasFailed())
        return true;

    // No channel, or too little height for a band: nothing to divide.
    const int channels = getNumChannels();
    // The channel test comes first and so guards the division. With height 21 and margin 10, one
    // channel gets a band of 1 pixel, but two get 1 / 2 = 0, which counts as empty.
    return channels <= 0 || (getHeight() - 2 * margin) / channels <= 0 || getWidth() <= 0;
}

void AudioLoopGUI::render (const juce::Rectangle<int>& area)
{
    // Needs an overview, at least one channel and a non-empty area; paint checks all three before
    // the call.
    auto* i = image.get();
    const int channels = getNumChannels();

    RenderKey key;
    key.image = i;
    key.area = area;
    key.width = getWidth();
    key.height = getHeight();
    // Read before the peaks are drawn: any that arrive during drawing change the next key, so the
    // next paint renders again.
    key.peaksWritten = i->getPeakWriteIndex();
    key.channels = channels;
    key.margin = margin;

    if (auto* part = i->getPart())
        key.fromMemory = part->getBuffer() != nullptr;

    // The validity test is needed besides the key, since discardRenderedImage drops the image but
    // leaves the key.
    if (rendered.isValid() && key == renderedKey)
        return;

    const auto& look = *gui::TobbelLook::getInstance();
    juce::Image fresh (juce::Image::ARGB, area.getWidth(), area.getHeight(), false);

    {
        juce::Graphics ig (fresh);
        ig.fillAll (look.darkColour);

        // A visible height of 220 with margin 10 and two channels gives bands of (220 - 20) / 2 =
        // 100 pixels, at y = 10 and y = 110.
        const int band = (area.getHeight() - 2 * margin) / channels;
        const double width = (double) getWidth();
        // The visible stretch as fractions of the whole width: 250 pixels from x = 500 in a view
        // 1000 wide run from 0.5 to 0.75.
        const double start = (double) area.getX() / width;
        const double end = start + (double) area.getWidth() / width;

        if (band > 0)
            for (int c = 0; c < channels; ++c)
                i->paintOverview (ig, 0, margin + c * band, area.getWidth(), band, start, end, c);
    }

    rendered = fresh;
    renderedKey = key;
    ++renderCount;
}

void AudioLoopGUI::paint (juce::Graphics& g)
{
    const auto& look = *gui::TobbelLook::getInstance();
    const auto area = getVisibleArea();

    if (! showsEmptyState() && ! area.isEmpty())
    {
        g.reduceClipRegion (area);
        render (area);
    }

    auto* i = image.get();

    if (! showsEmptyState() && rendered.isValid() && i != nullptr)
    {
        g.drawImage (rendered, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                     0, 0, rendered.getWidth(), rendered.getHeight());

        // The veil goes over the copied image, not into it, so load progress alone renders nothing
        // anew. At progress 0.25 and width 400 it covers x = 100 to 400, cut to the visible area
        // by the clip region.
        const double progress = progressOf (*i);

        if (progress < 1.0)
        {
            const int x = juce::roundToInt (progress * (double) getWidth());
            g.setColour (look.highlightColour.withAlpha (0.3f));
            g.fillRect (x, 0, getWidth() - x, getHeight());
        }

        return;
    }

    g.setColour (look.textColour);
    g.setFont (look.getFontForHeight (0));
    g.drawFittedText (getEmptyText(), getLocalBounds(), juce::Justification::centred, 1);
}

} // namespace tarq::editors
