// SPDX-License-Identifier: GPL-3.0-or-later
#include "ModulationConnection.h"

#include "ModulationList.h"
#include "ModulationSource.h"
#include "ModulationSourceList.h"
#include "ModulationTarget.h"

#include "Tarqlib/core/NumberText.h"
#include "Tarqlib/core/OwnedList.h"
#include "Tarqlib/core/TarqHistory.h"

#include <algorithm>
#include <cmath>

namespace tarq::modulation
{

namespace
{
    bool isTrash (const core::List* list)
    {
        return dynamic_cast<const core::TrashList*> (list) != nullptr;
    }

    /** Duplicates and presets are written with modes that have a bit other than 2 set; the
        processor state (0) has none. Such copies carry their source along. */
    bool writesStoredSources (int restoreMode)
    {
        return (restoreMode & ~2) != 0;
    }

    /** Holds the locks of both ends (those that are alive): source first, then target. */
    struct EndLocks
    {
        EndLocks (ModulationSource* s, ModulationTarget* t)
            : sourceLock (s != nullptr ? &s->getLock() : nullptr),
              targetLock (t != nullptr ? &t->getLock() : nullptr)
        {
            if (sourceLock != nullptr) sourceLock->enter();
            if (targetLock != nullptr) targetLock->enter();
        }

        ~EndLocks()
        {
            if (targetLock != nullptr) targetLock->exit();
            if (sourceLock != nullptr) sourceLock->exit();
        }

        juce::CriticalSection* sourceLock;
        juce::CriticalSection* targetLock;

        JUCE_DECLARE_NON_COPYABLE (EndLocks)
    };
}

ModulationConnection::ModulationConnection (ModulationSource& sourceToUse, ModulationTarget& targetToUse)
    : voiceConstant (! targetToUse.isPerSampleByDefault()),
      depth ("mod", targetToUse.getDepthDefault(), targetToUse.getDepthMinimum(), targetToUse.getDepthMaximum()),
      polyphonic (sourceToUse.isPolyphonic() && targetToUse.isPolyphonic()),
      target (&targetToUse),
      source (&sourceToUse),
      sourceId (sourceToUse.getIdString())
{
    setName ("modulation");
    depth.addListener (this);
    getSpeedParameter().addListener (this);
}

ModulationConnection::~ModulationConnection()
{
    leaveList();
    unregister();
    depth.removeListener (this);
    getSpeedParameter().removeListener (this);
    masterReference.clear();
}

//==============================================================================
ModulationSource* ModulationConnection::getSource() const
{
    return source.get();
}

ModulationTarget* ModulationConnection::getTarget() const
{
    return target.get();
}

void ModulationConnection::setSource (ModulationSource* newSource)
{
    auto* old = source.get();

    if (newSource != old)
    {
        // A source that keeps a connection it no longer feeds would point at it once deleted.
        const bool registered = old != nullptr && old->getConnections().contains (this);
        disconnect();

        if (registered)
            old->unregisterConnection (this);

        source = newSource;

        if (newSource != nullptr)
        {
            sourceId = newSource->getIdString();

            if (registered || (getList() != nullptr && ! isTrash (getList())))
                newSource->registerConnection (this);
        }

        reconnect();
    }

    sendChangeMessage();
}

juce::String ModulationConnection::getSourceId() const
{
    if (auto* s = source.get())
        return s->getIdString();

    return sourceId;
}

//==============================================================================
bool ModulationConnection::isEffective() const
{
    auto* s = source.get();
    auto* list = getList();

    return s != nullptr && s->isSounding()
        && list != nullptr && ! isTrash (list)
        && depth.getValue() != 0.0
        && isSounding()
        && target != nullptr;
}

bool ModulationConnection::isConnected() const
{
    auto* s = source.get();
    auto* t = target.get();

    if (s == nullptr || t == nullptr)
        return false;

    auto* self = const_cast<ModulationConnection*> (this);
    const bool atTarget = t->getVoiceConstantConnections().contains (self) || t->getSampleConnections().contains (self);
    const bool atSource = s->polyConnections.contains (self) || s->monoConnections.contains (self)
                       || s->voiceConstantConnections.contains (self);
    return atTarget && atSource;
}

void ModulationConnection::reconnect()
{
    disconnect();

    auto* s = source.get();
    ownValue = s != nullptr && s->hasPerConnectionValue();

    if (isEffective())
        connect();

    if (s != nullptr)
    {
        if (auto* list = s->getSourceList())
        {
            list->sourceChanged (s);
            list->connectionChanged (this);
        }
    }

    if (auto* t = target.get())
        if (auto* list = t->getConnectionList())
            list->notifyConnectionsChanged();
}

void ModulationConnection::connect()
{
    auto* s = source.get();
    auto* t = target.get();

    if (s == nullptr || t == nullptr)
        return;

    const EndLocks locks (s, t);
    const ModulationBuffer* in = nullptr;
    const std::atomic<bool>* written = nullptr;

    if (polyphonic)
    {
        s->polyConnections.addIfNotAlreadyThere (this);
        in = &s->polyValues;
        written = &s->polyWritten;
    }
    else
    {
        s->monoConnections.addIfNotAlreadyThere (this);
        in = &s->values;
        written = &s->monoWritten;
    }

    if (voiceConstant)
    {
        t->getVoiceConstantConnections().addIfNotAlreadyThere (this);
        s->voiceConstantConnections.addIfNotAlreadyThere (this);
    }
    else
    {
        t->getSampleConnections().addIfNotAlreadyThere (this);

        if (ownValue)
            in = &values;
    }

    const bool smoothing = smoother.isSmoothing() && ! polyphonic;
    output = smoothing ? &values : in;
    input = in;

    if (output == &values)
    {
        // The block step writes here on the audio thread, so it must never need to grow there.
        // Until that step runs the buffer holds nothing, which consumers read as "no values".
        values.setSize (std::max ({ preparedBlockSize, s->values.getCapacity(), s->polyValues.getCapacity() }));
        values.release();
        written = nullptr;
    }

    inputWritten = written;
    connected();
}

void ModulationConnection::disconnect()
{
    auto* s = source.get();
    auto* t = target.get();

    {
        const EndLocks locks (s, t);

        if (t != nullptr)
        {
            t->getVoiceConstantConnections().removeAllInstancesOf (this);
            t->getSampleConnections().removeAllInstancesOf (this);
        }

        if (s != nullptr)
        {
            s->polyConnections.removeAllInstancesOf (this);
            s->voiceConstantConnections.removeAllInstancesOf (this);
            s->monoConnections.removeAllInstancesOf (this);
        }

        input = nullptr;
        output = nullptr;
        inputWritten = nullptr;
    }

    if (t != nullptr)
        t->sendChangeMessage();

    if (s != nullptr)
        s->sendChangeMessage();

    disconnected();
}

void ModulationConnection::unregister()
{
    if (auto* s = source.get())
        s->unregisterConnection (this);

    if (auto* t = target.get())
        t->unregisterConnection (this);

    disconnect();
}

//==============================================================================
void ModulationConnection::setActive (bool shouldBeActive)
{
    if (shouldBeActive == active)
        return;

    active = shouldBeActive;

    if (auto* s = source.get())
        s->sendChangeMessage();

    if (auto* t = target.get())
        t->sendChangeMessage();

    sendChangeMessage();
}

void ModulationConnection::setPolyphonic (bool shouldBePolyphonic)
{
    polyphonic = shouldBePolyphonic;
    reconnect();
    sendChangeMessage();
}

void ModulationConnection::setVoiceConstant (bool shouldBeVoiceConstant)
{
    voiceConstant = shouldBeVoiceConstant;
    reconnect();
    sendChangeMessage();
}

void ModulationConnection::muteSoloChanged()
{
    if (isConnected() != isEffective())
        reconnect();
}

void ModulationConnection::parameterChanged (core::Parameter*, core::TarqHistory*)
{
    if (isConnected() != isEffective() || (isConnected() && ! isRoutedAsWanted()))
        reconnect();
}

bool ModulationConnection::isRoutedAsWanted() const
{
    const bool smoothing = smoother.isSmoothing() && ! polyphonic;
    return smoothing == (output == &values) || (ownValue && ! voiceConstant);
}

//==============================================================================
float ModulationConnection::getVoiceConstantValue() const noexcept
{
    return smoother.isSmoothing() && ! polyphonic ? (float) smoother.state : inputValue;
}

bool ModulationConnection::hasValues() const noexcept
{
    return output != nullptr && output->getNumSamples() > 0
        && (inputWritten == nullptr || inputWritten->load (std::memory_order_relaxed));
}

int ModulationConnection::sizeOwnValues (int numSamples) noexcept
{
    values.setSize (std::min (numSamples, values.getCapacity()));
    return values.getNumSamples();
}

void ModulationConnection::processBlock (int numSamples) noexcept
{
    if (smoother.isSmoothing() && ! polyphonic)
    {
        const double a = smoother.getCoefficientA();
        const double b = smoother.getCoefficientB();
        double s = smoother.state;

        if (voiceConstant)
        {
            // The input value stays what the source or the MIDI handling wrote; voices read the
            // smoothed state (getVoiceConstantValue()), so smoothing keeps moving towards it.
            const double x = inputValue;

            for (int j = 0; j < numSamples; ++j)
                s = a * s + b * x;
        }
        else if (ownValue)
        {
            const double x = inputValue;
            const int n = sizeOwnValues (numSamples);
            auto* out = values.getData();

            for (int j = 0; j < n; ++j)
                out[j] = s = x * b + s * a;
        }
        else if (input != nullptr && input != &values)
        {
            const int n = sizeOwnValues (std::min (numSamples, input->getNumSamples()));
            const auto* in = input->getData();
            auto* out = values.getData();

            for (int j = 0; j < n; ++j)
                out[j] = s = b * in[j] + a * s;
        }

        smoother.state = s;
        return;
    }

    if (ownValue && output == &values)
    {
        sizeOwnValues (numSamples);
        values.fill ((double) inputValue);
    }
}

//==============================================================================
void ModulationConnection::prepareToPlay (double sampleRate, int blockSize)
{
    smoother.setSampleRate (sampleRate);
    preparedBlockSize = std::max (0, blockSize);

    {
        const EndLocks locks (source.get(), target.get());
        values.setSize (preparedBlockSize);
        values.release();
    }

    reconnect();
}

void ModulationConnection::releaseResources()
{
    disconnect();
}

void ModulationConnection::listChanged (core::List* newList)
{
    ModulationItem::listChanged (newList);

    if (newList != nullptr && ! isTrash (newList))
    {
        if (auto* s = source.get())
            s->registerConnection (this);

        if (auto* t = target.get())
            t->registerConnection (this);
    }
    else
    {
        unregister();
    }

    reconnect();
}

void ModulationConnection::aboutToBeTrashed (core::TarqHistory* history)
{
    ModulationItem::aboutToBeTrashed (history);
    unregister();

    // A source made for this connection goes with it.
    if (auto* s = source.get())
        if (s->isOwned())
            s->moveToTrash (history);
}

std::unique_ptr<juce::Component> ModulationConnection::createEditor()
{
    return {};
}

//==============================================================================
std::unique_ptr<juce::XmlElement> ModulationConnection::writeConnectionXml (int restoreMode)
{
    auto element = std::make_unique<juce::XmlElement> ("modulationconnection");
    element->setAttribute ("sourceid", getSourceId());
    getSpeedParameter().addParameterXml (*element, restoreMode);
    element->setAttribute ("poly", polyphonic ? 1 : 0);
    element->setAttribute ("voiceconstant", voiceConstant ? 1 : 0);
    depth.addParameterXml (*element, restoreMode, "modedepth");
    element->setAttribute ("stepping", core::toStoredText ((double) stepping));
    element->setAttribute ("targetindex", targetIndex);

    if (writesStoredSources (restoreMode))
        if (auto* s = source.get())
            s->addToXml (*element->createNewChildElement ("source"), restoreMode);

    writeItemAttributes (*element);
    return element;
}

void ModulationConnection::readConnectionXml (const juce::XmlElement& element, int restoreMode, core::TarqHistory* history)
{
    readItemAttributes (element);
    getSpeedParameter().restoreParameterXml (element, restoreMode, history);
    polyphonic = element.getBoolAttribute ("poly", false);
    voiceConstant = element.getBoolAttribute ("voiceconstant", false);
    depth.restoreParameterXml (element, restoreMode, history, "modedepth");

    const auto storedStepping = (float) core::readNumber (element.getStringAttribute ("stepping", "0"));
    stepping = std::isfinite (storedStepping) ? storedStepping : 0.0f;
    targetIndex = element.getIntAttribute ("targetindex", 0);
    setEnabled (element.getBoolAttribute ("active", false));
    reconnect();
}

void ModulationConnection::writeXmlAttributes (juce::XmlElement& element, int restoreMode)
{
    if (auto written = writeConnectionXml (restoreMode))
    {
        for (int i = 0; i < written->getNumAttributes(); ++i)
            element.setAttribute (written->getAttributeName (i), written->getAttributeValue (i));

        while (auto* child = written->getFirstChildElement())
        {
            written->removeChildElement (child, false);
            element.addChildElement (child);
        }
    }
}

void ModulationConnection::readXmlAttributes (const juce::XmlElement& element, int restoreMode, core::TarqHistory* history)
{
    readConnectionXml (element, restoreMode, history);
}

} // namespace tarq::modulation
