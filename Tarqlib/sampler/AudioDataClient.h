// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "PaddedSampleBuffer.h"

#include "Tarqlib/core/ResourceManager.h"
#include "Tarqlib/core/XmlAble.h"
#include "Tarqlib/library/FileReciever.h"

namespace tarq::sampler
{

class AudioDataPart;

/** Told when a client's audio data changes. Both calls run with the client's lock held. */
class AudioDataClientListener
{
public:
    virtual ~AudioDataClientListener() = default;

    /** The client is bound to new data (or to none, null), or its data was reloaded. */
    virtual void audioDataChanged (AudioDataPart* newData) = 0;

    /** The data is about to change. */
    virtual void audioDataAboutToChange() {}
};

/** What a reader needs of a client's audio data: the buffer (kept alive by this record), the
    first two channels and the data's length and rate. The right channel is the left one unless
    the data has exactly two channels. All empty while unbound. */
struct SampleChannels
{
    PaddedSampleBuffer::Ptr buffer;
    const float* left = nullptr;
    const float* right = nullptr;
    int lengthInFrames = 0;
    double sampleRate = 0.0;
};

/** The holder of a sample path: the process's resource manager binds it to the AudioDataPart of
    its file (shared with every other client of that file), and it keeps the channel pointers
    that readers use. A client whose file is missing waits in the library's list of missing files
    for a relocated one.

    Stored form (createClientXml): "audiodataclient" with "path", "md5" and, when not null, "uid".

    Threading: [message thread], and the thread that prepares sounds for playback (requests).
    The client's lock brackets every change of the bound data and the listener calls; readers
    take a copy of the channels (getChannels) or read the pointers under the lock.
*/
class AudioDataClient : public core::ResourceClient,
                        public library::FileReciever,
                        public virtual core::XmlAble
{
    TARQ_XMLABLE (AudioDataClient)

public:
    AudioDataClient();
    ~AudioDataClient() override;

    //==============================================================================
    /** Names a new file. The same path again does nothing. An existing file gets its MD5 and,
        with notify, is requested at once (loading it when no client has yet); a missing one is
        entered in the library's list of missing files; an empty path unbinds the client. */
    void setFile (const juce::File& file, bool notify);

    /** The relocation of the library: setFile (file, true). */
    void setFile (const juce::File& file) override      { setFile (file, true); }

    /** The file of the bound data; the empty file while unbound. */
    juce::File getFile() const override;

    /** The path this client names (bound or not). */
    const juce::File& getPath() const noexcept          { return path; }

    /** Whether the library may hand it this file: a stored MD5 that the file matches, or any
        file that a registered format reads. */
    bool acceptsFile (const juce::File& file) override;

    //==============================================================================
    /** A new part for the path, when it names an existing file (it loads when the manager
        reloads it). */
    std::unique_ptr<core::Resource> createResource() override;

    /** Takes a part of its own path (or, for another path, of its own non-null uid) that has
        data and that acceptsAudioData allows; null unbinds. */
    bool tryResource (core::Resource* resource) override;

    /** Tells the user which file failed to load, and why. */
    void resourceFailed (core::Resource& failed) override;

    /** The last word before binding; a plain client takes any data. */
    virtual bool acceptsAudioData (AudioDataPart* part);

    /** The bound part reloaded its data: the channels move to the new buffer and the listeners
        are told. Called by the part, with the manager's list lock held. */
    void audioDataReloaded (AudioDataPart& part);

    //==============================================================================
    AudioDataPart* getAudioData() const;

    /** The bound data's sample rate and length in frames; 0 while unbound. */
    double getDataSampleRate() const;
    double getDataLength() const;

    /** Reads the channel pointers afresh from the bound part's buffer. */
    void updateChannelPointers();

    /** A copy of the bound channels. */
    SampleChannels getChannels() const;

    /** Frame 0 of the first two channels (the right is the left unless there are exactly two);
        null while unbound. Valid while the client keeps its data; read them under getLock(). */
    const float* getLeftChannel() const noexcept        { return channels.left; }
    const float* getRightChannel() const noexcept       { return channels.right; }

    juce::CriticalSection& getLock() const noexcept     { return lock; }

    const juce::String& getMd5() const noexcept         { return md5; }
    bool isMd5Known() const noexcept                    { return md5Known; }
    juce::Uuid getUid() const noexcept                  { return uid; }

    void addListener (AudioDataClientListener* listener)        { listeners.addIfNotAlreadyThere (listener); }
    void removeListener (AudioDataClientListener* listener)     { listeners.removeFirstMatchingValue (listener); }

    //==============================================================================
    /** "audiodataclient" with "path", "md5" and "uid" (only when not null). */
    std::unique_ptr<juce::XmlElement> createClientXml() const;

    /** With "path": names that file without requesting it and takes the stored MD5 (an MD5 that
        relocated files are tested against); without: takes "uid". */
    void restoreClientXml (const juce::XmlElement& element);

    /** The generic form holds "type" and "id" only; reading applies a nested "audiodataclient"
        child. */
    void writeXmlAttributes (juce::XmlElement& element, int restoreMode) override;
    void readXmlAttributes (const juce::XmlElement& element, int restoreMode, core::TarqHistory* history) override;

private:
    void nameFile (const juce::File& file, bool notify, bool computeMd5);
    void bind (AudioDataPart* part);
    void callAboutToChange();
    void callChanged (AudioDataPart* part);

    juce::File path;
    juce::String md5;
    bool md5Known = false;
    juce::Uuid uid;

    mutable juce::CriticalSection lock;
    juce::Array<AudioDataClientListener*> listeners;
    juce::WeakReference<AudioDataPart> part;    // guarded by lock
    SampleChannels channels;                    // guarded by lock

    JUCE_DECLARE_WEAK_REFERENCEABLE (AudioDataClient)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioDataClient)
};

} // namespace tarq::sampler
