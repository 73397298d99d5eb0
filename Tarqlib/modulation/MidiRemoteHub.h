// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ClassicMidiModulationSources.h"
#include "MidiListener.h"
#include "MidiStats.h"
#include "ModulationSourceFactory.h"
#include "ModulationSourceList.h"

#include "Tarqlib/core/NamedObject.h"
#include "Tarqlib/core/PendingWork.h"

namespace tarq::modulation
{

/** The instrument's single entry point for MIDI as modulation. It owns the classic MIDI sources
    and the note statistics, presents the sources as the source list "MIDI", hands each block's
    MIDI to the listeners that are learning, and offers the source factory "controller", whose
    "create new source" opens the MIDI learn panel for the target.

    The instrument's block processing drives it: handleMidiBuffer() once per block, then, piece
    by piece, renderSources() up to each event and applyMidiEvent() for the event.

    Threading: those three calls run on the audio thread, allocate nothing, and only try locks.
    The change messages of the sources, their connections and the statistics are posted on the
    message thread by the hub (deliverPendingChanges()) when the audio thread asked for it
    (core::PendingWork). Everything else is [message thread].
*/
class MidiRemoteHub : public MidiSender,
                      public ModulationSourceList,
                      public virtual core::SimpleNamableObject,
                      private core::PendingWork::Client
{
public:
    MidiRemoteHub();
    ~MidiRemoteHub() override;

    ClassicMidiModulationSources& getClassicSources() noexcept  { return classicSources; }
    MidiStats& getStats() noexcept                              { return stats; }

    /** "controller": opens the learn panel for the target (subIndex 0) near the component, with
        the learn panel's presenter; never answers a source itself. */
    ModulationSourceFactory& getControllerFactory() noexcept    { return controllerFactory; }

    //==============================================================================
    /** Applies one MIDI event to the sources and the statistics: note-ons set "key" and
        "velocity", note-offs and controllers 120 and 123 change only the statistics, pitch bend
        feeds the bend nodes, other controllers their learned sources. Data bytes are masked to
        7 bits; the channel is not looked at. [audio thread] */
    void applyMidiEvent (const juce::MidiMessage& message) noexcept;

    /** The block step of every MIDI source for a piece of n samples. [audio thread] */
    void renderSources (int numSamples, int pieceStart = 0) noexcept    { classicSources.renderSources (numSamples, pieceStart); }

    /** Posts what the audio thread changed: the sources' and connections' change messages and
        the statistics'. Called when the audio thread asked for it. [message thread] */
    void deliverPendingChanges();

    //==============================================================================
    int getNumSources() const override              { return classicSources.getNumSources(); }
    ModulationSource* getSource (int index) const override  { return classicSources.getSource (index); }

    juce::String getIconName() const override       { return "midi"; }

private:
    class ControllerFactory : public ModulationSourceFactory
    {
    public:
        explicit ControllerFactory (MidiRemoteHub& h) : hub (h) {}

        ModulationSource* createSource (int subIndex, ModulationTarget* target, juce::Component* component) override;
        juce::String getName() const override       { return "controller"; }
        juce::String getIconName() const override   { return "midi"; }

    private:
        MidiRemoteHub& hub;
    };

    void deliverPendingWork() override              { deliverPendingChanges(); }

    ClassicMidiModulationSources classicSources;
    MidiStats stats;
    ControllerFactory controllerFactory { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiRemoteHub)
};

} // namespace tarq::modulation
