// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_events/juce_events.h>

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

    The manager owns the resources in its list and deletes them with itself. It lives while the
    process holds it (from first use until shutdown) and while any client holds it, so it is never
    deleted under a client. Resources point back at it only weakly: they never keep it alive.

    Threading: requests may come from the message thread and from threads that prepare sounds.
    One process-wide lock (getListLock) guards the manager's lists and every resource's client
    list; clients' takeResource runs with it held, so it must not wait for another thread that may
    request resources. Creating, loading and waiting run without it. Never on the audio thread.
*/
class ResourceManager : public juce::ReferenceCountedObject,
                        public juce::ChangeBroadcaster
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<ResourceManager>;

    ~ResourceManager() override;

    /** The process-wide manager, made on first use. [any thread] */
    static Ptr getInstance();

    /** Drops the process's own reference, as shutdown does: the manager goes with its last client,
        at once when it has none, and the next getInstance makes a new one. Call it only while no
        other thread asks for the instance. [any thread] */
    static void releaseInstance();

    /** Finds a resource for the client, else has it make one (its request operation calls this).
        Every existing resource is offered, the last created first; each one taken becomes current
        at once, so of several taken the earliest ends up current. When none is taken, the client's
        createResource makes one, which starts loading, is offered once it is ready (with wait) or at
        once (without), and stays in the list even when the client refuses it. Waiting sleeps on the
        calling thread; it also ends when that thread is asked to exit. [not the audio thread] */
    void getResource (ResourceClient& client, bool wait);

    /** The resources in order of creation (a copy). */
    juce::Array<Resource*> getResources() const;

    /** The number of clients alive that registered with this manager. */
    int getNumClients() const;

    /** The lock of every resource list and client list. */
    static juce::CriticalSection& getListLock();

private:
    friend class Resource;
    friend class ResourceClient;

    ResourceManager() = default;

    void addClient (ResourceClient& client);
    void removeClient (ResourceClient& client);
    void forgetResource (Resource& resource);

    juce::Array<ResourceClient*> clients;       // guarded by the list lock
    juce::Array<Resource*> resources;           // owned; guarded by the list lock

    JUCE_DECLARE_WEAK_REFERENCEABLE (ResourceManager)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ResourceManager)
};

//==============================================================================
/** Shared data that clients use. The manager deletes the resources of its list; a resource kept
    elsewhere may be deleted by its owner. Either way its clients are detached first. */
class Resource
{
public:
    /** Belongs to the process's manager. */
    Resource();

    /** Detaches every client that still uses it and leaves the manager's list. */
    virtual ~Resource();

    /** Begins making the data ready; may return before it is. */
    virtual void startLoading() {}

    /** How ready the data is, 0 to 1; 1 means ready. [any thread] */
    virtual double getProgress() const      { return 1.0; }

    /** The clients that use it (a copy). */
    juce::Array<ResourceClient*> getClients() const;
    int getNumClients() const;

    /** The manager it was made for, or null once that is gone. */
    ResourceManager* getManager() const     { return manager.get(); }

protected:
    /** Offers null to every client that uses this resource (the last first) and empties the list.
        The base destructor does it, but too late for clients whose takeResource (null) still reads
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

    /** Leaves its resource (without an offer of null) and the manager. */
    ~ResourceClient() override;

    /** Offered a resource: answers whether it takes it (and may start using its data). Offered
        null: drops what it used of its resource, without touching that resource any more (it may
        be half destroyed). Runs with the list lock held. */
    virtual bool takeResource (Resource* resource) = 0;

    /** Makes a resource current: leaves the old one's client list and joins the new one's. The
        current one again changes nothing; null leaves and offers null through takeResource. */
    void setResource (Resource* newResource);

    /** The resource in use, or null. [any thread] */
    Resource* getCurrentResource() const noexcept     { return currentResource.load(); }

    /** Asks the manager for a resource (ResourceManager::getResource). */
    void requestResource (bool wait);

    /** The manager it belongs to. */
    ResourceManager& getManager() const noexcept      { return *manager; }

private:
    friend class Resource;

    ResourceManager::Ptr manager;
    std::atomic<Resource*> currentResource { nullptr };    // written under the list lock

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ResourceClient)
};

} // namespace tarq::core
