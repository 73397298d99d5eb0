// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

#include "Tarqlib/sampler/AudioPart.h"
#include "Tarqlib/sampler/Loop.h"
#include "Tarqlib/sampler/Marker.h"
#include "Tarqlib/sampler/PlayParameters.h"
#include "Tarqlib/sampler/Region.h"

#include "Tarqlib/core/ParameterListener.h"
#include "Tarqlib/core/PercentageParameter.h"
#include "Tarqlib/frame/PresetList.h"
#include "Tarqlib/fx/MonoPhonicMultiFXChain.h"
#include "Tarqlib/fx/MultiFxRenderThread.h"
#include "Tarqlib/routing/AudioItem.h"
#include "Tarqlib/routing/SSE2Buffer.h"
#include "Tarqlib/routing/dsp/DeZipper.h"

#include <array>
#include <atomic>
#include <memory>

namespace tarq::sampler
{

/** What the voices of a sound read: the span they play, how they start and the frames they read.
    The sound publishes it whole under its lock; a voice reads it once per block under the same
    lock. Every bound lies inside the data, and the cross-fade is shorter than the loop. */
struct PlayWindow
{
    int loopStart = 0;              // frames
    int loopEnd = 0;                // the last frame that is still read
    int length = 0;                 // frames of the data
    int crossfade = 0;              // frames; 0 in shot mode, at most loopStart in loop mode
    float startPosition = 0.0f;     // frames
    float rateSemitones = 0.0f;     // the data's rate against the output's, in semitones
    const float* left = nullptr;    // frame 0 of what voices read: the rendered chain once it is
    const float* right = nullptr;   // complete, the sample before; readable 32 frames either side
    bool forward = true;
    int mode = 0;                   // a TobbelSound::PlayMode value

    /** Whether there is anything to play. */
    bool isPlayable() const noexcept        { return left != nullptr && right != nullptr && length > 0; }
};

/** One sample as the instrument plays it: a file (through its audio part), the "range" that is
    played and the "loop" inside it, the play mode (one-shot, loop, ping-pong or scratch),
    reversal, phase flip, the loop cross-fade, its play parameters and its own effect chain, which
    is rendered off line over the whole sample so that voices play the processed audio.

    The sound keeps its PlayWindow up to date whenever a setting, a region or the audio data
    changes, and swaps in the rendered chain when a render completes. In scratch mode it renders
    one block per audio block from a short window around its vinyl marker (renderVinyl), which
    every voice of it then shares.

    Threading: edits, XML and preparation [message thread]. The lock guards the play window and
    the vinyl state: the message thread and the render thread hold it for short swaps, the audio
    thread only tries it (voices, vinyl rendering) and plays silence when it is taken.
*/
class TobbelSound : public routing::AudioItem,
                    public AudioDataClientListener,
                    public LoopListener,
                    private core::ParameterListener,
                    private core::ClassMessageListener,
                    private juce::ChangeListener,
                    private fx::MultiFxRenderThread::Listener
{
    TARQ_XMLABLE (TobbelSound)

public:
    /** The values of the "mode" parameter. */
    enum class PlayMode { shot = 0, loop = 1, pingPong = 2, scratch = 3 };

    /** The number of smoothing stages that the scratch read position passes through. */
    static constexpr int vinylSmoothers = 9;

    /** A sound without a file, or one that takes the file's name and loads it (without undo). */
    explicit TobbelSound (const juce::File& file = {});

    /** Stops the off-line render and lets go of the data. */
    ~TobbelSound() override;

    /** Its clients (the providers that play it) let go; the render and the data go with it. */
    bool detachForLaterDeletion() override;

    //==============================================================================
    /** Loads a file: directly while the sound has none; otherwise as the undoable step "load
        file" when a history is given, else at once without one. */
    void setFile (const juce::File& file, core::TarqHistory* history);

    /** The path the audio part names. */
    juce::File getFilePath() const                              { return audioPart.getPath(); }

    //==============================================================================
    /** Prepares the audio part for playback at the rate (loading its data when needed), sets the
        smoothers' rate, reserves the vinyl block and updates the play window. */
    void prepareToPlay (double sampleRate, int blockSize) override;

    /** Lets go of the audio data. */
    void releaseResources() override;

    /** Recomputes the play window from the mode, the regions, "reversed", the cross-fade and the
        data, and publishes it. Does nothing while no data is bound. */
    void updatePlayWindow();

    /** Guards the play window and the vinyl state. [audio thread: try it, never wait] */
    juce::CriticalSection& getLock() const noexcept             { return lock; }

    /** The published window. Read it under getLock(). [any thread] */
    const PlayWindow& getPlayWindow() const noexcept            { return window; }

    /** Whether the voices read the rendered chain (a render completed since the last change). */
    bool isPlayingRenderedChain() const;

    //==============================================================================
    /** Moves the scratch target: x from 0 (frame 3 of the vinyl window) to 1 (3 frames before its
        end). [any thread; lock-free] */
    void setVinylPosition (double x) noexcept;

    /** Rebuilds the vinyl window around the vinyl marker: "x-fade" seconds of the data. The new
        window is made aside and swapped in under the lock. */
    void rebuildVinylWindow();

    /** Renders one block of the scratch voice into the vinyl buffer. The caller holds getLock().
        Blocks longer than prepared render only what fits and silence after. [audio thread] */
    void renderVinyl (int numFrames) noexcept;

    /** The block that renderVinyl made; read it under getLock(). */
    const routing::SSE2Buffer& getVinylBuffer() const noexcept  { return vinylBuffer; }

    int getVinylLength() const noexcept                         { return vinylLength.load(); }
    double getVinylTarget() const noexcept                      { return vinylTarget.load(); }

    //==============================================================================
    AudioPart& getAudioPart() noexcept                          { return audioPart; }
    fx::MonoPhonicMultiFXChain& getEffectChain() noexcept       { return effectChain; }
    fx::MultiFxRenderThread& getRenderThread() noexcept         { return *renderThread; }
    PlayParameters& getPlayParameters() noexcept                { return playParameters; }

    core::SimpleParameter& getModeParameter() noexcept          { return modeParameter; }
    core::OnOffParameter& getPhaseFlipParameter() noexcept      { return phaseFlip; }
    core::OnOffParameter& getReversedParameter() noexcept       { return reversed; }
    core::PercentageParameter& getCrossfadeParameter() noexcept { return crossfade; }

    Loop& getLoop() noexcept                                    { return loop; }
    Region& getRange() noexcept                                 { return range; }
    Region& getLoopRegion() noexcept                            { return loopRegion; }
    Marker& getVinylMarker() noexcept                           { return vinylMarker; }

    frame::PresetList<frame::Preset>& getPresetList() noexcept  { return presetList; }
    juce::XmlElement& getGuiState() noexcept                    { return *guiState; }

    /** An editor setting kept with the sound; playback does not read it. */
    bool getKeytrack() const noexcept                           { return keytrack; }
    void setKeytrack (bool shouldTrack)                         { keytrack = shouldTrack; }

    /** Removes the modulation connections of the sound's own parameters (undoably with a
        history). */
    void removeAllModulations (core::TarqHistory* history);

    /** The sound's parameters that take modulation: its play parameters, "phaseFlip", "x-fade"
        and the vinyl marker. */
    juce::Array<core::Parameter*> getParameters();

    //==============================================================================
    /** New data: binds it to the regions, prepares the chain at its rate, renders the chain over
        it afresh and updates the play window. */
    void audioDataChanged (AudioDataPart* newData) override;

    /** A loop view set a new span: the undoable step "change region" moves the range there (the
        "loop" region while Alt is held), through the history found above the view. */
    void loopSpanChanged (double start, double end, juce::Component* originatingView) override;

    /** A loop view's marker was let go: a drag that moved ends as markerDragEnded with the history
        above the view. */
    void markerReleased (Marker& marker, const juce::MouseEvent& e) override;

    /** The end of a marker drag that moved: records "change region" (for the range's markers) or
        "change loop" (for the loop's) from the last committed span to the current one. */
    void markerDragEnded (Marker& marker, core::TarqHistory* history);

    /** The play mode's new meaning for the regions and the loop view (see the class comment). */
    void playModeChanged();

    //==============================================================================
    void writeXmlAttributes (juce::XmlElement& element, int restoreMode) override;
    void readXmlAttributes (const juce::XmlElement& element, int restoreMode, core::TarqHistory* history) override;

    juce::String getContextName() const override               { return "sound"; }

    /** Make a sound's row in lists and its editor in the context area (the editors install
        them). */
    using ViewMaker = std::function<std::unique_ptr<juce::Component> (TobbelSound& sound)>;
    static void setRowMaker (ViewMaker maker);
    static void setEditorMaker (ViewMaker maker);

    /** The installed row maker's row; the audio items' row without one. */
    std::unique_ptr<juce::Component> createComponent() override;

    /** The installed editor maker's editor; the row without one. */
    std::unique_ptr<juce::Component> createContextEditor() override;

private:

    void parameterChanged (core::Parameter* parameter, core::TarqHistory* history) override;
    void handleClassMessage (core::ClassMessageBroadcaster* source, int message) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void renderRestarted (fx::MultiFxRenderThread&) override;
    void renderFinished (fx::MultiFxRenderThread&, PaddedSampleBuffer::Ptr result) override;
    void publishWindow();       // under the lock
    void linkForMode (int mode);
    void commitRegion (Region& live, Region& committed, const juce::String& actionName, core::TarqHistory* history);

    // The vinyl state (guarded by lock).
    routing::SSE2Buffer vinylBuffer;
    routing::SSE2Buffer vinylWindow;
    std::atomic<int> vinylLength { 0 };
    std::array<std::unique_ptr<routing::DeZipper>, vinylSmoothers> smoothers;

    frame::PresetList<frame::Preset> presetList { "TobbelSound", "sound", "Vrom" };
    core::SimpleParameter modeParameter { "mode", 0.0, 3.0, 0.0 };
    PlayWindow window;                          // guarded by lock
    fx::MonoPhonicMultiFXChain effectChain;
    AudioPart audioPart;
    SampleChannels sourceChannels;              // the sample's channels, guarded by lock
    PaddedSampleBuffer::Ptr renderedChain;      // the last complete render, guarded by lock
    std::unique_ptr<juce::XmlElement> guiState;
    PlayParameters playParameters;
    core::OnOffParameter phaseFlip { "phaseFlip", false };
    core::OnOffParameter reversed { "reversed", false };
    core::PercentageParameter crossfade { "crossfade", 0.0, 0.0, 1.0 };
    Loop loop;
    Region range, committedRange;
    Marker vinylMarker;
    Region loopRegion, committedLoop;
    mutable juce::CriticalSection lock;
    bool keytrack = false;
    std::atomic<double> vinylTarget { 3.0 };    // written by MIDI on the audio thread or by views
    bool restoring = false;
    int lastMode = 0;                           // the mode the regions are linked for
    std::unique_ptr<fx::MultiFxRenderThread> renderThread;      // last: stopped first

    JUCE_DECLARE_WEAK_REFERENCEABLE (TobbelSound)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TobbelSound)
};

} // namespace tarq::sampler
