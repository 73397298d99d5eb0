// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/gui/BevelOverlayComp.h"
#include "Tarqlib/gui/IconButton.h"
#include "Tarqlib/gui/ParameterSlider.h"
#include "Tarqlib/sampler/AudioFilePlayer.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarq::editors
{

/** The panel of a preview player: the play button "Play", the "Volume" and "Tune" sliders and
    the strip "WaveView" with the whole file and the play line. A right click on the strip plays
    from that point, a left click from the start, a release after a drag stops; a drag carries
    the file to pads and other targets. As a file chooser's preview it plays the selected file
    when a registered format reads it and stops for anything else.

    It reads the player's playing state from what the player publishes (no lock), and its timer
    runs only while a playback runs: an idle panel ticks nothing. [message thread] */
class AudioFilePlayerGUI : public juce::FilePreviewComponent,
                           private juce::Timer
{
public:
    static constexpr int pollIntervalMs = 100;

    /** The strip: the file's waveform image (rendered when the file, the peaks or the size
        change) and the play line, of which only the old and new columns repaint while playing. */
    class Overview : public juce::Component,
                     public juce::ChangeListener,
                     private juce::Timer
    {
    public:
        explicit Overview (sampler::AudioFilePlayer* player);
        ~Overview() override;

        /** Renders the waveform image now (when there is something to draw). */
        void renderImage();

        /** One step of the timer: the image while the peaks grow, the line while playing. */
        void tick();

        int getNumImageRenders() const noexcept             { return numRenders; }
        bool isTicking() const                              { return isTimerRunning(); }
        int getLineX() const noexcept                       { return lineX; }

        /** Starts the timer (the owner calls it when a playback starts). */
        void startTicking();

        void changeListenerCallback (juce::ChangeBroadcaster*) override;
        void paint (juce::Graphics& g) override;
        void resized() override;

    private:
        void timerCallback() override                       { tick(); }
        int lineFor (int position) const;

        juce::WeakReference<sampler::AudioFilePlayer> player;
        juce::CriticalSection imageLock;
        juce::Image image;                                  // guarded by imageLock
        juce::File imageFile;
        int imagePeaks = -1;
        int numRenders = 0;
        int lineX = -1;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Overview)
    };

    explicit AudioFilePlayerGUI (sampler::AudioFilePlayer* player);
    ~AudioFilePlayerGUI() override;

    gui::IconButton& getPlayButton() noexcept               { return playButton; }
    gui::ToolbarSlider& getVolumeSlider() noexcept          { return volumeSlider; }
    gui::ToolbarSlider& getTuneSlider() noexcept            { return tuneSlider; }
    Overview& getOverview() noexcept                        { return overview; }
    sampler::AudioFilePlayer* getPlayer() const             { return player.get(); }
    bool isTicking() const                                  { return isTimerRunning(); }

    /** Starts playback at the frame (gain 1) and the timers that follow it. */
    void play (juce::int64 startFrame);

    /** The button follows the player; the timer stops once nothing plays. */
    void tick();

    void selectedFileChanged (const juce::File& newSelectedFile) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void resized() override;

private:
    void timerCallback() override                           { tick(); }

    juce::WeakReference<sampler::AudioFilePlayer> player;
    gui::ToolbarSlider volumeSlider;
    gui::ToolbarSlider tuneSlider;
    gui::BevelOverlayComp overlay;
    Overview overview;
    gui::IconButton playButton { "play" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioFilePlayerGUI)
};

} // namespace tarq::editors
