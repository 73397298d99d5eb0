// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/eq/dsp/FFTBuffer.h"
#include "Tarqlib/eq/dsp/FFTWrapper.h"
#include "Tarqlib/eq/dsp/SpectralEngine.h"

#include "Tarqlib/core/ParameterTextConverter.h"
#include "Tarqlib/core/SimpleParameter.h"
#include "Tarqlib/routing/SSE2Buffer.h"

#include <juce_events/juce_events.h>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace tarq::eq
{

/** The linear-phase filter: a stream of stereo frames filtered with a zero-phase magnitude
    response in the frequency domain, so the filtering adds a constant delay and no phase
    distortion: 3h - 1 frames for a transform of N = 2h frames, at every block size. The
    filtering itself is a SpectralEngine of the working order's length.

    Changes never stop the sound. A restart (a new order, an offset, enabling) builds a new
    engine aside on the message thread, fills its gains and starts its workers, then hands it to
    the audio thread, which runs it beside the old one until its output is whole (its latency
    plus a transform and a hop) and then crossfades from the old filter to the new one over a
    hop (512 to 4096 frames); the old engine goes back to the message thread, which deletes it.
    A filter enabled while audio has been passing through it, or with a fallback signal given
    to process() (what its owner sounded like without it), crossfades from that in the same way;
    one that has sounded nothing yet starts at once. A response change swaps the gains whole.

    The plans come from the wrapper without waiting (FFTWrapper::findOrRequestComplexTransform):
    while the new length has none, the filter keeps its previous length, or, enabled without
    one, lets the audio pass as it comes (or plays the fallback) and counts those blocks; the
    audio thread looks for the plan at every block (two atomic reads) and takes a measured plan
    in place of an estimated one as soon as it is made.

    Threading: process() [audio thread] takes no lock, allocates nothing and never waits.
    Edits (restart, order, offset, enabling, updateResponse, the source) [message thread].
    Disabling and destruction wait until a process() call that runs has returned (a block at
    most); then nothing on the audio side refers to the engines. */
class SpectralTransformer : public core::ParamaterRecalculator,
                            private juce::Timer
{
public:
    static constexpr int numRenderers = SpectralEngine::numRenderers;
    static constexpr int maxOrder = FFTWrapper::maxOrder;

    /** Where the gains of a transform length N are written. */
    struct Response
    {
        routing::SSE2Frame* lrGains;    // (right gain, left gain) per packed coefficient
        routing::SSE2Frame* msGains;    // (side gain, mid gain) per packed coefficient
        int transformLength;
    };

    /** The four gains of one frequency. */
    struct BinGains
    {
        double right = 1.0, left = 1.0, side = 1.0, mid = 1.0;
    };

    /** What fills the gains with a magnitude response (the EQ instance, an EQ band). */
    class Source
    {
    public:
        virtual ~Source() = default;

        /** Writes the response into both arrays, which hold (1, 1) everywhere when called.
            [message thread] */
        virtual void fillResponse (const Response& response) = 0;

        /** The layout of the arrays, kept in one place: bin k (0 <= k <= N/2) gets the gains at
            k x sampleRate / N (bin N/2 the gains at half the rate), and entry N/2 + k, the
            imaginary part of bin k, gets the same gains as entry k. */
        static void fillFromGains (const Response& response, double sampleRate,
                                   const std::function<BinGains (double frequencyHz)>& gainsAt);
    };

    /** Disabled, order 13, no worker running. Plans come from the given wrapper, or the
        process-wide one. */
    explicit SpectralTransformer (FFTWrapper* wrapper = nullptr);
    ~SpectralTransformer() override;

    //==============================================================================
    /** Feeds the frames through the filter: delayed, filtered frames replace them; left as
        they are while disabled. A frame that is not finite enters as silence. The fallback
        (numFrames frames, or null) is what the owner would sound without the filter: it sounds
        while the filter has no output yet and is crossfaded from. [audio thread] */
    void process (routing::SSE2Frame* frames, int numFrames, const routing::SSE2Frame* fallback = nullptr) noexcept;
    void process (routing::SSE2Buffer& block) noexcept     { process (block.getFrames(), block.getSize()); }

    /** Whether process() would play a fallback now (enabled, and no filter of its own sounds
        yet), so that the owner makes one only then. [audio thread] */
    bool wantsFallback() const noexcept;

    //==============================================================================
    /** The source that restart() and updateResponse() fill the gains from (not owned; clear it
        before it goes). */
    void setSource (Source* newSource);
    Source* getSource() const noexcept                      { return source; }

    /** Fills the gains of every engine from the source and publishes them as a whole. Without
        a source, or while disabled, nothing happens. [message thread] */
    void updateResponse();
    void updateResponse (Source& sourceToUse);

    /** The order parameter changed: restart(). */
    void recalculate (core::Parameter* changedParameter) override;

    /** A new filter for the working order, built aside and crossfaded to (see the class
        comment); disabled, every engine goes. [message thread] */
    void restart();

    /** Each setter stores the value and restarts when it changed. */
    void setEnabled (bool shouldBeEnabled);
    bool isEnabled() const noexcept                         { return enabled.load(); }

    /** The owner's block size; the filter works the same at every one, so this only stores it. */
    void setBlockSize (int numFrames)                       { blockSize = numFrames; }
    int getBlockSize() const noexcept                       { return blockSize; }

    /** Added to the order parameter (owners add their oversampling exponent). */
    void setOrderOffset (int offset);
    int getOrderOffset() const noexcept                     { return orderOffset; }

    /** Every hop on the calling thread, no workers (offline rendering, measurements). */
    void setComputeOnCallingThread (bool shouldComputeOnCallingThread);
    bool isComputingOnCallingThread() const noexcept        { return callingThreadOnly.load(); }

    //==============================================================================
    /** The order parameter plus the offset, at most 18. */
    int getWorkingOrder() const noexcept;
    int getTransformLength() const noexcept                 { return 1 << getWorkingOrder(); }
    int getHopLength() const noexcept                       { return getTransformLength() / 2; }

    /** Frames by which every frame comes out later: 3h - 1, the same for every block size. */
    int getLatencySamples() const noexcept                  { return 3 * getHopLength() - 1; }

    /** "order": 10 to 16 (1024 to 65536 frames), default 13. */
    core::SimpleParameter& getOrderParameter() noexcept     { return order; }

    //==============================================================================
    /** Hops meant for a worker that the audio thread computed itself. [any thread] */
    int getLateHopCount() const noexcept                    { return counters.lateHops.load(); }

    /** Blocks that passed unfiltered while enabled, because no plan of the length was ready
        yet. [any thread] */
    int getUnfilteredBlockCount() const noexcept            { return unfilteredBlocks.load(); }

    /** Whether the newest filter still waits for a plan of its length. [message thread] */
    bool isWaitingForPlan() const noexcept;

    /** Engines the message thread holds (the running one, a new one, old ones not yet given
        back): a read-only view. */
    int getNumEngines() const noexcept                      { return (int) engines.size(); }

    /** Worker threads running now, of every engine: a read-only view. */
    int getNumRunningWorkers() const;

    /** Holds the workers before they take a job, so every hop is late. [tests] */
    void holdWorkersForTesting (bool shouldHold);

private:
    /** How many engines the audio thread can give back before the message thread takes them. */
    static constexpr int releaseSlots = 4;

    /** Frames process() takes at a time while two filters run. */
    static constexpr int pieceFrames = 1024;

    void timerCallback() override;
    void buildAndHandOver (int workingOrder, const ComplexTransform* transform, bool onCallingThread);
    void fill (SpectralEngine& engine, Source& sourceToUse);
    void takeBack();
    void letGoOfEverything();

    void takePending() noexcept;
    void processPiece (routing::SSE2Frame* frames, int numFrames, const routing::SSE2Frame* fallback) noexcept;
    bool giveBack (SpectralEngine* engine) noexcept;
    bool canGiveBack() const noexcept;

    FFTWrapper& wrapper;
    core::SimpleParameter order { "order", 10.0, 16.0, 13.0 };
    // Serialises the gains' fills and the source's changes between the message thread and the
    // planning thread's hand-over; the audio thread never takes it (it reaches new gains only
    // through an engine handed over by pointer), so these threads may wait for it and allocate
    // under it.
    juce::CriticalSection sourceLock;

    std::atomic<bool> enabled { false };
    std::atomic<bool> callingThreadOnly { false };
    int blockSize = 0;
    int orderOffset = 0;
    Source* source = nullptr;

    // The message side: every engine made and not yet deleted, newest last.
    std::vector<std::unique_ptr<SpectralEngine>> engines;
    int idleTicks = 0;
    bool workersHeld = false;

    // The hand-over: the message thread publishes a new engine, the audio thread gives old
    // ones back; the audio thread says when it is inside process().
    std::atomic<SpectralEngine*> pending { nullptr };
    std::array<std::atomic<SpectralEngine*>, releaseSlots> givenBack {};
    std::atomic<bool> inProcess { false };
    std::atomic<bool> filterSounds { false };   // the audio side's current filter exists (wantsFallback())

    // The audio side (the message thread touches it only while no process() runs and the
    // filter is disabled).
    SpectralEngine* current = nullptr;      // the filter that sounds
    SpectralEngine* incoming = nullptr;     // a new one: waiting for its plan, warming up, then faded in
    juce::int64 incomingFrames = 0;
    int fadePosition = 0;
    bool streamed = false;                  // audio passed while no filter sounded
    FFTBuffer incomingPiece;                // the new filter's copy of a piece, made with the first engine

    SpectralEngine::Counters counters;
    std::atomic<int> unfilteredBlocks { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SpectralTransformer)
};

} // namespace tarq::eq
