// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_events/juce_events.h>

namespace tarq::eq
{

/** A logarithmic frequency axis (its top frequency, the ratio of top to bottom, the decibel
    span of its vertical axis) and the grid frequencies that views label on it.

    The grid frequencies come from the frequency-list file "frequency lists/default.xml" in the
    user data folder, read once at construction: an element "frequencys" (the root, or a child
    of the root of that name) with one child per frequency whose "freq" attribute is in Hz (a
    missing or unreadable "freq" counts as 0). When no list can be read the 13 defaults are used
    and written to the file; a failed write is told through the user-choice service and the
    defaults stay in use.

    Threading: [message thread].
*/
class FreqPane : public virtual juce::ChangeBroadcaster
{
public:
    FreqPane();
    ~FreqPane() override;

    /** The frequency in Hz at the right end of the axis. */
    virtual double getTopFrequency() const = 0;

    /** The decibel span of the vertical axis. */
    virtual double getGainRange() const = 0;

    /** The ratio of the axis' top frequency to its bottom frequency. */
    virtual double getFrequencyRatio() const = 0;

    /** What a grid over the axis shows: the frequency at its right edge, the level of its top
        edge and the level span from the top edge to the bottom edge. By default the top
        frequency, the gain range and twice the gain range (+range to -range). */
    virtual double getDisplayTopFrequency() const           { return getTopFrequency(); }
    virtual double getDisplayTopLevel() const               { return getGainRange(); }
    virtual double getDisplayLevelSpan() const              { return 2.0 * getGainRange(); }

    /** The grid frequencies in Hz, in file order. */
    juce::Array<float> frequencies;

    /** The 13 default grid frequencies, ascending. */
    static juce::Array<float> getDefaultFrequencies();

    /** The file the lists are read from: "default.xml" in "frequency lists" below the user data
        folder. */
    static juce::File getFrequencyListFile();

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (FreqPane)
    JUCE_DECLARE_NON_COPYABLE (FreqPane)
};

} // namespace tarq::eq
