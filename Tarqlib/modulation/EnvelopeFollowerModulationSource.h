// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "NamedSourceFactory.h"
#include "OwnedModulationSourceList.h"

#include "Tarqlib/core/DBParameter.h"
#include "Tarqlib/core/PercentageParameter.h"
#include "Tarqlib/core/TargetChannelParameter.h"

#include <atomic>

namespace tarq::modulation
{

/** The settings of an audio envelope follower as a modulation source: attack and release times,
    a gain and a channel choice, with the one-pole coefficients they give. No audio reaches a
    follower in this system and nothing renders it: its connections receive no values and leave
    their targets as they are.

    Threading: [message thread]; nothing of it runs on the audio thread. */
class EnvelopeFollowerModulationSource : public ModulationSource,
                                         public core::ParamaterRecalculator
{
    TARQ_XMLABLE (EnvelopeFollowerModulationSource)

public:
    EnvelopeFollowerModulationSource();
    ~EnvelopeFollowerModulationSource() override;

    core::PercentageParameter& getAttackParameter() noexcept    { return attack; }
    core::PercentageParameter& getReleaseParameter() noexcept   { return release; }
    core::DBParameter& getGainParameter() noexcept              { return gain; }
    core::TargetChannelParameter& getChannelParameter() noexcept{ return channel; }

    /** 1 - e^(-1 / (t^2 x rate)): one-pole smoothing with a time constant of t^2 seconds. */
    double getAttackCoefficient() const noexcept    { return attackCoefficient.load (std::memory_order_relaxed); }
    double getReleaseCoefficient() const noexcept   { return releaseCoefficient.load (std::memory_order_relaxed); }

    /** Stores the rate and works the coefficients out; the output buffers stay empty. */
    void prepareToPlay (double sampleRate, int blockSize) override;

    /** A plain connection; the target index is not stored. */
    std::unique_ptr<ModulationConnection> createConnection (ModulationTarget& target, int targetIndex) override;

    void recalculate (core::Parameter* parameter) override;

    juce::String getIconName() const override       { return "envelopefollower"; }

    /** "gain", "attack" and "release" as parameter elements, then the source attributes; the
        channel is not stored. */
    void writeXmlAttributes (juce::XmlElement& element, int restoreMode) override;
    void readXmlAttributes (const juce::XmlElement& element, int restoreMode, core::TarqHistory* history) override;

private:
    static double coefficientFor (double t, double rate) noexcept;

    core::PercentageParameter attack { "attack", 0.01, 0.0, 1.0 };
    core::PercentageParameter release { "release", 0.2, 0.0, 3.0 };
    core::DBParameter gain { "gain", -48.0, 48.0, 0.0 };
    core::TargetChannelParameter channel;
    double sampleRate = 44100.0;
    std::atomic<double> attackCoefficient { 0.0 };
    std::atomic<double> releaseCoefficient { 0.0 };
    double state[2] = { 0.0, 0.0 };

    JUCE_DECLARE_WEAK_REFERENCEABLE (EnvelopeFollowerModulationSource)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EnvelopeFollowerModulationSource)
};

/** The instrument's envelope followers; both the list and its "create new source" entry are
    named "input". */
class EnvelopeFollowerModulationSourceList : public OwnedModulationSourceList
{
    TARQ_XMLABLE (EnvelopeFollowerModulationSourceList)

public:
    EnvelopeFollowerModulationSourceList();
    ~EnvelopeFollowerModulationSourceList() override;

    std::unique_ptr<routing::AudioItem> createItem (const juce::XmlElement* element) override;

    /** Only "envelopefollowermodulationsource" elements make a follower. */
    ModulationSource* createSourceFromXml (const juce::XmlElement& element, core::TarqHistory* history) override;

    juce::String getIconName() const override       { return "envelopefollower"; }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EnvelopeFollowerModulationSourceList)
};

} // namespace tarq::modulation
