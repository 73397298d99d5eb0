// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/eq/AnalyserReferences.h"
#include "Tarqlib/eq/StereoAnalyzer.h"

#include "Tarqlib/frame/PropertySource.h"
#include "Tarqlib/library/ManagedFile.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>

namespace tarq::eq
{

/** One analyser tap of an EQ instance ("pre" before the EQ, "post" after it): its stereo
    analyser, listed in the process-wide analyser list of its name, the references its view
    draws, and a background image path.

    Threading: push() [audio thread] converts into a buffer sized in prepare() and pushes into the
    analyser, which only tries its ring's lock: it allocates nothing and never waits. Everything
    else [message thread].
*/
class zarnoview : public core::XmlAble,
                  public frame::PropertySource
{
    TARQ_XMLABLE (zarnoview)

public:
    zarnoview (const juce::String& name, zarnoviewSettings& settings);
    ~zarnoview() override;

    /** Sizes the conversion buffer for blocks of up to maxBlockFrames. [message thread] */
    void prepare (int maxBlockFrames);

    /** Frames as they are (right lane first). [audio thread] */
    void push (const routing::SSE2Frame* frames, int numFrames) noexcept;

    /** Float channels: channel 1 into the first lane, channel 0 into the second; a mono buffer
        gives equal lanes. Blocks longer than prepared are pushed in parts. [audio thread] */
    void push (const juce::AudioBuffer<float>& buffer, int startSample, int numSamples, float gain = 1.0f) noexcept;

    /** Pushes so far: a read-only count for tests. [any thread] */
    int getPushCount() const noexcept                       { return pushes.load(); }

    /** The rate of the shared settings and of the analyser. */
    void setSampleRate (double sampleRate);

    StereoAnalyzer& getAnalyser() noexcept                  { return *analyser; }
    AnalyserReferences& getReferences() noexcept            { return *references; }
    library::ManagedFile& getBackgroundImage() noexcept         { return *backgroundImage; }

    /** The instance name the analyser shows, or null when it is gone. */
    core::NamableObject* getInstanceName() const;

    juce::String getXmlTagPrefix() const override           { return tapName; }

    /** The tap's window content, from the maker the editors installed (ViewMaker<zarnoview>);
        null without one. */
    std::unique_ptr<juce::Component> createEditor();

    /** The coloured object the tap's curves take their colour from (the EQ instance that owns
        the tap), held weakly; null when none was given or it has gone. */
    void setOwnerColour (core::SimpleColorableObject* owner)    { ownerColourRef = owner; }
    core::SimpleColorableObject* getOwnerColour() const
    {
        return dynamic_cast<core::SimpleColorableObject*> (ownerColourRef.get());
    }

    /** The settings the tap's analyser measures with, or null once they are gone. */
    AnalyserSettings* getSettings() const                   { return settings.get(); }

    /** One row: the shared settings' refresh rate. */
    juce::Array<juce::PropertyComponent*> getPropertyComponents() override;

    void writeXmlAttributes (juce::XmlElement& element, int restoreMode) override;
    void readXmlAttributes (const juce::XmlElement& element, int restoreMode, core::TarqHistory* history) override;

private:
    const juce::String tapName;
    std::unique_ptr<library::ManagedFile> backgroundImage;
    juce::WeakReference<AnalyserSettings> settings;
    juce::WeakReference<core::ColorableObject> ownerColourRef;
    juce::WeakReference<AnalyzerList> analyserList;
    std::unique_ptr<StereoAnalyzer> analyser;
    std::unique_ptr<AnalyserReferences> references;
    juce::WeakReference<core::NamableObject> instanceName;
    routing::SSE2Buffer conversion;         // sized in prepare() [audio thread]
    std::atomic<int> pushes { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (zarnoview)
};

/** The two taps of an EQ instance and the settings they share. Its element ("zarnoviewio")
    holds the settings' element and the "pre" and "post" taps. [message thread] */
class zarnoviewIO : public core::XmlAble,
                    public frame::PropertySource
{
    TARQ_XMLABLE (zarnoviewIO)

public:
    zarnoviewIO();
    ~zarnoviewIO() override;

    zarnoviewSettings& getSettings() noexcept               { return *settings; }
    zarnoview& getInputTap() noexcept                       { return *input; }
    zarnoview& getOutputTap() noexcept                      { return *output; }

    /** Both taps take their curves' colour from the owner (held weakly). */
    void setOwnerColour (core::SimpleColorableObject* owner)
    {
        input->setOwnerColour (owner);
        output->setOwnerColour (owner);
    }

    /** Both taps for blocks of up to maxBlockFrames, and the rate. */
    void prepare (double sampleRate, int maxBlockFrames);

    /** Both taps' window content, from the maker the editors installed (ViewMaker<zarnoviewIO>);
        null without one. */
    std::unique_ptr<juce::Component> createEditor();

    /** The analyser settings' rows. */
    juce::Array<juce::PropertyComponent*> getPropertyComponents() override;

    void writeXmlAttributes (juce::XmlElement& element, int restoreMode) override;
    void readXmlAttributes (const juce::XmlElement& element, int restoreMode, core::TarqHistory* history) override;

private:
    std::unique_ptr<zarnoviewSettings> settings;
    std::unique_ptr<zarnoview> output;
    std::unique_ptr<zarnoview> input;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (zarnoviewIO)
};

} // namespace tarq::eq
