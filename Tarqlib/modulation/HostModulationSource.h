// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ModulationConnection.h"
#include "ModulationSource.h"
#include "ModulationSourceList.h"

#include "Tarqlib/core/ParameterListener.h"
#include "Tarqlib/core/SimpleParameter.h"
#include "Tarqlib/routing/TypedAudioItemList.h"

namespace tarq::frame
{
class TarqFrame;
}

namespace tarq::modulation
{

class HostModulationSources;

/** One of the processor's published parameters as a modulation source: its own parameter
    ("parameter-N") stands in the frame's published slot N while nothing is connected. Connecting
    it to a target puts the target itself into that slot, so the host sees and automates the
    target, and edits of the target reach the host; removing a connection puts the own
    parameter back. Its id is fixed by its index, the same in every instance and run.

    Threading: [message thread], except parameterChanged(), which runs on the thread that sets the
    own parameter and only writes one float per connection. */
class HostModulationSource : public ModulationSource,
                             private core::ParameterListener
{
    TARQ_XMLABLE (HostModulationSource)

public:
    HostModulationSource (HostModulationSources& sources, int index);
    ~HostModulationSource() override;

    int getIndex() const noexcept                       { return index; }
    core::SimpleParameter& getParameter() noexcept      { return parameter; }

    /** The id that every instance gives source index: read from "hostparameter" and the index
        (with one more digit for the multiples of ten, which would read as their tenth). */
    static juce::Uuid idForIndex (int index);

    /** The display name of the target last reported while connected, else "--". */
    juce::String getName() const override;

    /** A host connection to the target, which must be a parameter; null otherwise. */
    std::unique_ptr<ModulationConnection> createConnection (ModulationTarget& target, int targetIndex) override;

    /** A published slot shows one target: connection lists refuse a second connection. */
    bool acceptsOnlyOneConnection() const override      { return true; }

    /** Puts the connection's target into the published slot and tells the host its value. */
    void connectionAdded (ModulationConnection* connection) override;

    /** Puts the own parameter back into the published slot. */
    void connectionRemoved (ModulationConnection* connection) override;

    /** Called by a connection with its target's display name. */
    void setTargetName (const juce::String& name)       { targetName = name; }

    juce::String getIconName() const override           { return "automation"; }

    /** The source attributes only: the parameter belongs to the frame's published list. */
    void writeXmlAttributes (juce::XmlElement& element, int restoreMode) override;
    void readXmlAttributes (const juce::XmlElement& element, int restoreMode, core::TarqHistory* history) override;

    HostModulationSources& getSources() noexcept        { return sources; }

private:
    void parameterChanged (core::Parameter* changed, core::TarqHistory* history) override;

    core::SimpleParameter parameter;
    int index;
    HostModulationSources& sources;
    juce::String targetName;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HostModulationSource)
};

/** The connection from a host source: it makes the target's value changes known to the host and
    keeps the source's name that of the target. */
class HostModulationConnection : public ModulationConnection
{
public:
    HostModulationConnection (HostModulationSource& source, core::Parameter& target);
    ~HostModulationConnection() override;

    /** The target's value changed: the source takes the target's name, the host the value. */
    void targetValueChanged() override;

protected:
    void connected() override;
    void disconnected() override;

private:
    core::Parameter& targetParameter;
    HostModulationSource& hostSource;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HostModulationConnection)
};

/** The fixed set of 64 host automation sources ("host automation"), bound to the frame's
    published parameter list: the sources' parameters are appended to it when the set is built,
    so source i owns published slot firstIndex + i. [message thread] */
class HostModulationSources : public routing::TypedAudioItemList<HostModulationSource>,
                              public ModulationSourceList,
                              public virtual core::SimpleNamableObject
{
    TARQ_XMLABLE (HostModulationSources)

public:
    static constexpr int numSources = 64;

    explicit HostModulationSources (frame::TarqFrame* frame);
    ~HostModulationSources() override;

    /** Brings the set to exactly 64 sources, adding their parameters to the published list or
        taking them out of it. */
    void updateSourceCount();

    int getNumSources() const override                  { return getTypedItems().size(); }
    ModulationSource* getSource (int index) const override  { return getTypedItem (index); }

    /** A new source with the next index. */
    std::unique_ptr<routing::AudioItem> createItem (const juce::XmlElement* element) override;

    juce::String getName() const override               { return SimpleNamableObject::getName(); }
    juce::String getIconName() const override           { return "automation"; }

    /** The frame, or null once it has gone. */
    frame::TarqFrame* getFrame() const;
    int getFirstIndex() const noexcept                  { return firstIndex; }

    /** Puts the parameter into published slot index and lets the host see it at once; with
        a value, tells the host the slot's value. Nothing without a frame or outside the list. */
    void publish (int index, core::Parameter& parameter, bool tellValue);

private:
    juce::WeakReference<frame::TarqFrame> frame;
    int firstIndex = 0;

    JUCE_DECLARE_WEAK_REFERENCEABLE (HostModulationSources)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HostModulationSources)
};

} // namespace tarq::modulation
