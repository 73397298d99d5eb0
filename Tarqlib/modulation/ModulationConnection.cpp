// SPDX-License-Identifier: GPL-3.0-or-later
#include "ModulationConnection.h"

#include "ModulationList.h"
#include "ModulationSource.h"
#include "ModulationSourceList.h"
#include "ModulationTarget.h"

#include "Tarqlib/core/LockRanks.h"
#include "Tarqlib/core/NumberText.h"
#include "Tarqlib/core/OwnedList.h"
#include "Tarqlib/core/TarqHistory.h"
#include "Tarqlib/core/XmlTools.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace tarq::modulation
{

namespace
{
    // Links one modulation source to one target and decides which buffer the target reads.
    // Registration, which makes the connection known to both ends, is kept apart from being
    // connected, which puts it into the arrays the audio thread walks. List moves, mute and solo,
    // parameter changes and new settings lead to reconnect(), which takes the connection out and
    // calls connect() only if isEffective() agrees. Arrays and buffers are built first and then
    // swapped in under the locks of both ends. During playback processBlock() fills the own buffer
    // or moves the smoother's state.
    bool isTrash (const core::List* list)
    {
        return dynamic_cast<const core::TrashList*> (list) != nullptr;
    }

    /** Duplicates and presets are written with modes that have a bit other than 2 set; the
        processor state (0) has none. Such copies carry their source along. */
    bool writesStoredSources (int restoreMode)
    {
        // Modes 0 and 2 give false; 1, 3 and 4 give true.
        return (restoreMode & ~2) != 0;
    }

    /** A source that no list holds belongs to no mute/solo set: it sounds while not muted. */
    bool isSourceAudible (const ModulationSource& s)
    {
        return s.getMuteSoloSet() != nullptr ? s.isAudible() : ! s.isMuted();
    }

    /** Holds the locks of both ends (those that are alive): source first, then target, as their
        ranks say. Only swaps happen under them. */
    struct EndLocks
    {
        EndLocks (ModulationSource* s, ModulationTarget* t)
        {
            if (s != nullptr) sourceLock.emplace (s->getLock(), core::LockRank::modulationSource);
            if (t != nullptr) targetLock.emplace (t->getLock(), core::LockRank::modulationTarget);
        }

        // Destroyed in reverse order of declaration, so the target lock is released before the
        // source lock.
        std::optional<core::ScopedRankedLock> sourceLock, targetLock;

        JUCE_DECLARE_NON_COPYABLE (EndLocks)
    };

    /** A copy of the array with the connection added (once) or taken out, made outside the
        locks so that they cover only the swap. */
    juce::Array<ModulationConnection*> with (const juce::Array<ModulationConnection*>& array,
                                             ModulationConnection* connection, bool shouldContain)
    {
        auto copy = array;

        if (shouldContain)
            copy.addIfNotAlreadyThere (connection);
        else
            copy.removeAllInstancesOf (connection);

        return copy;
    }
}

// Takes its defaults from both ends: polyphonic only if source and target both are, voice-constant
// unless the target wants per-sample values. It does not register itself; entering a list does
// that. sourceId keeps a copy of the id for when the source is gone.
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
    // Out of the list while whole, so that the list's bookkeeping sees a connection.
    if (getList() != nullptr)
        moveToList (nullptr, -1, nullptr);

    // Both ends hold raw pointers to this object and must drop them before it goes, whether or not
    // it was in a list.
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
            // A null source leaves the remembered id in place, so getSourceId() still has an
            // answer.
            sourceId = newSource->getIdString();

            // Joins the new source if the old one knew the connection or a list other than the
            // trash holds it.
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
    // A depth of exactly 0 counts as ineffective, so such a connection leaves the audio arrays.
    auto* s = source.get();
    auto* list = getList();

    // A listed connection is in its list's set, except while the list prepares it on the way
    // in: it waits for the set's verdict rather than connecting for a moment in spite of a solo.
    return s != nullptr && isSourceAudible (*s)
        && list != nullptr && ! isTrash (list)
        && depth.getValue() != 0.0
        && getMuteSoloSet() != nullptr && isAudible()
        && target != nullptr;
}

// Looks into the arrays rather than at a flag: the connection must be found at both ends, in
// either target array and in at least one source array. muteSoloChanged() and parameterChanged()
// compare the answer with isEffective().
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

// Rebuilds the routing from scratch. It disconnects first because a changed flag or smoothing can
// call for other arrays and another buffer. The source's list and the target's list are told even
// if the connection stays out.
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

// Expects the connection to have been taken out, as reconnect() does; the contains() tests merely
// keep an entry that is still there. A voice-constant connection is entered twice at the source,
// in the poly or mono array and in the voice-constant one, but once at the target.
void ModulationConnection::connect()
{
    auto* s = source.get();
    auto* t = target.get();

    if (s == nullptr || t == nullptr)
        return;

    // Everything is made before the locks: the arrays the audio thread walks, and the own
    // buffer that the block step writes on the audio thread and so must never grow there.
    auto poly = with (s->polyConnections, this, polyphonic || s->polyConnections.contains (this));
    auto mono = with (s->monoConnections, this, ! polyphonic || s->monoConnections.contains (this));
    auto sourceVoiceConstant = with (s->voiceConstantConnections, this, voiceConstant || s->voiceConstantConnections.contains (this));
    auto targetVoiceConstant = with (t->getVoiceConstantConnections(), this, voiceConstant || t->getVoiceConstantConnections().contains (this));
    auto targetSample = with (t->getSampleConnections(), this, ! voiceConstant || t->getSampleConnections().contains (this));

    const ModulationBuffer* in = polyphonic ? &s->polyValues : &s->values;
    const std::atomic<bool>* written = polyphonic ? &s->polyWritten : &s->monoWritten;

    if (! voiceConstant && ownValue)
        in = &values;

    // The smoother serves monophonic connections only, and its result needs a place of its own,
    // hence the own buffer as output.
    const bool smoothing = smoother.isSmoothing() && ! polyphonic;
    const ModulationBuffer* out = smoothing ? &values : in;

    // Until the block step runs, the own buffer holds nothing, which consumers read as "no values".
    ModulationBuffer fresh;
    // The largest size wins: 512 prepared and a source storage of 1024 ask for 1024. Storage
    // capacity is compared because getCapacity() shrinks while the audio thread moves the window.
    const int size = std::max ({ preparedBlockSize, s->values.getStorageCapacity(), s->polyValues.getStorageCapacity() });
    const bool grow = out == &values && values.getStorageCapacity() < size;

    if (grow)
        fresh.setSize (size);

    // The source's written flag says nothing about the own buffer, whose valid length alone
    // decides in hasValues().
    if (out == &values)
        written = nullptr;

    {
        const EndLocks locks (s, t);
        // From here only pointers change hands; the old arrays and storage are freed after the
        // locks, when the locals go.
        s->polyConnections.swapWith (poly);
        s->monoConnections.swapWith (mono);
        s->voiceConstantConnections.swapWith (sourceVoiceConstant);
        t->getVoiceConstantConnections().swapWith (targetVoiceConstant);
        t->getSampleConnections().swapWith (targetSample);
        t->sampleConnectionsChanged();

        if (grow)
            values.swapWith (fresh);

        if (out == &values)
            values.release();

        output = out;
        input = in;
        inputWritten = written;
    }

    connected();
}

// Takes the connection out of the audio arrays of both ends but leaves its registration alone.
// Either end may be missing. It also runs when nothing was connected: the copies then equal the
// originals, and the ends still get their change message.
void ModulationConnection::disconnect()
{
    auto* s = source.get();
    auto* t = target.get();

    // Copies without this connection, made before the locks; the old storage goes after them.
    juce::Array<ModulationConnection*> targetVoiceConstant, targetSample, poly, voiceConstantOfSource, mono;

    if (t != nullptr)
    {
        targetVoiceConstant = with (t->getVoiceConstantConnections(), this, false);
        targetSample = with (t->getSampleConnections(), this, false);
    }

    if (s != nullptr)
    {
        poly = with (s->polyConnections, this, false);
        voiceConstantOfSource = with (s->voiceConstantConnections, this, false);
        mono = with (s->monoConnections, this, false);
    }

    {
        const EndLocks locks (s, t);

        if (t != nullptr)
        {
            t->getVoiceConstantConnections().swapWith (targetVoiceConstant);
            t->getSampleConnections().swapWith (targetSample);
            t->sampleConnectionsChanged();
        }

        if (s != nullptr)
        {
            s->polyConnections.swapWith (poly);
            s->voiceConstantConnections.swapWith (voiceConstantOfSource);
            s->monoConnections.swapWith (mono);
        }

        // Cleared together with the arrays, so no reader under the locks finds the connection
        // listed without its buffers.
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

// Ends the registration at both ends, then the audio routing. The source and target references are
// not cleared here, so listChanged() can register the connection again.
void ModulationConnection::unregister()
{
    if (auto* s = source.get())
        s->unregisterConnection (this);

    if (auto* t = target.get())
        t->unregisterConnection (this);

    disconnect();
}

//==============================================================================
void ModulationConnection::setHighlighted (bool shouldBeActive)
{
    if (shouldBeActive == active)
        return;

    // Leaves the routing alone; the stored attribute "active" comes from isEnabled(), not from
    // this flag.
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
    // Rebuilds only if the verdict really changed, sparing the locks and messages of a needless
    // reconnect().
    if (isConnected() != isEffective())
        reconnect();
}

// Hears both depth and speed. Moving depth from 0.5 to 0.7 leaves the routing as it is, moving it
// to 0 disconnects, and switching smoothing on or off while connected can need another output
// buffer.
void ModulationConnection::parameterChanged (core::Parameter*, core::TarqHistory*)
{
    if (isConnected() != isEffective() || (isConnected() && ! isRoutedAsWanted()))
        reconnect();
}

bool ModulationConnection::isRoutedAsWanted() const
{
    const bool smoothing = smoother.isSmoothing() && ! polyphonic;
    // The own buffer should be the output exactly while smoothing, except that per-sample values
    // held by the connection use it either way. If smoothing starts while output is the source's
    // buffer, true meets false and parameterChanged() reconnects.
    return smoothing == (output == &values) || (ownValue && ! voiceConstant);
}

//==============================================================================
float ModulationConnection::getVoiceConstantValue() const noexcept
{
    // The smoother has one state, so polyphonic connections skip it and give the raw input.
    return smoother.isSmoothing() && ! polyphonic ? (float) smoother.state : getInputValue();
}

bool ModulationConnection::hasValues() const noexcept
{
    return output != nullptr && output->getNumSamples() > 0
        && (inputWritten == nullptr || inputWritten->load (std::memory_order_relaxed));
}

// Capping the size at the window's capacity keeps setSize() from allocating on the audio thread.
// With storage for 512 and a window start of 448, a request for 128 yields 64, so the sample loops
// run to the returned count.
int ModulationConnection::sizeOwnValues (int numSamples) noexcept
{
    values.setSize (std::min (numSamples, values.getCapacity()));
    return values.getNumSamples();
}

// Steps the connection for one piece. With smoothing, a voice-constant connection moves only the
// state, while a connection-held value or a source buffer is written out as smoothed samples.
// Without it, only a connection-held per-sample value needs writing, since other readers use the
// source's buffer.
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
            const double x = getInputValue();

            // One filter step per sample although none is written, so the speed does not depend on
            // the piece length. With a 0.9, b 0.1, state 0 and input 1, the state goes 0.1, 0.19,
            // 0.271.
            for (int j = 0; j < numSamples; ++j)
                s = a * s + b * x;
        }
        else if (ownValue)
        {
            const double x = getInputValue();
            const int n = sizeOwnValues (numSamples);
            auto* out = values.getData();

            for (int j = 0; j < n; ++j)
                out[j] = s = x * b + s * a;
        }
        else if (input != nullptr && input != &values)
        {
            // Limited to what the source has made valid; with an empty input the state stands
            // still.
            const int n = sizeOwnValues (std::min (numSamples, input->getNumSamples()));
            const auto* in = input->getData();
            auto* out = values.getData();

            for (int j = 0; j < n; ++j)
                out[j] = s = b * in[j] + a * s;
        }

        // Kept so that the next piece continues without a jump.
        smoother.state = s;
        return;
    }

    if (ownValue && output == &values)
    {
        sizeOwnValues (numSamples);
        values.fill ((double) getInputValue());
    }
}

//==============================================================================
void ModulationConnection::prepareToPlay (double sampleRate, int blockSize)
{
    smoother.setSampleRate (sampleRate);
    // connect() takes this as the least size of the own buffer.
    preparedBlockSize = std::max (0, blockSize);

    ModulationBuffer fresh;
    const bool grow = values.getStorageCapacity() < preparedBlockSize;

    if (grow)
        fresh.setSize (preparedBlockSize);

    {
        const EndLocks locks (source.get(), target.get());

        if (grow)
            values.swapWith (fresh);

        values.release();
    }

    reconnect();
}

void ModulationConnection::releaseResources()
{
    // Registration is untouched, so prepareToPlay() can bring the routing back.
    disconnect();
}

// Entering a list registers the connection at both ends; leaving it or landing in the trash ends
// that. The closing reconnect() connects if isEffective() allows it, and otherwise only notifies.
void ModulationConnection::listChanged (core::List* newList)
{
    AudioItem::listChanged (newList);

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
    AudioItem::aboutToBeTrashed (history);
    unregister();

    // A source made for this connection goes with it.
    if (auto* s = source.get())
        if (s->isOwned())
            s->moveToTrash (history);
}

namespace
{
    ModulationConnection::EditorMaker& connectionEditorMaker()
    {
        // One maker shared by all connections, created on first use and empty until
        // setEditorMaker() fills it.
        static ModulationConnection::EditorMaker maker;
        return maker;
    }
}

std::unique_ptr<juce::Component> ModulationConnection::createEditor()
{
    if (auto& maker = connectionEditorMaker())
        return maker (*this);

    return {};
}

void ModulationConnection::setEditorMaker (EditorMaker maker)
{
    connectionEditorMaker() = std::move (maker);
}

// Builds the copy through the source, so it gets the connection type that source makes, then
// carries the settings over as XML. Without a destination, a source or a target the result is
// null.
routing::AudioItem* ModulationConnection::duplicate (routing::AudioItemList* targetList, core::TarqHistory* history)
{
    auto* destination = targetList != nullptr ? targetList : getAudioItemList();
    auto* s = source.get();
    auto* t = target.get();

    if (destination == nullptr || s == nullptr || t == nullptr)
        return nullptr;

    auto copy = s->createConnection (*t, targetIndex);

    if (copy == nullptr)
        return nullptr;

    if (auto element = writeConnectionXml (1))
        copy->readConnectionXml (*element, 4, nullptr);

    // Done after the restore, so the copied attributes cannot bring back the original's id or
    // name.
    copy->setNewId();
    copy->setName (getName() + " copy");

    auto* made = copy.get();
    // copy still owns the object here; it gives up ownership only once the list has really taken
    // it.
    made->moveToList (destination, -1, history);

    if (made->getList() != destination)
        return nullptr;  // the move was refused: the copy is deleted

    copy.release();
    return made;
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
    element->setAttribute ("active", isEnabled() ? 1 : 0);

    if (writesStoredSources (restoreMode))
        if (auto* s = source.get())
            s->addToXml (*element->createNewChildElement ("source"), restoreMode);

    AudioItem::writeXmlAttributes (*element, restoreMode);
    return element;
}

void ModulationConnection::readConnectionXml (const juce::XmlElement& element, int restoreMode, core::TarqHistory* history)
{
    AudioItem::readXmlAttributes (element, restoreMode, history);
    getSpeedParameter().restoreParameterXml (element, restoreMode, history);
    // Set directly rather than through the setters, which would each reconnect; the one
    // reconnect() at the end serves all settings.
    polyphonic = element.getBoolAttribute ("poly", false);
    voiceConstant = element.getBoolAttribute ("voiceconstant", false);
    depth.restoreParameterXml (element, restoreMode, history, "modedepth");

    const auto storedStepping = (float) core::readNumber (element.getStringAttribute ("stepping", "0"));
    // Infinity or NaN in the stored text becomes 0.
    stepping = std::isfinite (storedStepping) ? storedStepping : 0.0f;
    targetIndex = core::readIntAttribute (element, "targetindex", 0, 1 << 20).value_or (0);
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
            // Passing false detaches the child without deleting it, so it can change owner; the
            // loop ends when none is left.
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
