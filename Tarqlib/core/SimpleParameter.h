// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Parameter.h"

#include <map>

namespace tarq::core
{

/** The concrete parameter that almost every owner creates: it stores its own minimum, maximum
    and default, may be integer-valued, reads typed text through its options, and carries the
    drag and wheel step tables that the parameter widget uses.

    The step tables are keyed by the whole modifier-flags word of a mouse event (1 Shift, 2 Ctrl,
    4 Alt, plus the mouse-button bits, 16 for the left button, set while dragging) and hold step
    counts per range. The drag table is filled only from "stepsize" elements, the wheel table
    only by setStepCount(). [message thread]
*/
class SimpleParameter : public ParameterTextReader,
                        public Parameter
{
public:
    /** The value starts at the default clamped to the range. */
    SimpleParameter (const juce::String& name, double minimum, double maximum, double defaultValue);
    ~SimpleParameter() override;

    double getMinimum() const override          { return minimum; }
    double getMaximum() const override          { return maximum; }
    double getDefaultValue() const override     { return defaultValue; }

    /** Store the number only: no change message, the current value is not clamped again. */
    void setMinimum (double newMinimum)         { minimum = newMinimum; }
    void setMaximum (double newMaximum)         { maximum = newMaximum; }
    void setDefaultValue (double newDefault)    { defaultValue = newDefault; }

    /** Integer parameters store whole values (halves to the even neighbour). */
    void setInteger (bool shouldBeInteger)      { integer = shouldBeInteger; }
    bool isInteger() const noexcept             { return integer; }

    /** Rounds integer values, stores the value again and sets the audio copy. */
    void updateAudioValue (double newValue) override;

    /** Whole numbers for an integer parameter. */
    AudioMapping getAudioMapping() const override;

    /** See the class comment: 1 / the table's count for the flags when it has one; otherwise a
        drag pixel is 1/500 of the range and a wheel notch one unit of a range wider than 2 (or a
        hundredth of a range of 2 or less, or the wheel count for flags 0); Shift, Ctrl or Alt
        make either ten times finer. */
    double getStepSize (int modifierFlags, bool forWheel) const override;

    /** Sets the wheel step count for the modifier flags. */
    virtual void setStepCount (int modifierFlags, double count);

    /** The drag step count stored for the modifier flags (0 when none), as sliders read it. */
    double getValueForId (int modifierFlags) const;
    void setValueForId (int modifierFlags, double count)   { dragStepTable[modifierFlags] = count; }

    /** Appends the "parameter" element, then one "stepsize" sibling per drag-table entry. */
    juce::XmlElement* addParameterXml (juce::XmlElement& parent, int restoreMode, const juce::String& suffix = {}) override;

    /** Restores the "parameter" element, then reads every "stepsize" child of xml into the drag
        table, whatever the restore did (also while locked). Entries are added or replaced, never
        removed; counts that are not finite numbers are skipped. */
    void restoreParameterXml (const juce::XmlElement& xml, int restoreMode, TarqHistory* history, const juce::String& suffix = {}) override;

    std::unique_ptr<juce::Component> createCustomEditor() override;

    /** The own icon id when it is set, else the icon of the current option. */
    juce::String getIconName() const override;

    /** With options: the value of the last option named exactly the text, else the current
        value. Without options: the text's leading number, or the current value when the text
        does not start with a finite number. */
    double getValueForText (const Parameter& parameter, const juce::String& text) override;

    /** Which look parameter widgets use; sends a change message. */
    void setStyleName (const juce::String& name);
    const juce::String& getStyleName() const noexcept   { return styleName; }

private:
    std::map<int, double> dragStepTable;
    std::map<int, double> wheelStepTable;
    bool integer = false;
    double defaultValue;
    double minimum;
    double maximum;
    juce::String styleName;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SimpleParameter)
};

/** The two-state switch: range 0..1 with the options "off" (0) and "on" (1). */
class OnOffParameter : public SimpleParameter
{
public:
    OnOffParameter (const juce::String& name, bool on);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OnOffParameter)
};

} // namespace tarq::core
