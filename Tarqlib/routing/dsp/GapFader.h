// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace tarq::routing
{

/** Hides the gaps of an output that sometimes cannot render a stretch (an edit held what it
    needs): instead of a cut to silence, a gap plays the last good output mirrored in time (so it
    starts at the very sample where the output stopped) under a fade-out, and the output that
    comes back after a cut sound fades in again. A gap that cuts nothing (the output was silent)
    stays silent, and what follows it starts as it is.

    The fader remembers the last fade length of samples of every channel it sees; stretches may
    be any length, gaps included.

    Threading: prepare() [message thread, not while another thread uses the fader]; the rest
    [audio thread], allocating nothing.
*/
class GapFader
{
public:
    /** Room for the channels and the fade length in samples (at least 1); forgets what it had
        seen. May allocate. */
    void prepare (int numChannels, int fadeLengthSamples);

    /** A stretch that rendered: fades it in after a cut sound, mixes the fading mirror of the
        gap before it, and remembers its end. Channels beyond the prepared ones are left alone. */
    void passed (float* const* channels, int numChannels, int start, int numSamples) noexcept;

    /** A stretch that could not render: writes the mirrored fade-out of the last good output
        (silence once faded). Answers whether it wrote sound. */
    bool skipped (float* const* channels, int numChannels, int start, int numSamples) noexcept;

    int getNumChannels() const noexcept                     { return (int) history.size(); }
    int getFadeLength() const noexcept                      { return fadeLength; }

private:
    bool historyHoldsSound() const noexcept;
    void beginGap() noexcept;
    void remember (float* const* channels, int numChannels, int start, int numSamples) noexcept;

    std::vector<std::vector<float>> history;   // per channel, a ring of the last output
    std::vector<std::vector<float>> mirror;    // per channel, the ring in time order when a gap began
    int fadeLength = 0;
    int ringPosition = 0;       // the oldest sample, written next
    int mirrorPosition = 0;     // samples of the mirror played
    float step = 1.0f;
    float mirrorGain = 0.0f;
    float resumeGain = 1.0f;
    bool inGap = false;
};

} // namespace tarq::routing
