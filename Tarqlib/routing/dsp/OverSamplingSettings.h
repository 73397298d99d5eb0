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

    /** The linear-phase FIR has tapsPerSide times the factor plus one taps. */
    static constexpr int defaultTapsPerSide = 48;

    int mode = linearPhase;
    int stages = 0;         // 2x stages of the polyphase family; 0 switches oversampling off
    int factor = 1;
    int tapsPerSide = defaultTapsPerSide;
    double sampleRate = 0.0;    // the host rate; 0 until the owner is prepared

    /** Works out factor and stages. The ratio (0 to 6) asks for 2^ratio; when the host rate is
        known and below the minimum rate, the factor is raised to the truncated quotient
        minRate / sampleRate plus one. The polyphase family only doubles, so there the raised
        factor is rounded up to a power of two; the FIR takes it as it is. The factor never
        exceeds 64. A rate of 0 (or one that is not finite) means not yet known. */
    static OverSamplingSettings compute (int ratio, int mode, double minRateHz, double sampleRate) noexcept;

    bool isActive() const noexcept                  { return stages > 0; }
    double getOversampledRate() const noexcept      { return factor * sampleRate; }
    int getNumTaps() const noexcept                 { return tapsPerSide * factor + 1; }

    /** Base-rate frames by which a signal comes out later after upsampling and downsampling,
        rounded to whole frames: the FIR's tapsPerSide while it is on; for the polyphase family
        the stages' delays, each counted at its own rate (x2 to x64 give 3 to 7 frames); 0 while
        oversampling is off. */
    int getLatencySamples() const noexcept;

    bool operator== (const OverSamplingSettings& other) const noexcept;
    bool operator!= (const OverSamplingSettings& other) const noexcept  { return ! operator== (other); }
};

} // namespace tarq::routing
