// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/core/SimpleParameter.h"
#include "Tarqlib/modulation/MidiModulationConnection.h"
#include "Tarqlib/modulation/MidiRemoteHub.h"
#include "Tarqlib/modulation/ModulationFill.h"
#include "Tarqlib/modulation/ModulationList.h"

#include <vector>

namespace tarq::test
{

/** An instrument's MIDI modulation as its block processing drives it: a hub, a connection list and
    two additive targets that start at 0, so a target's value is what its connections carry. */
struct MidiRig
{
    explicit MidiRig (int blockSize = 64, double rate = 44100.0)
    {
        info.setConnectionList (&connections);
        info.addSourceList (&hub);
        info.addSourceFactory (&hub.getControllerFactory());
        cutoff.assign (info);
        pan.assign (info);
        prepare (rate, blockSize);
    }

    void prepare (double rate, int blockSize)
    {
        hub.getClassicSources().prepareToPlay (rate, blockSize);
        connections.prepareToPlay (rate, blockSize);
        cutoff.getValues().setSize (blockSize);
        pan.getValues().setSize (blockSize);
    }

    modulation::ClassicMidiModulationSources& sources()     { return hub.getClassicSources(); }

    modulation::MidiModulationConnection* connect (modulation::ModulationTarget& target, modulation::ModulationSource& source)
    {
        return dynamic_cast<modulation::MidiModulationConnection*> (target.connectTo (&source, 0, nullptr));
    }

    /** Renders one block as the instrument does: the listeners get the block's MIDI, then the
        block is cut at every event (sources rendered up to it, then the event applied). Answers
        the target's values sample by sample. */
    std::vector<double> renderBlock (modulation::ModulationTarget& target, const juce::MidiBuffer& midi, int numSamples)
    {
        std::vector<double> out;
        hub.handleMidiBuffer (midi);
        int position = 0;

        auto piece = [&] (int end)
        {
            if (end <= position)
                return;

            const int n = end - position;
            hub.renderSources (n);
            std::vector<double> v ((size_t) n);
            modulation::ModulationFill::fillValues (target, v.data(), n);
            out.insert (out.end(), v.begin(), v.end());
            position = end;
        };

        for (const auto metadata : midi)
        {
            piece (juce::jlimit (0, numSamples, metadata.samplePosition));
            hub.applyMidiEvent (metadata.getMessage());
        }

        piece (numSamples);
        return out;
    }

    /** One block with a single event at the position. */
    std::vector<double> renderWithEvent (modulation::ModulationTarget& target, const juce::MidiMessage& message,
                                         int position, int numSamples)
    {
        juce::MidiBuffer midi;
        midi.addEvent (message, position);
        return renderBlock (target, midi, numSamples);
    }

    /** The value the target holds after a block with the event at its start. */
    double valueAfter (modulation::ModulationTarget& target, const juce::MidiMessage& message)
    {
        return renderWithEvent (target, message, 0, 8).back();
    }

    modulation::ModulationList connections;
    modulation::MidiRemoteHub hub;
    modulation::ModulationInfo info;
    core::SimpleParameter cutoff { "cutoff", 0, 1, 0 };
    core::SimpleParameter pan { "pan", 0, 1, 0 };
};

inline juce::MidiMessage bend (int position)     { return juce::MidiMessage::pitchWheel (1, position); }
inline juce::MidiMessage cc (int number, int value) { return juce::MidiMessage::controllerEvent (1, number, value); }

} // namespace tarq::test
