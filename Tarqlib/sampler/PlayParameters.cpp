// SPDX-License-Identifier: GPL-3.0-or-later
#include "PlayParameters.h"

namespace tarq::sampler
{

// Holds the four play parameters behind getters that choose between a shared parameter and the
// set's own. Restoring, storing, copying and swapping reach volume and pan through getVolume() and
// getPan(), so they act on whichever parameter is in use at that moment. Pitch and predelay always
// belong to the set. The own volume and pan are made even when shared ones are given, which leaves
// something to fall back on.
PlayParameters::PlayParameters (core::DBParameter* sharedVolume, core::PanParameter* sharedPan)
    : ownVolume (std::make_unique<core::DBParameter> ("volume", -128.0, 128.0, 0.0)),
      volumeInUse (sharedVolume != nullptr ? static_cast<core::Parameter*> (sharedVolume) : ownVolume.get()),
      ownPan (std::make_unique<core::PanParameter> ("pan")),
      panInUse (sharedPan != nullptr ? static_cast<core::Parameter*> (sharedPan) : ownPan.get()),
      pitch (std::make_unique<core::TunParameter>()),
      predelay (std::make_unique<core::SimpleParameter> ("predelay", -1.0, 1.0, 0.0))
{
    getVolume().setDisplayText ("Volume");
    getPan().setDisplayText ("Pan");
    pitch->setDisplayText ("Pitch");
    predelay->setDisplayText ("Predelay");
    predelay->setStyleName ("clock");
}

PlayParameters::~PlayParameters() = default;

core::DBParameter& PlayParameters::getVolume() const
{
    // The weak reference gives null once a shared volume is deleted, and the cast of null is null,
    // so the own volume takes over.
    if (auto* shared = dynamic_cast<core::DBParameter*> (volumeInUse.get()))
        return *shared;

    return *ownVolume;
}

core::PanParameter& PlayParameters::getPan() const
{
    if (auto* shared = dynamic_cast<core::PanParameter*> (panInUse.get()))
        return *shared;

    return *ownPan;
}

double PlayParameters::getPredelaySeconds() const
{
    // Multiplying by the absolute value keeps the sign and makes small settings finer: 0.5 gives
    // 0.25 s and -0.5 gives -0.25 s.
    const auto p = predelay->getValue();
    return p * std::abs (p);
}

void PlayParameters::restoreXml (const juce::XmlElement& element, int restoreMode, core::TarqHistory* history)
{
    getVolume().restoreParameterXml (element, restoreMode, history);
    getPan().restoreParameterXml (element, restoreMode, history);
    pitch->restoreParameterXml (element, restoreMode, history);
    predelay->restoreParameterXml (element, restoreMode, history);
}

void PlayParameters::addXml (juce::XmlElement& element, int restoreMode) const
{
    getVolume().addParameterXml (element, restoreMode);
    getPan().addParameterXml (element, restoreMode);
    pitch->addParameterXml (element, restoreMode);
    predelay->addParameterXml (element, restoreMode);
}

void PlayParameters::copyFrom (const PlayParameters& other, core::TarqHistory* history)
{
    // Normalised values are copied, not decibels, so a shared parameter with another range takes
    // the same relative position.
    getVolume().setNormalisedValue (other.getVolume().getNormalisedValue(), history);
    getPan().setNormalisedValue (other.getPan().getNormalisedValue(), history);
    pitch->setNormalisedValue (other.pitch->getNormalisedValue(), history);
    predelay->setNormalisedValue (other.predelay->getNormalisedValue(), history);
}

void PlayParameters::swap (PlayParameters& a, PlayParameters& b, core::TarqHistory* history)
{
    PlayParameters temporary;
    // The first set's values are saved before they are overwritten. No history is passed because
    // the temporary set is gone on return and must not be part of an undo step.
    temporary.copyFrom (a, nullptr);
    a.copyFrom (b, history);
    b.copyFrom (temporary, history);
}

} // namespace tarq::sampler
