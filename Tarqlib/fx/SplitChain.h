// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/fx/MonoPhonicMultiFXChain.h"
#include "Tarqlib/fx/MultiFXChainElement.h"
#include "Tarqlib/fx/MultiFXChainElementFactory.h"

#include "Tarqlib/gui/LayoutStore.h"
#include "Tarqlib/routing/MuteSolo.h"
#include "Tarqlib/routing/dsp/LatencyDelayLine.h"

#include <atomic>
#include <memory>

namespace tarq::fx
{

/** A chain element carrying two complete effect chains, branch A and branch B, that run side by
    side on one block. "type" divides the signal and joins it again: "x2" gives both branches the
    whole signal and adds their outputs, "L/R" gives branch B the left and branch A the right
    channel, "M/S" gives branch A the mid and branch B the side signal. A muted branch, or the
    branch that is not soloed while the other is, contributes silence.

    The branch with less latency is delayed to line up with the other, so the halves of an L/R
    or M/S split (and the two copies of a parallel one) meet again in time; the element reports
    the larger branch latency.

    Threading: process() [audio thread] never allocates: the branches run in passes of the
    prepared scratch length. The scratch, the branches' preparation and the alignment delays
    change on the message thread under the element's render locks, which the audio thread only
    tries. Everything else [message thread].
*/
class SplitChain : public MultiFXChainElement
{
    TARQ_XMLABLE (SplitChain)

public:
    /** "SplitChain", icon "splitChain"; not for per-voice chains. */
    class Factory : public MultiFXChainElementFactoryT<SplitChain>
    {
    public:
        Factory() : MultiFXChainElementFactoryT<SplitChain> ("SplitChain", "splitChain", false) {}
    };

    /** How "type" divides the signal (its whole-number values). */
    enum class Mode { parallel = 0, leftRight = 1, midSide = 2 };

    /** A branch chain: stored under its own tag prefix ("a", "b"), its audible flag kept where
        the audio thread may read it. */
    class Branch : public MonoPhonicMultiFXChain
    {
    public:
        explicit Branch (const juce::String& prefix) : tagPrefix (prefix) {}

        juce::String getXmlTagPrefix() const override   { return tagPrefix; }
        void muteSoloChanged() override                 { audibleForAudio.store (isAudible(), std::memory_order_relaxed); }

        /** [audio thread] */
        bool isAudibleForAudio() const noexcept         { return audibleForAudio.load (std::memory_order_relaxed); }

    private:
        const juce::String tagPrefix;
        std::atomic<bool> audibleForAudio { true };
    };

    /** Both branches empty and audible, "x2", not pinned, no shown branch. */
    SplitChain();
    ~SplitChain() override;

    Branch& getBranchA() noexcept                       { return *branchA; }
    Branch& getBranchB() noexcept                       { return *branchB; }
    routing::MuteSoloSet& getBranchSet() noexcept       { return branchSet; }
    core::SimpleParameter& getTypeParameter() noexcept  { return type; }

    //==============================================================================
    /** Divides, runs and joins as "type" says (read once per block); a value outside the modes
        passes the block unchanged. [audio thread] */
    void process (routing::SSE2Buffer& block, StatePair* statePairs) noexcept override;

    /** The larger branch latency divided by the own factor (rounded to whole frames), plus the
        element's own latency (its oversampler's). */
    int getLatencySamples() const override;

    /** The frames (at the processed rate) by which a branch's output is held back to line up
        with the other one. */
    int getAlignmentDelayA() const noexcept             { return alignA.getLength(); }
    int getAlignmentDelayB() const noexcept             { return alignB.getLength(); }

    /** Only "type". */
    juce::Array<core::Parameter*> getMainParameters() const override;

    /** Branch A, the chains nested in it, branch B, the chains nested in it. */
    juce::Array<MultiFXChain*> getChildChains() const override;

    /** Prepares branch A then B at the processed rate (block size 128), sizes the scratch and
        the alignment. [message thread, render locks held] */
    void processingRateChanged (double oversampledRate) override;

    /** Releases branch A, then B. */
    void releaseResources() override;

    /** The element's own step, then both branches' elements into the trash with the history,
        so that one undo brings the split chain back whole. */
    void aboutToBeTrashed (core::TarqHistory* history) override;

    /** The parameters and both branches take the context. */
    void infoChanged() override;

    //==============================================================================
    /** The branch the row view shows (held weakly); a change sends a change message. */
    void setShownBranch (MultiFXChain* branch);
    MultiFXChain* getShownBranch() const;

    /** An editor flag without effect on the sound; a change sends a change message. */
    void setPinned (bool shouldBePinned);
    bool isPinned() const noexcept                      { return pinned; }

    /** The panel that the split chain's editor keeps with the element. */
    gui::LayoutStore& getLayoutStore() noexcept         { return layoutStore; }

    /** Lines the branches up again after their latencies changed. [message thread] */
    void updateAlignment();

    //==============================================================================
    /** "pinned", branch A and branch B under their prefixes, then the element's attributes
        ("type" among them). */
    void writeXmlAttributes (juce::XmlElement& element, int restoreMode) override;
    void readXmlAttributes (const juce::XmlElement& element, int restoreMode, core::TarqHistory* history) override;

private:
    /** Hears the branches' changes: their latencies may have changed. */
    struct BranchListener : public juce::ChangeListener
    {
        explicit BranchListener (SplitChain& s) : owner (s) {}
        void changeListenerCallback (juce::ChangeBroadcaster*) override  { owner.branchChanged(); }
        SplitChain& owner;
    };

    void branchChanged();
    void setAlignment (int delayA, int delayB);
    void processPass (Mode mode, routing::SSE2Frame* frames, int numFrames) noexcept;
    static void runBranch (Branch& branch, routing::SSE2Buffer& buffer) noexcept;

    BranchListener branchListener { *this };
    routing::MuteSoloSet branchSet;
    std::unique_ptr<Branch> branchB;
    std::unique_ptr<Branch> branchA;
    core::SimpleParameter& type;
    bool pinned = false;
    juce::WeakReference<MultiFXChain> shownBranch;
    gui::LayoutStore layoutStore;

    // Sized and swapped on the message thread under the render locks; used by process().
    routing::SSE2Buffer scratchA, scratchB;
    routing::LatencyDelayLine alignA, alignB;

    JUCE_DECLARE_WEAK_REFERENCEABLE (SplitChain)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SplitChain)
};

} // namespace tarq::fx
