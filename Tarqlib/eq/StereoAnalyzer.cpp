// SPDX-License-Identifier: GPL-3.0-or-later
#include "StereoAnalyzer.h"

#include "Tarqlib/eq/AnalyserReferences.h"
#include "Tarqlib/eq/StereoAnalyzerClientChannel.h"
#include "Tarqlib/eq/dsp/FFTWrapper.h"

#include "Tarqlib/core/LockRanks.h"
#include "Tarqlib/core/ParameterPropertyComp.h"

#include <algorithm>
#include <cmath>

namespace tarq::eq
{

namespace
{
    /** The frames with every sample that is not finite (NaN or infinite) as 0. */
    void copySanitised (const routing::SSE2Frame* in, routing::SSE2Frame* out, int n) noexcept
    {
        // A NaN or infinite input reaches every bin of a Fourier transform, so one such sample in
        // the ring would spoil whole spectra until it was overwritten. The two sides are tested
        // separately: a frame with a NaN on the right keeps its left sample.
        for (int i = 0; i < n; ++i)
        {
            const double r = in[i].right, l = in[i].left;

            // x - x is 0 exactly for finite x and NaN otherwise.
            out[i] = { (r - r) == 0.0 ? r : 0.0, (l - l) == 0.0 ? l : 0.0 };
        }
    }
}

//==============================================================================
StereoAnalyzerChannel::StereoAnalyzerChannel (StereoAnalyzer* owner)
    : AnalyserChannel (owner),
      stereoAnalyzer (owner)
{
}

// The switch is looked up by the channel's name on every call. A channel without its analyser, or
// whose name has no switch, counts as inactive.
bool StereoAnalyzerChannel::isActive() const
{
    auto* a = stereoAnalyzer.get();

    if (a == nullptr)
        return false;

    auto* s = a->getChannelSwitches().getSwitch (getName());
    return s != nullptr && s->getValue() != 0.0;
}

//==============================================================================
StereoAnalyzer::StereoAnalyzer (AnalyserSettings* settingsToUse)
    : Analyser (settingsToUse),
      ring (ringSize)
{
    switches.getMidSwitch().setValue (1.0);
    switches.pointNameAt ("all", switches.getMidSwitch());

    if (settingsToUse != nullptr)
        settingsToUse->getOrderParameter().addListener (this);
}

StereoAnalyzer::~StereoAnalyzer()
{
    // Unregistering comes first, so that no parameter callback reaches an object already being
    // taken apart.
    if (auto* s = getSettings())
        s->getOrderParameter().removeListener (this);

    // Taking the lock lets a push() that is walking the listeners finish before they are cleared.
    const core::ScopedRankedLock sl (ringLock, core::LockRank::analyserRing);
    masterReference.clear();
    listeners.clear();
}

void StereoAnalyzer::push (const routing::SSE2Frame* frames, int numFrames) noexcept
{
    // The pushing thread never waits here: while a reader or a listener change holds the lock, the
    // whole block is dropped and counted, and the listeners are not told.
    const core::ScopedRankedTryLock lock (ringLock, core::LockRank::analyserRing);

    if (! lock.isLocked())
    {
        ++droppedBlocks;
        return;
    }

    const int size = ring.getSize();

    if (size > 0 && numFrames > 0)
    {
        // The newest frames only, in at most two runs up to the ring's end.
        int first = std::max (0, numFrames - size);
        auto* r = ring.getFrames();

        // With a ring of 8, writeIndex 6 and 5 frames, the first run fills slots 6 and 7, the
        // index wraps to 0, and the second run fills 0 to 2, leaving writeIndex at 3. The wrap
        // keeps writeIndex below size, which the next run length relies on.
        while (first < numFrames)
        {
            const int run = std::min (numFrames - first, size - writeIndex);
            copySanitised (frames + first, r + writeIndex, run);
            first += run;
            writeIndex += run;

            if (writeIndex == size)
                writeIndex = 0;
        }
    }

    // The listeners are called with ringLock still held, so newDataAvailable() has to be short. In
    // return, a removal made on another thread waits for this walk, and no call follows once it
    // has returned.
    for (int i = listeners.size(); --i >= 0;)
        listeners.getUnchecked (i)->newDataAvailable();
}

// Writes the frames oldest first. When more are asked for than the ring holds, only the first
// getSize() entries of out are written.
void StereoAnalyzer::readLatestFrames (routing::SSE2Frame* out, int numFrames)
{
    const core::ScopedRankedLock sl (ringLock, core::LockRank::analyserRing);
    const int size = ring.getSize();
    const int n = std::min (numFrames, size);

    if (n <= 0)
        return;

    const auto* r = ring.getFrames();
    // Adding size keeps the left operand from going negative. With size 8, writeIndex 3 and n 5
    // this gives 6, so slots 6, 7, 0, 1, 2 are read.
    int d = (writeIndex + size - n) % size;

    for (int i = 0; i < n; ++i)
    {
        out[i] = r[d];

        if (++d == size)
            d = 0;
    }
}

void StereoAnalyzer::addListener (StereoAnalyzerListener* listener)
{
    if (listener == nullptr)
        return;

    // The new list is built before locking and, being declared before the lock, the old one is
    // freed after unlocking, so push() is shut out only for a swap. Reading listeners unlocked
    // here relies on additions and removals not overlapping each other.
    juce::Array<StereoAnalyzerListener*> fresh (listeners);
    fresh.addIfNotAlreadyThere (listener);
    const core::ScopedRankedLock sl (ringLock, core::LockRank::analyserRing);
    listeners.swapWith (fresh);
}

void StereoAnalyzer::removeListener (StereoAnalyzerListener* listener)
{
    juce::Array<StereoAnalyzerListener*> fresh (listeners);
    fresh.removeAllInstancesOf (listener);
    const core::ScopedRankedLock sl (ringLock, core::LockRank::analyserRing);
    listeners.swapWith (fresh);
}

void StereoAnalyzer::parameterChanged (core::Parameter* p, core::TarqHistory*)
{
    auto* s = getSettings();

    if (s == nullptr || p != &s->getOrderParameter())
        return;

    // The lock keeps push() and readLatestFrames() away from a half cleared ring. writeIndex can
    // stay where it is, since reads count back from it.
    const core::ScopedRankedLock sl (ringLock, core::LockRank::analyserRing);
    ring.clear();
}

juce::Array<juce::PropertyComponent*> StereoAnalyzer::getPropertyComponents()
{
    juce::Array<juce::PropertyComponent*> rows;

    if (auto* s = getSettings())
        rows.add (new core::ParameterPropertyComp (s->getOrderParameter()));

    return rows;
}

std::unique_ptr<AnalyserReference> StereoAnalyzer::createReference()
{
    return std::make_unique<StereoAnalyzerReference>();
}

std::unique_ptr<AnalyzerClient> StereoAnalyzer::createClient (int channel, AnalyserReference* reference)
{
    // The cast gives null both for a null reference and for one of another kind, so the test below
    // covers both.
    auto* stereo = dynamic_cast<StereoAnalyzerReference*> (reference);

    if (stereo == nullptr || channel < 0 || channel >= getNumChannels())
        return {};

    // One renderer per reference: every channel's curve of it draws from the same transform.
    auto& renderer = stereo->getRenderer();
    // Runs again for each client of the reference, yet leaves the renderer registered once,
    // because setAnalyzer() removes it before adding it.
    renderer.setAnalyzer (this);
    auto client = std::make_unique<StereoAnalyzerClientChannel> (channel, &renderer, "ref");
    client->getEnabledParameter()->setValue (1.0);
    client->setSettings (renderer.getSettings());
    return client;
}

juce::Colour StereoAnalyzer::getChannelColour (int index) const
{
    return ChannelSwitches::getChannelColourByIndex (index);
}

std::unique_ptr<AnalyserChannel> StereoAnalyzer::makeChannel()
{
    return std::make_unique<StereoAnalyzerChannel> (this);
}

//==============================================================================
StereoAnalyzerRenderer::StereoAnalyzerRenderer (AnalyserSettings* settingsToUse)
    : settings (settingsToUse)
{
}

StereoAnalyzerRenderer::~StereoAnalyzerRenderer()
{
    // Stops push() from calling into a renderer that is going away.
    setAnalyzer (nullptr);
    masterReference.clear();
}

void StereoAnalyzerRenderer::setAnalyzer (StereoAnalyzer* newAnalyser)
{
    // Removal has to come before the addition: when the old and new analyser are the same, the
    // other order would end with no registration.
    if (auto* old = analyser.get())
        old->removeListener (this);

    analyser = newAnalyser;

    if (newAnalyser != nullptr)
        newAnalyser->addListener (this);
}

StereoAnalyzer* StereoAnalyzerRenderer::getAnalyzer() const
{
    return analyser.get();
}

AnalyserSettings* StereoAnalyzerRenderer::getSettings() const
{
    return settings.get();
}

// Transforms on demand: however many curves ask, one transform serves them until newData is raised
// again. The returned buffer is reused, so the next call may overwrite it.
const juce::AudioBuffer<float>& StereoAnalyzerRenderer::getSpectra()
{
    auto* a = analyser.get();
    auto* s = settings.get();

    if (a == nullptr || s == nullptr)
    {
        spectra.clear();
        return spectra;
    }

    if (! newData.load (std::memory_order_acquire))
        return spectra;

    // An order of 20 is limited to 16, giving n = 65536.
    const int order = juce::jlimit (FFTWrapper::minOrder, 16, s->getOrder());
    const int n = 1 << order;

    // A length without its plan yet: the planning thread makes it, and the spectra stay as they
    // were until a paint finds it (the data stays new until then).
    auto* transform = FFTWrapper::getInstance()->findOrRequestTransform (order);

    if (transform == nullptr)
        return spectra;

    // Lowered before the ring is read, so a flag raised during the transform survives and the next
    // call picks up those frames. Lowering it afterwards would lose them.
    newData.store (false, std::memory_order_release);

    // The two blocks stay between calls once they have their size.
    if (frames.getSize() != n)
    {
        frames.setSize (n);
        coefficients.setSize (n);
    }

    // The ring is locked only for this copy, so the transform itself does not make push() drop
    // blocks.
    a->readLatestFrames (frames.getFrames(), n);

    if (spectra.getNumSamples() != n || spectra.getNumChannels() != 4)
        spectra.setSize (4, n);

    transform->doFft (coefficients.getFrames(), frames.getFrames());
    transform->rescale (coefficients.getFrames());
    ++transforms;

    auto* left = spectra.getWritePointer (0);
    auto* right = spectra.getWritePointer (1);
    auto* mid = spectra.getWritePointer (2);
    auto* side = spectra.getWritePointer (3);
    const auto* c = coefficients.getFrames();

    // Mid and side come from the same coefficients and need no transform of their own. The sum is
    // not halved: 0.5 on both sides gives mid 1 and side 0, while 0.5 on the right alone gives
    // side -0.5.
    for (int i = 0; i < n; ++i)
    {
        const float ra = (float) c[i].right, lb = (float) c[i].left;
        left[i] = lb;
        right[i] = ra;
        mid[i] = ra + lb;
        side[i] = lb - ra;
    }

    return spectra;
}

} // namespace tarq::eq
