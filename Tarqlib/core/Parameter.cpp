// SPDX-License-Identifier: GPL-3.0-or-later
#include "Parameter.h"
#include "ParameterWidgets.h"

#include "NumberText.h"
#include "TarqHistory.h"
#include "UndoableParameterChange.h"

#include "Tarqlib/modulation/ModulationConnection.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tarq::core
{

namespace
{
    // Holds a double value and derives from it the audio value, the text, the icon and the undo
    // step. A change runs through setValue(), which limits, rounds and stores the value, updates
    // the audio value, and then calls the recalculator, the value observers, the undo step, the
    // change message and the listeners, in that order. One parameter follows another by being its
    // listener. Callbacks may remove listeners or delete the parameter, so the loops run over
    // copies and weak references are tested after calls.
    std::function<juce::String (const juce::String&)>& documentationTitles()
    {
        // Built at first use, so that a call during program start also finds a valid, empty
        // function.
        static std::function<juce::String (const juce::String&)> lookup;
        return lookup;
    }

    /** The proportion of a value in a range; an empty range answers its maximum. */
    double proportionOf (double x, double minimum, double maximum)
    {
        const auto range = maximum - minimum;
        // From -1 to 1, the value 0.5 gives 1.5 / 2 = 0.75. An empty range would divide by zero.
        return range == 0.0 ? maximum : (x - minimum) / range;
    }
}

Parameter::Parameter (const juce::String& name)
{
    textConverter = static_cast<ParameterTextConverter*> (this);
    SimpleNamableObject::setName (name, false);
}

Parameter::~Parameter()
{
    // Those that reach the parameter from another thread let go of it now.
    const auto watchers = deletionWatchers;

    // A watcher may remove itself or others during the call; the copy keeps the loop valid and
    // contains() skips those already removed.
    for (auto* watcher : watchers)
        if (deletionWatchers.contains (watcher))
            watcher->parameterGoingAway (this);

    // Stop following: the followed parameters would otherwise call a deleted listener.
    for (auto& followed : followedParameters)
        if (auto* other = followed.get())
            other->listeners.removeAllInstancesOf (static_cast<ParameterListener*> (this));

    options.clear (true);
    // Cleared after the watchers are told, so that weak references to the parameter still resolve
    // during their calls.
    masterReference.clear();
}

double Parameter::roundToEven (double x)
{
    // Ties go to the even neighbour: 2.5 has the floor 2 and stays there, 3.5 has the odd floor 3
    // and becomes 4, -1.5 has the floor -2 and stays there.
    auto rounded = std::floor (x);
    const auto fraction = x - rounded;

    if (fraction > 0.5 || (fraction == 0.5 && std::fmod (rounded, 2.0) != 0.0))
        rounded += 1.0;

    return rounded;
}

//==============================================================================
void Parameter::setValue (double x, TarqHistory* history)
{
    // Stopping at the value already held also ends the circle when two parameters follow each
    // other and have come to agree.
    if (x == value || std::isnan (x))
        return;

    // Limiting turns an infinity into the nearest end of the range, so only an unlimited parameter
    // has to refuse it.
    if (clampToRange)
    {
        const auto minimum = getMinimum();
        x = x < minimum ? minimum : std::min (x, getMaximum());
    }
    else if (! std::isfinite (x))
    {
        return;
    }

    // Must come before the value is overwritten: recordUndoStep() compares this proportion with
    // the new one.
    if (history != nullptr)
        updateNormalisedValue();

    // A value equal to an option's stays exact, even a fraction such as 0.5; others become whole
    // numbers, so 2.5 is stored as 2 when no option has 2.5.
    if (! options.isEmpty())
    {
        bool isOptionValue = false;

        for (auto* option : options)
            isOptionValue = isOptionValue || option->getValue() == x;

        if (! isOptionValue)
            x = roundToEven (x);
    }

    value = x;
    // Done before the callbacks, so that they find the value and the audio value already in step.
    updateAudioValue (x);

    const juce::WeakReference<Parameter> self (this);

    if (auto* r = recalculator.get())
        r->recalculate (this);

    // The recalculator may have deleted the parameter, after which no member may be touched.
    if (self == nullptr)
        return;

    const auto observers = getValueObservers();

    // Asks the current list before each call, because an earlier observer may have removed a later
    // one.
    for (int i = observers.size(); --i >= 0;)
        if (getValueObservers().contains (observers.getUnchecked (i)))
            observers.getUnchecked (i)->targetValueChanged();

    if (history != nullptr)
        recordUndoStep (history);

    sendChangeMessage();
    // The history goes along, so that a parameter following this one can record its own change
    // there.
    callListeners (history);
}

void Parameter::callListeners (TarqHistory* history)
{
    const juce::WeakReference<Parameter> self (this);
    // A listener added during the loop is not in this copy and hears only of the next change.
    const auto current = listeners;

    for (auto* listener : current)
    {
        // A listener may remove another, or delete this parameter.
        if (self == nullptr)
            return;

        if (listeners.contains (listener))
            listener->parameterChanged (this, history);
    }
}

void Parameter::setNormalisedValue (double proportion, TarqHistory* history)
{
    const auto minimum = getMinimum();
    // From -2 to 2, a proportion of 0.75 sets -2 + 0.75 * 4 = 1.
    setValue (minimum + proportion * (getMaximum() - minimum), history);
}

double Parameter::getNormalisedValue() const
{
    return proportionOf (value, getMinimum(), getMaximum());
}

double Parameter::getNormalisedDefault() const
{
    return proportionOf (getDefaultValue(), getMinimum(), getMaximum());
}

void Parameter::pushValueToAudio()
{
    // Sends the held value again, which setValue() would ignore as unchanged. Observers and
    // listeners are not told, and no undo step is made.
    updateAudioValue (value);

    if (auto* r = recalculator.get())
        r->recalculate (this);
}

void Parameter::updateAudioValue (double newValue)
{
    setAudioValue (getAudioValueFor (newValue));
}

Parameter::AudioMapping Parameter::getAudioMapping() const
{
    AudioMapping mapping;
    mapping.minimum = getMinimum();
    mapping.maximum = getMaximum();
    return mapping;
}

float Parameter::AudioMapping::toAudioValue (double value) const noexcept
{
    // Replaced first, because a NaN has no place in the rounding and comparisons below.
    if (std::isnan (value))
        value = minimum;

    if (wholeNumbers)
        value = roundToEven (value);

    // Decibels are limited even when limitToRange is off. Sorting the two ends first lets a range
    // with its minimum above its maximum work too.
    if (limitToRange || curve == Curve::decibelGain)
        value = std::max (std::min (minimum, maximum), std::min (value, std::max (minimum, maximum)));

    switch (curve)
    {
        // A value of 0 gives a gain of 1, and -20 gives 0.1.
        case Curve::decibelGain:    value = std::pow (10.0, value / 20.0); break;
        case Curve::squared:        value = value * value; break;
        case Curve::linear:         break;
    }

    // Converting a double beyond the float range is undefined, so an overflow such as 1e200
    // squared ends at the largest float.
    constexpr auto largest = (double) std::numeric_limits<float>::max();
    return std::isnan (value) ? 0.0f : (float) std::clamp (value, -largest, largest);
}

void Parameter::nudgeNormalised (double direction, double step)
{
    // Counts from the kept start proportion, not from the current value, so repeated calls do not
    // add up: with a start of 0.5, direction 3 and step 0.01 give 0.53 every time. The null
    // history leaves that start untouched.
    setNormalisedValue (direction * step + undoStartProportion, nullptr);
}

void Parameter::sliderHook (void*) {}
void Parameter::afterRestoreHook() {}

double Parameter::getRange() const
{
    return getMaximum() - getMinimum();
}

std::unique_ptr<juce::Component> Parameter::createCustomEditor()
{
    return {};
}

std::unique_ptr<juce::Component> Parameter::createUIComponent()
{
    return ParameterWidgets::create (this, {}, ParameterWidgets::Kind::toolbar);
}

//==============================================================================
juce::String Parameter::getValueText()
{
    if (! options.isEmpty() && ! numericDisplay)
    {
        // With two options, the second stands for whatever does not match the first: for options 0
        // and 1, a value of 3 shows the name of option 1.
        if (options.size() == 2)
            return optionMatches (*options.getUnchecked (0)) ? options.getUnchecked (0)->getName()
                                                             : options.getUnchecked (1)->getName();

        // Runs from the end, so the last of several matching options gives the name, while
        // findCurrentOption() answers the first.
        for (int i = options.size(); --i >= 0;)
            if (optionMatches (*options.getUnchecked (i)))
                return options.getUnchecked (i)->getName();
    }

    if (auto* converter = textConverter.get())
        return converter->getTextForValue (*this);

    return toFixedText (value, 3);
}

bool Parameter::optionMatches (const ParameterOption& option) const
{
    // Either test is enough, so one option can match by its tag and another by its value at the
    // same time. Null tags never match each other.
    return (option.getTag() != nullptr && option.getTag() == selectedOptionTag) || option.getValue() == value;
}

ParameterOption* Parameter::findCurrentOption() const
{
    for (auto* option : options)
        if (optionMatches (*option))
            return option;

    return nullptr;
}

juce::String Parameter::getDefaultIconName() const
{
    if (auto* current = findCurrentOption())
        if (current->getIconName().isNotEmpty())
            return current->getIconName();

    return iconName;
}

juce::String Parameter::getTranslationKey() const
{
    if (translationKey.isNotEmpty())
        return translationKey;

    const auto name = getName();
    // Only the first letter changes: "filter type" becomes "Filter type".
    return name.substring (0, 1).toUpperCase() + name.substring (1);
}

juce::String Parameter::getDisplayName() const
{
    if (auto& lookup = documentationTitles())
    {
        const auto title = lookup (getTranslationKey());

        if (title.isNotEmpty())
            return title;
    }

    // Reached without a lookup or when it has no title for the key, so a found title wins over the
    // display text, and that over the name.
    return displayText.isNotEmpty() ? displayText : getName();
}

void Parameter::setDocumentationTitles (std::function<juce::String (const juce::String&)> lookup)
{
    documentationTitles() = std::move (lookup);
}

juce::String Parameter::getChangeName() const
{
    auto* converter = textConverter.get();
    const auto label = converter != nullptr ? converter->getLabelText (*this) : getDisplayName();
    return "change \"" + label + "\"";
}

void Parameter::setName (const juce::String& newName)
{
    SimpleNamableObject::setName (newName, false);
}

void Parameter::setDisplayText (const juce::String& text)
{
    displayText = text;
    sendChangeMessage();
}

void Parameter::setIconName (const juce::String& newIconName)
{
    iconName = newIconName;
    sendChangeMessage();
}

//==============================================================================
void Parameter::addOption (std::unique_ptr<ParameterOption> option)
{
    // The array takes over the pointer; clearOptions() or the destructor deletes the option.
    if (option != nullptr)
        options.add (option.release());
}

void Parameter::addOption (const juce::String& name, double optionValue, const juce::String& optionIcon)
{
    addOption (std::make_unique<ParameterOption> (name, optionValue, optionIcon));
}

void Parameter::clearOptions()
{
    options.clear (true);
}

bool Parameter::hasOptionMenu() const
{
    return optionMenuEnabled && ! options.isEmpty();
}

//==============================================================================
void Parameter::addListener (ParameterListener* listener)
{
    if (listener == nullptr || listeners.contains (listener))
        return;

    listeners.add (listener);

    // A follower notes whom it follows, so that its destructor can unregister it, and takes over
    // the present value at once, without an undo step.
    if (auto* follower = dynamic_cast<Parameter*> (listener))
    {
        follower->followedParameters.add (this);
        follower->parameterChanged (this, nullptr);
    }
}

void Parameter::removeListener (ParameterListener* listener)
{
    listeners.removeAllInstancesOf (listener);
}

void Parameter::addDeletionWatcher (ParameterListener* watcher)
{
    if (watcher != nullptr)
        deletionWatchers.addIfNotAlreadyThere (watcher);
}

void Parameter::removeDeletionWatcher (ParameterListener* watcher)
{
    deletionWatchers.removeAllInstancesOf (watcher);
}

void Parameter::parameterChanged (Parameter* changed, TarqHistory* history)
{
    // The plain value is passed on, not the proportion: a follower limited to 0 to 1 goes to 1
    // when the other is set to 5.
    if (changed != nullptr)
        setValue (changed->getValue(), history);
}

void Parameter::setRecalculator (ParamaterRecalculator* newRecalculator)
{
    recalculator = newRecalculator;
}

ParamaterRecalculator* Parameter::getRecalculator() const
{
    return recalculator.get();
}

void Parameter::setTextConverter (ParameterTextConverter* converter)
{
    if (converter == textConverter.get())
        return;

    textConverter = converter;
    sendChangeMessage();
}

ParameterTextConverter* Parameter::getTextConverter() const
{
    return textConverter.get();
}

ParameterTextReader* Parameter::getTextReader() const
{
    return textReader.get();
}

void Parameter::setTextReader (ParameterTextReader* reader)
{
    textReader = reader;
}

//==============================================================================
void Parameter::setIndicatorFlag (bool isIndicator)
{
    indicatorFlag = isIndicator;
    sendChangeMessage();
}

void Parameter::setIndicatorOnce()
{
    if (indicatorOnce)
        return;

    indicatorOnce = true;
    sendChangeMessage();
}

void Parameter::setBarOrigin (double origin)
{
    if (origin == barOrigin)
        return;

    barOrigin = origin;
    sendChangeMessage();
}

//==============================================================================
double Parameter::updateNormalisedValue()
{
    undoStartProportion = getNormalisedValue();
    return undoStartProportion;
}

void Parameter::recordUndoStep (TarqHistory* history)
{
    if (! undoEnabled || history == nullptr)
        return;

    const auto proportion = getNormalisedValue();

    // A change that ends where it began leaves no step, for instance when a value above the range
    // is limited to the maximum already held.
    if (proportion == undoStartProportion)
        return;

    history->perform (new ParameterChangeHistoryItem (*this, proportion));
}

} // namespace tarq::core
