// SPDX-License-Identifier: GPL-3.0-or-later
#include "Pad.h"

#include "PadGrid.h"

#include "Tarqlib/core/PendingWork.h"
#include "Tarqlib/core/XmlTools.h"

namespace tarq::sampler
{

// Connects a pad to its grid, which assigns its key and knows its place, and to a learn switch
// that lets the next note set the key. Turning learn on makes the pad receive notes; noteOn stores
// the key number and requests work, and deliverPendingChanges later assigns the key and turns
// learn off. Without a grid the pad has no place and takes no key.
Pad::Pad (modulation::MidiSender* learnRegistry)
    : modulation::MidiListener (learnRegistry),
      learn (std::make_unique<core::OnOffParameter> ("learn", false))
{
    learn->addListener (this);
}

Pad::~Pad()
{
    // Stop listening first, then leave the grid while weak references to the pad still work.
    learn->removeListener (this);
    leaveGrid();
    masterReference.clear();
}

void Pad::leaveGrid()
{
    // Out of everything the audio thread reaches through the grid before any part goes.
    if (auto* g = grid.get())
        g->forgetPad (*this);

    grid = nullptr;
}

//==============================================================================
namespace
{
    Pad::ViewMaker& viewMaker()
    {
        // One maker shared by all pads, built on first use; until setViewMaker fills it,
        // createView returns null.
        static Pad::ViewMaker maker;
        return maker;
    }
}

std::unique_ptr<juce::Component> Pad::createView()
{
    if (auto& maker = viewMaker())
        return maker (*this);

    return {};
}

void Pad::setViewMaker (ViewMaker maker)
{
    viewMaker() = std::move (maker);
}

bool Pad::isLearningKey() const
{
    return learn->getValue() != 0.0;
}

void Pad::setLearningKey (bool shouldLearn)
{
    if (shouldLearn == isLearningKey())
        return;

    // The pad listens to this parameter, and parameterChanged starts or stops receiving notes to
    // match.
    learn->setValue (shouldLearn ? 1.0 : 0.0, nullptr);
    sendChangeMessage();
}

//==============================================================================
void Pad::trigger (int velocity, int channel) noexcept
{
    // Velocity 127 gives 1.0 and 64 about 0.5. The activity is only noted here;
    // deliverPendingChanges passes it on.
    activityBroadcaster.noteActivity ((float) velocity / 127.0f);
    play (velocity, channel);
}

void Pad::setActivity (float newActivity)
{
    activityBroadcaster.noteActivity (newActivity);
    // Unlike trigger, this delivers at once, so it belongs on the thread that may run the activity
    // listeners.
    activityBroadcaster.deliverPendingChange();
}

void Pad::deliverPendingChanges()
{
    activityBroadcaster.deliverPendingChange();

    // Taking the key leaves -1 behind, so one note is handled once; if several arrive between two
    // deliveries, the last one wins.
    const int learned = learnedKey.exchange (-1, std::memory_order_acq_rel);

    // A key that arrives after learning was switched off is dropped.
    if (learned >= 0 && learn->getValue() != 0.0)
    {
        setKey (learned);
        learn->setValue (0.0, nullptr);
        sendChangeMessage();    // the views stop showing "learn..."
    }
}

void Pad::noteOn (const juce::MidiMessage& message)
{
    // Runs while the pad listens to the hub's learn list, on the audio thread: the message
    // thread takes the key over.
    learnedKey.store (message.getNoteNumber(), std::memory_order_release);
    core::PendingWork::request();
}

void Pad::parameterChanged (core::Parameter* parameter, core::TarqHistory*)
{
    if (parameter == learn.get())
        setReceiving (learn->getValue() != 0.0);
}

//==============================================================================
bool Pad::setKey (int newKey)
{
    auto* g = grid.get();

    if (g == nullptr)
        return false;

    // The grid makes the assignment; the pad only announces it.
    g->assignKey (*this, newKey);
    sendChangeMessage();
    return true;
}

int Pad::getColumn() const
{
    auto* g = grid.get();
    return g != nullptr ? g->findPlace (*this).x : -1;
}

int Pad::getRow() const
{
    auto* g = grid.get();
    return g != nullptr ? g->findPlace (*this).y : -1;
}

void Pad::setGrid (PadGrid* newGrid)
{
    grid = newGrid;
}

PadGrid* Pad::getGrid() const
{
    return grid.get();
}

juce::String Pad::getDefaultName() const
{
    auto* g = grid.get();

    if (g == nullptr)
        return "Pad";

    const auto place = g->findPlace (*this);

    // A pad that the grid does not place has a negative column or row and gets the plain name.
    if (place.x < 0 || place.y < 0)
        return "Pad";

    // Numbers run down the rows of a column before the next column: with 4 rows, column 2 and row
    // 1 give 2 * 4 + 1 + 1, so "Pad10".
    return "Pad" + juce::String (place.x * g->getNumRows() + place.y + 1);
}

//==============================================================================
void Pad::writeXmlAttributes (juce::XmlElement& element, int restoreMode)
{
    AudioItem::writeXmlAttributes (element, restoreMode);
    element.setAttribute ("key", getKey());
}

void Pad::readXmlAttributes (const juce::XmlElement& element, int restoreMode, core::TarqHistory* history)
{
    AudioItem::readXmlAttributes (element, restoreMode, history);

    // A key that is no whole number leaves the pad without one, as any key outside 0..127.
    const auto stored = element.hasAttribute ("key")
                            ? core::readIntAttribute (element, "key", -1, 127).value_or (-1)
                            : getKey();
    // The pad must be in its grid by now, since setKey does nothing without one. An element
    // without the attribute assigns the present key again.
    setKey (stored);
}

} // namespace tarq::sampler
