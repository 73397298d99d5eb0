// SPDX-License-Identifier: GPL-3.0-or-later
#include "Tempo.h"

#include <cmath>

namespace tarq::sampler
{

// Groups tempos into flat trees in which a root lists itself among its followers and a follower
// points straight at the root, so reading the shared bpm takes one step. Joining or leaving a tree
// must change the master pointer and the root's list together. A change of bpm or sample rate runs
// recompute, which refreshes the sample-based values.
Tempo::Tempo()
{
    followers.add (this);
}

Tempo::~Tempo()
{
    // Copied because the loop removes entries from the member list.
    const auto myFollowers = followers;
    master->followers.removeFirstMatchingValue (this);

    for (int i = myFollowers.size(); --i >= 0;)
    {
        auto* follower = myFollowers.getUnchecked (i);

        if (follower == this)
            continue;

        followers.removeFirstMatchingValue (follower);
        follower->master = follower;            // until it finds a master below

        if (master != this)
            follower->follow (*master);
        else
            follower->becomeRoot();
    }
}

void Tempo::becomeRoot()
{
    master = this;
    followers.addIfNotAlreadyThere (this);
}

void Tempo::copyFrom (const Tempo& other)
{
    bpm = other.bpm;
    recompute();
}

void Tempo::setBpm (double newBpm)
{
    if (std::isfinite (newBpm) && newBpm > 0.0)
    {
        bpm = newBpm;
        recompute();
    }
}

void Tempo::setSampleRate (double newSampleRate)
{
    sampleRate = newSampleRate;
    recompute();
}

void Tempo::recompute()
{
    // Before a sample rate is known the sample-based values have no meaning: keep them 0.
    if (sampleRate > 0.0 && bpm > 0.0)
    {
        // At 120 bpm and 48000 Hz a sample is 1/24000 of a beat and a beat is 24000 samples.
        beatsPerSample = bpm / (sampleRate * 60.0);
        samplesPerBeat = sampleRate * 60.0 / bpm;
    }
    else
    {
        beatsPerSample = 0.0;
        samplesPerBeat = 0.0;
    }
}

double Tempo::secondsToBeats (double seconds) const noexcept
{
    return seconds * getMasterBpm() / 60.0;
}

void Tempo::follow (Tempo& other)
{
    auto* root = other.master;

    // Following a tempo of its own tree would leave the tree without a root.
    if (root == this || root == master)
    {
        if (root == this && master != this)
            becomeRoot();

        return;
    }

    master->followers.removeFirstMatchingValue (this);
    // Copied before the clear, since the followers still have to be moved one by one to the new
    // root.
    const auto myFollowers = followers;
    followers.clear();

    master = root;
    root->followers.addIfNotAlreadyThere (this);

    for (int i = myFollowers.size(); --i >= 0;)
    {
        auto* follower = myFollowers.getUnchecked (i);

        if (follower != this)
        {
            follower->master = follower;
            follower->followers.clear();
            follower->follow (*root);
        }
    }
}

} // namespace tarq::sampler
