// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/routing/SSE2Buffer.h"

#include <cstdint>

namespace tarq::sampler::dsp
{

/** The part of a play window that reading needs, with the loop's wrap mode already settled. */
struct ReadSpan
{
    const float* left = nullptr;    // frame 0; readable 32 frames before and after the data
    const float* right = nullptr;
    double loopStart = 0.0;         // L0, the first frame read
    double loopEnd = 0.0;           // L1, the last frame read
    double crossfade = 0.0;         // X, below the loop's length; a loop uses at most L0 of it
    int wrapMode = 0;               // 0 stop at the end, 1 loop, 2 ping-pong
    int mode = 0;                   // the play mode, for the mirror frame of the cross-fade
};

/** The pan and gain of a block's frames: one value per frame from the arrays, or, when pan is
    null, constantPan and constantGain for every frame. */
struct FrameGains
{
    const double* pan = nullptr;
    const double* gain = nullptr;
    double constantPan = 0.0;
    double constantGain = 1.0;

    bool isConstant() const noexcept        { return pan == nullptr; }
    double panAt (int i) const noexcept     { return pan != nullptr ? pan[i] : constantPan; }
    double gainAt (int i) const noexcept    { return pan != nullptr ? gain[i] : constantGain; }
};

/** The steps of reading a sample for one voice, as straight loops over a block.

    Threading: [audio thread]; nothing allocates, nothing locks.
*/
struct SampleReading
{
    /** Advances the read position over up to n frames, wrapping at the loop as the span says,
        and records each frame's position and direction (1 forward, 0 backward). The pitch ratio
        of frame i is ratios[i], or constantRatio when ratios is null. Answers the number of
        frames read: fewer than n when a span without wrapping ran out.

        Frames L0 to L1 are read: a one-shot stops, and a loop wraps by its length L1 + 1 - L0,
        once the position has left them (at L1 + 1 forward, below L0 backward). A ping-pong
        turns on L1 and on L0, each read once per pass, and reflects X frames short of them.

        Every wrap moves the position back inside the loop in one step, however far it went
        past (a ping-pong reflection continues with the test of the new direction), so a block
        always ends. */
    static int advance (double& position, bool& forward, const ReadSpan& span,
                        const float* ratios, float constantRatio, int n,
                        double* positions, std::uint8_t* directions) noexcept;

    /** Four-point cubic Hermite interpolation of frames j - 1 .. j + 2 at f (0..1), both
        channels at once. */
    static routing::SSE2Frame hermite (routing::SSE2Frame y0, routing::SSE2Frame y1, routing::SSE2Frame y2,
                                       routing::SSE2Frame y3, double f) noexcept;

    /** Advances over up to n frames as advance() does and writes them to out, interpolated (or,
        at unity pitch from a whole frame, copied) with the gains: the read that a voice makes
        for a block. Frames after the ones read are silent. Answers the number of frames read.
        positions and directions are scratch of n values.

        Adding, the frames read are added to the ones in out (the same numbers as writing them
        aside and adding them) and the frames after them are left as they are: a voice mixes
        itself straight into a bus. */
    static int read (double& position, bool& forward, const ReadSpan& span, const float* ratios,
                     float constantRatio, const FrameGains& gains, int n, double* positions,
                     std::uint8_t* directions, routing::SSE2Frame* out, bool adding = false) noexcept;

    /** Reads the frames at the positions with cubic interpolation, cross-fading where the span
        has a cross-fade (a loop: its last X frames into the X frames before L0, read either way;
        a ping-pong: into the frames mirrored at the end it nears), and writes them with the pan
        and gain of each frame: right x (1 + pan) x gain, left x (1 - pan) x gain, each factor
        0..2 before the gain. Frames outside the cross-fade zones go through
        interpolateWithoutCrossfade's arithmetic. */
    static void interpolate (const ReadSpan& span, const double* positions, const std::uint8_t* directions,
                             const FrameGains& gains, int n, routing::SSE2Frame* out) noexcept;

    /** interpolate() for a span without cross-fade, using the processor's widest vectors when it
        has them (the results may differ from the plain arithmetic in the last bits of a float;
        each frame's result depends on its position and gains alone, not on where a block was
        split). */
    static void interpolateWithoutCrossfade (const ReadSpan& span, const double* positions,
                                             const FrameGains& gains, int n, routing::SSE2Frame* out) noexcept;

    /** For positions on whole frames (unity pitch from a whole frame): the frames themselves
        with their gains, without interpolation. */
    static void copyWithGains (const ReadSpan& span, const double* positions, const FrameGains& gains,
                               int n, routing::SSE2Frame* out) noexcept;

    /** Whether interpolateWithoutCrossfade uses the wide path on this processor. */
    static bool hasWidePath() noexcept;

    /** Lets the wide path be used where the processor has it (the default), or not: tests
        compare both paths on one machine. [any thread] */
    static void allowWidePath (bool allowed) noexcept;
};

} // namespace tarq::sampler::dsp
