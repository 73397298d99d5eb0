// SPDX-License-Identifier: GPL-3.0-or-later
#include "MultiOverSampler.h"

#include "RoutingConfig.h"

#include "Tarqlib/core/NumberText.h"

#include <algorithm>
#include <cmath>

namespace tarq::routing
{

MultiOverSampler::MultiOverSampler (const juce::String& tagPrefix)
    : core::XmlAble (tagPrefix)
{
    setName ("Oversampler");
    update();
}

MultiOverSampler::~MultiOverSampler()
{
    masterReference.clear();
}

void MultiOverSampler::setRatio (int newRatio)
{
    newRatio = std::clamp (newRatio, 0, config::maxOverSamplingStages);

    if (newRatio != ratio)
    {
        ratio = newRatio;
        update();
    }
}

void MultiOverSampler::setMode (int newMode)
{
    newMode = newMode <= OverSamplingSettings::polyphase ? OverSamplingSettings::polyphase
                                                         : OverSamplingSettings::linearPhase;

    if (newMode != type)
    {
        type = newMode;
        update();
    }
}

void MultiOverSampler::setMinRate (double newMinRateHz)
{
    newMinRateHz = std::isfinite (newMinRateHz) ? std::clamp (newMinRateHz, lowestMinRateHz, highestMinRateHz)
                                                : lowestMinRateHz;

    if (newMinRateHz != minRate)
    {
        minRate = newMinRateHz;
        update();
    }
}

void MultiOverSampler::setSampleRate (double newSampleRate)
{
    const juce::ScopedLock sl (lock);
    computed.sampleRate = newSampleRate;
    update();
}

void MultiOverSampler::update()
{
    const juce::ScopedLock sl (lock);
    computed = OverSamplingSettings::compute (ratio, type, minRate, computed.sampleRate);
    sendRateChange();
}

void MultiOverSampler::sendRateChange()
{
    const juce::ScopedLock sl (lock);
    auto* effective = isSynced() ? syncSource.get() : this;
    const auto rate = effective->getSettings().getOversampledRate();

    // A listener may remove itself while it is told.
    for (int i = 0; i < listeners.size(); ++i)
        listeners.getUnchecked (i)->oversamplingChanged (rate);
}

void MultiOverSampler::setSyncSource (MultiOverSampler* source)
{
    syncSource = source;

    if (source != nullptr)
        syncDisplayText = "same as: " + source->getName();
}

OverSamplingSettings MultiOverSampler::getSettings() const
{
    const juce::ScopedLock sl (lock);
    return computed;
}

int MultiOverSampler::getFactor() const             { return getSettings().factor; }
int MultiOverSampler::getStages() const             { return getSettings().stages; }
double MultiOverSampler::getSampleRate() const      { return getSettings().sampleRate; }
int MultiOverSampler::getTapsPerSide() const        { return getSettings().tapsPerSide; }
int MultiOverSampler::getLatencySamples() const     { return getSettings().getLatencySamples(); }

void MultiOverSampler::addListener (Listener* listener)
{
    const juce::ScopedLock sl (lock);
    listeners.addIfNotAlreadyThere (listener);
}

void MultiOverSampler::removeListener (Listener* listener)
{
    const juce::ScopedLock sl (lock);
    listeners.removeAllInstancesOf (listener);
}

void MultiOverSampler::readXmlAttributes (const juce::XmlElement& element, int, core::TarqHistory*)
{
    // The "sync" parameter is read from its parameter element first, once settings are parameters.
    setRatio (element.getIntAttribute ("ratio", 1));
    setMode (element.getIntAttribute ("mode", OverSamplingSettings::linearPhase));
    setMinRate (core::readNumber (element.getStringAttribute ("minRate", "0")));
}

void MultiOverSampler::writeXmlAttributes (juce::XmlElement& element, int)
{
    // The "sync" parameter adds its parameter element here, once settings are parameters.
    element.setAttribute ("minRate", core::toStoredText (minRate));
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

    if (target != nullptr && target->isSynced())
        target = target->getSyncSource();

    auto* current = overSampler.get();

    if (target == current)
        return;

    // Neither the old nor the new oversampler's renders may see the filters half rebuilt.
    static juce::CriticalSection noLock;
    const juce::ScopedLock currentLock (current != nullptr ? current->getLock() : noLock);
    const juce::ScopedLock targetLock (target != nullptr ? target->getLock() : noLock);

    if (current != nullptr)
        current->removeListener (this);

    overSampler = target;

    if (target != nullptr)
    {
        target->addListener (this);
        rebuild();
    }
}

void MultiOverSampler::Renderer::oversamplingChanged (double)
{
    rebuild();
}

void MultiOverSampler::Renderer::rebuild()
{
    if (auto* o = overSampler.get())
    {
        const juce::ScopedLock sl (o->getLock());
        engine.prepare (o->getSettings());
    }
}

} // namespace tarq::routing
