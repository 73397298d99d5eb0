// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FFTBuffer.h"

#include <juce_events/juce_events.h>

#include <array>
#include <atomic>
#include <memory>

namespace tarq::eq
{

/** A real transform of one length N = 2^order over both lanes of stereo frames at once, as two
    independent real signals, in the packed layout: element 0 holds the real part of bin 0,
    elements 1 .. N/2 the real parts of bins 1 .. N/2 and element N/2 + k (1 <= k < N/2) the
    imaginary part of bin k. Bin k lies at k x rate / N.

    Sign: the forward transform is sum x[j] e^(-2 pi i j k / N), so a cosine of amplitude a at
    bin k gives +a N / 2 in element k and a sine of amplitude a gives -a N / 2 in element
    N/2 + k.

    Threading: a transform keeps no state between calls, so any number of threads may use one
    at once, each on its own arrays. Arrays from FFTBuffer (or any with FFTW's SIMD alignment)
    run without allocating; other arrays make a second plan the first time, so the first such
    call must not be on the audio thread. */
class FFTRealFixLenInterface
{
public:
    virtual ~FFTRealFixLenInterface() = default;

    /** The packed coefficients f of the frames x; f and x are different arrays of N frames. */
    virtual void doFft (routing::SSE2Frame* f, const routing::SSE2Frame* x) noexcept = 0;

    /** The frames x of the packed coefficients f, times N; f is left as it is. */
    virtual void doIfft (const routing::SSE2Frame* f, routing::SSE2Frame* x) noexcept = 0;

    /** Divides the N frames by N. */
    virtual void rescale (routing::SSE2Frame* x) const noexcept = 0;

    virtual int getLength() const noexcept = 0;
};

/** A complex transform of N = 2^order points on frames read as right + i left, for the
    linear-phase filter, which takes both lanes through one transform. forward() is
    sum z[j] e^(-2 pi i j k / N); inverse() is the same with +i, times N. Both read and write
    FFTBuffers only (always aligned for the plan) and never allocate. [any thread] */
class ComplexTransform
{
public:
    virtual ~ComplexTransform() = default;

    /** out = forward transform of in; in is left as it is. Both hold N frames. */
    virtual void forward (const FFTBuffer& in, FFTBuffer& out) const noexcept = 0;

    /** out = inverse transform of in, times N; in is left as it is. */
    virtual void inverse (const FFTBuffer& in, FFTBuffer& out) const noexcept = 0;

    virtual int getLength() const noexcept = 0;
};

/** The transforms of orders 1 to 18 (2 to 262144 frames) on FFTW3 in double precision, planned
    on first use of an order and kept until the wrapper goes, so only the orders in use hold
    plans. Orders outside 1..18 are clamped.

    Planning: with FFTW_MEASURE (the default) FFTW times candidate plans, which takes up to the
    time limit per plan. Callers that must not wait for that (the message thread, filters that
    change their length while audio runs) ask with findOrRequest...(): what is there comes back
    at once, what is missing is planned on the wrapper's own planning thread ("fftplanner"), a
    complex transform first with FFTW_ESTIMATE (made in no time, used until the measured one is
    ready) and then measured. What FFTW measured is kept in its wisdom, in the file
    getWisdomFile() (the user's cache folder), read before the first plan of the process and
    written after every measured plan, so a length is measured once per machine. With
    FFTW_ESTIMATE as the wrapper's flags every plan costs next to nothing and is made at once on
    the calling thread.

    Threading: FFTW's planner is not thread-safe: every plan is made and destroyed, and the
    wisdom read and written, under one process-wide planner lock. The find...() calls never take
    it: a transform is published once it is made and stays until the wrapper goes. get...() and
    doFft() make a missing plan on the calling thread, waiting for the planner lock meanwhile
    (tools, tests, offline rendering). Executing a plan is thread-safe. The process-wide
    instance serves the analysers on the message thread and the linear-phase filters; other
    owners (tests, tools) may make wrappers of their own. */
class FFTWrapper
{
public:
    static constexpr int minOrder = 1;
    static constexpr int maxOrder = 18;

    /** Planning flags are FFTW's: FFTW_ESTIMATE plans at once; FFTW_MEASURE (the default) times
        candidates first and runs faster, spending at most the time limit (seconds, negative
        for none) on each plan. */
    explicit FFTWrapper (unsigned planningFlags = defaultPlanningFlags, double planningTimeLimitSeconds = 0.5);

    /** Asks the planning thread to stop after the plan it is making and waits for it. */
    ~FFTWrapper();

    /** The process-wide wrapper, made on first use under a lock; a call made while it is being
        made (from inside its own construction) answers null. Deleted at shutdown with the
        framework's other shared objects. */
    static FFTWrapper* getInstance();

    /** The flags for plans made from now on; plans made already stay. */
    void setPlanningFlags (unsigned flags) noexcept     { planningFlags.store (flags); }
    unsigned getPlanningFlags() const noexcept          { return planningFlags.load(); }
    void setPlanningTimeLimit (double seconds) noexcept { planningTimeLimit.store (seconds); }

    /** Whether the flags make plans at once (FFTW_ESTIMATE), so that they are made where asked. */
    bool isPlanningAtOnce() const noexcept              { return (planningFlags.load() & estimatePlanningFlags) != 0; }

    static int clampOrder (int order) noexcept;

    //==============================================================================
    /** The real transform of the order, planned now on the calling thread when it is the first
        request. */
    FFTRealFixLenInterface& getTransform (int order);

    /** The complex transform of the order (made with the wrapper's flags), planned now on the
        calling thread when it is the first request. */
    const ComplexTransform& getComplexTransform (int order);

    /** The complex transform made with FFTW_ESTIMATE (or the one made with the wrapper's flags
        when that exists), planned now on the calling thread when there is none: it costs next
        to nothing, but waits for the planner lock while another plan is being made. For
        threads that build filters to render at once (offline), not for the message thread. */
    const ComplexTransform& getEstimatedComplexTransform (int order);

    /** The real transform when it is planned, else null. Never waits. [any thread] */
    FFTRealFixLenInterface* findTransform (int order) const noexcept;

    /** The complex transform made with the wrapper's flags when it is planned, else null;
        findEstimatedComplexTransform() the one made with FFTW_ESTIMATE while that was being
        made. Never wait. [any thread] */
    const ComplexTransform* findComplexTransform (int order) const noexcept;
    const ComplexTransform* findEstimatedComplexTransform (int order) const noexcept;

    /** The real transform when it is planned, else null and the planning thread makes it (at
        once on this thread while the flags plan at once). Never waits for a planner.
        [message thread] */
    FFTRealFixLenInterface* findOrRequestTransform (int order);

    /** The complex transform made with the wrapper's flags when it is planned, else the
        estimated one when that is, else null; what is missing is made on the planning thread
        (at once on this thread while the flags plan at once). Never waits for a planner.
        [message thread] */
    const ComplexTransform* findOrRequestComplexTransform (int order);

    /** getTransform (order).doFft (f, x), doIfft (f, x) (times N) and rescale (x) (divides by
        N). They plan a missing transform on the calling thread: not for the audio thread, which
        keeps the transform it was prepared with. */
    void doFft (int order, routing::SSE2Frame* f, const routing::SSE2Frame* x);
    void doIfft (int order, const routing::SSE2Frame* f, routing::SSE2Frame* x);
    void rescale (int order, routing::SSE2Frame* x);

    /** Whether any plan of the order exists: a read-only view. Never waits. */
    bool hasPlansFor (int order) const noexcept;

    /** How many orders hold plans. */
    int getNumPlannedOrders() const noexcept;

    /** Whether the planning thread has plans to make or is making one. [any thread] */
    bool isPlanning() const noexcept;

    /** Keeps the planning thread from starting another plan while set, so that tests can see
        what happens before a plan is ready. [tests] */
    void holdPlanningForTesting (bool shouldHold);

    /** The lock that every FFTW planner call of the process takes. */
    static juce::CriticalSection& getPlannerLock();

    /** Where FFTW's wisdom is kept: "fftw-wisdom" in the user's cache folder. */
    static juce::File getWisdomFile();

    /** Reads the kept wisdom into FFTW's, as the first plan of a process does by itself;
        answers whether the file held wisdom that FFTW took. */
    static bool readWisdom();

    /** Plans made on the message thread in this process so far, by any wrapper: a read-only
        view for tests. */
    static int getPlansMadeOnMessageThread() noexcept;

    static constexpr unsigned defaultPlanningFlags = 0U;      // FFTW_MEASURE
    static constexpr unsigned estimatePlanningFlags = 64U;    // FFTW_ESTIMATE

private:
    struct Entry;
    class Planner;

    Entry& getEntry (int order) const noexcept;
    void request (int order, bool complex);
    void planRequested (bool& didMeasure);

    std::array<std::unique_ptr<Entry>, maxOrder> entries;   // made in the constructor; their plans under the planner lock
    std::atomic<unsigned> planningFlags;
    std::atomic<double> planningTimeLimit;
    std::atomic<unsigned> wantedReal { 0 }, wantedComplex { 0 };    // one bit per order for the planning thread
    std::unique_ptr<Planner> planner;                               // made on the first request [message thread]
    std::atomic<bool> planningHeld { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FFTWrapper)
};

} // namespace tarq::eq
