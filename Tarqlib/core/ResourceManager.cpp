// SPDX-License-Identifier: GPL-3.0-or-later
#include "ResourceManager.h"

#include "Tarqlib/gui/UserChoices.h"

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
        // The holder's reference keeps the manager alive even while it has no clients.
        explicit InstanceHolder (ResourceManager* m) : manager (m) {}
        ~InstanceHolder() override;

        ResourceManager::Ptr manager;
    };

    std::atomic<ResourceManager*> instance { nullptr };     // read without the lock first
    InstanceHolder* holder = nullptr;                       // creation lock
    bool isCreating = false;                                // creation lock

    InstanceHolder::~InstanceHolder()
    {
        // Declared outside the locked block, so that letting go of the reference, which may delete
        // the manager, happens after the creation lock is released.
        ResourceManager::Ptr released;

        {
            const juce::ScopedLock sl (getCreationLock());

            // releaseInstance() has already cleared the pointer, and a newer holder may have taken
            // its place; only this holder's own entry is removed. The instance pointer is compared
            // for the same reason.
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
    // One lock guards the manager's lists and the client list of each resource. It is static, so
    // resources and clients can take it even when their manager has gone, and re-entrant, which
    // the nested calls here depend on.
    static juce::CriticalSection lock;
    return lock;
}

ResourceManager::Ptr ResourceManager::getInstance()
{
    // The acquire pairs with the release store below, so a thread that sees the pointer also sees
    // a fully built manager.
    if (auto* existing = instance.load (std::memory_order_acquire))
        return existing;

    const juce::ScopedLock sl (getCreationLock());

    // Another thread may have made the manager while this one waited for the lock.
    if (auto* existing = instance.load (std::memory_order_acquire))
        return existing;

    // The creation lock is re-entrant, so only the creating thread itself can get here with the
    // flag set.
    if (isCreating)
    {
        jassertfalse;   // asked for from inside its own construction
        return nullptr;
    }

    isCreating = true;
    holder = new InstanceHolder (new ResourceManager());

    // Published only once the holder owns a reference; a thread on the unlocked path could
    // otherwise take and drop the only one.
    instance.store (holder->manager.get(), std::memory_order_release);
    isCreating = false;

    return holder->manager;
}

// Taking the holder out under the lock means that two callers cannot both delete it. Clients that
// still hold a reference keep the old manager alive, while the next getInstance() makes a new one.
void ResourceManager::releaseInstance()
{
    InstanceHolder* toDelete = nullptr;

    {
        const juce::ScopedLock sl (getCreationLock());
        toDelete = std::exchange (holder, nullptr);
    }

    delete toDelete;
}

ResourceManager::ResourceManager()
{
    // Weak references share one pointer that the first of them makes. Resources made on several
    // threads at once would race to make it, so it is made here, before any other thread sees us.
    const juce::WeakReference<ResourceManager> first (this);
    juce::ignoreUnused (first);
}

ResourceManager::~ResourceManager()
{
    const juce::ScopedLock sl (getListLock());

    // Every client holds a reference, so none is left; the resources have no one to detach.
    jassert (clients.isEmpty());

    // Each resource leaves the list before it is deleted, so the forgetResource() call from its
    // destructor finds nothing to remove.
    while (! resources.isEmpty())
        delete resources.removeAndReturn (resources.size() - 1);

    while (! deletionList.isEmpty())
        delete deletionList.removeAndReturn (deletionList.size() - 1);
}

// First offers the listed resources to the client, and makes a new one only when it takes none.
// The new resource belongs to this call until it has loaded and is listed; purge() cannot see it
// before then.
void ResourceManager::requestResource (ResourceClient& client, bool wait)
{
    {
        const juce::ScopedLock sl (getListLock());
        bool anyTaken = false;

        // Runs from the newest to the oldest and goes on after a match: if the client accepts two,
        // the older one ends up as its current resource.
        for (int i = resources.size(); --i >= 0;)
        {
            if (i >= resources.size())
                continue;       // a client's answer changed the list

            auto* resource = resources.getUnchecked (i);

            if (client.tryResource (resource))
            {
                client.setResource (resource);
                anyTaken = true;
            }
        }

        if (anyTaken)
            return;
    }

    // Creating and loading run without the list lock, so other threads can use the lists
    // meanwhile.
    auto created = client.createResource();

    if (created == nullptr)
        return;

    auto* resource = created.get();

    {
        const juce::ScopedLock sl (getListLock());
        // The client is on the resource's list while it loads, but its current resource does not
        // point there yet; detachAllClients() tells a waiting client by that.
        resource->addClient (client);
    }

    resource->reload();

    // Looks every 5 ms. If the thread is asked to exit, the wait ends early and the resource is
    // listed although it is still loading.
    if (wait)
        while (resource->getProgress() < 1.0 && ! juce::Thread::currentThreadShouldExit())
            juce::Thread::sleep (5);

    // A failure counts here only once progress has reached 1; without waiting, a load that fails
    // later passes this point and is listed.
    if (resource->getProgress() >= 1.0 && resource->hasFailed())
    {
        {
            const juce::ScopedLock sl (getListLock());
            resource->removeClient (client);
        }

        client.resourceFailed (*resource);
        return;     // deleted with `created`, never listed
    }

    const juce::ScopedLock sl (getListLock());

    // The client is asked again, now that there is something to look at. If it refuses, the
    // resource is still listed, without this client.
    if (client.tryResource (resource))
        client.setResource (resource);
    else
        resource->removeClient (client);    // a client that refused must not stay listed: it may go first

    if (! resources.contains (resource))
        resources.add (resource);

    created.release();      // owned by the list now
    sendChangeMessage();
}

// Collects the resources to delete under the lock and deletes them after it is released. These are
// the listed ones with neither clients nor a lock, and those on the deletion list.
void ResourceManager::purge()
{
    juce::Array<Resource*> doomed;

    {
        const juce::ScopedLock sl (getListLock());

        // Backwards, so that removing an entry does not shift those still to be visited.
        for (int i = resources.size(); --i >= 0;)
        {
            auto* resource = resources.getUnchecked (i);

            if (resource->clients.isEmpty() && ! resource->isLocked())
            {
                resources.remove (i);
                doomed.add (resource);
            }
        }

        resources.minimiseStorageOverheads();

        for (int i = deletionList.size(); --i >= 0;)
            doomed.add (deletionList.getUnchecked (i));

        deletionList.clear();
    }

    // Out of every list now: their destructors find nothing to leave.
    for (auto* resource : doomed)
        delete resource;

    if (! doomed.isEmpty())
        sendChangeMessage();
}

juce::Array<Resource*> ResourceManager::getResources() const
{
    const juce::ScopedLock sl (getListLock());
    // A copy, so later changes to the list do not disturb the caller; the resources still belong
    // to the manager, and purge() may delete them.
    return resources;
}

juce::Array<Resource*> ResourceManager::getDeletionList() const
{
    const juce::ScopedLock sl (getListLock());
    return deletionList;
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

// Called from the destructor of a resource, which may be on either list or on none; removing an
// absent entry does nothing.
void ResourceManager::forgetResource (Resource& resource)
{
    const juce::ScopedLock sl (getListLock());
    resources.removeFirstMatchingValue (&resource);
    deletionList.removeFirstMatchingValue (&resource);
}

// When the last client is destroyed, its resource moves to the deletion list and stays alive until
// purge(). A resource not yet listed is left alone, since requestResource() still owns it. Giving
// up a resource through setResource() does not come here, so that one stays listed.
void ResourceManager::clientDestroyed (Resource& resource)
{
    const juce::ScopedLock sl (getListLock());

    if (resource.clients.isEmpty() && resources.contains (&resource))
    {
        resources.removeFirstMatchingValue (&resource);
        deletionList.addIfNotAlreadyThere (&resource);
    }
}

//==============================================================================
Resource* ResourceManager::getResourceAtRow (int row) const
{
    const juce::ScopedLock sl (getListLock());
    // A row outside the list gives null, which paintCell() and cellClicked() check for.
    return resources[row];
}

int ResourceManager::getNumRows()
{
    const juce::ScopedLock sl (getListLock());
    return resources.size();
}

void ResourceManager::paintRowBackground (juce::Graphics& g, int, int, int, bool rowIsSelected)
{
    if (rowIsSelected)
        g.fillAll (juce::Colour (255, 0, 0));
}

void ResourceManager::paintCell (juce::Graphics& g, int rowNumber, int columnId, int width, int height, bool)
{
    auto* resource = getResourceAtRow (rowNumber);

    if (resource == nullptr)
        return;

    const juce::Rectangle<int> cell (0, 0, width, height);
    g.setColour (juce::Colours::black);

    switch (columnId)
    {
        case nameColumn:
            g.drawText (resource->getName(), cell.reduced (2, 0), juce::Justification::centredLeft, true);
            break;

        case clientsColumn:
            g.drawText (juce::String (resource->getNumClients()), cell.reduced (2, 0), juce::Justification::centredLeft, true);
            break;

        case lockColumn:
        {
            // A centred square, 4 pixels smaller than the shorter side: 16 in a cell of 100 by 20.
            // A cross means not lockable, a filled box locked, an outline unlocked.
            const auto box = cell.withSizeKeepingCentre (juce::jmin (width, height) - 4, juce::jmin (width, height) - 4).toFloat();

            if (! resource->isLockable())
            {
                g.drawLine ({ box.getTopLeft(), box.getBottomRight() });
                g.drawLine ({ box.getTopRight(), box.getBottomLeft() });
            }
            else if (resource->isLocked())
            {
                g.fillRect (box);
            }
            else
            {
                g.drawRect (box);
            }

            break;
        }

        case resourceColumn:
            resource->paintCell (g, cell);
            break;

        default:
            break;
    }
}

void ResourceManager::cellClicked (int rowNumber, int columnId, const juce::MouseEvent& event)
{
    if (event.mods.isPopupMenu())
    {
        juce::PopupMenu menu;
        menu.addItem (1, "purge");

        // If the manager has gone by the time the menu answers, the weak reference gives null and
        // the choice does nothing.
        juce::WeakReference<ResourceManager> weakThis (this);
        gui::UserChoices::getCurrent().showMenu (menu, [weakThis] (int itemId)
        {
            if (itemId == 1)
                if (auto* manager = weakThis.get())
                    manager->purge();
        });
    }
    else if (auto* resource = getResourceAtRow (rowNumber))
    {
        if (columnId == lockColumn)
            resource->setLocked (! resource->isLocked());
        else if (columnId == resourceColumn)
            resource->cellClicked (event);
    }

    sendChangeMessage();
}

//==============================================================================
Resource::Resource()
    : manager (ResourceManager::getInstance().get())
{
}

// The lock is held across both steps, so no other thread finds the resource listed but already
// without its clients.
Resource::~Resource()
{
    const juce::ScopedLock sl (ResourceManager::getListLock());
    detachAllClients();

    // Null when the manager was destroyed first; there is then no list to leave.
    if (auto* m = manager.get())
        m->forgetResource (*this);
}

void Resource::detachAllClients()
{
    const juce::ScopedLock sl (ResourceManager::getListLock());

    // One at a time: a client's answer may change the list.
    while (! clients.isEmpty())
    {
        // Taken off the list before it is told, so the loop moves on whatever the client does in
        // its answer.
        auto* client = clients.removeAndReturn (clients.size() - 1);

        // A client still waiting for this resource to load has not taken it yet: nothing to drop.
        if (client->currentResource.load() == this)
        {
            // Cleared first, so that a client which looks at its current resource while answering
            // no longer finds this one.
            client->currentResource.store (nullptr);
            client->tryResource (nullptr);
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

// Takes no lock itself: the callers hold the list lock, here and in removeClient().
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
    {
        // The client must leave first, because clientDestroyed() acts only on an empty client
        // list.
        resource->removeClient (*this);

        if (auto* owner = resource->getManager())
            owner->clientDestroyed (*resource);
    }

    // The client's own reference keeps the manager alive up to here; it is dropped after this
    // body, when the list lock is already released.
    if (manager != nullptr)
        manager->removeClient (*this);
}

// Moves the client from its old resource to the new one under a single lock, so both client lists
// agree with the pointer when another thread gets in.
void ResourceClient::setResource (Resource* newResource)
{
    const juce::ScopedLock sl (ResourceManager::getListLock());
    auto* old = currentResource.load();

    if (newResource == old)
        return;

    if (old != nullptr)
        old->removeClient (*this);

    currentResource.store (newResource);

    // A resource was already accepted through tryResource() when requestResource() hands it over,
    // so only the loss of one is told here.
    if (newResource != nullptr)
        newResource->addClient (*this);
    else
        tryResource (nullptr);
}

void ResourceClient::requestResource (bool wait)
{
    if (manager != nullptr)
        manager->requestResource (*this, wait);
}

} // namespace tarq::core
