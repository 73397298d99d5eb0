// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

/** The order in which the locks of this system are taken.

    Every lock that guards something the audio thread reads has a rank. A thread that holds a lock
    may only take locks of a higher rank; so no two threads can ever wait for each other, whatever
    they do. The audio thread never waits at all: it only tries its locks (a block that cannot get
    one is silent or passes through, and is counted), but it still takes them in this order.

        rank                    lock                                        taken by
        messageThread           JUCE's message manager (MessageThreadLock)  host threads (state, creation,
                                                                            destruction); waiting for the
                                                                            message thread while holding any
                                                                            other lock can deadlock
        frameState              TarqFrame::getStateLock()                   state calls from any thread
        frame                   TarqFrame::getLock(), the processor lock;   the audio block (tried), editors,
                                also the undo history's lock                preset loads, port changes
        routingWeb              RoutingWebRenderer::getLock()               the block (tried), rebuilds
        routingNode             RoutingNode::getLock()                      the block (tried), port edits
        instrumentOverSampler   the instrument's oversampler lock           the instrument's block (tried),
                                                                            rate changes
        previewListEdit         the preview instance's lock for writers of  preview jobs joining and leaving
                                its listening jobs (never the audio thread) (the list copied aside under it)
        previewInstance         the preset preview instance's lock          the instrument's block (tried),
                                                                            preview jobs joining and leaving
        padGrid                 the pad grid's list lock (its pads, the     the instrument's block (tried),
                                audible pads and the key map)               pad and key edits
        busList                 BusList's list lock                         the bus block (tried), bus edits
        chain                   an effect chain's list lock                 chain rendering (tried), edits
        sends                   a bus's send list lock                      send mixing (tried), send edits
        itemList                every other audio item list                 readers of active items (tried)
        modulationSourceList    an instrument's LFO, envelope and MIDI      the sources' render and MIDI
                                source lists                                events (tried), list edits
        midiListeners           the MIDI hub's listener arrays              the block's MIDI (tried), learn
        midiQueue               the MIDI statistics' pending events         the block (tried), queueing
        samplerList             the sound list's and the voice groups'      vinyl blocks and voice groups'
                                list locks (never held together)            render (tried), edits
        voiceGroup              a voice group's voices                      note events and voices (tried)
        sound                   a provider's sound reference, a voice       voice starts, voices and vinyl
                                pool's free voices, and a sample sound's    (tried), window updates, render
                                play window and vinyl state (never held     results, pool fills
                                together)
        elementRealtime         an element's "realtime" oversampler lock    element rendering (tried), edits
        elementOffline          an element's "offline" oversampler lock     the same, always after realtime
        eqInstance              an EQ instance's lock                       its block (tried), its edits
        analyserRing            a stereo analyser's frame ring              the taps' pushes (tried), readers
        modulationSource        a modulation source's node lock             its block step (tried), connects
        modulationRender        a polyphonic source's render lock           its own and its voices' clients
                                (RenderLink)                                (tried), wave and segment edits
        modulationTarget        a modulation target's node lock             parameter fills (tried), connects

    JUCE's own callback lock, which the wrappers hold around processBlock(), lies between
    frameState and frame: the block tries the frame's lock inside it. Nothing here takes it (a
    state restore does not suspend processing). Two locks of the same rank are never held
    together, but by the audio thread in a chain's run of neighbouring elements in one pass
    (MultiFXChainElement::processStereoBlockWithFollowing()): it only tries them, so it cannot
    close a wait cycle, and it takes each neighbour's locks in a nesting of its own.

    Nesting: an element that holds a whole chain (a sub-chain, the branches of a split chain)
    renders, prepares and measures that chain while it holds its own locks. The nested chain's
    locks from "chain" down start the order again: the element opens a ScopedLockNesting first.
    Nesting follows ownership (an object's locks always come before those of the objects inside
    it), so it cannot form a cycle; the ranks above "chain" keep their order across nestings.

    A whole instrument inside another (the preview instruments that the preset preview instance
    owns and that the main instrument's block renders) starts the order again from the top: its
    locks, frame included, come after everything the outer instrument holds, and no thread takes
    an outer instrument's lock while it holds one of the inner's. ScopedInstanceNesting marks it.

    The debug builds check the order: every lock taken through ScopedRankedLock or
    ScopedRankedTryLock is recorded per thread, and taking a lock whose rank is not above every
    lock already held (in the current nesting) counts a violation, prints where and asserts.
    Tests fail on any violation. Code that takes one of these locks with juce::ScopedLock is not
    seen by the check.
*/
namespace tarq::core
{

enum class LockRank : int
{
    messageThread = 10,
    frameState = 20,
    frame = 30,
    routingWeb = 40,
    routingNode = 50,
    instrumentOverSampler = 54,
    previewListEdit = 55,
    previewInstance = 56,
    padGrid = 58,
    busList = 60,
    chain = 70,
    sends = 80,
    itemList = 90,
    modulationSourceList = 92,
    midiListeners = 94,
    midiQueue = 96,
    samplerList = 97,
    voiceGroup = 98,
    sound = 99,
    elementRealtime = 100,
    elementOffline = 110,
    eqInstance = 112,
    analyserRing = 116,
    modulationSource = 120,
    modulationRender = 125,
    modulationTarget = 130
};

namespace lockranks
{

/** Whether this build checks the order (debug builds). */
bool isChecking() noexcept;

/** Records that the calling thread took (or re-entered) the lock. Counts a violation when a lock
    of a higher rank is held in the current nesting level and this one is not held already.
    [any thread]; allocates nothing. */
void noteTaken (const void* lock, LockRank rank) noexcept;

/** Records that the calling thread released the lock (its most recent entry). */
void noteReleased (const void* lock) noexcept;

/** Order violations since the process started. [any thread] */
int getViolationCount() noexcept;

/** The number of locks the calling thread holds as recorded (0 when not checking). */
int getNumHeldLocks() noexcept;

/** Starts / ends a nesting level on the calling thread (see ScopedLockNesting). */
void beginNesting() noexcept;
void endNesting() noexcept;

/** Starts / ends an instrument nested in another on the calling thread (see
    ScopedInstanceNesting): the locks held before do not take part in the order meanwhile. */
void beginInstanceNesting() noexcept;
void endInstanceNesting() noexcept;

} // namespace lockranks

//==============================================================================
/** Takes a lock and waits for it, in rank order. Never used on the audio thread. */
class ScopedRankedLock
{
public:
    ScopedRankedLock (juce::CriticalSection& lockToTake, LockRank rank) noexcept
        : lock (lockToTake)
    {
        lockranks::noteTaken (&lock, rank);
        lock.enter();
    }

    ~ScopedRankedLock()
    {
        lock.exit();
        lockranks::noteReleased (&lock);
    }

private:
    juce::CriticalSection& lock;

    JUCE_DECLARE_NON_COPYABLE (ScopedRankedLock)
};

/** Tries a lock without waiting, in rank order; the audio thread's way of taking a lock. */
class ScopedRankedTryLock
{
public:
    /** Tries the lock, unless told not to (then it is not held). */
    ScopedRankedTryLock (juce::CriticalSection& lockToTry, LockRank rank, bool shouldTry = true) noexcept
        : lock (lockToTry), locked (shouldTry && lock.tryEnter())
    {
        if (locked)
            lockranks::noteTaken (&lock, rank);
    }

    ~ScopedRankedTryLock()
    {
        if (locked)
        {
            lock.exit();
            lockranks::noteReleased (&lock);
        }
    }

    bool isLocked() const noexcept       { return locked; }

private:
    juce::CriticalSection& lock;
    const bool locked;

    JUCE_DECLARE_NON_COPYABLE (ScopedRankedTryLock)
};

/** While it lives, the locks of a nested chain start the order again (see the namespace comment). */
class ScopedLockNesting
{
public:
    ScopedLockNesting() noexcept        { lockranks::beginNesting(); }
    ~ScopedLockNesting()                { lockranks::endNesting(); }

    JUCE_DECLARE_NON_COPYABLE (ScopedLockNesting)
};

/** While it lives, the locks of an instrument rendered or prepared inside another (a preview)
    start the whole order again (see the namespace comment). */
class ScopedInstanceNesting
{
public:
    ScopedInstanceNesting() noexcept    { lockranks::beginInstanceNesting(); }
    ~ScopedInstanceNesting()            { lockranks::endInstanceNesting(); }

    JUCE_DECLARE_NON_COPYABLE (ScopedInstanceNesting)
};

} // namespace tarq::core
