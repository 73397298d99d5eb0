// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "VromGUIState.h"

#include "Tarqlib/core/Parameter.h"
#include "Tarqlib/frame/Product.h"
#include "Tarqlib/routing/AudioItemList.h"

namespace tarq::library
{
    class Tagomat;
}

namespace vrom
{

/** What the instrument's toolbar and main layout need of the instrument product: the product
    (its frame, presets and settings), the editor state, the instrument's change messages, the
    switches for the bus mixer and MIDI select, the MIDI channel and the lists the columns show.
    The instrument product answers it; tests answer it with a small instrument of their own.
    [message thread]
*/
class InstrumentControls
{
public:
    virtual ~InstrumentControls()                               { masterReference.clear(); }

    /** The product that the editor's frame hosts. */
    virtual tarq::frame::Product& getInstrumentProduct() = 0;

    /** The editor state kept with the instrument. */
    virtual VromGUIState& getGUIState() = 0;

    /** Sends the instrument's change message whenever the state or a switch changes. */
    virtual juce::ChangeBroadcaster& getInstrumentBroadcaster() = 0;

    virtual bool areBussesVisible() = 0;

    /** Stores the GUI state's bussesVisible and sends the change message. */
    virtual void setBussesVisible (bool shouldBeVisible) = 0;

    /** While on, a pad that MIDI plays becomes the only selected pad. */
    virtual bool isMidiSelectOn() = 0;

    /** Nothing when unchanged; otherwise stores it and sends the change message. */
    virtual void setMidiSelectOn (bool shouldSelect) = 0;

    /** The instrument's MIDI channel, or null. */
    virtual tarq::core::Parameter* getMidiChannel() = 0;

    /** The pads of the pad grid, and the instrument's buses. */
    virtual tarq::routing::AudioItemList& getPads() = 0;
    virtual tarq::routing::AudioItemList& getBusses() = 0;

    /** The sample library that the browser column shows, or null (the column is then empty). */
    virtual tarq::library::Tagomat* getLibrary()                { return nullptr; }

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (InstrumentControls)
};

} // namespace vrom
