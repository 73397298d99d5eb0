// SPDX-License-Identifier: GPL-3.0-or-later
#include "SoundTestRig.h"

#include "fx/ChainTestElements.h"
#include "routing/RoutingTestHelpers.h"
#include "support/TestHelpers.h"

#include "Tarqlib/fx/StereoAmp.h"

#include <cmath>

using namespace tarq::sampler;
using namespace tarq::test;
using tarq::routing::SSE2Buffer;

namespace
{
    // With 1000 frames a relative position reads straight as a frame: 0.25 is frame 250.
    constexpr int frames = 1000;

    float rampLeft (int i)      { return 0.001f * (float) i; }
    float rampRight (int i)     { return -0.0005f * (float) i; }
    // Falls from 0.5 where the ramp rises from 0, so even the first frame tells which file is
    // playing.
    float otherLeft (int i)     { return 0.5f - 0.0004f * (float) i; }

    class SampleSounds : public SampleFileTest
    {
    protected:
        juce::File ramp()   { return writeFrames (fileNamed ("ramp.wav"), frames, rampLeft, rampRight); }

        /** Pumps the message queue until the condition holds (at most a few seconds). */
        static bool waitFor (const std::function<bool()>& condition)
        {
            for (int i = 0; i < 500 && ! condition(); ++i)
                pumpMessages (10);

            // Asked once more, so a condition that came true in the last round of messages still
            // counts.
            return condition();
        }
    };

    /** The listener of a render thread in a test: keeps the last result. */
    struct ResultCatcher : public tarq::fx::MultiFxRenderThread::Listener
    {
        void renderRestarted (tarq::fx::MultiFxRenderThread&) override    { ++restarts; }
        void renderFinished (tarq::fx::MultiFxRenderThread&, PaddedSampleBuffer::Ptr r) override
        {
            const juce::ScopedLock sl (lock);
            result = std::move (r);
        }

        // The copy is made while the lock is held, so it cannot meet renderFinished() half way
        // through replacing the pointer.
        PaddedSampleBuffer::Ptr get()     { const juce::ScopedLock sl (lock); return result; }

        juce::CriticalSection lock;
        PaddedSampleBuffer::Ptr result;
        std::atomic<int> restarts { 0 };
    };

    SampleChannels makeChannels (int numFrames, const std::function<float (int)>& left, const std::function<float (int)>& right)
    {
        SampleChannels c;
        c.buffer = PaddedSampleBuffer::create (2, numFrames);

        for (int i = 0; i < numFrames; ++i)
        {
            c.buffer->getView().setSample (0, i, left (i));
            c.buffer->getView().setSample (1, i, right (i));
        }

        // left and right point into the buffer, so the struct carries the buffer along to keep
        // them valid.
        c.left = c.buffer->getReadPointer (0);
        c.right = c.buffer->getReadPointer (1);
        c.lengthInFrames = numFrames;
        c.sampleRate = 44100.0;
        return c;
    }
}

TEST_F (SampleSounds, ThePlayWindowFollowsTheModeTheRegionsAndReversal)
{
    SoundRig rig (ramp());
    auto& sound = *rig.sound;
    sound.getRange().setStartAndLength (0.1, 0.8, true);        // frames 100 to 900
    sound.getLoopRegion().setStartAndLength (0.25, 0.25, true); // frames 250 to 500

    struct Case { TobbelSound::PlayMode mode; bool reversed; double crossfade; int l0, l1, x; float start; bool forward; };
    // The first case spans the range, the others the loop region; both ends are inclusive, so 0.1
    // to 0.9 gives 100 to 899 and 0.25 to 0.5 gives 250 to 499. The start comes from the range in
    // every case: its first frame, or its last, 899, when reversed. A full crossfade is half the
    // distance between the loop ends, 249 / 2 = 124 rounded down, and 0.5 gives 62. In shot mode
    // it is 0.
    const Case cases[] = {
        { TobbelSound::PlayMode::shot,     false, 1.0, 100, 899, 0,   100.0f, true },
        { TobbelSound::PlayMode::loop,     false, 1.0, 250, 499, 124, 100.0f, true },
        { TobbelSound::PlayMode::pingPong, true,  0.5, 250, 499, 62,  899.0f, false },
        { TobbelSound::PlayMode::scratch,  false, 0.0, 250, 499, 0,   100.0f, true },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE ((int) c.mode);
        sound.getModeParameter().setValue ((double) c.mode);
        sound.getReversedParameter().setValue (c.reversed ? 1.0 : 0.0);
        sound.getCrossfadeParameter().setValue (c.crossfade);

        const auto& w = sound.getPlayWindow();
        EXPECT_EQ (w.loopStart, c.l0);
        EXPECT_EQ (w.loopEnd, c.l1);
        EXPECT_EQ (w.crossfade, c.x);
        EXPECT_EQ (w.startPosition, c.start);
        EXPECT_EQ (w.forward, c.forward);
        EXPECT_EQ (w.length, frames);
        EXPECT_EQ (w.mode, (int) c.mode);
    }
}

TEST_F (SampleSounds, ChangingTheModeKeepsTheRangeUnlessScratchingMovedIt)
{
    SoundRig rig (ramp());
    auto& sound = *rig.sound;
    sound.getRange().setStartAndLength (0.3, 0.4, true);

    sound.getModeParameter().setValue ((double) TobbelSound::PlayMode::loop);
    EXPECT_DOUBLE_EQ (sound.getRange().getStart(), 0.3);
    EXPECT_TRUE (sound.getLoop().getRegions().contains (&sound.getLoopRegion()));

    sound.getModeParameter().setValue ((double) TobbelSound::PlayMode::scratch);
    // Entering scratch puts the marker on the range's start, and the marker takes the place of the
    // regions in the loop.
    EXPECT_DOUBLE_EQ (sound.getVinylMarker().getPosition(), 0.3);
    EXPECT_TRUE (sound.getLoop().getRegions().isEmpty());
    EXPECT_TRUE (sound.getLoop().getMarkers().contains (&sound.getVinylMarker()));

    // Leaving scratch carries the marker back to the range: the start moves to 0.5 and the length
    // stays 0.4, so the range ends at 0.9. The length is compared with a tolerance because 0.9 -
    // 0.5 is not exactly 0.4 in double.
    sound.getVinylMarker().setPosition (0.5, true);
    sound.getModeParameter().setValue ((double) TobbelSound::PlayMode::shot);
    EXPECT_DOUBLE_EQ (sound.getRange().getStart(), 0.5);
    EXPECT_NEAR (sound.getRange().getLength(), 0.4, 1.0e-12);
    EXPECT_EQ (sound.getLoop().getRegions().size(), 1);
}

TEST_F (SampleSounds, ARegionEditFromAViewIsOneUndoableStep)
{
    SoundRig rig (ramp());
    auto& sound = *rig.sound;
    sound.getRange().setStartAndLength (0.1, 0.5, true);
    const auto startBefore = sound.getRange().getStart(), endBefore = sound.getRange().getEnd();

    TestEditor editor;
    // Pins the modifier keys to none, because loopSpanChanged() picks the range or the loop region
    // by Alt and a key held on the machine could change the outcome.
    tarq::gui::ScopedModifierKeys noKeys ((juce::ModifierKeys()));
    sound.loopSpanChanged (0.2, 0.7, &editor.widget);
    // The span passes through float, so the exact comparison needs the same rounding: 0.2f is
    // about 0.200000003. The play window then cuts 200.000003 down to frame 200.
    EXPECT_DOUBLE_EQ (sound.getRange().getStart(), (double) 0.2f);
    EXPECT_DOUBLE_EQ (sound.getRange().getLength(), (double) (float) (0.7 - 0.2));
    EXPECT_EQ (sound.getPlayWindow().startPosition, (float) (int) (sound.getRange().getStart() * frames));

    // A single undo has to bring back both ends, start and length being one edit.
    ASSERT_TRUE (editor.history.undo());
    EXPECT_EQ (sound.getRange().getStart(), startBefore);
    EXPECT_EQ (sound.getRange().getEnd(), endBefore);

    // With Alt held the loop region takes the span.
    noKeys.set (juce::ModifierKeys::altModifier);
    sound.loopSpanChanged (0.3, 0.4, &editor.widget);
    EXPECT_DOUBLE_EQ (sound.getLoopRegion().getStart(), (double) 0.3f);
    EXPECT_EQ (sound.getRange().getStart(), startBefore);
}

TEST_F (SampleSounds, TheStoredFormRoundTrips)
{
    SoundRig rig (ramp());
    auto& sound = *rig.sound;
    sound.setName ("kick");
    sound.getRange().setStartAndLength (0.125, 0.5, true);
    sound.getLoopRegion().setStartAndLength (0.25, 0.25, true);
    sound.getModeParameter().setValue ((double) TobbelSound::PlayMode::pingPong);
    sound.getReversedParameter().setValue (1.0);
    sound.getPhaseFlipParameter().setValue (1.0);
    sound.getCrossfadeParameter().setValue (0.4);
    sound.getPlayParameters().getVolume().setValue (-3.0);
    sound.getPlayParameters().getPitch().setValue (2.0);
    sound.setKeytrack (true);

    juce::XmlElement parent ("parent");
    sound.addToXml (parent, 0);
    auto* element = parent.getChildByName ("tobbelsound");
    ASSERT_NE (element, nullptr);

    juce::StringArray children;
    for (auto* child : element->getChildIterator())
        children.add (child->getTagName() + (child->hasAttribute ("name") ? ":" + child->getStringAttribute ("name") : juce::String()));
    // A trailing colon stands for a name attribute that is there but empty; a tag alone has no
    // such attribute. The check fixes the order as well as the set.
    EXPECT_EQ (children, juce::StringArray ({ "multifxchain:", "parameter:", "audioloop", "region", "loop",
                                              "parameter:volume", "parameter:pan", "parameter:tun", "parameter:predelay",
                                              "parameter:phaseFlip", "parameter:crossfade", "state" }))
        << children.joinIntoString (" ");
    // Reversal, key tracking and the mode are stored as attributes, not as parameter children;
    // mode 2 is pingPong.
    EXPECT_EQ (element->getIntAttribute ("reversed"), 1);
    EXPECT_EQ (element->getIntAttribute ("keytrack"), 1);
    EXPECT_EQ (element->getIntAttribute ("loopmode"), 2);

    SoundList other;
    auto* restored = new TobbelSound();
    restored->moveToList (&other, -1, nullptr);
    restored->restoreFromXml (parent, 0, nullptr);

    EXPECT_EQ (restored->getName(), "kick");
    EXPECT_EQ (restored->getFilePath(), sound.getFilePath());
    ASSERT_NE (restored->getAudioPart().getAudioData(), nullptr);       // loaded during the restore
    // Equal pointers mean that both sounds share one set of audio data instead of holding a copy
    // each.
    EXPECT_EQ (restored->getAudioPart().getAudioData(), sound.getAudioPart().getAudioData());
    EXPECT_EQ (restored->getRange().getStart(), 0.125);
    EXPECT_EQ (restored->getLoopRegion().getEnd(), 0.5);
    EXPECT_EQ ((int) restored->getModeParameter().getValue(), 2);
    EXPECT_EQ (restored->getReversedParameter().getValue(), 1.0);
    EXPECT_EQ (restored->getPhaseFlipParameter().getValue(), 1.0);
    EXPECT_DOUBLE_EQ (restored->getCrossfadeParameter().getValue(), 0.4);
    EXPECT_EQ (restored->getPlayParameters().getVolume().getValue(), -3.0);
    EXPECT_TRUE (restored->getKeytrack());
    EXPECT_EQ (restored->getPlayWindow().loopStart, sound.getPlayWindow().loopStart);
    EXPECT_EQ (restored->getPlayWindow().startPosition, sound.getPlayWindow().startPosition);

    // A restore for a new layer's template (flags 3) keeps the audio part it has.
    auto* keeper = new TobbelSound (writeFrames (fileNamed ("own.wav"), 200, rampLeft, rampRight));
    keeper->moveToList (&other, -1, nullptr);
    const auto ownFile = keeper->getFilePath();
    keeper->restoreFromXml (parent, 3, nullptr);
    EXPECT_EQ (keeper->getFilePath(), ownFile);
    // The stored sound has 1000 frames, so 200 shows that the keeper's own audio still drives the
    // play window.
    EXPECT_EQ (keeper->getPlayWindow().length, 200);
}

TEST_F (SampleSounds, LoadingAnotherFileIsUndoable)
{
    SoundRig rig (ramp());
    const auto other = writeFrames (fileNamed ("other.wav"), 300, otherLeft, otherLeft);
    tarq::core::TarqHistory history;
    history.beginNewTransaction ("load file");
    rig.sound->setFile (other, &history);
    EXPECT_EQ (rig.sound->getPlayWindow().length, 300);

    // Undo has to bring back the audio as well as the path: the length returns from 300 to 1000.
    ASSERT_TRUE (history.undo());
    EXPECT_EQ (rig.sound->getFilePath(), fileNamed ("ramp.wav"));
    EXPECT_EQ (rig.sound->getPlayWindow().length, frames);
}

TEST_F (SampleSounds, VoicesPlayTheRenderedChainOnceItIsCompleteAndANewFileRendersAgain)
{
    SoundRig rig (ramp());
    auto& sound = *rig.sound;
    EXPECT_FALSE (sound.isPlayingRenderedChain());

    auto* amp = dynamic_cast<tarq::fx::StereoAmp*> (sound.getEffectChain().addElement (std::make_unique<tarq::fx::StereoAmp>()));
    ASSERT_NE (amp, nullptr);
    // 20 * log10 (0.5) is about -6.02 dB, a factor of 0.5: frame 100 of the left channel goes from
    // 0.1 to 0.05.
    amp->getVolumeParameter().setValue (20.0 * std::log10 (0.5));

    // The render completes some time after addElement(), so the test polls and pumps messages
    // meanwhile.
    ASSERT_TRUE (waitFor ([&] { return sound.isPlayingRenderedChain(); }));
    EXPECT_EQ (sound.getRenderThread().getProgress(), 1.0);

    rig.start();
    auto out = rig.play (900);
    for (int i = 0; i < 900; i += 7)
    {
        ASSERT_NEAR (out[i].left, 0.5 * rampLeft (i), 1.0e-6) << i;
        ASSERT_NEAR (out[i].right, 0.5 * rampRight (i), 1.0e-6) << i;
    }

    // A new sample makes the rendered chain stale at once; the new render takes over later.
    const int runs = sound.getRenderThread().getCompletedRuns();
    sound.setFile (writeFrames (fileNamed ("other.wav"), 600, otherLeft, otherLeft), nullptr);
    ASSERT_TRUE (waitFor ([&] { return sound.isPlayingRenderedChain() && sound.getRenderThread().getCompletedRuns() > runs; }));

    rig.start();
    out = rig.play (500);
    for (int i = 0; i < 500; i += 7)
        ASSERT_NEAR (out[i].left, 0.5 * otherLeft (i), 1.0e-6) << i;

    // Without elements the voices play the sample itself.
    amp->moveToList (nullptr, -1, nullptr);
    std::unique_ptr<tarq::fx::StereoAmp> removed (amp);
    ASSERT_TRUE (waitFor ([&] { return ! sound.isPlayingRenderedChain(); }));
    EXPECT_EQ (sound.getRenderThread().getProgress(), 0.0);
    rig.start();
    // Unscaled again: frame 5 of the second file is 0.498, where the halved render would give
    // 0.249.
    EXPECT_EQ (rig.play (10)[5].left, otherLeft (5));
}

TEST_F (SampleSounds, TheRenderThreadRemovesTheChainsLatencyAndFramesTheResultWithSilence)
{
    for (int latency : { 0, 48 })
    {
        SCOPED_TRACE (latency);
        tarq::fx::MonoPhonicMultiFXChain chain;
        chain.addElement (std::make_unique<DelayingElement> (latency));
        ResultCatcher catcher;
        tarq::fx::MultiFxRenderThread thread (chain, catcher);

        thread.setSource (makeChannels (1000, rampLeft, rampRight));
        ASSERT_TRUE (waitFor ([&] { return catcher.get() != nullptr; }));
        EXPECT_EQ (thread.getProgress(), 1.0);

        // The progress bar is full across (wider than high) or upwards (higher than wide).
        tarq::fx::MultiFxRenderThreadProgressComp bar (thread);
        for (auto size : { juce::Point<int> (40, 6), juce::Point<int> (6, 40) })
        {
            bar.setSize (size.x, size.y);
            juce::Image image (juce::Image::ARGB, size.x, size.y, true);
            juce::Graphics g (image);
            g.setColour (juce::Colours::red);
            bar.paint (g);
            EXPECT_EQ (image.getPixelAt (size.x - 1, size.y - 1), juce::Colours::red);
        }

        auto result = catcher.get();
        // The 1000 source frames sit between 5 silent frames on either side, 1010 in all, so
        // result frame k holds source frame k - 5. The 48 frames of latency must leave no trace,
        // or the ramp would be shifted.
        ASSERT_EQ (result->getLengthInFrames(), 1010);
        const float* left = result->getReadPointer (0);
        const float* right = result->getReadPointer (1);

        for (int k = 0; k < 1010; ++k)
        {
            const bool inside = k >= 5 && k < 1005;
            ASSERT_EQ (left[k], inside ? rampLeft (k - 5) : 0.0f) << k;
            ASSERT_EQ (right[k], inside ? rampRight (k - 5) : 0.0f) << k;
        }
    }
}

TEST_F (SampleSounds, AnEmptyChainStopsRenderingWithProgressZero)
{
    tarq::fx::MonoPhonicMultiFXChain chain;
    auto* element = chain.addElement (std::make_unique<DelayingElement> (3));
    ResultCatcher catcher;
    tarq::fx::MultiFxRenderThread thread (chain, catcher);
    // Long enough that the first run is most likely still going when the element is taken out
    // below.
    thread.setSource (makeChannels (300000, rampLeft, rampRight));

    element->moveToList (nullptr, -1, nullptr);
    std::unique_ptr<tarq::fx::MultiFXChainElement> removed (element);
    thread.restart();

    // Checked without waiting: restart() on an empty chain has to stop the rendering before it
    // returns.
    EXPECT_FALSE (thread.isRendering());
    EXPECT_EQ (thread.getProgress(), 0.0);
    EXPECT_GE (catcher.restarts.load(), 2);

    // The only result there can be is that of a first run that ended before the chain was
    // emptied (a busy machine may let it through whole); the empty chain renders none.
    EXPECT_EQ (catcher.get() != nullptr, thread.getCompletedRuns() == 1);
    EXPECT_LE (thread.getCompletedRuns(), 1);
}

TEST_F (SampleSounds, TheVinylWindowHoldsTheAudioAroundItsMarkerAndTheReadPositionConverges)
{
    SoundRig rig (ramp());
    auto& sound = *rig.sound;
    sound.getModeParameter().setValue ((double) TobbelSound::PlayMode::scratch);
    sound.getCrossfadeParameter().setValue (0.01);          // 441 frames at 44.1 kHz
    sound.getVinylMarker().setPosition (0.5, true);
    EXPECT_EQ (sound.getVinylLength(), 441);

    sound.setVinylPosition (0.0);
    // Position 0 to 1 covers the window less 3 frames at each end, 441 - 6 = 435 frames, so the
    // target is 3 + position * 435. That is why 100 / 435 gives 103.
    EXPECT_EQ (sound.getVinylTarget(), 3.0);
    sound.setVinylPosition (1.0);
    EXPECT_EQ (sound.getVinylTarget(), 441.0 - 3.0);
    sound.setVinylPosition (100.0 / 435.0);                 // target frame 103

    // The window starts at frame 500 - 220.5 = 279; the head settles 2 frames past the target.
    const int expectedFrame = 279 + 103 + 2;
    SSE2Buffer block (128);

    // The head moves towards its target gradually. 400 blocks of 128 are 51200 frames, over a
    // second at 44.1 kHz, and only the last frame of the last block is checked.
    for (int b = 0; b < 400; ++b)
        rig.sounds.renderVinylSounds (128);

    const auto& vinyl = sound.getVinylBuffer();
    ASSERT_EQ (vinyl.getSize(), 128);
    EXPECT_NEAR (vinyl[127].left, rampLeft (expectedFrame), 1.0e-5);
    EXPECT_NEAR (vinyl[127].right, rampRight (expectedFrame), 1.0e-5);

    // Voices take the shared block with their own pan.
    rig.provider.getPanParameter().setValue (1.0);
    rig.start();
    block.setSize (128);
    // The voice reads the block that the last renderVinylSounds() call left, so that call has to
    // come first. Full right pan doubles the right channel and silences the left.
    rig.source->render (block);
    EXPECT_NEAR (block[100].right, 2.0 * vinyl[100].right, 1.0e-12);
    EXPECT_EQ (block[100].left, 0.0);

    // Window frames before the data's start are silent.
    sound.getVinylMarker().setPosition (0.0, true);
    sound.setVinylPosition (0.0);
    for (int b = 0; b < 400; ++b)
        rig.sounds.renderVinylSounds (128);
    EXPECT_EQ (sound.getVinylBuffer()[127].left, 0.0);
}

TEST_F (SampleSounds, RenderingTheVinylBlocksAllocatesNothingAndSkipsASoundAnEditHolds)
{
    SoundRig rig (ramp());
    rig.sound->getModeParameter().setValue ((double) TobbelSound::PlayMode::scratch);
    rig.sound->getCrossfadeParameter().setValue (0.005);
    // Rendered once outside the count, so anything set up by the first block is not held against
    // the later ones.
    rig.sounds.renderVinylSounds (256);

    {
        const ScopedAllocationCounter counter;
        for (int b = 0; b < 20; ++b)
            rig.sounds.renderVinylSounds (256);
        EXPECT_EQ (counter.getCount(), 0);
    }

    rig.start();
    std::atomic<bool> held { false }, release { false };
    std::thread editor ([&]
    {
        // Stands for an edit in progress: the lock stays taken until release is set.
        const juce::ScopedLock sl (rig.sound->getLock());
        held = true;
        while (! release)
            juce::Thread::sleep (1);
    });

    // Without this wait the render could run before the editor has the lock, and nothing would be
    // skipped.
    while (! held)
        juce::Thread::sleep (1);

    const int before = rig.sounds.getSkippedVinylCount();
    // Has to give up on the lock at once. Waiting for it would hang the test, since release is set
    // further down on this same thread.
    rig.sounds.renderVinylSounds (256);
    EXPECT_EQ (rig.sounds.getSkippedVinylCount(), before + 1);

    SSE2Buffer block (256);
    // A value other than zero beforehand, so the later check proves that render() cleared this
    // frame.
    block[7] = { 1.0, 1.0 };
    EXPECT_FALSE (rig.source->render (block));      // silent for this block, not ended
    EXPECT_EQ (rig.source->getSkippedBlockCount(), 1);
    EXPECT_EQ (block[7].left, 0.0);

    release = true;
    editor.join();
}
