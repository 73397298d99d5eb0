// SPDX-License-Identifier: GPL-3.0-or-later
#include "SplitChain.h"

#include "Tarqlib/fx/ChainLatency.h"

#include <algorithm>
#include <cmath>

namespace tarq::fx
{

namespace
{
    // Copies or splits each block into two scratch buffers, runs one effect chain on each, delays
    // the faster one and joins the results in the caller's frames. A change in a branch, or a new
    // processing rate, leads to updateAlignment(), which sets the delay lines that processPass()
    // runs after the branches. Both branches share one mute and solo set, which decides whether
    // runBranch() processes or clears a buffer. The scratch must be reserved by
    // processingRateChanged() before process() has any effect.
    std::unique_ptr<SplitChain::Branch> makeBranch (const juce::String& prefix, const juce::String& name,
                                                    routing::MuteSoloSet& set)
    {
        auto branch = std::make_unique<SplitChain::Branch> (prefix);
        branch->setName (name);
        branch->setMuteSoloSet (&set);
        return branch;
    }

    std::unique_ptr<core::SimpleParameter> makeType()
    {
        auto p = std::make_unique<core::SimpleParameter> ("type", 0.0, 2.0, 0.0);
        p->addOption ("x2", 0.0, "x2");
        p->addOption ("L/R", 1.0, "lr");
        p->addOption ("M/S", 2.0, "ms");
        return p;
    }
}

// Members are built in the order of the header, so branchSet exists before the branches that point
// to it, and branch B is made before branch A.
SplitChain::SplitChain()
    : MultiFXChainElement (0),
      branchB (makeBranch ("b", "B", branchSet)),
      branchA (makeBranch ("a", "A", branchSet)),
      type (addParameter (makeType()))
{
    branchSet.setExclusiveSolo();
    branchA->addChangeListener (&branchListener);
    branchB->addChangeListener (&branchListener);
}

SplitChain::~SplitChain()
{
    // Weak references to this object are cleared first, then the listener is detached, and only
    // then do the branches go, so that no callback reaches a half-destroyed split chain.
    masterReference.clear();
    branchA->removeChangeListener (&branchListener);
    branchB->removeChangeListener (&branchListener);
    shownBranch = nullptr;
    branchB.reset();
    branchA.reset();
}

//==============================================================================
void SplitChain::process (routing::SSE2Buffer& block, StatePair*) noexcept
{
    const auto value = type.getAudioValue();

    // The negated range test also catches NaN, for which both comparisons fail. Values in between
    // are cut down by the cast below: 1.7 becomes 1, leftRight.
    if (! (value >= 0.0f && value < 3.0f))
        return;

    const auto mode = (Mode) (int) value;
    const int n = block.getSize();
    const int passLength = std::min (scratchA.getCapacity(), scratchB.getCapacity());

    // With no scratch reserved the block passes unchanged; without this return the loop below
    // would advance by 0 and never end.
    if (passLength <= 0)
        return;

    // A block of 1200 frames with a scratch of 512 runs as passes of 512, 512 and 176.
    for (int start = 0; start < n; start += passLength)
        processPass (mode, block.getFrames() + start, std::min (passLength, n - start));
}

void SplitChain::processPass (Mode mode, routing::SSE2Frame* frames, int numFrames) noexcept
{
    scratchA.setSizeWithinCapacity (numFrames);
    scratchB.setSizeWithinCapacity (numFrames);
    auto* a = scratchA.getFrames();
    auto* b = scratchB.getFrames();

    for (int i = 0; i < numFrames; ++i)
    {
        const auto f = frames[i];

        switch (mode)
        {
            case Mode::parallel:    a[i] = f; b[i] = f; break;
            case Mode::leftRight:   a[i] = { f.right, f.right }; b[i] = { f.left, f.left }; break;
            case Mode::midSide:
            {
                // Each branch gets its signal on both channels. Left 1.0 and right 0.5 give mid
                // 0.75 and side 0.25; the join then yields right 0.75 - 0.25 = 0.5 and left 0.75 +
                // 0.25 = 1.0.
                const double mid = (f.left + f.right) * 0.5;
                const double side = (f.left - f.right) * 0.5;
                a[i] = { mid, mid };
                b[i] = { side, side };
                break;
            }
        }
    }

    runBranch (*branchA, scratchA);
    runBranch (*branchB, scratchB);
    // The delay lines also run when a branch was cleared, so frames still held in them come out
    // and silence follows.
    alignA.process (scratchA, numFrames);
    alignB.process (scratchB, numFrames);

    for (int i = 0; i < numFrames; ++i)
    {
        switch (mode)
        {
            case Mode::parallel:    frames[i] = { a[i].right + b[i].right, a[i].left + b[i].left }; break;
            case Mode::leftRight:   frames[i] = { a[i].left, b[i].left }; break;
            case Mode::midSide:
            {
                const double mid = a[i].right;
                const double side = b[i].left;
                frames[i] = { mid - side, mid + side };
                break;
            }
        }
    }
}

void SplitChain::runBranch (Branch& branch, routing::SSE2Buffer& buffer) noexcept
{
    const core::ScopedLockNesting nesting;

    // A branch that is not audible is not run at all, so its effects do not advance during that
    // time.
    if (branch.isAudibleForAudio())
        branch.processStereoBlock (buffer);
    else
        buffer.clear();
}

//==============================================================================
int SplitChain::getLatencySamples() const
{
    const core::ScopedLockNesting nesting;
    const int factor = std::max (1, getActiveOversampler().getFactor());
    const int slower = std::max (getActiveElementLatency (*branchA), getActiveElementLatency (*branchB));
    // The slower branch's frames at the outer rate, rounded to the nearest whole frame.
    return (slower + factor / 2) / factor + MultiFXChainElement::getLatencySamples();
}

void SplitChain::updateAlignment()
{
    const core::ScopedLockNesting nesting;
    const int latencyA = getActiveElementLatency (*branchA);
    const int latencyB = getActiveElementLatency (*branchB);
    const int slower = std::max (latencyA, latencyB);
    // At least one delay is 0: latencies of 64 and 20 give A no delay and B 44 frames.
    setAlignment (slower - latencyA, slower - latencyB);
}

void SplitChain::setAlignment (int delayA, int delayB)
{
    // Equal lengths keep the present lines with the audio in them and spare the render lock.
    if (alignA.getLength() == delayA && alignB.getLength() == delayB)
        return;

    // Made before the locks, freed after them.
    routing::LatencyDelayLine freshA (delayA), freshB (delayB);

    // Declared after the fresh lines, so it is released before they are destroyed with the old
    // contents swapped into them.
    const ScopedRenderLock lock (*this);
    alignA.swapWith (freshA);
    alignB.swapWith (freshB);
}

void SplitChain::branchChanged()
{
    // The delays are renewed before the message goes out, so a listener that reads them finds the
    // new ones.
    updateAlignment();
    dryDelayChanged();
    sendChangeMessage();    // the chain that holds the split chain follows its latency
}

//==============================================================================
juce::Array<core::Parameter*> SplitChain::getMainParameters() const
{
    return { &type };
}

juce::Array<MultiFXChain*> SplitChain::getChildChains() const
{
    juce::Array<MultiFXChain*> chains { branchA.get() };
    chains.addArray (branchA->getChildChains());
    chains.add (branchB.get());
    chains.addArray (branchB->getChildChains());
    return chains;
}

void SplitChain::processingRateChanged (double oversampledRate)
{
    {
        const core::ScopedLockNesting nesting;
        branchA->prepareToPlay (oversampledRate, 128);
        branchB->prepareToPlay (oversampledRate, 128);
    }

    const double baseRate = getSampleRate();
    // Takes the larger of the oversampler's factor and the ratio of the rates, so the scratch fits
    // either. 192000 over 48000 gives 4, and blocks of up to 512 frames then reserve 2048. A base
    // rate of 0 counts as 1.
    const int factor = std::max ({ 1, getActiveOversampler().getFactor(),
                                   baseRate > 0.0 ? (int) std::lround (oversampledRate / baseRate) : 1 });
    const int passFrames = std::max (getMaxBlockFrames(), 128) * factor;
    scratchA.reserve (passFrames);
    scratchB.reserve (passFrames);
    // Comes after both branches are prepared, since their latencies may depend on the rate.
    updateAlignment();
}

void SplitChain::releaseResources()
{
    MultiFXChainElement::releaseResources();
    branchA->releaseResources();
    branchB->releaseResources();
}

void SplitChain::aboutToBeTrashed (core::TarqHistory* history)
{
    MultiFXChainElement::aboutToBeTrashed (history);

    // Without a history the items stay in their branches and are destroyed with them.
    if (history == nullptr)
        return;

    branchA->removeItems (history);
    branchB->removeItems (history);
}

void SplitChain::infoChanged()
{
    MultiFXChainElement::infoChanged();

    // The branch pointers are empty once the destructor has reset them.
    if (branchA != nullptr && branchB != nullptr)
    {
        branchA->assign (*this);
        branchB->assign (*this);
    }
}

//==============================================================================
void SplitChain::setShownBranch (MultiFXChain* branch)
{
    if (branch == shownBranch.get())
        return;

    shownBranch = branch;
    sendChangeMessage();
}

MultiFXChain* SplitChain::getShownBranch() const
{
    return shownBranch.get();
}

void SplitChain::setPinned (bool shouldBePinned)
{
    if (shouldBePinned == pinned)
        return;

    pinned = shouldBePinned;
    sendChangeMessage();
}

//==============================================================================
void SplitChain::writeXmlAttributes (juce::XmlElement& element, int restoreMode)
{
    element.setAttribute ("pinned", pinned ? "1" : "0");
    branchA->addToXml (element, restoreMode);
    branchB->addToXml (element, restoreMode);
    MultiFXChainElement::writeXmlAttributes (element, restoreMode);
}

void SplitChain::readXmlAttributes (const juce::XmlElement& element, int restoreMode, core::TarqHistory* history)
{
    // An element without the attribute leaves the flag as it is.
    if (element.hasAttribute ("pinned"))
        setPinned (element.getBoolAttribute ("pinned", pinned));

    branchA->restoreFromXml (element, restoreMode, history);
    branchB->restoreFromXml (element, restoreMode, history);
    MultiFXChainElement::readXmlAttributes (element, restoreMode, history);
}

} // namespace tarq::fx
