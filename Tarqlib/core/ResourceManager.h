// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <memory>

namespace tarq::core
{

class Resource;
class ResourceClient;

//==============================================================================
/** Makes the resource that a client asks for. */
class ResourceFactory
{
public:
    virtual ~ResourceFactory() = default;

    /** A new resource for this client, or null when it cannot make one (for audio data: the file
        does not open). Runs on the requesting thread, without the list lock. */
    virtual std::unique_ptr<Resource> createResource() = 0;
};

//==============================================================================
/** Keeps the process's shared resources (expensive data such as decoded samples) and their
    clients, and hands each client a resource that it takes or a new one that it makes.

    The manager owns the resources in its lists and deletes them with itself. A resource that
    nobody uses stays listed (and is found again by later requests) until purge() deletes it,
    unless it is locked. A resource whose last client was destroyed moves to the deletion list,
    where requests no longer find it, and goes at the next purge whatever its lock.

    The manager lives while the process holds it (from first use until shutdown) and while any
    client holds it, so it is never deleted under a client. Resources point back at it only
    weakly: they never keep it alive.

    It is also the table model of a diagnostic view of the cache: one row per listed resource,
    with the columns name, number of clients, lock and the resource's own cell.

    Threading: requests may come from the message thread and from threads that prepare sounds.
    One process-wide lock (getListLock) guards the manager's lists and every resource's client
    list; clients' tryResource runs with it held, so it must not wait for another thread that may
    request resources. Creating, loading, waiting and deleting run without it. Never on the
    audio thread.
*/
class ResourceManager : public juce::ReferenceCountedObject,
                        public juce::TableListBoxModel,
                        public juce::ChangeBroadcaster
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<ResourceManager>;

    /** The table's columns, numbered as the table view numbers them. */
    enum Column { nameColumn = 1, clientsColumn = 2, lockColumn = 3, resourceColumn = 4 };

    ~ResourceManager() override;

    /** The process-wide manager, made on first use. [any thread] */
    static Ptr getInstance();

    /** Drops the process's own reference, as shutdown does: the manager goes with its last client,
        at once when it has none, and the next getInstance makes a new one. Call it only while no
        other thread asks for the instance. [any thread] */
    static void releaseInstance();

    /** Finds a resource for the client, else has it make one (the client's requestResource calls
        this). Every listed resource is offered, the last created first; each one taken becomes
        current at once, so of several taken the earliest ends up current. When none is taken, the
        client's createResource makes one, which joins the list and loads (reload) on the calling
        thread; with wait the request then sleeps in steps of 5 ms until the resource reports
        progress 1, or until the calling thread is asked to exit. A resource whose load failed is
        not kept: the client hears of it through resourceFailed and stays as it was. Otherwise the
        new resource is offered, and stays listed even when the client refuses it.
        [not the audio thread] */
    void requestResource (ResourceClient& client, bool wait);

    /** Deletes every listed resource that has no client and is not locked, then everything in the
        deletion list. Changes nothing while every resource has a client. [message thread] */
    void purge();

    /** The listed resources in order of creation (a copy). */
    juce::Array<Resource*> getResources() const;

    /** The resources waiting for the next purge (a copy). */
    juce::Array<Resource*> getDeletionList() const;

    /** The number of clients alive that registered with this manager. */
    int getNumClients() const;

    /** The lock of every resource list and client list. */
    static juce::CriticalSection& getListLock();

    //==============================================================================
    // The table model. [message thread]

    int getNumRows() override;
    void paintRowBackground (juce::Graphics&, int rowNumber, int width, int height, bool rowIsSelected) override;
    void paintCell (juce::Graphics&, int rowNumber, int columnId, int width, int height, bool rowIsSelected) override;

    /** A right click on any cell offers "purge" (through the user-choice service); a click in the
        lock column toggles the lock, one in the resource's column is passed to the resource. Every
        click sends a change message. */
    void cellClicked (int rowNumber, int columnId, const juce::MouseEvent&) override;

private:
    friend class Resource;
    friend class ResourceClient;

    ResourceManager();

    void addClient (ResourceClient& client);
    void removeClient (ResourceClient& client);
    void forgetResource (Resource& resource);
    void clientDestroyed (Resource& resource);
    Resource* getResourceAtRow (int row) const;

    juce::Array<ResourceClient*> clients;       // guarded by the list lock
    juce::Array<Resource*> resources;           // owned; guarded by the list lock
    juce::Array<Resource*> deletionList;        // owned; guarded by the list lock

    JUCE_DECLARE_WEAK_REFERENCEABLE (ResourceManager)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ResourceManager)
};

//==============================================================================
/** Shared data that clients use. The manager deletes the resources of its lists; a resource kept
    elsewhere may be deleted by its owner. Either way its clients are detached first. */
class Resource
{
public:
    /** Belongs to the process's manager. */
    Resource();

    /** Detaches every client that still uses it and leaves the manager's lists. */
    virtual ~Resource();

    /** Whether the lock column applies: a locked resource survives purges while unused. */
    virtual bool isLockable() const                 { return false; }

    /** An element that describes the resource's data, or null. */
    virtual std::unique_ptr<juce::XmlElement> createXml()      { return {}; }

    virtual bool isLocked() const                   { return false; }
    virtual void setLocked (bool /*shouldBeLocked*/) {}

    /** The name shown in the table (for audio data: its path). */
    virtual juce::String getName() const = 0;

    /** Makes the data ready, on the calling thread or by starting a job of its own. */
    virtual void reload() {}

    /** Draws the resource's own cell of the table (for audio data: its waveform). */
    virtual void paintCell (juce::Graphics&, juce::Rectangle<int> /*cell*/) {}

    /** A click on the resource's own cell. */
    virtual void cellClicked (const juce::MouseEvent&) {}

    /** How ready the data is, 0 to 1; 1 means ready, or that the load has ended in failure.
        [any thread] */
    virtual double getProgress() const              { return 1.0; }

    /** Whether the last load ended without data; its progress then reads 1. [any thread] */
    virtual bool hasFailed() const                  { return false; }

    /** The clients that use it (a copy). */
    juce::Array<ResourceClient*> getClients() const;
    int getNumClients() const;

    /** The manager it was made for, or null once that is gone. */
    ResourceManager* getManager() const             { return manager.get(); }

protected:
    /** Offers null to every client that uses this resource (the last first) and empties the list.
        The base destructor does it, but too late for clients whose tryResource (null) still reads
        the derived class's data: such classes call it first in their own destructor. */
    void detachAllClients();

private:
    friend class ResourceManager;
    friend class ResourceClient;

    void addClient (ResourceClient& client);
    void removeClient (ResourceClient& client);

    juce::WeakReference<ResourceManager> manager;
    juce::Array<ResourceClient*> clients;       // guarded by the list lock

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Resource)
};

//==============================================================================
/** A holder of at most one resource at a time; registers with the process's manager for its
    whole life and keeps that manager alive. */
class ResourceClient : public ResourceFactory
{
public:
    ResourceClient();

    /** Leaves its resource (without an offer of null) and the manager. A resource left without
        clients this way waits in the manager's deletion list for the next purge. */
    ~ResourceClient() override;

    /** Offered a resource: answers whether it takes it (and may start using its data). Offered
        null: drops what it used of its resource, without touching that resource any more (it may
        be half destroyed). Runs with the list lock held. */
    virtual bool tryResource (Resource* resource) = 0;

    /** Told that the resource it made could not load (see Resource::hasFailed); the resource is
        deleted afterwards. Runs without the list lock, on the requesting thread. */
    virtual void resourceFailed (Resource& /*failed*/) {}

    /** Makes a resource current: leaves the old one's client list and joins the new one's. The
        current one again changes nothing; null leaves and offers null through tryResource. */
    void setResource (Resource* newResource);

    /** The resource in use, or null. [any thread] */
    Resource* getCurrentResource() const noexcept     { return currentResource.load(); }

    /** Asks the manager for a resource (ResourceManager::requestResource). */
    void requestResource (bool wait);

    /** The manager it belongs to. */
    ResourceManager& getManager() const noexcept      { return *manager; }

private:
    friend class Resource;
    friend class ResourceManager;

    ResourceManager::Ptr manager;
    std::atomic<Resource*> currentResource { nullptr };    // written under the list lock

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ResourceClient)
};

} // namespace tarq::core
