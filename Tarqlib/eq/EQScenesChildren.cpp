// SPDX-License-Identifier: GPL-3.0-or-later
#include "EQScenesChildren.h"

namespace tarq::eq
{

EQScenesChildren::EQScenesChildren (EQScenes& ownerInstance)
    : owner (ownerInstance)
{
}

EQScenesChildren::~EQScenesChildren() = default;

bool EQScenesChildren::hasSelectedReference() const
{
    return const_cast<EQScenesChildren*> (this)->getSelection().getNumSelected() > 0;
}

void EQScenesChildren::writeXmlAttributes (juce::XmlElement&, int)
{
}

void EQScenesChildren::readXmlAttributes (const juce::XmlElement&, int, core::TarqHistory*)
{
}

} // namespace tarq::eq
