// SPDX-License-Identifier: GPL-3.0-or-later
#include "ModulationSource.h"

#include "ModulationConnection.h"
#include "ModulationSourceList.h"
#include "ModulationSourceRenderer.h"

#include "Tarqlib/core/List.h"

namespace tarq::modulation
{

ModulationSource::ModulationSource() = default;

ModulationSource::~ModulationSource()
{
    // Out of the list while whole, so that the list's bookkeeping sees a source.
    if (getList() != nullptr)
        moveToList (nullptr, -1, nullptr);

    // Cleared next, so connections and views see the source as gone from here on.
    masterReference.clear();

    // Connected connections point into this source's buffers: they must leave their targets
    // before the buffers are freed.
    reconnectAll();
}

std::unique_ptr<ModulationSourceRenderer> ModulationSource::createPolyClient()
{
    return {};
}

void ModulationSource::setOwned (bool shouldBeOwned)
{
    owned = shouldBeOwned;
    sendChangeMessage();
}

ModulationSourceList* ModulationSource::getSourceList() const
{
    return sourceList.get();
}

void ModulationSource::processConnections (int numSamples) noexcept
{
    const juce::ScopedLock sl (getLock());
    monoWritten.store (true, std::memory_order_relaxed);

    for (int i = polyConnections.size(); --i >= 0;)
        polyConnections.getUnchecked (i)->processBlock (numSamples);

    for (int i = monoConnections.size(); --i >= 0;)
        monoConnections.getUnchecked (i)->processBlock (numSamples);
}

void ModulationSource::prepareToPlay (double, int blockSize)
{
    const juce::ScopedLock sl (getLock());
    polyValues.setSize (blockSize);
    polyValues.clear();
    values.setSize (blockSize);
    values.clear();
    monoWritten.store (false, std::memory_order_relaxed);
    polyWritten.store (false, std::memory_order_relaxed);
}

void ModulationSource::releaseResources()
{
    const juce::ScopedLock sl (getLock());
    polyValues.release();
    values.release();
    monoWritten.store (false, std::memory_order_relaxed);
    polyWritten.store (false, std::memory_order_relaxed);
}

void ModulationSource::reconnectAll()
{
    const auto current = getConnections();

    for (int i = current.size(); --i >= 0;)
        if (getConnections().contains (current.getUnchecked (i)))
            current.getUnchecked (i)->reconnect();
}

void ModulationSource::muteSoloChanged()
{
    const auto current = getConnections();

    for (int i = current.size(); --i >= 0;)
        if (getConnections().contains (current.getUnchecked (i)))
            current.getUnchecked (i)->muteSoloChanged();
}

void ModulationSource::listChanged (core::List* newList)
{
    sourceList = dynamic_cast<ModulationSourceList*> (newList);
    AudioItem::listChanged (newList);
}

void ModulationSource::aboutToBeTrashed (core::TarqHistory* history)
{
    AudioItem::aboutToBeTrashed (history);

    if (history == nullptr)
        return;

    const auto current = getConnections();

    for (int i = current.size(); --i >= 0;)
        if (getConnections().contains (current.getUnchecked (i)))
            current.getUnchecked (i)->moveToTrash (history);
}

void ModulationSource::writeXmlAttributes (juce::XmlElement& element, int restoreMode)
{
    element.setAttribute ("owned", owned ? 1 : 0);
    AudioItem::writeXmlAttributes (element, restoreMode);
}

void ModulationSource::readXmlAttributes (const juce::XmlElement& element, int restoreMode, core::TarqHistory* history)
{
    setOwned (element.getBoolAttribute ("owned", false));
    AudioItem::readXmlAttributes (element, restoreMode, history);
}

} // namespace tarq::modulation
