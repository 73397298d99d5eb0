// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Small concrete connections, sources and lists for testing targets on their own: they keep
// the contracts that targets rely on (a list owns the connections it holds, joining registers a
// connection with both ends, leaving unregisters) and nothing more.

#include "Tarqlib/modulation/ModulationConnection.h"
#include "Tarqlib/modulation/ModulationList.h"
#include "Tarqlib/modulation/ModulationSource.h"
#include "Tarqlib/modulation/ModulationSourceFactory.h"
#include "Tarqlib/modulation/ModulationSourceList.h"
#include "Tarqlib/modulation/ModulationTarget.h"

#include "Tarqlib/core/TarqHistory.h"

namespace tarq::test
{

class TestConnectionList;

/** Marks an undo step where the real list operations record one; undoing it changes nothing. */
struct RecordedStep : public juce::UndoableAction
{
    explicit RecordedStep (int& counterToUse) : counter (counterToUse) {}
    bool perform() override  { ++counter; return true; }
    bool undo() override     { --counter; return true; }
    int& counter;
};

class TestConnection : public modulation::ModulationConnection
{
public:
    TestConnection (modulation::ModulationSource& s, modulation::ModulationTarget& t, int index)
        : source (&s), target (&t), targetIndex (index) {}

    ~TestConnection() override  { leaveEnds(); }

    modulation::ModulationSource* getSource() const override    { return source.get(); }
    modulation::ModulationTarget* getTarget() const override    { return target.get(); }
    int getTargetIndex() const override                          { return targetIndex; }
    void setPolyphonic (bool p) override                         { polyphonic = p; }
    bool isActive() const override                               { return active; }
    void setActive (bool a) override                             { active = a; }
    void targetValueChanged() override                           { ++valueReports; }

    void readConnectionXml (const juce::XmlElement& e, int, core::TarqHistory*) override
    {
        targetIndex = e.getIntAttribute ("targetindex", 0);
        depth = e.getDoubleAttribute ("depth", 1.0);
    }

    std::unique_ptr<juce::XmlElement> writeConnectionXml (int) override
    {
        auto e = std::make_unique<juce::XmlElement> ("modulationconnection");
        e->setAttribute ("sourceid", source != nullptr ? source->getIdString() : juce::String());
        e->setAttribute ("targetindex", targetIndex);
        e->setAttribute ("depth", depth);
        return e;
    }

    void moveToList (modulation::ModulationList* list, int index, core::TarqHistory* history) override;
    void moveToTrash (core::TarqHistory* history) override;

    void joinEnds()
    {
        if (auto* s = source.get()) s->registerConnection (this);
        if (auto* t = target.get()) t->registerConnection (this);
    }

    void leaveEnds()
    {
        if (auto* s = source.get()) s->unregisterConnection (this);
        if (auto* t = target.get()) t->unregisterConnection (this);
    }

    TestConnectionList* list = nullptr;
    bool trashed = false;
    int recordedSteps = 0;
    double depth = 1.0;
    int valueReports = 0;

private:
    juce::WeakReference<modulation::ModulationSource> source;
    juce::WeakReference<modulation::ModulationTarget> target;
    int targetIndex = 0;
    bool polyphonic = false;
    bool active = false;
};

/** Owns its connections; trashed connections are kept alive in its own trash. */
class TestConnectionList : public modulation::ModulationList
{
public:
    ~TestConnectionList() override
    {
        for (auto* c : connections)
            c->leaveEnds();
    }

    bool acceptsConnection (modulation::ModulationSource* source, modulation::ModulationTarget* target) override
    {
        return target != nullptr && ! target->getExcludedSources().contains (source) && ! refused.contains (source);
    }

    int getNumConnections() const override                                  { return connections.size(); }
    modulation::ModulationConnection* getConnection (int i) const override  { return connections[i]; }
    void collectConnectionsFor (modulation::ModulationTarget* t) override   { collectedFor = t; }

    juce::OwnedArray<TestConnection> connections;
    juce::OwnedArray<TestConnection> trash;
    juce::Array<modulation::ModulationSource*> refused;
    modulation::ModulationTarget* collectedFor = nullptr;
};

inline void TestConnection::moveToList (modulation::ModulationList* newList, int, core::TarqHistory* history)
{
    if (history != nullptr)
        history->perform (new RecordedStep (recordedSteps));

    if (list != nullptr)
    {
        list->connections.removeObject (this, false);
        leaveEnds();
        list = nullptr;
    }

    if (auto* l = dynamic_cast<TestConnectionList*> (newList))
    {
        l->connections.add (this);
        list = l;
        joinEnds();
    }
}

inline void TestConnection::moveToTrash (core::TarqHistory* history)
{
    if (history != nullptr)
        history->perform (new RecordedStep (recordedSteps));

    auto* owner = list;
    moveToList (nullptr, -1, nullptr);
    trashed = true;

    if (owner != nullptr)
        owner->trash.add (this);
}

class TestSource : public modulation::ModulationSource
{
public:
    explicit TestSource (const juce::String& name = "lfo")   { setName (name); }

    std::unique_ptr<modulation::ModulationConnection> createConnection (modulation::ModulationTarget& t, int index) override
    {
        if (refusesConnections)
            return {};

        return std::make_unique<TestConnection> (*this, t, index);
    }

    void setOwned (bool o) override  { owned = o; }

    bool owned = false;
    bool refusesConnections = false;
};

class TestSourceList : public modulation::ModulationSourceList
{
public:
    explicit TestSourceList (const juce::String& n = "lfos") : name (n) {}

    int getNumSources() const override                                  { return sources.size(); }
    modulation::ModulationSource* getSource (int i) const override      { return sources[i]; }
    juce::String getName() const override                               { return name; }

    /** Re-creates sources from "testsource" elements, keeping their stored id. */
    modulation::ModulationSource* createSourceFromXml (const juce::XmlElement& e, core::TarqHistory*) override
    {
        if (! e.hasTagName ("testsource"))
            return nullptr;

        auto* s = sources.add (new TestSource (e.getStringAttribute ("name")));
        s->setId (core::IdObject::parseId (e.getStringAttribute ("id")));
        return s;
    }

    TestSource* add (const juce::String& sourceName)   { return sources.add (new TestSource (sourceName)); }

    juce::String name;
    juce::OwnedArray<TestSource> sources;
};

class TestSourceFactory : public modulation::ModulationSourceFactory
{
public:
    TestSourceFactory (TestSourceList& l, const juce::String& n) : list (l), name (n) {}

    modulation::ModulationSource* createSource (int subIndex, modulation::ModulationTarget*, juce::Component*) override
    {
        lastSubIndex = subIndex;
        return makesNothing ? nullptr : list.add (name);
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

} // namespace tarq::test
