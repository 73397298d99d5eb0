// SPDX-License-Identifier: GPL-3.0-or-later
#include "MidiRemoteHub.h"

#include "MidiLearner.h"
#include "ModulationTarget.h"

namespace tarq::modulation
{

// Sorts raw MIDI events by status into the classic sources and the note statistics, and passes on
// their change messages. The constructor registers the hub for pending work, and the destructor
// takes it out again while the members it delivers for still exist. Events are applied at once,
// but messages wait until the pending work is delivered.
MidiRemoteHub::MidiRemoteHub()
{
    SimpleNamableObject::setName ("MIDI", false);
    core::PendingWork::addClient (this);
}

MidiRemoteHub::~MidiRemoteHub()
{
    core::PendingWork::removeClient (this);
}

void MidiRemoteHub::applyMidiEvent (const juce::MidiMessage& message) noexcept
{
    const auto* data = message.getRawData();
    const int size = message.getRawDataSize();

    if (data == nullptr || size < 2)
        return;

    // The mask drops the channel, so 0x93 counts as 0x90; a two-byte message gets 0 as its second
    // value.
    const int status = data[0] & 0xf0;
    const int first = data[1] & 0x7f;
    const int second = size > 2 ? data[2] & 0x7f : 0;

    switch (status)
    {
        case 0x90:
            if (second > 0)
            {
                classicSources.handleNoteOn (first, second);
                stats.noteOn (first, second);
            }
            else
            {
                stats.noteOff (first);
            }
            break;

        case 0x80:
            stats.noteOff (first);
            break;

        case 0xe0:
            // High seven bits, then low seven: 64 and 0 give the centre 8192, 127 and 127 the top
            // 16383.
            classicSources.handlePitchBend (second * 128 + first);
            break;

        case 0xb0:
            // These two clear the statistics and are not passed on to the learned sources.
            if (first == 120 || first == 123)
                stats.reset();
            else
                classicSources.handleController (first, second);
            break;

        default:
            break;
    }
}

void MidiRemoteHub::deliverPendingChanges()
{
    classicSources.deliverPendingChanges();
    stats.deliverPendingChange();
}

ModulationSource* MidiRemoteHub::ControllerFactory::createSource (int subIndex, ModulationTarget* target, juce::Component* component)
{
    if (subIndex == 0 && target != nullptr && component != nullptr)
        MidiLearner::present (*component, std::make_unique<MidiModulationConnectionCreator> (hub, *target));

    return nullptr;
}

} // namespace tarq::modulation
