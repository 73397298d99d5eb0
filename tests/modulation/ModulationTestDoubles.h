// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The real connection, source and list classes with the few test hooks that tests need: a
// source that can refuse to make connections or take only one, a source list that makes such
// sources (also from "testsource" elements), and a factory under a name of its own.

#include "Tarqlib/modulation/ModulationConnection.h"
#include "Tarqlib/modulation/ModulationList.h"
#include "Tarqlib/modulation/ModulationSource.h"
#include "Tarqlib/modulation/ModulationSourceFactory.h"
#include "Tarqlib/modulation/ModulationTarget.h"
#include "Tarqlib/modulation/OwnedModulationSourceList.h"

#include "Tarqlib/core/TarqHistory.h"

#include <algorithm>
#include <vector>

namespace tarq::test
{

/** The real connection; it counts the value reports of an observed target. */
class TestConnection : public modulation::ModulationConnection
{
public:
    using ModulationConnection::ModulationConnection;

    void targetValueChanged() override                          { ++valueReports; }

    double getStoredDepth()                                      { return getDepthParameter().getValue(); }

    int valueReports = 0;
};

/** The real connection list. */
using TestConnectionList = modulation::ModulationList;

class TestSource : public modulation::ModulationSource
{
    TARQ_XMLABLE (TestSource)

public:
    explicit TestSource (const juce::String& name = "lfo")      { setName (name); }

    std::unique_ptr<modulation::ModulationConnection> createConnection (modulation::ModulationTarget& t, int index) override
    {
        if (refusesConnections)
            return {};

        auto connection = std::make_unique<TestConnection> (*this, t);
        connection->setTargetIndex (index);
        return connection;
    }

    bool acceptsOnlyOneConnection() const override              { return single; }

    /** Lets the source hand every connection a value of its own, as MIDI sources do. */
    void givePerConnectionValues()                               { setPerConnectionValue (true); }

    void makeBuiltIn()                                           { setBuiltIn (true); }

    /** The block contract of a source: write the block's values, then step the connections. */
    void render (const std::vector<double>& block)
    {
        auto& v = getValues();
        const int n = (int) block.size();
        v.setSize (std::min (n, v.getCapacity()));
        std::copy (block.begin(), block.begin() + v.getNumSamples(), v.getData());
        processConnections (n);
    }

    bool refusesConnections = false;
    bool single = false;
};

/** The real owning source list; it makes TestSources (from "testsource" elements too). */
class TestSourceList : public modulation::OwnedModulationSourceList
{
public:
    explicit TestSourceList (const juce::String& n = "lfos") : OwnedModulationSourceList (n) {}

    std::unique_ptr<modulation::ModulationSource> createItem (const juce::XmlElement* e) override
    {
        if (e != nullptr && ! e->hasTagName ("testsource"))
            return {};

        return std::make_unique<TestSource> (newSourceName);
    }

    /** A new source at the end of the list, without history. */
    TestSource* add (const juce::String& sourceName)
    {
        newSourceName = sourceName;
        return dynamic_cast<TestSource*> (createSource (0, nullptr, nullptr));
    }

    TestSource* sourceAt (int index) const                       { return dynamic_cast<TestSource*> (getSource (index)); }

    juce::String newSourceName { "new" };
};

/** "create new source" under a name other than its list's. */
class TestSourceFactory : public modulation::ModulationSourceFactory
{
public:
    TestSourceFactory (TestSourceList& l, const juce::String& n) : list (l), name (n) {}

    modulation::ModulationSource* createSource (int subIndex, modulation::ModulationTarget* target, juce::Component* component) override
    {
        lastSubIndex = subIndex;

        if (makesNothing)
            return nullptr;

        list.newSourceName = name;
        return list.createSource (subIndex, target, component);
    }

    juce::String getName() const override  { return name; }

    TestSourceList& list;
    juce::String name;
    int lastSubIndex = -1;
    bool makesNothing = false;
};

/** The context an owner hands to its targets: one connection list, source lists, factories. */
struct TestContext
{
    TestContext()
    {
        info.setConnectionList (&connections);
        info.addSourceList (&lfos);
        info.addSourceList (&envelopes);
        info.addSourceFactory (&newLfo);
    }

    TestConnectionList connections;
    TestSourceList lfos { "lfos" };
    TestSourceList envelopes { "envelopes" };
    TestSourceFactory newLfo { lfos, "lfo" };

    modulation::ModulationInfo info;
};

/** A bare target, as any parameter is one. */
class TestTarget : public modulation::ModulationTarget
{
public:
    explicit TestTarget (const juce::String& name = "cutoff")   { setName (name); }
    juce::String getIconName() const override                  { return {}; }
};

/** A "modulationconnection" element as connections write it, with the depth parameter. */
inline juce::XmlElement* addStoredConnection (juce::XmlElement& modulations, const juce::String& sourceId, int targetIndex, double depth)
{
    auto* c = modulations.createNewChildElement ("modulationconnection");
    c->setAttribute ("sourceid", sourceId);
    c->setAttribute ("targetindex", targetIndex);
    auto* d = c->createNewChildElement ("parameter");
    d->setAttribute ("name", "modmodedepth");
    d->setAttribute ("value", depth);
    return c;
}

} // namespace tarq::test
