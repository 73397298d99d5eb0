// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/routing/SSE2Buffer.h"

namespace tarq::sampler
{

class PlayParameters;

namespace dsp
{

/** What one voice of one layer plays. A voice starts it once and renders it once per block.

    Threading: start, render and reset [audio thread].
*/
class SoundSource
{
public:
    virtual ~SoundSource()                                  { masterReference.clear(); }

    /** Writes the block's frames; answers true when the voice should end (here: at once, there
        is nothing to play). */
    virtual bool render (routing::SSE2Buffer& /*block*/) noexcept   { return true; }

    /** Begins a note with the play parameters the voice was started with. */
    virtual void start (const PlayParameters& /*voiceParameters*/) noexcept {}

    virtual void reset() noexcept {}

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (SoundSource)
};

} // namespace dsp
} // namespace tarq::sampler
