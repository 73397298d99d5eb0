// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/eq/AnalyserSettings.h"

#include "Tarqlib/core/ColouredObjects.h"
#include "Tarqlib/core/NamedObject.h"
#include "Tarqlib/routing/AudioItem.h"
#include "Tarqlib/routing/TypedAudioItemList.h"

#include <memory>

namespace tarq::eq
{

class Analyser;
class AnalyserReference;
class SpectrumLayer;

/** What draws one channel of an analyser for one reference (a drawn curve): it follows a set
    of analyser settings, has a channel index (0 left, 1 right, 2 mid, 3 side), an on/off switch
    that the subclass makes, and a colour. [message thread] */
class AnalyzerClient : public juce::ChangeListener,
                       public core::SimpleColorableObject
{
public:
    explicit AnalyzerClient (int channelIndex);

    /** Stops following the settings. */
    ~AnalyzerClient() override;

    /** Whether the client draws a spectrum. */
    virtual bool drawsSpectrum() const = 0;

    /** Takes a new spectrum: count packed values of one channel of the renderer's spectra. */
    virtual void setSpectrum (const float* values, int count) = 0;

    /** Draws into the view's width and height in the colour. */
    virtual void paint (juce::Graphics& g, int width, int height, const juce::Colour& colour) = 0;

    /** paint() into a layer the view has begun for its width and height, which it puts onto its
        context once all its clients have drawn. */
    virtual void paintInto (SpectrumLayer& layer, int width, int height, const juce::Colour& colour) = 0;

    /** Follows these settings (null: none) instead of the previous ones, and is told of them at
        once. */
    void setSettings (AnalyserSettings* newSettings);
    AnalyserSettings* getSettings() const                   { return settings.get(); }

    int getChannelIndex() const noexcept                    { return channelIndex; }

    /** The switch that says whether the client is drawn; null until the subclass made it. */
    core::OnOffParameter* getEnabledParameter() const noexcept  { return enabled.get(); }

protected:
    std::unique_ptr<core::OnOffParameter> enabled;

private:
    juce::WeakReference<AnalyserSettings> settings;
    const int channelIndex;

    JUCE_DECLARE_NON_COPYABLE (AnalyzerClient)
};

/** A named, coloured channel of an analyser: an item of its list with mute and solo.
    [message thread] */
class AnalyserChannel : public routing::AudioItem,
                        public core::ParameterListener
{
    TARQ_XMLABLE (AnalyserChannel)

public:
    explicit AnalyserChannel (Analyser* analyser);
    ~AnalyserChannel() override;

    void prepareToPlay (double, int) override {}
    void releaseResources() override {}

    /** Whether the channel is audible in its list's mute and solo set. */
    bool isActive() const override;

    virtual juce::Colour getColour() const          { return colour; }
    void setColour (juce::Colour newColour)         { colour = newColour; }

    Analyser* getAnalyser() const;

    void parameterChanged (core::Parameter*, core::TarqHistory*) override {}

    /** The item's attributes, then "colour" as 8 hexadecimal digits (ARGB). */
    void writeXmlAttributes (juce::XmlElement& element, int restoreMode) override;

    /** A missing "colour" gives transparent black. */
    void readXmlAttributes (const juce::XmlElement& element, int restoreMode, core::TarqHistory* history) override;

private:
    juce::WeakReference<Analyser> analyser;
    juce::Colour colour { 0xff000000 };

    JUCE_DECLARE_WEAK_REFERENCEABLE (AnalyserChannel)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AnalyserChannel)
};

/** The base of the analysers: a list of channels with the settings they are measured with and
    the name they show, which is the instance name both taps of an EQ instance share (the name
    source), or the analyser's own name while that is gone.

    XML: "instanceName" (the name source's text), then one element per channel.

    Threading: [message thread].
*/
class Analyser : public routing::TypedAudioItemList<AnalyserChannel>,
                 public core::SimpleNamableObject
{
    TARQ_XMLABLE (Analyser)

public:
    explicit Analyser (AnalyserSettings* settings);
    ~Analyser() override;

    /** The settings while they live, else null. */
    AnalyserSettings* getSettings() const;

    /** The name source while it lives, else the analyser itself. */
    core::NamableObject& getNameSource();
    void setNameSource (core::NamableObject* source);

    /** A new, unbound reference of the analyser's kind. */
    virtual std::unique_ptr<AnalyserReference> createReference() = 0;

    /** The client that draws a channel for a reference, or null. */
    virtual std::unique_ptr<AnalyzerClient> createClient (int channel, AnalyserReference* reference) = 0;

    /** The settings' release^0.1 (1 without settings). */
    virtual double getReleaseFactor() const;

    virtual juce::Colour getChannelColour (int index) const = 0;

    /** The number of channel items. */
    virtual int getNumChannels() const                  { return getNumItems(); }

    /** A channel of this analyser. */
    std::unique_ptr<routing::AudioItem> createItem (const juce::XmlElement* element) override;

    void writeXmlAttributes (juce::XmlElement& element, int restoreMode) override;

    /** Under the XML lock: the name source takes "instanceName", then the channels are read
        again. */
    void readXmlAttributes (const juce::XmlElement& element, int restoreMode, core::TarqHistory* history) override;

protected:
    /** The channel the list makes. */
    virtual std::unique_ptr<AnalyserChannel> makeChannel();

private:
    juce::WeakReference<AnalyserSettings> settings;
    juce::WeakReference<core::NamableObject> nameSource;
    juce::CriticalSection xmlLock;

    JUCE_DECLARE_WEAK_REFERENCEABLE (Analyser)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Analyser)
};

/** The analysers of one tap position across the EQ instances of the process, so that a view can
    offer the others as references. It does not own them. [message thread] */
class AnalyzerList : public juce::ChangeBroadcaster,
                     public juce::DeletedAtShutdown
{
public:
    AnalyzerList() = default;
    ~AnalyzerList() override;

    /** Lists the analyser once; one whose id a listed analyser has gets a fresh id first. Sends
        the change message. */
    void addAnalyser (Analyser* analyser);

    /** Removes it; sends the change message. */
    void removeAnalyser (Analyser* analyser);

    Analyser* getAnalyser (int index) const         { return analysers[index]; }
    int getNumAnalysers() const                     { return analysers.size(); }
    bool contains (const Analyser* analyser) const  { return analysers.contains (const_cast<Analyser*> (analyser)); }

private:
    juce::Array<Analyser*> analysers;

    JUCE_DECLARE_WEAK_REFERENCEABLE (AnalyzerList)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AnalyzerList)
};

/** The analyser list of a tap position: one per key in the process, made on first request and
    again when the previous one has gone. [message thread] */
AnalyzerList& getAnalyzerList (const juce::String& key);

} // namespace tarq::eq
