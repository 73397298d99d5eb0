// SPDX-License-Identifier: GPL-3.0-or-later
#include "AudioDataClient.h"

#include "AudioDataPart.h"
#include "AudioFileProblems.h"
#include "AudioFormatManagerEx.h"

#include "Tarqlib/core/IdObject.h"
#include "Tarqlib/core/XmlTools.h"
#include "Tarqlib/library/VansedFile.h"

#include <juce_cryptography/juce_cryptography.h>

namespace tarq::sampler
{

namespace
{
    // Reads the whole file to hash it, so the cost grows with the file's length; callers reach it
    // only after cheaper tests have passed.
    juce::String md5Of (const juce::File& file)
    {
        return juce::MD5 (file).toHexString();
    }

    // A folder fails this test as well as a missing path, since existsAsFile is true only for
    // regular files.
    bool namesExistingFile (const juce::File& file)
    {
        return file != juce::File() && file.existsAsFile();
    }
}

AudioDataClient::AudioDataClient() = default;

// Clearing the master reference first turns the weak references to this client null before its
// members are destroyed.
AudioDataClient::~AudioDataClient()
{
    masterReference.clear();
}

//==============================================================================
void AudioDataClient::setFile (const juce::File& file, bool notify)
{
    nameFile (file, notify, true);
}

// The shared path behind setFile and restoreClientXml. Restoring passes computeMd5 false, so the
// file is not hashed and the MD5 stored in the XML can take its place.
void AudioDataClient::nameFile (const juce::File& file, bool notify, bool computeMd5)
{
    if (file == path)
        return;

    // The uid belonged to the former path. Left in place, it would let tryResource bind a part of
    // the old file under the new name.
    uid = juce::Uuid::null();
    path = file;

    if (namesExistingFile (file))
    {
        if (computeMd5)
        {
            md5 = md5Of (file);
            // This hash was taken from the file itself rather than from stored data, and
            // acceptsFile compares candidates only with a stored one.
            md5Known = false;
        }

        // Without notify only the path and hash change here; this branch leaves the bound part and
        // its channels as they are.
        if (notify)
            requestResource (false);

        return;
    }

    if (file != juce::File())
    {
        library::VansedFileList::getInstance()->addMissing (*this, file);
        return;
    }

    setResource (nullptr);
}

juce::File AudioDataClient::getFile() const
{
    const juce::ScopedLock sl (lock);

    if (auto* bound = part.get())
        return bound->getFile();

    return {};
}

bool AudioDataClient::acceptsFile (const juce::File& file)
{
    if (! namesExistingFile (file))
        return false;

    // The conditions run from cheap to costly: the candidate is hashed only when a non-empty
    // stored MD5 exists. A match accepts the file before the format manager is asked.
    if (md5Known && md5.isNotEmpty() && md5Of (file) == md5)
        return true;

    return AudioFormatManagerEx::getInstance()->canHandleFile (file);
}

//==============================================================================
std::unique_ptr<core::Resource> AudioDataClient::createResource()
{
    if (! namesExistingFile (path))
        return {};

    return std::make_unique<AudioDataPart> (path);
}

// Every refusal returns before the listeners are called, so a false result leaves the bound data
// untouched and unannounced. Once accepted, the two listener calls come as a pair around the
// change, even if the same part is offered again.
bool AudioDataClient::tryResource (core::Resource* resource)
{
    if (resource == nullptr)
    {
        if (! acceptsAudioData (nullptr))
            return false;

        const juce::ScopedLock sl (lock);
        callAboutToChange();

        // The weak reference also reads null once its part has been deleted; then there is nothing
        // to release, but the listeners still get their pair of calls.
        if (part != nullptr)
        {
            bind (nullptr);
            sendChangeMessage();
        }

        callChanged (nullptr);
        return true;
    }

    auto* candidate = dynamic_cast<AudioDataPart*> (resource);

    // A part that never loaded has nothing to play: it is not taken.
    if (candidate == nullptr || candidate->getBuffer() == nullptr)
        return false;

    const bool samePath = candidate->getFile() == path;
    // A null uid must not count as a match, or a client without one would take any part that also
    // has none.
    const bool sameUid = ! uid.isNull() && candidate->getUid() == uid;

    if (! (samePath || sameUid))
        return false;

    if (! acceptsAudioData (candidate))
        return false;

    {
        // One lock spans both listener calls and the swap, so a reader holding it never sees a new
        // part with old channels. The lock is re-entrant, which lets updateChannelPointers take it
        // again inside bind.
        const juce::ScopedLock sl (lock);
        callAboutToChange();

        if (part.get() != candidate)
        {
            bind (candidate);
            sendChangeMessage();
        }

        callChanged (candidate);
    }

    sendChangeMessage();
    return true;
}

void AudioDataClient::resourceFailed (core::Resource& failed)
{
    const auto* failedPart = dynamic_cast<AudioDataPart*> (&failed);
    const auto reason = failedPart != nullptr ? failedPart->getLoadProblem() : juce::String ("it could not be loaded");

    AudioFileProblems::report (failedPart != nullptr ? failedPart->getFile() : path, reason,
                               getAudioData() != nullptr ? "The previous sample stays in use."
                                                         : "Nothing was loaded in its place.");
}

bool AudioDataClient::acceptsAudioData (AudioDataPart*)
{
    return true;
}

void AudioDataClient::audioDataReloaded (AudioDataPart& reloaded)
{
    const juce::ScopedLock sl (lock);

    // A part this client has since let go may still report a reload; its frames must not replace
    // the current channels.
    if (part.get() != &reloaded)
        return;

    callAboutToChange();
    updateChannelPointers();
    sendChangeMessage();
    callChanged (&reloaded);
}

// Part and channel pointers change together, so callers hold the lock across the call.
void AudioDataClient::bind (AudioDataPart* newPart)
{
    part = newPart;
    updateChannelPointers();
}

void AudioDataClient::callAboutToChange()
{
    // Counting down and testing the size again lets a listener remove itself or others during its
    // call. With three listeners, if the one at index 2 removes two, index 1 is skipped and index
    // 0 is still called.
    for (int i = listeners.size(); --i >= 0;)
        if (i < listeners.size())
            listeners.getUnchecked (i)->audioDataAboutToChange();
}

void AudioDataClient::callChanged (AudioDataPart* newPart)
{
    for (int i = listeners.size(); --i >= 0;)
        if (i < listeners.size())
            listeners.getUnchecked (i)->audioDataChanged (newPart);
}

//==============================================================================
AudioDataPart* AudioDataClient::getAudioData() const
{
    const juce::ScopedLock sl (lock);
    return part.get();
}

double AudioDataClient::getDataSampleRate() const
{
    const juce::ScopedLock sl (lock);
    return channels.sampleRate;
}

double AudioDataClient::getDataLength() const
{
    const juce::ScopedLock sl (lock);
    return (double) channels.lengthInFrames;
}

void AudioDataClient::updateChannelPointers()
{
    // Filled aside and moved in at the end, so an unbound client or a part without a buffer leaves
    // all fields at their empty defaults rather than keeping old pointers.
    SampleChannels fresh;

    if (auto* bound = part.get())
    {
        fresh.buffer = bound->getBuffer();

        if (fresh.buffer != nullptr)
        {
            fresh.left = fresh.buffer->getReadPointer (0);
            fresh.right = fresh.buffer->getNumChannels() == 2 ? fresh.buffer->getReadPointer (1) : fresh.left;
            fresh.lengthInFrames = fresh.buffer->getLengthInFrames();
            fresh.sampleRate = bound->getSampleRate();
        }
    }

    const juce::ScopedLock sl (lock);
    channels = std::move (fresh);
}

SampleChannels AudioDataClient::getChannels() const
{
    const juce::ScopedLock sl (lock);
    return channels;
}

//==============================================================================
std::unique_ptr<juce::XmlElement> AudioDataClient::createClientXml() const
{
    auto element = std::make_unique<juce::XmlElement> ("audiodataclient");
    element->setAttribute ("path", path.getFullPathName());
    element->setAttribute ("md5", md5);

    if (! uid.isNull())
        element->setAttribute ("uid", uid.toString());

    return element;
}

void AudioDataClient::restoreClientXml (const juce::XmlElement& element)
{
    if (element.hasAttribute ("path"))
    {
        const auto storedPath = element.getStringAttribute ("path");

        // A stored path that is not absolute names no file this program can find.
        nameFile (juce::File::isAbsolutePath (storedPath) ? juce::File (storedPath) : juce::File(), false, false);
        md5 = element.getStringAttribute ("md5");
        // Set even if the stored text is empty; acceptsFile tests for that separately before it
        // compares.
        md5Known = true;
    }
    else if (element.hasAttribute ("uid"))
    {
        uid = core::IdObject::parseId (element.getStringAttribute ("uid"));
    }
}

void AudioDataClient::writeXmlAttributes (juce::XmlElement&, int)
{
}

void AudioDataClient::readXmlAttributes (const juce::XmlElement& element, int, core::TarqHistory*)
{
    // With no such child the client keeps its present path, MD5 and uid.
    if (auto* nested = core::findChildIgnoringCase (element, "audiodataclient"))
        restoreClientXml (*nested);
}

} // namespace tarq::sampler
