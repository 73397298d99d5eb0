// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/core/DBParameter.h"
#include "Tarqlib/core/SimpleParameter.h"

#include <functional>

namespace tarq::eq
{

class BiquadPeakEQCoeffs;

/** The band type "type" (0 to 10) with its eleven options in menu order. Band-type menus show
    the options of one shared instance without owner. [message thread] */
class BandTypeParameter : public core::SimpleParameter
{
public:
    explicit BandTypeParameter (BiquadPeakEQCoeffs* owner = nullptr);

    /** The shared instance, made on first use under a lock. */
    static BandTypeParameter& getInstance();

    /** Shows the band types through the user-choice service; onChosen receives the chosen
        type's value, or -1 when the menu was dismissed. */
    static void showBandTypeMenu (std::function<void (int type)> onChosen);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BandTypeParameter)
};

/** The band gain "gain" as a proportion -1 .. +1 of the owner's dB range; its text is the gain
    in dB ("-7.50db"). [message thread] */
class BiquadGainParameter : public core::DBParameter
{
public:
    explicit BiquadGainParameter (BiquadPeakEQCoeffs& owner);

    juce::String getTextForValue (const core::Parameter& parameter) override;

    /** A typed number is a gain in dB. */
    double getValueForText (const core::Parameter& parameter, const juce::String& text) override;

private:
    BiquadPeakEQCoeffs& owner;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BiquadGainParameter)
};

/** The band frequency "freq": a position 0 .. 1 on a logarithmic scale over the owner's range,
    with the angular frequency w0 for the prepared rate. Its text and typed input are in Hz, and
    its XML also stores the frequency in Hz ("absolute" "1", "value"), and the position, which
    a restore on the same range takes so that a round trip is exact. [message thread] */
class BiquadFrequencyParameter : public core::SimpleParameter
{
    TARQ_XMLABLE (BiquadFrequencyParameter)

public:
    explicit BiquadFrequencyParameter (BiquadPeakEQCoeffs& owner);

    /** max / min frequency of the owner. */
    virtual double getRatio() const;
    virtual double getMinFrequency() const;
    virtual double getMaxFrequency() const;

    /** min x ratio^value. */
    virtual double getFrequencyHz() const;

    /** The position of a frequency: log of hz / min to the base ratio. Where the range is one
        frequency every position means it, so the current value is kept. */
    double frequencyToValue (double hz) const;

    /** Stores the rate and recomputes w0. */
    void prepareToPlay (double sampleRate, int blockSize) override;

    double getSampleRate() const noexcept           { return sampleRate; }

    /** 2 pi f / rate; not finite before the first prepareToPlay(). */
    double getW0() const noexcept                   { return w0; }

    void updateAudioValue (double newValue) override;

    juce::String getTextForValue (const core::Parameter& parameter) override;
    double getValueForText (const core::Parameter& parameter, const juce::String& text) override;

    std::unique_ptr<juce::XmlElement> createParameterXml (const juce::String& suffix, int restoreMode) override;
    void restoreParameterXml (const juce::XmlElement& xml, int restoreMode, core::TarqHistory* history,
                              const juce::String& suffix = {}) override;
    void writeXmlAttributes (juce::XmlElement& element, int restoreMode) override;
    void readXmlAttributes (const juce::XmlElement& element, int restoreMode, core::TarqHistory* history) override;

private:
    /** The position that an element stores: the frequency in Hz when "absolute" is set. */
    std::optional<double> readPosition (const juce::XmlElement& element) const;

    BiquadPeakEQCoeffs& owner;
    double sampleRate = 0.0;
    double w0 = 0.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BiquadFrequencyParameter)
};

/** The band width "Q": w from -2 to +2 with Q = 0.1^w; its text and typed input are Q.
    [message thread] */
class BiquadWidthParameter : public core::SimpleParameter
{
public:
    explicit BiquadWidthParameter (BiquadPeakEQCoeffs* owner = nullptr);

    double getQ() const noexcept                    { return q; }

    /** Sets the Q without changing the value (owners that drive bands with a fixed Q). */
    void setQDirect (double newQ);

    void updateAudioValue (double newValue) override;

    juce::String getTextForValue (const core::Parameter& parameter) override;

    /** A typed Q, clamped to 0.01 .. 100, becomes ln Q / ln 0.1. */
    double getValueForText (const core::Parameter& parameter, const juce::String& text) override;

private:
    double q = 1.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BiquadWidthParameter)
};

} // namespace tarq::eq
