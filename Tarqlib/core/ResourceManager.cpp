// SPDX-License-Identifier: GPL-3.0-or-later
#include "ResourceManager.h"

#include <utility>

namespace tarq::core
{

namespace
{
    // Function-local statics: clients made during static initialisation find them ready.
    juce::CriticalSection& getCreationLock()
    {
        static juce::CriticalSection lock;
        return lock;
    }

    // The process's reference to its manager. JUCE deletes it at shutdown; the manager itself
    // goes when the last client lets go of it too, never under a client that still holds it.
    struct InstanceHolder : private juce::DeletedAtShutdown
    {
        explicit InstanceHolder (ResourceManager* m) : manager (m) {}
        ~InstanceHolder() override;

        ResourceManager::Ptr manager;
    };

    std::atomic<ResourceManager*> instance { nullptr };     // read without the lock first
    InstanceHolder* holder = nullptr;                       // creation lock
    bool isCreating = false;                                // creation lock

    InstanceHolder::~InstanceHolder()
    {
        ResourceManager::Ptr released;

        {
            const juce::ScopedLock sl (getCreationLock());

            if (holder == this)
                holder = nullptr;

            if (instance.load() == manager.get())
                instance.store (nullptr);

            released = std::move (manager);
        }
    }
}

//==============================================================================
juce::CriticalSection& ResourceManager::getListLock()
{
    static juce::CriticalSection lock;
    return lock;
}

ResourceManager::Ptr ResourceManager::getInstance()
{
    if (auto* existing = instance.load (std::memory_order_acquire))
        return existing;

    const juce::ScopedLock sl (getCreationLock());

    if (auto* existing = instance.load (std::memory_order_acquire))
        return existing;

    if (isCreating)
    {
        jassertfalse;   // asked for from inside its own construction
        return nullptr;
    }

    isCreating = true;
    holder = new InstanceHolder (new ResourceManager());
    instance.store (holder->manager.get(), std::memory_order_release);
    isCreating = false;

    return holder->manager;
}

void ResourceManager::releaseInstance()
{
    InstanceHolder* toDelete = nullptr;

    {
        const juce::ScopedLock sl (getCreationLock());
        toDelete = std::exchange (holder, nullptr);
    }

    delete toDelete;
}

ResourceManager::~ResourceManager()
{
    const juce::ScopedLock sl (getListLock());

    // Every client holds a reference, so none is left; the resources have no one to detach.
    jassert (clients.isEmpty());

    while (! resources.isEmpty())
        delete resources.removeAndReturn (resources.size() - 1);
}

void ResourceManager::getResource (ResourceClient& client, bool wait)
{
    {
        const juce::ScopedLock sl (getListLock());
        bool anyTaken = false;

        for (int i = resources.size(); --i >= 0;)
        {
            if (i >= resources.size())
                continue;       // a client's answer changed the list

            auto* resource = resources.getUnchecked (i);

            if (client.takeResource (resource))
            {
                client.setResource (resource);
                anyTaken = true;
            }
        }

        if (anyTaken)
            return;
    }

    auto created = client.createResource();

    if (created == nullptr)
        return;

    auto* resource = created.get();

    {
        const juce::ScopedLock sl (getListLock());
        resource->addClient (client);
    }

    resource->startLoading();

    if (wait)
        while (resource->getProgress() < 1.0 && ! juce::Thread::currentThreadShouldExit())
            juce::Thread::sleep (5);

    const juce::ScopedLock sl (getListLock());

    if (client.takeResource (resource))
        client.setResource (resource);
    else
        resource->removeClient (client);    // a client that refused must not stay listed: it may go first

    if (! resources.contains (resource))
        resources.add (resource);

    created.release();      // owned by the list now
}

juce::Array<Resource*> ResourceManager::getResources() const
{
    const juce::ScopedLock sl (getListLock());
    return resources;
}

int ResourceManager::getNumClients() const
{
    const juce::ScopedLock sl (getListLock());
    return clients.size();
}

void ResourceManager::addClient (ResourceClient& client)
{
    const juce::ScopedLock sl (getListLock());
    clients.addIfNotAlreadyThere (&client);
}

void ResourceManager::removeClient (ResourceClient& client)
{
    const juce::ScopedLock sl (getListLock());
    clients.removeFirstMatchingValue (&client);
}

void ResourceManager::forgetResource (Resource& resource)
{
    const juce::ScopedLock sl (getListLock());
    resources.removeFirstMatchingValue (&resource);
}

//==============================================================================
Resource::Resource()
    : manager (ResourceManager::getInstance().get())
{
}

Resource::~Resource()
{
    const juce::ScopedLock sl (ResourceManager::getListLock());
    detachAllClients();

    if (auto* m = manager.get())
        m->forgetResource (*this);
}

void Resource::detachAllClients()
{
    const juce::ScopedLock sl (ResourceManager::getListLock());

    // One at a time: a client's answer may change the list.
    while (! clients.isEmpty())
    {
        auto* client = clients.removeAndReturn (clients.size() - 1);

        // A client still waiting for this resource to load has not taken it yet: nothing to drop.
        if (client->currentResource.load() == this)
        {
            client->currentResource.store (nullptr);
            client->takeResource (nullptr);
        }
    }
}

juce::Array<ResourceClient*> Resource::getClients() const
{
    const juce::ScopedLock sl (ResourceManager::getListLock());
    return clients;
}

int Resource::getNumClients() const
{
    const juce::ScopedLock sl (ResourceManager::getListLock());
    return clients.size();
}

void Resource::addClient (ResourceClient& client)
{
    clients.addIfNotAlreadyThere (&client);
}

void Resource::removeClient (ResourceClient& client)
{
    clients.removeFirstMatchingValue (&client);
}

//==============================================================================
ResourceClient::ResourceClient()
    : manager (ResourceManager::getInstance())
{
    jassert (manager != nullptr);   // not from inside the manager's construction

    if (manager != nullptr)
        manager->addClient (*this);
}

ResourceClient::~ResourceClient()
{
    const juce::ScopedLock sl (ResourceManager::getListLock());

    if (auto* resource = currentResource.exchange (nullptr))
        resource->removeClient (*this);

    if (manager != nullptr)
        manager->removeClient (*this);
}

void ResourceClient::setResource (Resource* newResource)
{
    const juce::ScopedLock sl (ResourceManager::getListLock());
    auto* old = currentResource.load();

    if (newResource == old)
        return;

    if (old != nullptr)
        old->removeClient (*this);

    currentResource.store (newResource);

    if (newResource != nullptr)
        newResource->addClient (*this);
    else
        takeResource (nullptr);
}

void ResourceClient::requestResource (bool wait)
{
    if (manager != nullptr)
        manager->getResource (*this, wait);
}

} // namespace tarq::core
