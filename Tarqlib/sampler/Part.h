// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/core/ListItem.h"
#include "Tarqlib/core/NamedObject.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace tarq::sampler
{

/** Anything with a length: frames for audio data, beats for sequences. */
class Length
{
public:
    virtual ~Length() = default;
    virtual double getLength() const = 0;
};

/** The common base of everything that spans time: decoded audio, loops of regions and markers,
    and the tempo-based sequences of automation loops. A part snaps positions through
    adjustPosition (zero crossings for audio, a beat grid for sequences).

    Threading: [message thread], unless a subclass says more.
*/
class Part : public core::ListItem,
             public virtual core::SimpleNamableObject,
             public virtual Length
{
public:
    Part() = default;
    ~Part() override;

    /** The position a marker on this part snaps to; the plain part keeps it. */
    virtual double adjustPosition (double position)     { return position; }

    /** The view that places the part in an arrangement, or null (audio data and loops have
        none). */
    virtual std::unique_ptr<juce::Component> createPlacement() = 0;

    /** The part this one belongs to (a loop's audio data), or null. Held weakly. */
    void setOwner (Part* newOwner)                      { owner = newOwner; }
    Part* getOwner() const                              { return owner.get(); }

private:
    juce::WeakReference<Part> owner;

    JUCE_DECLARE_WEAK_REFERENCEABLE (Part)
    JUCE_DECLARE_NON_COPYABLE (Part)
};

} // namespace tarq::sampler
