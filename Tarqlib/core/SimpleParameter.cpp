// SPDX-License-Identifier: GPL-3.0-or-later
#include "SimpleParameter.h"

#include "NumberText.h"

#include <cmath>

namespace tarq::core
{

// Keeps a parameter's limits and default, rounds what it stores when integer-valued, and turns
// typed text into a value. Two tables of step counts, one for dragging and one for the wheel, feed
// getStepSize, which answers a fraction of the range. Only the drag table travels through XML. The
// limits are set before the constructor calls setValue, because the starting value is clamped to
// them.
SimpleParameter::SimpleParameter (const juce::String& name, double minimumValue, double maximumValue, double defaultToUse)
    : Parameter (name),
      defaultValue (defaultToUse),
      minimum (minimumValue),
      maximum (maximumValue)
{
    setTextReader (this);
    setValue (defaultToUse, nullptr);
}

SimpleParameter::~SimpleParameter()
{
    dragStepTable.clear();
    wheelStepTable.clear();
}

void SimpleParameter::updateAudioValue (double x)
{
    // Rounding comes first so that the stored value and the audio copy agree: 2.5 becomes 2 in
    // both, 3.5 becomes 4.
    if (integer)
        x = roundToEven (x);

    storeValue (x);
    Parameter::updateAudioValue (x);
}

Parameter::AudioMapping SimpleParameter::getAudioMapping() const
{
    auto mapping = Parameter::getAudioMapping();
    mapping.wholeNumbers = integer;
    return mapping;
}

double SimpleParameter::getStepSize (int modifierFlags, bool forWheel) const
{
    const auto& table = forWheel ? wheelStepTable : dragStepTable;
    const auto found = table.find (modifierFlags);
    const double count = found != table.end() ? found->second : 0.0;

    // A stored count of 0 is treated like a missing entry, which also avoids dividing by zero. A
    // count of 200 gives 0.005.
    if (count != 0.0)
        return 1.0 / count;

    double divisions = 500.0;

    if (forWheel)
    {
        // The count for flags 0 also serves wheel flags without their own entry: with 24 stored,
        // Shift alone gives 1/240.
        const auto plain = wheelStepTable.find (0);

        if (plain != wheelStepTable.end() && plain->second != 0.0)
        {
            divisions = plain->second;
        }
        else
        {
            divisions = getRange();

            // A range of 1 gives 100 divisions, a step of 0.01; a range of 10 gives a step of 0.1.
            if (divisions <= 2.0)
                divisions *= 100.0;
        }
    }

    // Testing single bits ignores the mouse-button bits: dragging with flags 16 gives 1/500, with
    // 17 (Shift added) 1/5000.
    if ((modifierFlags & (1 | 2 | 4)) != 0)
        divisions *= 10.0;

    return 1.0 / divisions;
}

void SimpleParameter::setStepCount (int modifierFlags, double count)
{
    wheelStepTable[modifierFlags] = count;
}

double SimpleParameter::getValueForId (int modifierFlags) const
{
    const auto found = dragStepTable.find (modifierFlags);
    return found != dragStepTable.end() ? found->second : 0.0;
}

juce::XmlElement* SimpleParameter::addParameterXml (juce::XmlElement& parent, int restoreMode, const juce::String& suffix)
{
    auto* element = Parameter::addParameterXml (parent, restoreMode, suffix);

    // These go into the parent, beside the returned element, so restoring needs that same parent
    // as its xml.
    for (const auto& [flags, count] : dragStepTable)
    {
        auto* step = parent.createNewChildElement ("stepsize");
        step->setAttribute ("flags", juce::String (flags));
        step->setAttribute ("value", toStoredText (count));
    }

    return element;
}

void SimpleParameter::restoreParameterXml (const juce::XmlElement& xml, int restoreMode, TarqHistory* history, const juce::String& suffix)
{
    Parameter::restoreParameterXml (xml, restoreMode, history, suffix);

    for (auto* child : xml.getChildIterator())
    {
        if (! child->getTagName().equalsIgnoreCase ("stepsize"))
            continue;

        // A missing value reads as 0, which is stored and sends getStepSize back to its defaults.
        const auto count = child->getDoubleAttribute ("value", 0.0);

        if (std::isfinite (count))
            dragStepTable[child->getIntAttribute ("flags", 0)] = count;
    }
}

std::unique_ptr<juce::Component> SimpleParameter::createCustomEditor()
{
    return {};
}

juce::String SimpleParameter::getIconName() const
{
    const auto& own = getOwnIconName();
    return own.isNotEmpty() ? own : getDefaultIconName();
}

double SimpleParameter::getValueForText (const Parameter& parameter, const juce::String& text)
{
    double result = parameter.getValue();

    if (getNumOptions() == 0)
        return readLeadingNumber (text).value_or (result);

    // There is no early exit, so the last of several equal names wins. Case matters.
    for (auto* option : getOptions())
        if (option->getName() == text)
            result = option->getValue();

    return result;
}

void SimpleParameter::setStyleName (const juce::String& name)
{
    styleName = name;
    sendChangeMessage();
}

//==============================================================================
OnOffParameter::OnOffParameter (const juce::String& name, bool on)
    : SimpleParameter (name, 0.0, 1.0, on ? 1.0 : 0.0)
{
    // With these options present, typed text must be one of the names: "1" matches neither and
    // leaves the value unchanged.
    addOption ("off", 0.0);
    addOption ("on", 1.0);
}

} // namespace tarq::core
