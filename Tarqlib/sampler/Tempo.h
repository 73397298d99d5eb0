// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/core/CopyableUndoableAction.h"

namespace tarq::sampler
{

/** A tempo in beats per minute, with the sample-based values derived from it. A tempo can follow
    another one: the tempos of one tree share the bpm of its root (the master), so changing the
    root changes them all. Trees are kept flat: every tempo follows its root directly.

    Threading: [message thread].
*/
class Tempo : public core::CopyableObject<Tempo>
{
public:
    /** 120 bpm, no sample rate yet, its own master. */
    Tempo();

    /** Its followers follow its master instead; when it is a root, each becomes a root of its own. */
    ~Tempo() override;

    /** Takes the other's bpm (not its tree). */
    void copyFrom (const Tempo& other) override;

    void setBpm (double newBpm);
    double getBpm() const noexcept                  { return bpm; }

    /** The sample-based values stay 0 until a sample rate is set. */
    void setSampleRate (double newSampleRate);
    double getSampleRate() const noexcept           { return sampleRate; }

    /** Recomputes beats per sample and samples per beat from bpm and sample rate. */
    void recompute();

    double getBeatsPerSample() const noexcept       { return beatsPerSample; }
    double getSamplesPerBeat() const noexcept       { return samplesPerBeat; }

    /** The bpm of the root of this tempo's tree. */
    double getMasterBpm() const noexcept            { return master->bpm; }

    /** seconds x master bpm / 60. */
    double secondsToBeats (double seconds) const noexcept;

    /** Joins the tree of the given tempo, under its root, taking this tempo's own followers along. */
    void follow (Tempo& other);

    Tempo& getMaster() const noexcept               { return *master; }

    /** The tempos that follow this one, itself included while it is a root. */
    const juce::Array<Tempo*>& getFollowers() const noexcept    { return followers; }

private:
    void becomeRoot();

    double bpm = 120.0;
    double beatsPerSample = 0.0;
    double samplesPerBeat = 0.0;
    double sampleRate = 0.0;
    Tempo* master = this;
    juce::Array<Tempo*> followers;

    JUCE_DECLARE_NON_COPYABLE (Tempo)
};

} // namespace tarq::sampler
