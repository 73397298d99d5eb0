// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "EnableAbleObject.h"
#include "Mixins.h"
#include "ParameterListener.h"
#include "ParameterOption.h"
#include "ParameterTextConverter.h"
#include "XmlAble.h"

#include "Tarqlib/modulation/ModulationTarget.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace tarq::core
{

class TarqHistory;

/** The value object behind every knob, switch and choice: one double value with a range and a
    default (from virtual operations), named options, a text form, listeners, undo steps, two XML
    forms, and a modulation target whose connections start from the value.

    The value changes only through setValue(). A change clamps to the range (unless clamping is
    off), snaps to the options, stores the value, updates the lock-free audio copy, tells the
    recalculator and the observing connections, records an undo step when a history is given,
    sends the (asynchronous, coalescing) change message and finally calls the listeners, in the
    order they were added.

    Threading: setValue() takes no lock; listeners and the recalculator run on the caller's
    thread. Widgets change values under the lock that LockSource::findLock finds above them.
    The audio thread reads only the audio copy (ModulationTarget::getAudioValue), which is a
    lock-free atomic, and sees a new value as soon as it is stored.
*/
class Parameter : public EnableAbleObject,
                  public modulation::ModulationTarget,
                  public virtual XmlAble,
                  public ParameterTextConverter,
                  public virtual IconSource,
                  public UISource,
                  public ParameterListener
{
    TARQ_XMLABLE (Parameter)

public:
    /** The value before the first setValue(); any ordinary first value counts as a change. */
    static constexpr double initialValue = 345236256.12325346;

    /** Does not call setValue(): the value keeps initialValue until the first setValue(). */
    explicit Parameter (const juce::String& name);
    ~Parameter() override;

    //==============================================================================
    /** The one way the model changes the value; see the class comment for the steps. An
        unchanged value does nothing, not even with a history. A NaN is ignored, and so is an
        infinite value while clamping is off. With a history the change records one undo step
        (joining the transaction the caller has begun).
        [caller's thread; normally the message thread] */
    void setValue (double newValue, TarqHistory* history = nullptr);

    double getValue() const noexcept                    { return value; }

    /** setValue (minimum + proportion x range); the proportion is not limited to 0..1. */
    void setNormalisedValue (double proportion, TarqHistory* history = nullptr);

    /** (value - minimum) / range; the maximum when the range is empty. */
    double getNormalisedValue() const;

    /** (default - minimum) / range. */
    double getNormalisedDefault() const;

    /** Runs updateAudioValue() and the recalculator for the current value without changing it. */
    void pushValueToAudio();

    /** Lets setValue() accept values outside the range. */
    void disableClamping()                              { clampToRange = false; }

    /** Makes setValue() limit values to the range again (the default). */
    void enableClamping()                               { clampToRange = true; }
    bool isClampingToRange() const noexcept             { return clampToRange; }

    //==============================================================================
    /** Shows the widget's popup menu (options, then the modulation entries) through the
        user-choice service and acts on the choice when it arrives. numControlledParameters > 1
        adds a header with the parameter's name. */
    virtual void showPopupMenu (juce::Component& widget, int numControlledParameters = 1, int targetIndex = 0);

    /** A hook for widgets; empty. */
    virtual void sliderHook (void* pointer);

    /** The option name when options apply, else the converter's text, else three decimals. */
    virtual juce::String getValueText();

    /** Appends createParameterXml (suffix, flags) to the parent and answers it. */
    virtual juce::XmlElement* addParameterXml (juce::XmlElement& parent, int restoreMode, const juce::String& suffix = {});

    /** Reads the value and the connections from the "parameter" element that findParameterXml
        finds in xml (through an undoable change when a history is given). Does nothing while
        locked or when there is no element; a stored value that is not finite is rejected and the
        value kept. The value is clamped to the range like any other (unless clamping is off), so
        a file never gives the audio side a number its parameter does not allow. */
    virtual void restoreParameterXml (const juce::XmlElement& xml, int restoreMode, TarqHistory* history, const juce::String& suffix = {});

    /** A new "parameter" element: "name" = name + suffix, "value", and the "modulations" child. */
    virtual std::unique_ptr<juce::XmlElement> createParameterXml (const juce::String& suffix, int restoreMode);

    /** setNormalisedValue (direction x step + the proportion cached at the gesture start), without
        history. */
    virtual void nudgeNormalised (double direction, double step);

    /** Called by owners after they restored the parameter; empty. */
    virtual void afterRestoreHook();

    virtual double getMinimum() const                   { return 0.0; }
    virtual double getMaximum() const                   { return 1.0; }
    virtual double getDefaultValue() const              { return 0.0; }

    /** Stores the value as the audio copy (getAudioValueFor()); types that keep more for the
        audio side override it. */
    virtual void updateAudioValue (double newValue);

    /** How a value becomes the audio copy, as plain numbers, so that another thread (a host's
        audio thread setting automation) can do it without touching the parameter. */
    struct AudioMapping
    {
        enum class Curve { linear, decibelGain, squared };

        double minimum = 0.0, maximum = 1.0;
        Curve curve = Curve::linear;
        bool wholeNumbers = false;      // rounded first (halves to the even neighbour)
        bool limitToRange = false;      // kept within minimum..maximum first

        /** The audio copy of a value, kept within what a float holds. [any thread] */
        float toAudioValue (double value) const noexcept;

        /** minimum + proportion x (maximum - minimum). */
        double valueAt (double proportion) const noexcept   { return minimum + proportion * (maximum - minimum); }
    };

    /** The plain value as a float; types that feed the audio side another number (a gain for
        decibels, a square) or a rounded one override it. [message thread] */
    virtual AudioMapping getAudioMapping() const;

    /** getAudioMapping().toAudioValue (value): the audio copy that a value gives, without
        storing anything. */
    float getAudioValueFor (double newValue) const      { return getAudioMapping().toAudioValue (newValue); }

    /** Appends an option; the parameter owns it and deletes its options last first. */
    virtual void addOption (std::unique_ptr<ParameterOption> option);

    /** Appends a plain option. */
    void addOption (const juce::String& name, double optionValue, const juce::String& iconName = {});

    /** The reader for typed text, or null when there is none or it has been deleted. */
    virtual ParameterTextReader* getTextReader() const;
    virtual void setTextReader (ParameterTextReader* reader);

    /** The proportion cached at the start of the last gesture. */
    virtual double getCachedNormalisedValue() const     { return undoStartProportion; }

    virtual void* getSelectedOptionObject() const       { return selectedOptionTag; }
    virtual void setSelectedOptionObject (void* tag)    { selectedOptionTag = tag; }

    virtual ParamaterRecalculator* getRecalculator() const;

    /** Descriptive text that owners set from the translation table; not used by the parameter. */
    virtual void setShortText (const juce::String& text)    { shortText = text; }
    virtual juce::String getShortText() const               { return shortText; }

    /** Overrides the name as display name; sends a change message. */
    virtual void setDisplayText (const juce::String& text);
    const juce::String& getDisplayText() const noexcept     { return displayText; }

    /** The documentation title for the translation key, else the display text, else the name. */
    juce::String getDisplayName() const override;

    /** Whether the widget may offer the option menu: enabled and at least one option. */
    virtual bool hasOptionMenu() const;
    virtual void setOptionMenuEnabled (bool shouldBeEnabled)    { optionMenuEnabled = shouldBeEnabled; }

    /** maximum - minimum. */
    virtual double getRange() const;

    /** A custom editor component, or null. */
    virtual std::unique_ptr<juce::Component> createCustomEditor();

    /** The fraction of the range that one drag pixel (forWheel false) or one wheel notch moves
        for the modifier flags of a mouse event. */
    virtual double getStepSize (int modifierFlags, bool forWheel) const = 0;

    //==============================================================================
    /** Adds the listener once. A parameter added as listener takes this parameter's value at
        once and stops listening by itself when it is deleted. */
    void addListener (ParameterListener* listener);
    void removeListener (ParameterListener* listener);
    int getNumListeners() const                         { return listeners.size(); }

    /** Is told (parameterGoingAway) when the parameter is destroyed, before anything of it goes;
        for objects that reach the parameter from another thread. A watcher stops watching
        before it is deleted. [message thread] */
    void addDeletionWatcher (ParameterListener* watcher);
    void removeDeletionWatcher (ParameterListener* watcher);

    /** As a listener of another parameter: follows it (setValue of its value). */
    void parameterChanged (Parameter* changed, TarqHistory* history) override;

    void addInteractionListener (ParameterInteractionListener* listener)   { interactionListeners.addIfNotAlreadyThere (listener); }
    void removeInteractionListener (ParameterInteractionListener* listener){ interactionListeners.removeAllInstancesOf (listener); }
    int getInteractionListenerCount() const                                 { return interactionListeners.size(); }

    /** The interaction listener at index, null beyond the end. */
    ParameterInteractionListener* getInteractionListener (int index) const  { return interactionListeners[index]; }

    /** Held weakly; no message. */
    void setRecalculator (ParamaterRecalculator* newRecalculator);

    /** Held weakly; sends a change message when it changed. */
    void setTextConverter (ParameterTextConverter* converter);

    /** The converter, or null when it has been deleted. */
    ParameterTextConverter* getTextConverter() const;

    //==============================================================================
    /** Deletes every option. */
    void clearOptions();

    int getNumOptions() const                           { return options.size(); }
    ParameterOption* getOption (int index) const        { return options[index]; }
    const juce::OwnedArray<ParameterOption>& getOptions() const     { return options; }

    /** The first option (from the front) whose value is the value or whose tag is the selected
        tag; null when none. */
    ParameterOption* findCurrentOption() const;

    /** Adds the options with ids firstId + 1, firstId + 2, ... ticking the current one; answers
        the next free id. */
    int fillOptionsMenu (juce::PopupMenu& menu, int firstId) const;

    /** Applies the option with id menuResult (as fillOptionsMenu (menu, firstId) numbered it):
        its listener may take the choice, otherwise the value becomes the option's and its tag
        the selected tag. With a history the change is one undo step. 0 and ids that name no
        option do nothing. */
    void selectOption (int menuResult, int firstId, TarqHistory* history);

    /** Shows the options through the user-choice service and applies the chosen one when the
        answer arrives (no undo step). Does nothing without options. */
    void showOptionsMenu();

    /** The popup menu of a widget: the options from id 1, a separator, a header when the widget
        controls several parameters, then the modulation entries. Answers the next free id after
        the options in firstFreeId. The modulation entries use the ids from 100 up, so a
        parameter with more options than fit below them numbers its options from
        largeOptionListFirstId + 1 instead. */
    juce::PopupMenu createPopupMenu (int numControlledParameters, int targetIndex, int& firstFreeId);

    /** Acts on a choice from createPopupMenu() as the widget's gesture would: the modulation
        target takes its ids; an option id becomes one undo step named after the parameter on
        the history found above the widget, under the lock found there. */
    void handlePopupMenuResult (int result, int firstFreeId, juce::Component* widget, int targetIndex);

    /** Where the option ids of a popup menu start when the options do not fit below the
        modulation entries' ids. */
    static constexpr int largeOptionListFirstId = 1000000;

    //==============================================================================
    /** Flags of the widgets: indicators ignore the mouse, live meters are not cached. */
    void setIndicatorFlag (bool isIndicator);
    bool getIndicatorFlag() const noexcept              { return indicatorFlag; }

    /** Sets the live-meter flag (once) and sends a change message the first time. */
    void setIndicatorOnce();
    bool getIndicatorOnce() const noexcept              { return indicatorOnce; }

    /** When set, the value text and the mouse wheel ignore the options. */
    void setNumericDisplay (bool shouldShowNumbers)     { numericDisplay = shouldShowNumbers; }
    bool isNumericDisplay() const noexcept              { return numericDisplay; }

    /** XML restores of the value are skipped while locked. */
    void setLocked (bool shouldBeLocked)                { locked = shouldBeLocked; }
    bool isLocked() const noexcept                      { return locked; }

    void disableUndo()                                  { undoEnabled = false; }
    bool isUndoEnabled() const noexcept                 { return undoEnabled; }

    /** The value from which widgets draw the bar while drawing from the origin; sends a change
        message when it changed. */
    void setBarOrigin (double origin);
    double getBarOrigin() const noexcept                { return barOrigin; }

    void setDrawFromOrigin (bool shouldDraw)            { drawFromOrigin = shouldDraw; }
    bool isDrawnFromOrigin() const noexcept             { return drawFromOrigin; }

    /** Stores the icon id and sends a change message. */
    void setIconName (const juce::String& newIconName);

    /** The icon of the current option when it has one, else the parameter's own icon id. */
    juce::String getDefaultIconName() const;

    /** The parameter's icon: getDefaultIconName(). */
    juce::String getIconName() const override           { return getDefaultIconName(); }

    //==============================================================================
    /** The key of the documentation title: the explicit key, else the name with its first
        character upper-cased ("gain" gives "Gain"). */
    juce::String getTranslationKey() const;
    void setTranslationKey (const juce::String& key)    { translationKey = key; }

    /** Renames the parameter (the stored name, used in XML). */
    void setName (const juce::String& newName) override;

    /** The undo step name of a gesture on this parameter's widget: change "label", with the
        converter's label text (the display name by default). */
    juce::String getChangeName() const;

    /** Installs the look-up of documentation titles by translation key that display names use
        (the documentation tool installs it); empty answers fall back. [message thread] */
    static void setDocumentationTitles (std::function<juce::String (const juce::String& key)> lookup);

    //==============================================================================
    /** The parameter's widget, as the installed widget factory makes it (a toolbar slider). */
    std::unique_ptr<juce::Component> createUIComponent() override;

    //==============================================================================
    /** The "parameter" element for this parameter in xml, with key = name + suffix: xml itself
        when it is that element, its first "parameter" child with that name when xml is a
        "parameters" element, else its first child of any tag with that name; null when none. */
    const juce::XmlElement* findParameterXml (const juce::XmlElement& xml, const juce::String& suffix) const;

    /** The XmlAble form: "name", "value" and the "modulations" child ("locked" is not written). */
    void writeXmlAttributes (juce::XmlElement& element, int restoreMode) override;

    /** Reads "locked", "value" (clamped, as setValue does; not finite: kept), the name and the
        connections. While locked only a complete restore (mode 0) reads anything. */
    void readXmlAttributes (const juce::XmlElement& element, int restoreMode, TarqHistory* history) override;

    //==============================================================================
    /** Rounds to the nearest whole number, exact halves to the even neighbour (2.5 gives 2). */
    static double roundToEven (double x);

    /** Caches the current proportion as the start of an undo gesture and answers it. */
    double updateNormalisedValue();

    /** Records one undo step from the cached start proportion to the current one, unless undo is
        disabled, there is no history or the proportion has not moved. Begins no transaction. */
    void recordUndoStep (TarqHistory* history);

protected:
    /** Stores a value as it is, for updateAudioValue() overrides that adjust the stored value
        (integer rounding). */
    void storeValue (double newValue) noexcept          { value = newValue; }

    /** The parameter's own icon id, without the option icons. */
    const juce::String& getOwnIconName() const noexcept { return iconName; }

private:
    void callListeners (TarqHistory* history);
    bool optionMatches (const ParameterOption& option) const;

    bool drawFromOrigin = false;
    juce::WeakReference<ParamaterRecalculator> recalculator;
    juce::WeakReference<ParameterTextConverter> textConverter;
    juce::WeakReference<ParameterTextReader> textReader;
    juce::OwnedArray<ParameterOption> options;
    juce::Array<ParameterInteractionListener*> interactionListeners;
    juce::Array<ParameterListener*> listeners;
    juce::Array<ParameterListener*> deletionWatchers;
    bool numericDisplay = false;
    bool optionMenuEnabled = true;
    bool locked = false;
    bool indicatorFlag = false;
    bool indicatorOnce = false;
    juce::String iconName;
    juce::String translationKey;
    bool undoEnabled = true;
    double value = initialValue;
    void* selectedOptionTag = nullptr;
    bool clampToRange = true;
    juce::String shortText;
    juce::String displayText;
    double barOrigin = 0.0;
    double undoStartProportion = 0.0;

    // The parameters this one listens to, so that it can stop listening when it is deleted.
    juce::Array<juce::WeakReference<Parameter>> followedParameters;

    JUCE_DECLARE_WEAK_REFERENCEABLE (Parameter)
    JUCE_DECLARE_NON_COPYABLE (Parameter)
};

} // namespace tarq::core
