// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_graphics/juce_graphics.h>
#include <juce_events/juce_events.h>

namespace tarq::core
{

/** An object that has a colour. */
class ColoredObject
{
public:
    virtual ~ColoredObject();
    virtual juce::Colour getColour() const = 0;

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (ColoredObject)
};

/** Is told when the colour of an object it follows changes. */
class ColorListener
{
public:
    virtual ~ColorListener();
    virtual void colourChanged (juce::Colour newColour) = 0;

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (ColorListener)
};

/** An object whose colour can be set; as a colour listener it takes over the colour of the
    object it listens to. */
class ColorableObject : public ColorListener,
                        public virtual juce::ChangeBroadcaster,
                        public virtual ColoredObject
{
public:
    ~ColorableObject() override;
    void colourChanged (juce::Colour newColour) override  { setColour (newColour); }
    virtual void setColour (juce::Colour newColour) = 0;

    /** An opaque colour of three random components. */
    void setRandomColour();

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (ColorableObject)
};

/** A stored colour that announces changes with a change message and then tells its colour
    listeners (synchronously, last registered first). [message thread] */
class SimpleColorableObject : public ColorableObject
{
public:
    juce::Colour getColour() const override  { return colour; }
    void setColour (juce::Colour newColour) override;

    void addColourListener (ColorListener* listener)     { colourListeners.addIfNotAlreadyThere (listener); }
    void removeColourListener (ColorListener* listener)  { colourListeners.removeFirstMatchingValue (listener); }

private:
    juce::Colour colour;
    juce::Array<ColorListener*> colourListeners;
};

} // namespace tarq::core
