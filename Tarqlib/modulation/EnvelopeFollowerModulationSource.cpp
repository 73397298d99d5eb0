// SPDX-License-Identifier: GPL-3.0-or-later
#include "EnvelopeFollowerModulationSource.h"

#include "ModulationConnection.h"

#include <cmath>

namespace tarq::modulation
{

// Keeps the settings of an envelope follower and derives two smoothing coefficients from its
// attack and release times. The follower registers itself as recalculator of both parameters and
// also recalculates on construction and in prepareToPlay(), since the sample rate enters the
// result. The coefficients are atomics, written in recalculate() alone. Settings are stored as
// child elements and found again by name, and the list at the end creates followers, either new or
// from a stored element.
EnvelopeFollowerModulationSource::EnvelopeFollowerModulationSource()
{
    setName ("follower");
    setVoiceConstantCapable (true);
    attack.setStyleName ("attack");
    release.setStyleName ("release");
    attack.setRecalculator (this);
    release.setRecalculator (this);
    recalculate (nullptr);
}

EnvelopeFollowerModulationSource::~EnvelopeFollowerModulationSource()
{
    // Both parameters hold a pointer to this object, so it is withdrawn before teardown begins.
    attack.setRecalculator (nullptr);
    release.setRecalculator (nullptr);
}

// The small constant keeps the division defined at t = 0, where the exponential vanishes and the
// coefficient is 1, an immediate jump. At 44100 Hz, t = 0.01 gives 4.41 samples and a coefficient
// of about 0.203; t = 0.2 gives 1764 samples and about 0.00057.
double EnvelopeFollowerModulationSource::coefficientFor (double t, double rate) noexcept
{
    return 1.0 - std::exp (-1.0 / (t * t * rate + 1.0e-20));
}

// The argument is ignored and both coefficients are renewed, which is why callers here may pass
// null.
void EnvelopeFollowerModulationSource::recalculate (core::Parameter*)
{
    attackCoefficient.store (coefficientFor (attack.getValue(), sampleRate), std::memory_order_relaxed);
    releaseCoefficient.store (coefficientFor (release.getValue(), sampleRate), std::memory_order_relaxed);
}

void EnvelopeFollowerModulationSource::prepareToPlay (double newSampleRate, int)
{
    // Nothing renders a follower: its buffers keep no samples, so its connections supply none.
    sampleRate = newSampleRate;
    state[0] = state[1] = 0.0;
    recalculate (nullptr);
}

std::unique_ptr<ModulationConnection> EnvelopeFollowerModulationSource::createConnection (ModulationTarget& target, int)
{
    return std::make_unique<ModulationConnection> (*this, target);
}

void EnvelopeFollowerModulationSource::writeXmlAttributes (juce::XmlElement& element, int restoreMode)
{
    gain.addToXml (element, restoreMode);
    attack.addToXml (element, restoreMode);
    release.addToXml (element, restoreMode);
    ModulationSource::writeXmlAttributes (element, restoreMode);
}

void EnvelopeFollowerModulationSource::readXmlAttributes (const juce::XmlElement& element, int restoreMode, core::TarqHistory* history)
{
    // The parameters are matched by name, so the order of the child elements is free. The first
    // match wins, and a parameter without an element is not touched here.
    for (auto* parameter : { static_cast<core::Parameter*> (&gain), static_cast<core::Parameter*> (&attack),
                             static_cast<core::Parameter*> (&release) })
    {
        for (auto* child : element.getChildWithTagNameIterator ("parameter"))
        {
            if (child->getStringAttribute ("name") == parameter->getName())
            {
                parameter->readXmlAttributes (*child, restoreMode, history);
                break;
            }
        }
    }

    ModulationSource::readXmlAttributes (element, restoreMode, history);
}

//==============================================================================
EnvelopeFollowerModulationSourceList::EnvelopeFollowerModulationSourceList()
    : OwnedModulationSourceList ("input")
{
}

EnvelopeFollowerModulationSourceList::~EnvelopeFollowerModulationSourceList() = default;

// The element is not looked at here; a stored follower gets its settings through
// readXmlAttributes().
std::unique_ptr<routing::AudioItem> EnvelopeFollowerModulationSourceList::createItem (const juce::XmlElement*)
{
    return std::make_unique<EnvelopeFollowerModulationSource>();
}

ModulationSource* EnvelopeFollowerModulationSourceList::createSourceFromXml (const juce::XmlElement& element, core::TarqHistory* history)
{
    return createSourceOfTag (*this, element, EnvelopeFollowerModulationSource::getClassTypeString().toLowerCase(), history);
}

} // namespace tarq::modulation
