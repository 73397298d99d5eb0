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
    masterReference.clear();
}

void MultiOverSampler::parameterChanged (core::Parameter* parameter, core::TarqHistory*)
{
    if (parameter != &sync)
        update();
}

int MultiOverSampler::getRatio() const noexcept
{
    // Values restored unclamped may lie outside the range or between the steps.
    const auto value = ratio.getValue();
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
    minRate.setValue (std::isfinite (newMinRateHz) ? std::clamp (newMinRateHz, lowestMinRateHz, highestMinRateHz)
                                                   : lowestMinRateHz, nullptr);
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
    computed = OverSamplingSettings::compute (getRatio(), getMode(), getMinRate(), computed.sampleRate);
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
        sync.setDisplayText ("same as: " + source->getName());
}

juce::String MultiOverSampler::getSyncDisplayText() const
{
    return sync.getDisplayText().isNotEmpty() ? sync.getDisplayText() : sync.getName();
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

void MultiOverSampler::readXmlAttributes (const juce::XmlElement& element, int restoreMode, core::TarqHistory* history)
{
    sync.restoreParameterXml (element, restoreMode, history);
    setRatio (element.getIntAttribute ("ratio", 1));
    setMode (element.getIntAttribute ("mode", OverSamplingSettings::linearPhase));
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
