// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

namespace tarq::gui
{

/** A table of doubles over equally spaced steps that the user draws (a velocity map's drawn mode)
    or that code fills with a curve (a filter's cutoff scale), read back at any length by cyclic
    linear interpolation and stored in XML as base-64 bytes.

    The storage grows when more steps are needed and never shrinks; growing discards the old
    values. New and grown steps are 0 until an owner sets them.

    Threading: setValues() holds the map's lock; renderTo() takes none, never allocates and may
    run on the audio thread as long as nobody changes the map meanwhile. Everything else is
    [message thread] (drawing, presets, undo).
*/
class DrawableMap : public juce::ChangeBroadcaster
{
public:
    /** A map of numSteps steps (none when it is 0 or less), all 0. */
    explicit DrawableMap (int numSteps);
    ~DrawableMap() override;

    /** Copies the values in, under the lock; growing when needed. A count below 1 (or no values)
        empties the map. Sends no change message. */
    void setValues (const double* newValues, int count);

    /** Fills the output by resampling the map cyclically: past the last step the values run back
        towards the first one. An empty map fills the output with 0. [any thread] */
    void renderTo (double* output, int numOutputs) const noexcept;

    /** A new "drawablemap" element with "numsteps" and the values as base-64 text; the caller owns it. */
    std::unique_ptr<juce::XmlElement> writeXml() const;

    /** Reads an element written by writeXml(). A null element, or one without a text as its first
        child, changes nothing and answers ok; a missing "numsteps" empties the map. Text that does
        not decode, holds fewer values than "numsteps" says, or holds a value that is not a finite
        number changes nothing and answers a failure that says why. */
    juce::Result readXml (const juce::XmlElement* element);

    int getNumSteps() const noexcept                { return numSteps; }

    /** numSteps - 1 as a float, for callers that scale a position in [0, 1] to a step; -1 when empty. */
    float getLastIndex() const noexcept             { return lastIndex; }

    /** The step values (numSteps of them); null when the map never had a step. */
    const double* getValues() const noexcept        { return values; }

    /** The value of one step; 0 outside the map. */
    double getValue (int step) const noexcept;

    juce::CriticalSection& getLock() noexcept       { return lock; }

    /** Replaces the values of a map, undoably: undo puts back the values before, with their count,
        and tells the map's listeners. Holds the map weakly: once it is gone the change does
        nothing and still answers true. */
    class UndoableChange : public juce::UndoableAction
    {
    public:
        UndoableChange (DrawableMap& map, const double* valuesBefore, int countBefore,
                        const double* valuesAfter, int countAfter);

        bool perform() override;
        bool undo() override;

    private:
        void apply (const juce::Array<double>& source);

        juce::WeakReference<DrawableMap> map;
        juce::Array<double> before, after;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UndoableChange)
    };

private:
    void resize (int count);

    juce::CriticalSection lock;
    juce::HeapBlock<double> storage;
    int capacity = 0;
    double* values = nullptr;
    int numSteps = 0;
    float lastIndex = -1.0f;

    JUCE_DECLARE_WEAK_REFERENCEABLE (DrawableMap)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DrawableMap)
};

} // namespace tarq::gui
