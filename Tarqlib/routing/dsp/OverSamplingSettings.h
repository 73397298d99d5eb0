// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace tarq::routing
{

/** The oversampling that one set of settings gives at one host rate, as plain values: what the
    oversampler computes and what its renderers build their filters from. */
struct OverSamplingSettings
{
    /** Filter families, as stored in the "mode" attribute. */
    static constexpr int polyphase = 0;
    static constexpr int linearPhase = 1;

    int mode = linearPhase;
    int stages = 0;         // 2x stages; 0 switches oversampling off
    int factor = 1;         // 2^stages
    double sampleRate = 0.0;    // the host rate; 0 until the owner is prepared

    /** Works out factor and stages. The ratio (0 to 6) asks for 2^ratio; when the host rate is
        known and below the minimum rate, the factor is raised to the truncated quotient
        minRate / sampleRate plus one, rounded up to a power of two (both families are cascades
        of 2x stages). The factor never exceeds 64. A rate of 0 (or one that is not finite)
        means not yet known. */
    static OverSamplingSettings compute (int ratio, int mode, double minRateHz, double sampleRate) noexcept;

    bool isActive() const noexcept                  { return stages > 0; }
    double getOversampledRate() const noexcept      { return factor * sampleRate; }

    /** Base-rate frames by which a signal comes out later after upsampling and downsampling:
        for the linear-phase family twice the delay of one direction, which is the stages'
        delays, each counted at its own rate, rounded up to whole frames (the engine delays by
        the rest, so an impulse comes back centred on exactly this frame: 48 at x2, 54 at x4,
        56 at x8 and 58 from x16); for the polyphase family the stages' delays rounded (x2 to
        x64 give 3 to 7 frames); 0 while oversampling is off. */
    int getLatencySamples() const noexcept;

    /** Frames of the oversampled rate that the linear-phase engine adds to each direction's
        delay to make it whole frames of the base rate; 0 otherwise. */
    int getPaddingFrames() const noexcept;

    bool operator== (const OverSamplingSettings& other) const noexcept;
    bool operator!= (const OverSamplingSettings& other) const noexcept  { return ! operator== (other); }
};

} // namespace tarq::routing
