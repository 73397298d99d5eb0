// SPDX-License-Identifier: GPL-3.0-or-later
#include "ParameterWidgets.h"

#include "HistorySource.h"
#include "LockSource.h"
#include "Parameter.h"
#include "TarqHistory.h"

namespace tarq::core
{

namespace
{
    // Makes parameter widgets through a replaceable factory and implements the plain slider used
    // otherwise. A user's move reaches the parameter through valueChanged, and the parameter's
    // change messages come back through updateFromParameter. The updating flag keeps that return
    // path from writing to the parameter again.
    ParameterWidgets::Factory& installedFactory()
    {
        // A function-local static is constructed on first use, so the order of static
        // initialisation does not matter to callers.
        static ParameterWidgets::Factory factory;
        return factory;
    }
}

void ParameterWidgets::setFactory (Factory factory)
{
    installedFactory() = std::move (factory);
}

std::unique_ptr<juce::Component> ParameterWidgets::create (Parameter* parameter, const juce::String& label, Kind kind)
{
    // An empty factory, or one that returns null for this request, falls through to the plain
    // slider, so callers may dereference the result.
    if (auto& factory = installedFactory())
        if (auto widget = factory (parameter, label, kind))
            return widget;

    return std::make_unique<PlainParameterSlider> (parameter, label);
}

//==============================================================================
PlainParameterSlider::PlainParameterSlider (Parameter* parameterToShow, const juce::String& labelToUse)
    : juce::Slider (juce::Slider::LinearBar, juce::Slider::TextBoxLeft),
      parameter (parameterToShow), label (labelToUse)
{
    setTextBoxIsEditable (true);

    if (parameterToShow == nullptr)
    {
        setEnabled (false);
        return;
    }

    parameterToShow->addChangeListener (this);
    setComponentID (parameterToShow->getTranslationKey());
    updateFromParameter();
}

PlainParameterSlider::~PlainParameterSlider()
{
    if (auto* p = parameter.get())
        p->removeChangeListener (this);
}

Parameter* PlainParameterSlider::getParameter() const
{
    return parameter.get();
}

juce::String PlainParameterSlider::getLabel() const
{
    if (label.isNotEmpty())
        return label;

    if (auto* p = parameter.get())
        return p->getDisplayName();

    return {};
}

// The argument is ignored: the text describes the parameter's stored value, not the slider
// position being formatted.
juce::String PlainParameterSlider::getTextFromValue (double)
{
    if (auto* p = parameter.get())
        return p->getValueText();

    return {};
}

double PlainParameterSlider::getValueFromText (const juce::String& text)
{
    if (auto* p = parameter.get())
        if (auto* reader = p->getTextReader())
            return reader->getValueForText (*p, text);

    return text.getDoubleValue();
}

void PlainParameterSlider::valueChanged()
{
    auto* p = parameter.get();

    if (updating || p == nullptr)
        return;

    // The lock is looked up on every change, as it depends on where the slider sits, and is held
    // while the value is written.
    const juce::ScopedLock sl (LockSource::findLock (*this));
    p->setValue (getValue());
}

void PlainParameterSlider::startedDragging()
{
    if (auto* p = parameter.get())
    {
        // Runs before the drag moves the value; stoppedDragging later records the step in the
        // history found from the same slider.
        HistorySource::beginNewTransaction (p->getChangeName(), this);
        p->updateNormalisedValue();
    }
}

void PlainParameterSlider::stoppedDragging()
{
    if (auto* p = parameter.get())
        p->recordUndoStep (HistorySource::findHistory (this));
}

void PlainParameterSlider::changeListenerCallback (juce::ChangeBroadcaster*)
{
    updateFromParameter();
}

void PlainParameterSlider::updateFromParameter()
{
    auto* p = parameter.get();

    if (p == nullptr)
    {
        setEnabled (false);
        return;
    }

    const juce::ScopedValueSetter<bool> guard (updating, true);
    const auto minimum = p->getMinimum();
    const auto maximum = p->getMaximum();

    // Options become evenly spaced steps: three options over 0 to 1 give 1 / 2 = 0.5. With fewer
    // than two the slider is continuous. An empty or reversed range leaves the previous one in
    // place.
    if (maximum > minimum)
        setRange (minimum, maximum, p->getNumOptions() > 1 ? (maximum - minimum) / (p->getNumOptions() - 1) : 0.0);

    setValue (p->getValue(), juce::dontSendNotification);
    setEnabled (! p->getIndicatorFlag());
    // Setting an unchanged number does not refresh the text box, yet the parameter's text may
    // differ, so it is asked for again.
    updateText();
}

} // namespace tarq::core
