// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/eq/dsp/BiquadDesign.h"

#include "Tarqlib/routing/SSE2Buffer.h"

#include <atomic>

namespace tarq::eq
{

/** The low-order Butterworth filters of the scene bands' types 8 to 10. */
enum class ButterworthKind
{
    highPass3,      // type 8: one first-order section and one biquad with Q 1
    highPass1,      // type 9
    lowPass1        // type 10
};

/** One Butterworth design: one or two sections (a first-order section keeps b2 = a2 = 0). */
struct ButterworthCoefficients
{
    BiquadCoefficients sections[2];
    int numSections = 1;

    bool operator== (const ButterworthCoefficients& other) const noexcept;
};

namespace butterworth
{

/** The kind of a band type, or false for the types that are not Butterworth designs. */
bool kindOfType (int type, ButterworthKind& kind) noexcept;

/** The highest cutoff a design uses: just below half the rate, where the bilinear transform's
    prewarp tan (pi f / rate) has its pole. */
double maxCutoffHz (double sampleRate) noexcept;

/** The bilinear design with a prewarped cutoff (clamped to maxCutoffHz()). Answers false,
    leaving out untouched, for a cutoff that is not a positive finite number or a rate that is
    not positive. Plain arithmetic and one tangent. [any thread] */
bool design (ButterworthKind kind, double cutoffHz, double sampleRate, ButterworthCoefficients& out) noexcept;

/** The linear magnitude of the design at the frequency. */
double magnitude (const ButterworthCoefficients& c, double frequencyHz, double sampleRate) noexcept;

/** The samples over which a cutoff change glides: int (rate / 100). */
int glideLength (double sampleRate) noexcept;

} // namespace butterworth

/** A Butterworth filter over stereo frames whose cutoff glides: after a change the cutoff moves
    in a straight line from the one in use to the new one over glideLength() samples,
    redesigning every sample, so from sample glideLength() on the design is exactly the fresh
    one. A new kind or rate starts over from silence at the new design.

    The settings travel as atomics: setTarget() on the message thread, process() reads them
    once per block. History that a bad input made non-finite is cleared at the end of the block.

    Threading: setTarget() [message thread]; process(), getCurrentCoefficients() [audio thread],
    never waits, allocates nothing.
*/
class ButterworthFilter
{
public:
    ButterworthFilter() = default;

    /** The design the filter glides to. [message thread] */
    void setTarget (ButterworthKind kind, double cutoffHz, double sampleRate) noexcept;

    /** Whether setTarget() has given a design. */
    bool hasTarget() const noexcept                 { return targetRate.load (std::memory_order_acquire) > 0.0; }

    /** The frames through the design, in place. [audio thread] */
    void process (routing::SSE2Frame* frames, int numFrames) noexcept;

    /** Silence in the history; the next block starts at the target without a glide. */
    void reset() noexcept;

    /** The design that the last processed frame used. [audio thread, or tests between blocks] */
    const ButterworthCoefficients& getCurrentCoefficients() const noexcept  { return current; }
    double getCurrentCutoffHz() const noexcept      { return cutoff; }

private:
    void startFrom (ButterworthKind kind, double cutoffHz, double sampleRate) noexcept;
    void clearHistory() noexcept;

    std::atomic<int> targetKind { 0 };
    std::atomic<double> targetCutoff { 0.0 };
    std::atomic<double> targetRate { 0.0 };
    std::atomic<bool> resetRequested { true };

    // The audio side.
    ButterworthKind kind = ButterworthKind::highPass1;
    double rate = 0.0;
    double cutoff = 0.0;
    double glideFrom = 0.0, glideTo = 0.0;
    int glidePosition = 0, glideSamples = 0;
    bool isGliding = false;
    bool hasDesign = false;
    ButterworthCoefficients current;
    routing::SSE2Frame history[2][4] {};    // per section x[n-1], x[n-2], y[n-1], y[n-2]

    JUCE_DECLARE_NON_COPYABLE (ButterworthFilter)
};

} // namespace tarq::eq
