// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_events/juce_events.h>

namespace tarq::modulation
{

class ModulationList;
class ModulationSourceList;
class ModulationSourceFactory;

/** The modulation context that an owner hands down to its parameters: the connection list in
    which new connections are placed, the source lists offered in the modulation menu and the
    factories offered under "create new source".

    Owners that pass the context on override infoChanged() with assign (*this) on the contexts
    below them, so every parameter of an object holds the same context as the object.

    Invariant: while the info holds a live connection list it is registered as that list's change
    listener. The source lists and factories are not owned and must outlive the info.
    [message thread]
*/
class ModulationInfo : public juce::ChangeListener
{
public:
    ModulationInfo() = default;
    ~ModulationInfo() override;

    /** Takes the other's connection list (leaving its own), appends the other's source lists
        and factories to its own, then calls infoChanged(). */
    virtual void addFrom (const ModulationInfo& other);

    /** Drops the connection list, then removes from its own arrays every entry that the other's
        arrays hold; removeFrom (*this) empties both. */
    virtual void removeFrom (const ModulationInfo& other);

    /** removeFrom (*this), then addFrom (other). */
    virtual void assign (const ModulationInfo& other);

    /** Called after addFrom(); empty. */
    virtual void infoChanged();

    /** Sets the connection list directly, as the owner of the lists does for its own context. */
    void setConnectionList (ModulationList* list);
    void addSourceList (ModulationSourceList* list)               { sourceLists.add (list); }
    void addSourceFactory (ModulationSourceFactory* factory)      { sourceFactories.add (factory); }

    /** The connection list, or null when there is none or it has been deleted. */
    ModulationList* getConnectionList() const;
    const juce::Array<ModulationSourceList*>& getSourceLists() const           { return sourceLists; }
    const juce::Array<ModulationSourceFactory*>& getSourceFactories() const    { return sourceFactories; }

    /** Registered with the connection list; nothing to do on its changes. */
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

protected:
    /** Called just before the info stops holding a live connection list. */
    virtual void connectionListDropped (ModulationList& list);

private:
    void dropConnectionList();

    juce::WeakReference<ModulationList> connectionList;
    juce::Array<ModulationSourceList*> sourceLists;
    juce::Array<ModulationSourceFactory*> sourceFactories;

    JUCE_DECLARE_NON_COPYABLE (ModulationInfo)
};

} // namespace tarq::modulation
