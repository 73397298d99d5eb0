// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Small modulation scenes for the row and list tests: a source list with a few test sources,
// parameters that act as targets, and the connections between them.

#include "modulation/ModulationTestDoubles.h"

#include "Tarqlib/core/SimpleParameter.h"
#include "Tarqlib/modulation/ClassicMidiModulationSources.h"
#include "Tarqlib/modulation/ModulationConnectionSource.h"
#include "Tarqlib/modulation/ControllerModulationSource.h"
#include "Tarqlib/modulation/EnvelopeFollowerModulationSource.h"

#include "support/Snapshots.h"

namespace tarq::test
{

/** A test source whose capability flags a test sets. */
class FlagSource : public TestSource
{
public:
    using TestSource::TestSource;
    void setCapable (bool capable)          { setVoiceConstantCapable (capable); }
};

/** A parameter whose capability flag a test sets. */
class FlagTarget : public core::SimpleParameter
{
public:
    using core::SimpleParameter::SimpleParameter;
    void setCapable (bool capable)          { setVoiceConstantCapable (capable); }
};

/** An object that owns the connections of its parameters, as an effect does: it tells its views
    when its connection list changed. */
class ConnectionOwner : public modulation::ModulationConnectionSource,
                        private juce::ChangeListener
{
public:
    ConnectionOwner (modulation::ModulationList& list, juce::Array<modulation::ModulationTarget*> ownTargets)
        : connections (list), targets (ownTargets)
    {
        connections.addChangeListener (this);
    }

    ~ConnectionOwner() override          { connections.removeChangeListener (this); }

    juce::Array<modulation::ModulationConnection*> getModulationConnections() override
    {
        juce::Array<modulation::ModulationConnection*> owned;

        for (auto* t : targets)
            for (auto* c : t->getConnections())
                owned.addIfNotAlreadyThere (c);

        return owned;
    }

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override     { sendChangeMessage(); }

    modulation::ModulationList& connections;
    juce::Array<modulation::ModulationTarget*> targets;
};

/** Three sources in a list and three parameters, all in one modulation context. */
struct ModulationScene
{
    ModulationScene()
    {
        context.info.addSourceList (&followers);
        context.info.addSourceList (&midi);

        for (auto* p : { &cutoff, &resonance, &drive })
            p->assign (context.info);

        lfo1 = context.lfos.add ("lfo1");
        lfo2 = context.lfos.add ("lfo2");
        lfo3 = context.lfos.add ("lfo3");
    }

    /** A connection from the source to the target, without history. */
    modulation::ModulationConnection* connect (modulation::ModulationSource& source, modulation::ModulationTarget& target)
    {
        return target.connectTo (&source, 0, nullptr);
    }

    /** A source with settable flags, appended to the LFO list, without history. */
    FlagSource& addFlagSource (const juce::String& name)
    {
        auto* source = new FlagSource (name);
        source->moveToList (&context.lfos, -1, nullptr);
        return *source;
    }

    /** A follower appended to the followers' list, without history. */
    modulation::EnvelopeFollowerModulationSource* addFollower (const juce::String& name)
    {
        auto* f = dynamic_cast<modulation::EnvelopeFollowerModulationSource*> (followers.createSource (0, nullptr, nullptr));

        if (f != nullptr)
            f->setName (name);

        return f;
    }

    TestContext context;
    modulation::EnvelopeFollowerModulationSourceList followers;
    modulation::ClassicMidiModulationSources midi;
    FlagTarget cutoff { "cutoff", 0.0, 1.0, 0.25 };
    FlagTarget resonance { "resonance", 0.0, 1.0, 0.5 };
    FlagTarget drive { "drive", 0.0, 1.0, 0.1 };
    TestSource* lfo1 = nullptr;
    TestSource* lfo2 = nullptr;
    TestSource* lfo3 = nullptr;
    ConnectionOwner owner { context.connections, { &cutoff, &resonance, &drive } };
};

/** The expectation file of that name in the GUI tests' folder of expectations. */
inline juce::File expectationFile (const juce::String& name)
{
    return juce::File (TARQ_GUI_EXPECTED_DIR).getChildFile (name + ".json");
}

/** The bounds of a component relative to another, as a dump stores them. */
inline juce::Rectangle<int> boundsIn (const juce::Component& root, const juce::Component& c)
{
    return root.getLocalArea (&c, c.getLocalBounds());
}

} // namespace tarq::test
