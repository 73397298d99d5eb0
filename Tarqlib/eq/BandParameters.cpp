// SPDX-License-Identifier: GPL-3.0-or-later
#include "BandParameters.h"

#include "Tarqlib/eq/BiquadPeakEQCoeffs.h"

#include "Tarqlib/core/NumberText.h"
#include "Tarqlib/core/UndoableParameterChange.h"
#include "Tarqlib/core/TarqHistory.h"
#include "Tarqlib/gui/UserChoices.h"

#include <cmath>
#include <mutex>

namespace tarq::eq
{

//==============================================================================
BandTypeParameter::BandTypeParameter (BiquadPeakEQCoeffs* owner)
    : SimpleParameter ("type", 0.0, 10.0, 0.0)
{
    setDisplayText ("type");

    struct Entry { int value; const char* text; const char* icon; };

    for (auto e : { Entry { peak, "peak", "pk" }, Entry { lowShelf, "low shelf", "ls" },
                    Entry { highShelf, "high shelf", "hs" }, Entry { bandPass, "band pass", "bp" },
                    Entry { lowPass, "low pass", "lp" }, Entry { highPass, "high pass", "hp" },
                    Entry { highPass18, "high pass (18db)", "hp" }, Entry { highPass6, "high pass (6db)", "hp" },
                    Entry { lowPass6, "low pass (6db)", "lp" }, Entry { notch, "notch", "nt" },
                    Entry { gainOnly, "gain", "volume" } })
        addOption (e.text, (double) e.value, e.icon);

    if (owner != nullptr)
        setRecalculator (owner);
}

BandTypeParameter& BandTypeParameter::getInstance()
{
    static std::mutex creation;
    static std::unique_ptr<BandTypeParameter> instance;
    const std::lock_guard<std::mutex> lock (creation);

    if (instance == nullptr)
        instance = std::make_unique<BandTypeParameter>();

    return *instance;
}

void BandTypeParameter::showBandTypeMenu (std::function<void (int)> onChosen)
{
    juce::PopupMenu menu;
    auto& shared = getInstance();
    shared.fillOptionsMenu (menu, 0);

    gui::UserChoices::getCurrent().showMenu (menu, [onChosen] (int itemId)
    {
        auto& options = getInstance().getOptions();
        const int index = itemId - 1;

        if (onChosen != nullptr)
            onChosen (index >= 0 && index < options.size() ? (int) options.getUnchecked (index)->getValue() : -1);
    });
}

//==============================================================================
BiquadGainParameter::BiquadGainParameter (BiquadPeakEQCoeffs& ownerToUse)
    : DBParameter ("gain", -1.0, 1.0, 0.0),
      owner (ownerToUse)
{
    setStyleName ("eqGain");
    setDisplayText ("gain");
    setRecalculator (&owner);
}

juce::String BiquadGainParameter::getTextForValue (const core::Parameter&)
{
    return core::toFixedText (owner.getGainDb(), 2) + "db";
}

double BiquadGainParameter::getValueForText (const core::Parameter& parameter, const juce::String& text)
{
    const auto number = readLeadingNumber (text);
    const double range = owner.getGainRangeDb();

    if (! number.has_value() || ! (range > 0.0))
        return parameter.getValue();

    return *number / range;
}

//==============================================================================
BiquadFrequencyParameter::BiquadFrequencyParameter (BiquadPeakEQCoeffs& ownerToUse)
    : SimpleParameter ("freq", 0.0, 1.0, 0.5),
      owner (ownerToUse)
{
    setStyleName ("eqFreq");
    setDisplayText ("frequency");
    updateAudioValue (getValue());
    setRecalculator (&owner);
}

double BiquadFrequencyParameter::getRatio() const
{
    return getMaxFrequency() / getMinFrequency();
}

double BiquadFrequencyParameter::getMinFrequency() const     { return owner.getMinFrequency(); }
double BiquadFrequencyParameter::getMaxFrequency() const     { return owner.getMaxFrequency(); }

double BiquadFrequencyParameter::getFrequencyHz() const
{
    return getMinFrequency() * std::pow (getRatio(), getValue());
}

double BiquadFrequencyParameter::frequencyToValue (double hz) const
{
    const double logRatio = std::log (getRatio());
    const double position = std::log (getRatio() * hz / getMaxFrequency()) / logRatio;
    return std::isfinite (position) ? position : getValue();
}

void BiquadFrequencyParameter::prepareToPlay (double newSampleRate, int)
{
    sampleRate = newSampleRate;
    updateAudioValue (getValue());

    if (getNumListeners() > 0)
        sendChangeMessage();
}

void BiquadFrequencyParameter::updateAudioValue (double newValue)
{
    SimpleParameter::updateAudioValue (newValue);
    const double ratio = getRatio();
    w0 = 2.0 * juce::MathConstants<double>::pi * getMaxFrequency() * std::pow (ratio, getValue()) / ratio / sampleRate;
}

juce::String BiquadFrequencyParameter::getTextForValue (const core::Parameter&)
{
    return core::toFixedText (getFrequencyHz(), 2) + "hz";
}

double BiquadFrequencyParameter::getValueForText (const core::Parameter&, const juce::String& text)
{
    if (const auto hz = readLeadingNumber (text))
        return frequencyToValue (*hz);

    return getValue();
}

std::unique_ptr<juce::XmlElement> BiquadFrequencyParameter::createParameterXml (const juce::String& suffix, int restoreMode)
{
    auto element = SimpleParameter::createParameterXml (suffix, restoreMode);
    element->setAttribute ("absolute", "1");
    element->setAttribute ("value", core::toStoredText (getFrequencyHz()));
    element->setAttribute ("position", core::toStoredText (getValue()));
    return element;
}

void BiquadFrequencyParameter::writeXmlAttributes (juce::XmlElement& element, int restoreMode)
{
    SimpleParameter::writeXmlAttributes (element, restoreMode);
    element.setAttribute ("absolute", "1");
    element.setAttribute ("value", core::toStoredText (getFrequencyHz()));
    element.setAttribute ("position", core::toStoredText (getValue()));
}

std::optional<double> BiquadFrequencyParameter::readPosition (const juce::XmlElement& element) const
{
    if (! element.getBoolAttribute ("absolute"))
        return {};

    const double hz = element.hasAttribute ("value") ? element.getDoubleAttribute ("value") : getFrequencyHz();

    if (! std::isfinite (hz))
        return getValue();

    // The stored position as well, when it means the stored frequency on this range: a
    // position turned into Hz and back may differ in its last bit.
    if (element.hasAttribute ("position") && element.hasAttribute ("value"))
    {
        const double position = element.getDoubleAttribute ("position");

        if (std::isfinite (position)
            && core::toStoredText (getMinFrequency() * std::pow (getRatio(), position)) == element.getStringAttribute ("value"))
            return position;
    }

    return frequencyToValue (hz);
}

void BiquadFrequencyParameter::restoreParameterXml (const juce::XmlElement& xml, int restoreMode,
                                                    core::TarqHistory* history, const juce::String& suffix)
{
    const auto* element = findParameterXml (xml, suffix);

    if (element == nullptr || isLocked())
        return;

    if (const auto position = readPosition (*element))
    {
        // The connections come with the usual restore; the value is the stored frequency.
        juce::XmlElement withPosition (*element);
        withPosition.removeAttribute (getName() + suffix);
        withPosition.setAttribute ("value", core::toStoredText (*position));
        SimpleParameter::restoreParameterXml (withPosition, restoreMode, history, suffix);
        return;
    }

    SimpleParameter::restoreParameterXml (xml, restoreMode, history, suffix);
}

void BiquadFrequencyParameter::readXmlAttributes (const juce::XmlElement& element, int restoreMode,
                                                  core::TarqHistory* history)
{
    if (const auto position = readPosition (element))
    {
        juce::XmlElement withPosition (element);
        withPosition.setAttribute ("value", core::toStoredText (*position));
        SimpleParameter::readXmlAttributes (withPosition, restoreMode, history);
        return;
    }

    SimpleParameter::readXmlAttributes (element, restoreMode, history);
}

//==============================================================================
BiquadWidthParameter::BiquadWidthParameter (BiquadPeakEQCoeffs* owner)
    : SimpleParameter ("Q", -2.0, 2.0, 0.0)
{
    setStyleName ("q");
    setDisplayText ("Q");
    setTextReader (this);
    setValueForId (0, 50.0);
    updateAudioValue (getValue());

    if (owner != nullptr)
        setRecalculator (owner);
}

void BiquadWidthParameter::setQDirect (double newQ)
{
    q = newQ;

    if (getNumListeners() > 0)
        sendChangeMessage();
}

void BiquadWidthParameter::updateAudioValue (double newValue)
{
    SimpleParameter::updateAudioValue (newValue);
    q = std::pow (0.1, getValue());
}

juce::String BiquadWidthParameter::getTextForValue (const core::Parameter&)
{
    return core::toFixedText (q, 2);
}

double BiquadWidthParameter::getValueForText (const core::Parameter& parameter, const juce::String& text)
{
    if (const auto typed = readLeadingNumber (text))
        return std::log (juce::jlimit (0.01, 100.0, *typed)) / std::log (0.1);

    return parameter.getValue();
}

} // namespace tarq::eq
