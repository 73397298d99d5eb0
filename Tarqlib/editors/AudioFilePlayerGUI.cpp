// SPDX-License-Identifier: GPL-3.0-or-later
#include "AudioFilePlayerGUI.h"

#include "Tarqlib/core/TarqHistory.h"
#include "Tarqlib/gui/DragAndDrop.h"
#include "Tarqlib/gui/TobbelLook.h"
#include "Tarqlib/sampler/AudioFormatManagerEx.h"

namespace tarq::editors
{

// Shows a player's waveform with a moving play line and turns mouse actions into playback and file
// drags. Playback started here goes through play(), which starts both the panel's timer and the
// strip's. Each tick() then compares the player's current state with what is shown, and stops its
// own timer once nothing is left to follow. The strip keeps a rendered image together with the
// file and peak index it was made from, and a mismatch in either triggers a new render. The player
// is referenced weakly, so the methods that use it look it up again and cope with null.
AudioFilePlayerGUI::Overview::Overview (sampler::AudioFilePlayer* p)
    : player (p)
{
    setComponentID ("WaveView");

    if (p != nullptr)
        p->addChangeListener (this);
}

AudioFilePlayerGUI::Overview::~Overview()
{
    stopTimer();

    if (auto* p = player.get())
        p->removeChangeListener (this);
}

void AudioFilePlayerGUI::Overview::renderImage()
{
    auto* p = player.get();

    if (p == nullptr)
        return;

    auto& data = p->getOverviewImage();
    const int channels = data.getNumChannels();
    const juce::ScopedLock sl (imageLock);

    if (channels <= 0 || getWidth() <= 0 || getHeight() <= 0)
    {
        // The remembered file and peak index stay as they were, so a mismatch that led here is
        // still seen by the next tick.
        image = {};
        return;
    }

    juce::Image fresh (juce::Image::ARGB, getWidth(), getHeight(), true);
    {
        juce::Graphics g (fresh);
        // Whole pixels per channel: a height of 101 with two channels gives bands of 50, and the
        // last row stays transparent.
        const int band = getHeight() / channels;

        for (int i = 0; i < channels; ++i)
            data.paintOverview (g, 0, i * band, fresh.getWidth(), band, 0.0, 1.0, i);
    }

    image = fresh;
    imageFile = p->getFile();
    imagePeaks = data.getPeakWriteIndex();
    ++numRenders;
}

void AudioFilePlayerGUI::Overview::startTicking()
{
    if (! isTimerRunning())
        startTimer (pollIntervalMs);
}

void AudioFilePlayerGUI::Overview::changeListenerCallback (juce::ChangeBroadcaster*)
{
    auto* p = player.get();

    if (p == nullptr)
        return;

    // Other changes of the player arrive here too; without a new file or new peaks the image is
    // kept.
    if (p->getFile() != imageFile || p->getOverviewImage().getPeakWriteIndex() != imagePeaks)
    {
        renderImage();
        repaint();
    }

    // Started even when nothing plays, since the peaks may still be growing; tick() stops the
    // timer again when it has no work.
    startTicking();
}

int AudioFilePlayerGUI::Overview::lineFor (int position) const
{
    auto* p = player.get();
    const int length = p != nullptr ? p->getLengthInSamples() : 0;

    // -1 stands for no line, both here and in lineX.
    if (position < 0 || length <= 0 || getHeight() <= 0)
        return -1;

    // Sample position scaled to pixels: 22050 of 88200 samples on a strip 400 wide gives column
    // 100. The casts to double prevent an integer division, which would give 0 until the end.
    return (int) ((double) position / (double) length * getWidth());
}

void AudioFilePlayerGUI::Overview::tick()
{
    auto* p = player.get();

    if (p == nullptr)
    {
        stopTimer();
        return;
    }

    auto& data = p->getOverviewImage();
    // Read before the peak index is compared: if the last peaks arrive in between, the timer runs
    // once more and picks them up.
    const bool computing = ! data.isComplete();

    if (p->getFile() != imageFile || data.getPeakWriteIndex() != imagePeaks)
    {
        renderImage();
        repaint();
    }

    const bool playing = p->isPlayingNow();
    // When playback has stopped the line becomes -1, and the step below repaints the old column to
    // erase it.
    const int newLine = playing ? lineFor (p->getPublishedPlayPosition()) : -1;

    if (newLine != lineX)
    {
        // Only the columns of the old and the new line change.
        if (lineX >= 0)
            repaint (lineX, 0, 1, getHeight());

        if (newLine >= 0)
            repaint (newLine, 0, 1, getHeight());

        lineX = newLine;
    }

    // Both conditions count: an idle player may still be computing peaks, and a finished overview
    // may still need its line moved.
    if (! computing && ! playing)
        stopTimer();
}

void AudioFilePlayerGUI::Overview::paint (juce::Graphics& g)
{
    auto* p = player.get();

    if (p == nullptr || p->getFile().getFullPathName().isEmpty())
        return;

    const juce::ScopedLock sl (imageLock);

    if (! image.isValid())
        return;

    auto* look = gui::TobbelLook::getInstance();
    look->drawGradientBox (g, 0.0f, 0.0f, (float) getWidth(), (float) getHeight(), 4.0f, -1.0f, look->darkColour);
    // Stretched to the current bounds if the image was rendered at another size.
    g.drawImage (image, getLocalBounds().toFloat());

    if (lineX >= 0 && getHeight() > 0)
    {
        g.setColour (look->highlightColour);
        g.fillRect (lineX, 0, 1, getHeight());
    }
}

void AudioFilePlayerGUI::Overview::resized()
{
    // An empty size keeps the last image, so collapsing the strip for a moment does not discard
    // it.
    if (getWidth() > 0 && getHeight() > 0)
        renderImage();
}

//==============================================================================
namespace
{
    // Let the constructor build the sliders for a null player, which then get a null parameter.
    core::Parameter* volumeOf (sampler::AudioFilePlayer* p)   { return p != nullptr ? &p->getVolume() : nullptr; }
    core::Parameter* tuningOf (sampler::AudioFilePlayer* p)   { return p != nullptr ? &p->getTuning() : nullptr; }
}

AudioFilePlayerGUI::AudioFilePlayerGUI (sampler::AudioFilePlayer* p)
    : player (p),
      volumeSlider (volumeOf (p), "Volume", false),
      tuneSlider (tuningOf (p), "Tune", false),
      overview (p)
{
    volumeSlider.setComponentID ("Volume");
    tuneSlider.setComponentID ("Tune");
    playButton.setComponentID ("Play");
    // A click must not flip the button by itself; tick() sets its state from the player.
    playButton.setClickingTogglesState (false);

    addAndMakeVisible (volumeSlider);
    addAndMakeVisible (tuneSlider);
    addAndMakeVisible (overlay);
    // The overlay is decoration over the same area as the strip and must not take its clicks.
    overlay.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (overview);
    addAndMakeVisible (playButton);

    // The strip's and the button's mouse events arrive in this panel's own handlers, which tell
    // them apart by eventComponent.
    overview.addMouseListener (this, true);
    playButton.addMouseListener (this, true);
    tick();
}

AudioFilePlayerGUI::~AudioFilePlayerGUI()
{
    stopTimer();
    overview.removeMouseListener (this);
    playButton.removeMouseListener (this);
}

void AudioFilePlayerGUI::play (juce::int64 startFrame)
{
    if (auto* p = player.get())
    {
        p->startPlayback (startFrame, 1.0f);
        startTimer (pollIntervalMs);
        overview.startTicking();
        // Updates the button at once instead of after the first poll. If the player does not
        // report playing by now, this also stops the panel's timer again.
        tick();
    }
}

void AudioFilePlayerGUI::tick()
{
    auto* p = player.get();
    const bool playing = p != nullptr && p->isPlayingNow();

    if (playButton.getToggleState() != playing)
    {
        playButton.setToggleStateSilently (playing);
        playButton.repaint();
    }

    if (! playing)
        stopTimer();
}

void AudioFilePlayerGUI::selectedFileChanged (const juce::File& chosen)
{
    auto* p = player.get();

    if (p == nullptr)
        return;

    // JUCE's browser keeps naming the last suitable file while a folder is highlighted in a
    // file chooser: what the user clicked is the highlighted entry.
    auto file = chosen;

    if (auto* browser = findParentComponentOfClass<juce::FileBrowserComponent>())
        if (const auto highlighted = browser->getHighlightedFile(); highlighted != juce::File())
            file = highlighted;

    // Folders and files that no registered format reads are not previewed.
    if (! file.existsAsFile() || ! sampler::AudioFormatManagerEx::getInstance()->hasFormatFor (file))
    {
        // Stops the previous preview too, so that a file no longer selected does not keep
        // sounding.
        p->stopPlayback();
        tick();
        return;
    }

    p->setFile (file);
    play (0);
}

void AudioFilePlayerGUI::mouseDown (const juce::MouseEvent& e)
{
    auto* p = player.get();

    if (p == nullptr || e.eventComponent != &playButton)
        return;

    // From the player's state now: the button may lag by one poll.
    if (p->isPlayingNow())
    {
        p->stopPlayback();
        tick();
    }
    else
    {
        play (0);
    }
}

void AudioFilePlayerGUI::mouseDrag (const juce::MouseEvent& e)
{
    auto* p = player.get();

    // Drag events without real movement are ignored, so a slightly shaky click stays a click.
    if (p == nullptr || ! e.mods.isLeftButtonDown() || juce::roundToInt (e.getDistanceFromDragStart()) == 0)
        return;

    auto* payload = gui::GrandvoTreeItemDragAndDropComponent::getInstance();

    // Drag events keep coming while the mouse moves; once the drag from this panel is running, no
    // second one is started.
    if (payload == nullptr || payload->getSourceComponent() == this)
        return;

    const auto file = p->getFile();
    payload->startDragOf (*this, nullptr, e.mods, [&file] (auto& drag)
    {
        if (file.getFullPathName().isNotEmpty() && ! file.isDirectory())
            drag.addFile (file.getFullPathName());
    });
}

void AudioFilePlayerGUI::mouseUp (const juce::MouseEvent& e)
{
    auto* p = player.get();

    if (p == nullptr || e.eventComponent != &overview)
        return;

    // The same rounded distance as in mouseDrag() separates a drag from a click.
    if (juce::roundToInt (e.getDistanceFromDragStart()) != 0)
    {
        p->stopPlayback();
        tick();
        return;
    }

    if (e.mods.isPopupMenu())
    {
        // The click's share of the width becomes the start frame: x = 100 on a strip 400 wide with
        // 88200 samples starts at 22050. The minimum width of 1 avoids a division by zero.
        const auto x = e.getEventRelativeTo (&overview).position.x;
        const auto width = juce::jmax (1, overview.getWidth());
        play ((juce::int64) ((double) x / (double) width * p->getLengthInSamples()));
    }
    else
    {
        play (0);
    }
}

void AudioFilePlayerGUI::resized()
{
    const int h = gui::TobbelLook::getInstance()->rowHeight;
    const int w = getWidth();
    playButton.setBounds (0, 0, w / 3, h);
    volumeSlider.setBounds (playButton.getRight(), 0, w / 3, h);
    // Takes what the two integer thirds leave: a width of 100 is split into 33, 33 and 34.
    tuneSlider.setBounds (volumeSlider.getRight(), 0, juce::jmax (0, w - volumeSlider.getRight()), h);
    overview.setBounds (0, h, w, juce::jmax (0, getHeight() - h));
    overlay.setBounds (overview.getBounds());
}

} // namespace tarq::editors
