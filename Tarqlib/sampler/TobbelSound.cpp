// SPDX-License-Identifier: GPL-3.0-or-later
#include "TobbelSound.h"

#include "Tarqlib/sampler/AudioDataPart.h"
#include "Tarqlib/sampler/dsp/SampleReading.h"

#include "Tarqlib/core/HistorySource.h"
#include "Tarqlib/core/LockRanks.h"
#include "Tarqlib/core/TarqHistory.h"
#include "Tarqlib/core/XmlTools.h"
#include "Tarqlib/gui/LiveModifierKeys.h"

#include <cmath>

namespace tarq::sampler
{

//==============================================================================
TobbelSound::TobbelSound (const juce::File& file)
    : guiState (std::make_unique<juce::XmlElement> ("guistate"))
{
    // prepareToPlay and renderVinyl use the smoothers without a null test, so all of them are made
    // here.
    for (auto& smoother : smoothers)
    {
        smoother = std::make_unique<routing::DeZipper>();
        smoother->setSpeed (0.0034);
    }

    modeParameter.addOption ("shot", (double) PlayMode::shot, "shot");
    modeParameter.addOption ("loop", (double) PlayMode::loop, "loop");
    modeParameter.addOption ("pingpong", (double) PlayMode::pingPong, "pingpong");
    modeParameter.addOption ("scratch", (double) PlayMode::scratch, "vinyl");
    phaseFlip.setStyleName ("phaseFlip");
    crossfade.setDisplayText ("x-fade");

    // Matches the mode parameter's default of 0, so lastMode and the loop view's links agree from
    // the start.
    linkForMode ((int) PlayMode::shot);

    range.addClassMessageListener (this);
    loopRegion.addClassMessageListener (this);
    loop.addLoopListener (this);

    // A drag of these markers ends in one "change region" or "change loop" step of the sound's
    // own (markerReleased), so their views record none of theirs.
    for (auto* m : { static_cast<Marker*> (&range.getStartMarker()), static_cast<Marker*> (&range.getEndMarker()),
                     static_cast<Marker*> (&loopRegion.getStartMarker()), static_cast<Marker*> (&loopRegion.getEndMarker()) })
        m->disableUndo();

    // Phase flip and the play parameters are left out: the play window is not built from them.
    for (auto* parameter : { static_cast<core::Parameter*> (&reversed), static_cast<core::Parameter*> (&modeParameter),
                             static_cast<core::Parameter*> (&crossfade), static_cast<core::Parameter*> (&vinylMarker) })
        parameter->addListener (this);

    audioPart.addListener (this);
    // audioDataChanged uses the render thread without a null test, so it has to exist before the
    // file below is set.
    renderThread = std::make_unique<fx::MultiFxRenderThread> (effectChain, static_cast<fx::MultiFxRenderThread::Listener&> (*this));

    if (file != juce::File())
    {
        setName (file.getFileNameWithoutExtension());
        audioPart.setFile (file, true);
    }
}

namespace
{
    TobbelSound::ViewMaker& soundRowMaker()
    {
        // Function-local, so it is constructed on first use and a maker can be installed even
        // during static initialisation.
        static TobbelSound::ViewMaker maker;
        return maker;
    }

    TobbelSound::ViewMaker& soundEditorMaker()
    {
        static TobbelSound::ViewMaker maker;
        return maker;
    }
}

void TobbelSound::setRowMaker (ViewMaker maker)     { soundRowMaker() = std::move (maker); }
void TobbelSound::setEditorMaker (ViewMaker maker)  { soundEditorMaker() = std::move (maker); }

std::unique_ptr<juce::Component> TobbelSound::createComponent()
{
    if (auto& maker = soundRowMaker())
        return maker (*this);

    return AudioItem::createComponent();
}

std::unique_ptr<juce::Component> TobbelSound::createContextEditor()
{
    if (auto& maker = soundEditorMaker())
        return maker (*this);

    return createComponent();
}

TobbelSound::~TobbelSound()
{
    // The render reports into the lock, the rendered chain and the window, so it has to end while
    // these members still exist.
    renderThread.reset();
    audioPart.removeListener (this);

    for (auto* parameter : { static_cast<core::Parameter*> (&reversed), static_cast<core::Parameter*> (&modeParameter),
                             static_cast<core::Parameter*> (&crossfade), static_cast<core::Parameter*> (&vinylMarker) })
        parameter->removeListener (this);

    loop.removeLoopListener (this);
    range.removeClassMessageListener (this);
    loopRegion.removeClassMessageListener (this);
    // Weak references to the sound read null from here on, before its members are destroyed.
    masterReference.clear();
}

bool TobbelSound::detachForLaterDeletion()
{
    detachClients();
    return true;
}

//==============================================================================
void TobbelSound::setFile (const juce::File& file, core::TarqHistory* history)
{
    if (audioPart.getPath() == juce::File())
    {
        if (getName().isEmpty())
            setName (file.getFileNameWithoutExtension());

        audioPart.setFile (file, true);
        return;
    }

    auto action = std::make_unique<LoadFileToSound> (file, audioPart);

    // The history takes ownership of the action. Without one, the action runs once and is
    // destroyed when this call returns, so nothing is left to undo.
    if (history != nullptr)
        history->perform (action.release());
    else
        action->perform();
}

void TobbelSound::prepareToPlay (double sampleRate, int blockSize)
{
    for (auto& smoother : smoothers)
        smoother->setSampleRate (sampleRate);

    // Sized aside and swapped in, so that the lock never covers an allocation.
    if (vinylBuffer.getCapacity() < blockSize)
    {
        // Declared before the lock, so the old storage it holds after the swap is freed once the
        // lock has been released.
        routing::SSE2Buffer larger (blockSize);
        larger.setSize (0);
        const core::ScopedRankedLock sl (lock, core::LockRank::sound);
        vinylBuffer.swapWith (larger);
    }

    audioPart.prepareToPlay (blockSize, sampleRate);
    // The window holds the data's rate against the output's, so a new output rate needs a new
    // window even for the same data.
    updatePlayWindow();
}

void TobbelSound::releaseResources()
{
    audioPart.releaseResources();
}

//==============================================================================
void TobbelSound::updatePlayWindow()
{
    const core::ScopedRankedLock sl (lock, core::LockRank::sound);
    publishWindow();
}

// The caller holds the lock. The window is built in a local and stored by one assignment. Without
// frames an empty window is stored, so isPlayable() turns false and no pointers to earlier data
// stay published.
void TobbelSound::publishWindow()
{
    if (sourceChannels.left == nullptr || sourceChannels.lengthInFrames <= 0)
    {
        window = PlayWindow();
        return;
    }

    PlayWindow w;
    w.length = sourceChannels.lengthInFrames;
    w.mode = juce::jlimit (0, 3, (int) modeParameter.getValue());

    const auto& span = w.mode == (int) PlayMode::shot ? range : loopRegion;
    const int last = w.length - 1;
    // A region's end is exclusive while loopEnd is the last frame read: a region from 100 to 200
    // in 1000 frames gives 100 and 199. The limits keep both inside the data when a region reaches
    // past it.
    w.loopStart = juce::jlimit (0, last, (int) span.getStartInFrames());
    w.loopEnd = juce::jlimit (0, last, (int) (span.getEndInFrames() - 1.0));

    const bool isReversed = reversed.getValue() > 0.5;
    // The start comes from the range in all modes, also when the loop region sets the loop bounds.
    // A range from 100 to 200 starts at 100 forwards and at 199 reversed.
    const auto start = isReversed ? range.getEndInFrames() - 1.0 : range.getStartInFrames();
    w.startPosition = juce::jlimit (0.0f, (float) last, (float) start);
    w.forward = ! isReversed;
    w.rateSemitones = (float) audioPart.getPlaybackSemitones();

    // The cross-fade always stays shorter than the loop, so every wrap moves the read position.
    // A loop blends its end into the frames before its start, so it fades over no more of them
    // than there are.
    if (w.mode != (int) PlayMode::shot)
        w.crossfade = juce::jlimit (0, juce::jmax (0, w.loopEnd - w.loopStart - 1),
                                    (int) ((w.loopEnd - w.loopStart) * (crossfade.getValue() * 0.5)));

    // With loopStart 100, loopEnd 1099 and an x-fade value of 0.5, the step above gives 999 x
    // 0.25, cut to 249 frames. Loop mode reduces that to 100 here; ping-pong keeps 249.
    if (w.mode == (int) PlayMode::loop)
        w.crossfade = juce::jmin (w.crossfade, w.loopStart);

    if (renderedChain != nullptr)
    {
        // The offset skips what the render stores ahead of frame 0, so the positions computed
        // above fit the rendered chain and the sample alike.
        w.left = renderedChain->getReadPointer (0) + fx::MultiFxRenderThread::resultOffset;
        w.right = renderedChain->getReadPointer (1) + fx::MultiFxRenderThread::resultOffset;
    }
    else
    {
        w.left = sourceChannels.left;
        w.right = sourceChannels.right;
    }

    window = w;
}

bool TobbelSound::isPlayingRenderedChain() const
{
    const core::ScopedRankedLock sl (lock, core::LockRank::sound);
    return renderedChain != nullptr;
}

void TobbelSound::renderRestarted (fx::MultiFxRenderThread&)
{
    const core::ScopedRankedLock sl (lock, core::LockRank::sound);
    // Dropping the render and publishing again belong under one lock: in between, the window's
    // pointers still lead into the dropped buffer. Voices go back to the unprocessed sample.
    renderedChain = nullptr;
    publishWindow();
}

void TobbelSound::renderFinished (fx::MultiFxRenderThread&, PaddedSampleBuffer::Ptr result)
{
    // Declared before the lock, so the replaced render is let go after the lock is released and a
    // large buffer is not freed while the audio thread is shut out.
    PaddedSampleBuffer::Ptr previous;
    const core::ScopedRankedLock sl (lock, core::LockRank::sound);
    previous = std::exchange (renderedChain, std::move (result));
    publishWindow();
}

//==============================================================================
void TobbelSound::setVinylPosition (double x) noexcept
{
    // For a window of 1000 frames, x = 0 gives 3, x = 0.5 gives 500 and x = 1 gives 997. An empty
    // window gives targets between 3 and -3, which do no harm because renderVinyl returns early
    // for length 0.
    vinylTarget = (vinylLength.load() - 6) * x + 3.0;
}

void TobbelSound::rebuildVinylWindow()
{
    SampleChannels data;

    {
        // The lock covers just this copy; the window is filled without it, so the audio thread's
        // attempts to take it rarely fail.
        const core::ScopedRankedLock sl (lock, core::LockRank::sound);
        data = sourceChannels;
    }

    const int frames = data.left != nullptr ? (int) (data.sampleRate * crossfade.getValue()) : 0;
    routing::SSE2Buffer fresh (juce::jmax (0, frames));

    // Centres the window on the marker. At 48000 Hz and an x-fade of 0.5 there are 24000 frames,
    // so a marker at frame 10000 gives a first frame of -2000, and the loop below writes nothing
    // until k reaches 2001.
    const int first = (int) (vinylMarker.getPositionInFrames() - frames * 0.5);

    for (int k = 0; k < frames; ++k)
    {
        const int i = first + k;

        // Each frame holds the right channel first, then the left.
        if (i >= 1 && i < data.lengthInFrames)
            fresh[k] = { (double) data.right[i], (double) data.left[i] };
    }

    // Window and length change under one lock, so renderVinyl, whose caller holds it, does not
    // pair one window with the other's length. The old window in fresh is freed after the lock is
    // released.
    const core::ScopedRankedLock sl (lock, core::LockRank::sound);
    vinylWindow.swapWith (fresh);
    vinylLength = frames;
}

void TobbelSound::renderVinyl (int numFrames) noexcept
{
    // The block is cut to the prepared capacity, so the audio thread does not allocate.
    const int n = juce::jmin (numFrames, vinylBuffer.getCapacity());
    vinylBuffer.setSizeWithinCapacity (juce::jmax (0, n));

    const int length = vinylLength.load();

    // The length check against the window's size keeps the reads below inside its frames.
    if (crossfade.getAudioValue() == 0.0f || length <= 0 || vinylWindow.getSize() < length)
    {
        vinylBuffer.clear();
        return;
    }

    const auto* x = vinylWindow.getFrames();
    // Positions outside the window read as silence, so the interpolation needs no special case at
    // the edges.
    auto tap = [x, length] (int i) noexcept
    {
        return (i >= 0 && i < length) ? x[i] : routing::SSE2Frame {};
    };

    for (int j = 0; j < n; ++j)
    {
        // Read again for each frame, as another thread may move the target during the block. The
        // smoothers run in series and keep their state between blocks, so a jump of the target
        // becomes a glide.
        double t = vinylTarget.load (std::memory_order_relaxed);

        for (int s = vinylSmoothers; --s >= 0;)
            t = smoothers[(size_t) s]->process (t);

        t += 1.0;
        // A smoothed position of 100.25 becomes 101.25, which gives i = 101, f = 0.25 and taps 101
        // to 104. At the far end of a 1000-frame window, 997 gives taps 998 to 1001, the last two
        // of them silent.
        const int i = (int) std::floor (t);
        const double f = t - i;
        vinylBuffer[j] = dsp::SampleReading::hermite (tap (i), tap (i + 1), tap (i + 2), tap (i + 3), f);
    }
}

//==============================================================================
void TobbelSound::removeAllModulations (core::TarqHistory* history)
{
    for (auto* parameter : getParameters())
        parameter->removeAllConnections (history);
}

juce::Array<core::Parameter*> TobbelSound::getParameters()
{
    // The mode and reversed parameters are not listed, so removeAllModulations leaves their
    // connections alone.
    return { &playParameters.getVolume(), &playParameters.getPan(), &playParameters.getPitch(),
             &playParameters.getPredelay(), &phaseFlip, &crossfade, &vinylMarker };
}

void TobbelSound::audioDataChanged (AudioDataPart* newData)
{
    // The regions and the marker are bound to the new part first, because the window and the vinyl
    // window below are computed from their positions in frames.
    range.setPart (newData);
    loopRegion.setPart (newData);
    vinylMarker.setPart (newData);
    loop.setOwner (newData);

    auto channels = audioPart.getChannels();

    {
        // The old render belongs to the old frames, so it is dropped in the same locked step that
        // installs the new channels. The lock is released before the render thread gets its
        // source, as the render callbacks take it too.
        const core::ScopedRankedLock sl (lock, core::LockRank::sound);
        sourceChannels = channels;
        renderedChain = nullptr;
        publishWindow();
    }

    // A new sample makes any rendered chain stale: render it again over the new frames.
    renderThread->setSource (std::move (channels));

    sendChangeMessage();
    updatePlayWindow();
    rebuildVinylWindow();
}

void TobbelSound::parameterChanged (core::Parameter* parameter, core::TarqHistory*)
{
    // While XML is being read the settings are half old and half new. readXmlAttributes does the
    // skipped updates once at its end.
    if (restoring)
        return;

    // The marker has no part in the play window, so only the vinyl window is rebuilt.
    if (parameter == &vinylMarker)
    {
        rebuildVinylWindow();
        return;
    }

    if (parameter == &modeParameter)
    {
        playModeChanged();
        return;
    }

    // What is left is reversed and x-fade. The x-fade sets both the vinyl window's length and the
    // loop's cross-fade, so both windows are renewed.
    rebuildVinylWindow();
    updatePlayWindow();
}

void TobbelSound::handleClassMessage (core::ClassMessageBroadcaster*, int)
{
    if (! restoring)
        updatePlayWindow();
}

void TobbelSound::changeListenerCallback (juce::ChangeBroadcaster*)
{
}

void TobbelSound::playModeChanged()
{
    const int mode = juce::jlimit (0, 3, (int) modeParameter.getValue());
    const int scratch = (int) PlayMode::scratch;

    // Scratching begins where the range starts. If the range starts at 2.0 and the marker is then
    // moved to 3.5, leaving scratch mode makes the range start at 3.5.
    if (mode == scratch && lastMode != scratch)
        vinylMarker.setPosition (range.getStart(), true);

    // Back from scratch mode the range starts where the scratching was; other mode changes
    // leave the range where the user put it.
    if (lastMode == scratch && mode != scratch)
        range.setStart (vinylMarker.getPosition());

    // This overwrites lastMode, so the two comparisons with the previous mode have to come before
    // it.
    linkForMode (mode);

    if (mode == scratch)
        rebuildVinylWindow();

    updatePlayWindow();
    sendChangeMessage();
}

// Unlinks everything first and then adds what the mode needs, so the result does not depend on the
// mode before.
void TobbelSound::linkForMode (int mode)
{
    // Only the markers that matter for the mode follow the loop view's snapping and linking.
    loop.removeRegion (&range);
    loop.removeRegion (&loopRegion);
    loop.removeMarker (&vinylMarker);

    if (mode == (int) PlayMode::scratch)
    {
        loop.addMarker (&vinylMarker);
    }
    else
    {
        loop.addRegion (&range);

        // Loop and ping-pong link both regions, shot links the range alone, and scratch has taken
        // the branch above.
        if (mode > (int) PlayMode::shot)
            loop.addRegion (&loopRegion);
    }

    lastMode = mode;
}

//==============================================================================
void TobbelSound::loopSpanChanged (double start, double end, juce::Component* originatingView)
{
    auto& target = gui::LiveModifierKeys::get().isAltDown() ? loopRegion : range;

    // The new span is built in a copy because the target itself is handed to the action as the
    // state to go back to, and so must still be unchanged.
    Region changed;
    changed.copyFrom (target);
    changed.setStartAndLength ((float) start, (float) (end - start), false);

    core::HistorySource::beginNewTransaction ("change region", originatingView);
    // The committed span is brought up to date right after this, so the next marker drag is
    // measured from the new span.
    core::performWithHistoryOf (std::make_unique<core::CopyableUndoableAction<Region>> (target, target, changed),
                                originatingView);

    (&target == &range ? committedRange : committedLoop).copyFrom (target);
}

void TobbelSound::markerReleased (Marker& marker, const juce::MouseEvent& e)
{
    // Only horizontal travel counts: a plain click, or a drag that ends in the column where it
    // began, records no step.
    if (juce::roundToInt (e.getDistanceFromDragStartX()) != 0)
        markerDragEnded (marker, core::HistorySource::findHistory (e.eventComponent));
}

void TobbelSound::markerDragEnded (Marker& marker, core::TarqHistory* history)
{
    // Markers are told apart by address. The vinyl marker matches neither region, so its drags
    // record nothing here.
    if (&marker == &range.getStartMarker() || &marker == &range.getEndMarker())
        commitRegion (range, committedRange, "change region", history);
    else if (&marker == &loopRegion.getStartMarker() || &marker == &loopRegion.getEndMarker())
        commitRegion (loopRegion, committedLoop, "change loop", history);
}

void TobbelSound::commitRegion (Region& live, Region& committed, const juce::String& actionName, core::TarqHistory* history)
{
    // A drag that returned to the committed span leaves no empty step in the history.
    if (live.getStart() == committed.getStart() && live.getEnd() == committed.getEnd())
        return;

    if (history != nullptr)
    {
        history->beginNewTransaction (actionName);
        // The drag has already moved the live region, so the committed copy is what undo returns
        // to. After a drag from 1.0-3.0 to 1.0-4.0, undo brings back 1.0-3.0.
        history->perform (new core::CopyableUndoableAction<Region> (live, committed, live));
    }

    // Done without a history too, so that a later step does not reach back past this drag.
    committed.copyFrom (live);
}

//==============================================================================
void TobbelSound::writeXmlAttributes (juce::XmlElement& element, int restoreMode)
{
    routing::AudioItem::writeXmlAttributes (element, restoreMode);
    effectChain.addToXml (element, restoreMode);
    vinylMarker.addParameterXml (element, restoreMode);
    // The element owns its children, hence the release() on each one added.
    element.addChildElement (audioPart.createAudioLoopXml().release());
    element.addChildElement (range.createXml ("region").release());
    element.addChildElement (loopRegion.createXml ("loop").release());
    element.setAttribute ("reversed", reversed.getValue() > 0.5 ? 1 : 0);
    playParameters.addXml (element, restoreMode);
    phaseFlip.addParameterXml (element, restoreMode);
    crossfade.addParameterXml (element, restoreMode);
    element.setAttribute ("keytrack", keytrack ? 1 : 0);
    element.setAttribute ("loopmode", (int) modeParameter.getValue());

    // The editor state is copied, as the element will delete its child. It is called "state" in
    // the XML and "guistate" in memory; reading renames it back.
    auto state = std::make_unique<juce::XmlElement> (*guiState);
    state->setTagName ("state");
    element.addChildElement (state.release());
}

void TobbelSound::readXmlAttributes (const juce::XmlElement& element, int restoreMode, core::TarqHistory* history)
{
    routing::AudioItem::readXmlAttributes (element, restoreMode, history);
    effectChain.restoreFromXml (element, restoreMode, history);

    // From here to the reset below, parameter and region messages are ignored by this sound's own
    // listeners.
    restoring = true;
    vinylMarker.restoreParameterXml (element, restoreMode, history);

    if (auto* audioLoop = core::findChildIgnoringCase (element, AudioPart::getAudioLoopTag()))
    {
        // In restore mode 3 the current audio stays, while the regions and settings below are
        // still read.
        if (restoreMode != 3)
        {
            audioPart.restoreAudioLoopXml (*audioLoop);
            audioPart.requestResource (true);
        }
    }

    // A missing child leaves the region as it is, whereas missing "reversed", "keytrack" and
    // "loopmode" attributes fall back to 0.
    if (auto* stored = core::findChildIgnoringCase (element, "region"))
        range.restoreXml (*stored);

    if (auto* stored = core::findChildIgnoringCase (element, "loop"))
        loopRegion.restoreXml (*stored);

    // The restored spans count as committed, so undoing the first drag afterwards returns to them.
    committedRange.copyFrom (range);
    committedLoop.copyFrom (loopRegion);

    reversed.setValue (element.getIntAttribute ("reversed", 0) != 0 ? 1.0 : 0.0, history);
    playParameters.restoreXml (element, restoreMode, history);
    phaseFlip.restoreParameterXml (element, restoreMode, history);
    crossfade.restoreParameterXml (element, restoreMode, history);

    if (auto* state = core::findChildIgnoringCase (element, "state"))
    {
        guiState = std::make_unique<juce::XmlElement> (*state);
        guiState->setTagName ("guistate");
    }

    keytrack = element.getIntAttribute ("keytrack", 0) != 0;
    // Cleared before the mode is set, so that change is handled in the normal way.
    restoring = false;

    modeParameter.setValue (juce::jlimit (0, 3, element.getIntAttribute ("loopmode", 0)), history);
    // Runs whether or not setValue reported a change. If it did, lastMode already equals the mode,
    // and this second pass moves neither the marker nor the range.
    playModeChanged();
    // Catches up on the updates that were skipped while restoring.
    rebuildVinylWindow();
    updatePlayWindow();
}

} // namespace tarq::sampler
