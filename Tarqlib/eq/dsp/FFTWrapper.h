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

    Threading: FFTW's planner is not thread-safe: every plan is made and destroyed under one
    process-wide planner lock, by the thread that first asks for an order (never the audio
    thread: owners ask when they are prepared). Executing a plan is thread-safe. The
    process-wide instance serves the analysers on the message thread and the linear-phase
    filters; other owners (tests, tools) may make wrappers of their own. */
class FFTWrapper
{
public:
    static constexpr int minOrder = 1;
    static constexpr int maxOrder = 18;

    /** Planning flags are FFTW's: FFTW_ESTIMATE plans at once; FFTW_MEASURE (the default) times
        candidates first and runs faster, spending at most the time limit (seconds, negative
        for none) on each plan, since plans are made on the message thread. */
    explicit FFTWrapper (unsigned planningFlags = defaultPlanningFlags, double planningTimeLimitSeconds = 0.5);
    ~FFTWrapper();

    /** The process-wide wrapper, made on first use under a lock; a call made while it is being
        made (from inside its own construction) answers null. Deleted at shutdown with the
        framework's other shared objects. */
    static FFTWrapper* getInstance();

    /** The flags for plans made from now on; plans made already stay. */
    void setPlanningFlags (unsigned flags) noexcept     { planningFlags.store (flags); }
    unsigned getPlanningFlags() const noexcept          { return planningFlags.load(); }
    void setPlanningTimeLimit (double seconds) noexcept { planningTimeLimit.store (seconds); }

    static int clampOrder (int order) noexcept;

    /** The real transform of the order, planned now when it is the first request. */
    FFTRealFixLenInterface& getTransform (int order);

    /** The complex transform of the order, planned now when it is the first request. */
    const ComplexTransform& getComplexTransform (int order);

    /** getTransform (order).doFft (f, x), doIfft (f, x) (times N) and rescale (x) (divides by
        N). They look the transform up under the planner lock: not for the audio thread, which
        keeps the transform it was prepared with. */
    void doFft (int order, routing::SSE2Frame* f, const routing::SSE2Frame* x);
    void doIfft (int order, const routing::SSE2Frame* f, routing::SSE2Frame* x);
    void rescale (int order, routing::SSE2Frame* x);

    /** Whether any plan of the order exists: a read-only view. */
    bool hasPlansFor (int order) const;

    /** How many orders hold plans. */
    int getNumPlannedOrders() const;

    /** The lock that every FFTW planner call of the process takes. */
    static juce::CriticalSection& getPlannerLock();

    static constexpr unsigned defaultPlanningFlags = 0U;      // FFTW_MEASURE
    static constexpr unsigned estimatePlanningFlags = 64U;    // FFTW_ESTIMATE

private:
    struct Entry;

    Entry& getEntry (int order);

    std::array<std::unique_ptr<Entry>, maxOrder> entries;   // guarded by the planner lock
    std::atomic<unsigned> planningFlags;
    std::atomic<double> planningTimeLimit;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FFTWrapper)
};

} // namespace tarq::eq
