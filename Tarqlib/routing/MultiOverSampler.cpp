// SPDX-License-Identifier: GPL-3.0-or-later
#include "MultiOverSampler.h"

#include "RoutingConfig.h"

#include "Tarqlib/core/NumberText.h"

#include <algorithm>
#include <cmath>
#include <thread>

namespace tarq::routing
{

// Turns the ratio, filter type and minimum rate parameters plus the sample rate into one set of
// settings, publishes it for readers that take no lock, and tells the listeners. A parameter
// change runs through parameterChanged() into update(), which computes, publishes and then
// notifies, in that order, because listeners read the published settings back. A Renderer is such
// a listener: it binds to one oversampler, or to the source that one is synced to, and prepares
// its engine again on each notification. Updates hold the source's lock and then the oversampler's
// own.
class MultiOverSampler::ScopedUpdateLock
{
public:
    // Without a source both members take the oversampler's own lock, and update() is entered with
    // it already held by setSampleRate(), so the code relies on the lock being re-entrant.
    explicit ScopedUpdateLock (MultiOverSampler& o)
        : source (o.syncSource.get()),
          sourceLock (source != nullptr ? source->lock : o.lock, source != nullptr ? source->lockRank : o.lockRank),
          ownLock (o.lock, o.lockRank)
    {
    }

private:
    MultiOverSampler* source;
    // Members are initialised in the order of declaration, so this order is the locking order: the
    // source first, the own lock second, released the other way round.
    const core::ScopedRankedLock sourceLock;
    const core::ScopedRankedLock ownLock;
};

//==============================================================================
void MultiOverSampler::PublishedSettings::store (const OverSamplingSettings& s) noexcept
{
    // Odd while the fields change.
    sequence.fetch_add (1, std::memory_order_relaxed);
    // Keeps the field stores below from becoming visible ahead of the odd count. The scheme allows
    // one writer at a time; both callers of store() hold the update lock.
    std::atomic_thread_fence (std::memory_order_release);
    mode.store (s.mode, std::memory_order_relaxed);
    stages.store (s.stages, std::memory_order_relaxed);
    factor.store (s.factor, std::memory_order_relaxed);
    sampleRate.store (s.sampleRate, std::memory_order_relaxed);
    sequence.fetch_add (1, std::memory_order_release);
}

OverSamplingSettings MultiOverSampler::PublishedSettings::load() const noexcept
{
    for (int attempt = 0;; ++attempt)
    {
        // If 6 is read here and 7 or 8 after the fields, a write came in between and the copy is
        // dropped. An odd count means a write was already running.
        const auto before = sequence.load (std::memory_order_acquire);
        OverSamplingSettings s;
        s.mode = mode.load (std::memory_order_relaxed);
        s.stages = stages.load (std::memory_order_relaxed);
        s.factor = factor.load (std::memory_order_relaxed);
        s.sampleRate = sampleRate.load (std::memory_order_relaxed);
        // Keeps the field reads above from moving past the second read of the count, which would
        // let a torn copy pass the check.
        std::atomic_thread_fence (std::memory_order_acquire);

        if ((before & 1u) == 0 && sequence.load (std::memory_order_relaxed) == before)
            return s;

        // A write is a handful of stores: it is through by the next try, or the one after.
        if (attempt > 8)
            std::this_thread::yield();
    }
}

//==============================================================================
MultiOverSampler::MultiOverSampler (const juce::String& tagPrefix)
    : core::XmlAble (tagPrefix)
{
    setName ("Oversampler");

    // The option's value is the exponent, not the factor: "x1" is 0, "x2" is 1, "x4" is 2.
    // getRatio(), setRatio() and the stored "ratio" use the same numbers.
    for (int i = 0; i <= config::maxOverSamplingStages; ++i)
        ratio.addOption ("x" + juce::String (1 << i), (double) i);

    type.addOption ("polyphase", (double) OverSamplingSettings::polyphase);
    type.addOption ("linearphase", (double) OverSamplingSettings::linearPhase);

    ratio.setDisplayText ("oversampling ratio");
    type.setDisplayText ("oversampling filter type");
    minRate.setDisplayText ("minimum sample rate");
    ratio.setTranslationKey ("OverSamplingRatio");
    type.setTranslationKey ("OverSamplingType");
    sync.setTranslationKey ("OverSamplingSync");

    ratio.addListener (this);
    type.addListener (this);
    minRate.addListener (this);

    type.setValue (OverSamplingSettings::linearPhase, nullptr);
    update();
}

MultiOverSampler::~MultiOverSampler()
{
    ratio.removeListener (this);
    type.removeListener (this);
    minRate.removeListener (this);
    // Weak references to this object read as null from here on, before its members are destroyed.
    masterReference.clear();
}

void MultiOverSampler::parameterChanged (core::Parameter* parameter, core::TarqHistory*)
{
    // sync does not enter the computation in update(), so a change of it leaves the settings
    // alone.
    if (parameter != &sync)
        update();
}

int MultiOverSampler::getRatio() const noexcept
{
    // Values restored unclamped may lie outside the range or between the steps.
    const auto value = ratio.getValue();
    // 1.6 becomes 2, and a value that is not finite becomes 0, that is "x1"; it must not reach
    // lround(), whose result would then be unspecified.
    return std::isfinite (value) ? std::clamp ((int) std::lround (value), 0, config::maxOverSamplingStages) : 0;
}

int MultiOverSampler::getMode() const noexcept
{
    return std::lround (type.getValue()) <= OverSamplingSettings::polyphase ? OverSamplingSettings::polyphase
                                                                           : OverSamplingSettings::linearPhase;
}

void MultiOverSampler::setRatio (int newRatio)
{
    ratio.setValue (std::clamp (newRatio, 0, config::maxOverSamplingStages), nullptr);
}

void MultiOverSampler::setMode (int newMode)
{
    type.setValue (newMode <= OverSamplingSettings::polyphase ? OverSamplingSettings::polyphase
                                                              : OverSamplingSettings::linearPhase, nullptr);
}

void MultiOverSampler::setMinRate (double newMinRateHz)
{
    // Infinities and NaN both end at the lowest rate; clamping alone would let NaN through.
    minRate.setValue (std::isfinite (newMinRateHz) ? std::clamp (newMinRateHz, lowestMinRateHz, highestMinRateHz)
                                                   : lowestMinRateHz, nullptr);
}

void MultiOverSampler::setSampleRate (double newSampleRate)
{
    const ScopedUpdateLock sl (*this);
    // update() takes the rate from computed, so it has to be stored there first. The lock spans
    // both steps, so no other update comes between them.
    computed.sampleRate = newSampleRate;
    published.store (computed);
    update();
}

void MultiOverSampler::update()
{
    const ScopedUpdateLock sl (*this);
    computed = OverSamplingSettings::compute (getRatio(), getMode(), getMinRate(), computed.sampleRate);
    published.store (computed);
    sendRateChange();
}

void MultiOverSampler::sendRateChange()
{
    const ScopedUpdateLock sl (*this);
    // A synced oversampler reports its source's rate to its own listeners, not the one computed
    // from its own parameters.
    auto* effective = isSynced() ? syncSource.get() : this;
    const auto rate = effective->getSettings().getOversampledRate();

    // A listener may remove itself while it is told.
    for (int i = 0; i < listeners.size(); ++i)
        listeners.getUnchecked (i)->oversamplingChanged (rate);
}

// With a source of rank elementRealtime, a follower that does not already rank after it moves to
// elementOffline; with any other source it moves to modulationSource. Passing null drops the
// source but leaves the rank and the display text as they were.
void MultiOverSampler::setSyncSource (MultiOverSampler* source)
{
    syncSource = source;

    // A follower's lock comes after its source's.
    if (source != nullptr && (int) lockRank <= (int) source->lockRank)
        lockRank = source->lockRank == core::LockRank::elementRealtime ? core::LockRank::elementOffline
                                                                      : core::LockRank::modulationSource;

    if (source != nullptr)
        sync.setDisplayText ("same as: " + source->getName());
}

juce::String MultiOverSampler::getSyncDisplayText() const
{
    return sync.getDisplayText().isNotEmpty() ? sync.getDisplayText() : sync.getName();
}

OverSamplingSettings MultiOverSampler::getSettings() const noexcept
{
    return published.load();
}

// Each of these getters loads its own copy, so two calls in a row can straddle a change. Take
// getSettings() once where the values have to match.
int MultiOverSampler::getFactor() const             { return getSettings().factor; }
int MultiOverSampler::getStages() const             { return getSettings().stages; }
double MultiOverSampler::getSampleRate() const      { return getSettings().sampleRate; }
int MultiOverSampler::getLatencySamples() const     { return getSettings().getLatencySamples(); }

void MultiOverSampler::addListener (Listener* listener)
{
    const core::ScopedRankedLock sl (lock, lockRank);
    listeners.addIfNotAlreadyThere (listener);
}

// Notifications run under the same lock, so once this returns no other thread is still inside a
// call to the listener made by sendRateChange().
void MultiOverSampler::removeListener (Listener* listener)
{
    const core::ScopedRankedLock sl (lock, lockRank);
    listeners.removeAllInstancesOf (listener);
}

void MultiOverSampler::readXmlAttributes (const juce::XmlElement& element, int restoreMode, core::TarqHistory* history)
{
    sync.restoreParameterXml (element, restoreMode, history);
    // Whole numbers from a file are checked before they become a factor: a missing or unreadable
    // one reads as its default, one beyond the range as its nearest end.
    auto readWhole = [&element] (const char* name, int fallback, int minimum, int maximum)
    {
        const auto text = element.getStringAttribute (name);

        if (! core::isNumberText (text))
            return fallback;

        // Clamped while still a double, since converting an out-of-range double to int is
        // undefined. "2.9" is cut to 2, and "-1" ends at the minimum of 0 for the ratio.
        const auto value = std::trunc (core::readNumber (text));
        return std::isfinite (value) ? (int) std::clamp (value, (double) minimum, (double) maximum) : fallback;
    };

    // The fallback 1 is an exponent, so a missing ratio restores as "x2".
    setRatio (readWhole ("ratio", 1, 0, config::maxOverSamplingStages));
    setMode (readWhole ("mode", OverSamplingSettings::linearPhase, OverSamplingSettings::polyphase,
                        OverSamplingSettings::linearPhase));
    setMinRate (core::readNumber (element.getStringAttribute ("minRate", "0")));
}

void MultiOverSampler::writeXmlAttributes (juce::XmlElement& element, int restoreMode)
{
    sync.addParameterXml (element, restoreMode);
    element.setAttribute ("minRate", core::toStoredText (getMinRate()));
    element.setAttribute ("ratio", getRatio());
    element.setAttribute ("mode", getMode());
}

//==============================================================================
MultiOverSampler::Renderer::Renderer (MultiOverSampler* o)
{
    setOverSampler (o);
}

MultiOverSampler::Renderer::~Renderer()
{
    if (auto* o = overSampler.get())
        o->removeListener (this);
}

void MultiOverSampler::Renderer::setOverSampler (MultiOverSampler* newOverSampler)
{
    auto* target = newOverSampler;

    // Bound to the source directly, the renderer hears the source's changes first-hand. Sync is
    // looked at only in this method, so a later switch moves the renderer only when it is called
    // again.
    if (target != nullptr && target->isSynced())
        target = target->getSyncSource();

    auto* current = overSampler.get();

    if (target == current)
        return;

    // Each oversampler's part under its own lock, one after the other: the old one stops telling
    // the renderer, then the new one tells it and its filters are rebuilt under that lock.
    // Renders hold the locks of every oversampler the renderer can be bound to (an element holds
    // both of its own), so none sees the filters half rebuilt.
    if (current != nullptr)
        current->removeListener (this);

    if (target == nullptr)
    {
        overSampler = nullptr;
        return;
    }

    // Held over binding, registering and rebuilding, so a settings change on another thread cannot
    // notify the renderer halfway. rebuild() takes the same lock again.
    const core::ScopedRankedLock targetLock (target->getLock(), target->getLockRank());
    overSampler = target;
    target->addListener (this);
    rebuild();
}

// The rate passed in is not enough for the engine, so rebuild() fetches the full settings instead.
void MultiOverSampler::Renderer::oversamplingChanged (double)
{
    rebuild();
}

void MultiOverSampler::Renderer::rebuild()
{
    if (auto* o = overSampler.get())
    {
        const core::ScopedRankedLock sl (o->getLock(), o->getLockRank());
        engine.prepare (o->getSettings());
    }
}

} // namespace tarq::routing
