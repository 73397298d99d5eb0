// SPDX-License-Identifier: GPL-3.0-or-later
#include "ColouredObjects.h"

namespace tarq::core
{

// Holds a colour and passes its changes on, first as a change message and then to the colour
// listeners. Clearing the weak reference masters in the destructors makes remaining weak
// references read null.
ColoredObject::~ColoredObject()      { masterReference.clear(); }
ColorListener::~ColorListener()      { masterReference.clear(); }
ColorableObject::~ColorableObject()  { masterReference.clear(); }

void SimpleColorableObject::setColour (juce::Colour newColour)
{
    if (newColour == colour)
        return;

    // Stored before anyone is told, so objects that follow each other stop at the equality check
    // instead of calling back and forth.
    colour = newColour;
    sendChangeMessage();

    for (int i = colourListeners.size(); --i >= 0;)
        if (i < colourListeners.size())
            colourListeners.getUnchecked (i)->colourChanged (newColour);
}

void ColorableObject::setRandomColour()
{
    auto& random = juce::Random::getSystemRandom();
    setColour (juce::Colour::fromFloatRGBA (random.nextFloat(), random.nextFloat(), random.nextFloat(), 1.0f));
}

} // namespace tarq::core
