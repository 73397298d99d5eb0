// SPDX-License-Identifier: GPL-3.0-or-later
#include "Tarqlib/core/ResourceManager.h"

#include "Tarqlib/gui/ScriptedUserChoices.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace tarq::core;

namespace
{
    // juce::Array compares element by element, so an expectation built with these helpers also
    // fixes the order of the list.
    juce::Array<ResourceClient*> clientsOf (std::initializer_list<ResourceClient*> list)  { return juce::Array<ResourceClient*> (list); }
    juce::Array<Resource*> resourcesOf (std::initializer_list<Resource*> list)              { return juce::Array<Resource*> (list); }

    // Atomic because the threaded tests create, load and delete samples from several threads at
    // once.
    struct Counters
    {
        std::atomic<int> created { 0 }, deleted { 0 }, loads { 0 };
    };

    class Sample : public Resource
    {
    public:
        Sample (juce::String k, Counters& c, double initialProgress)
            : key (std::move (k)), counters (c), progress (initialProgress)
        {
            ++counters.created;
        }

        ~Sample() override      { ++counters.deleted; }

        // Counts the call and leaves the progress alone, so a sample that starts at 0.0 stays
        // unready until a test raises it.
        void reload() override                  { ++counters.loads; }
        double getProgress() const override     { return progress.load(); }
        juce::String getName() const override   { return key; }
        bool isLockable() const override        { return true; }
        bool isLocked() const override          { return locked; }
        void setLocked (bool shouldLock) override { locked = shouldLock; }
        // Failure is chosen through the key: "broken.wav" fails, "kick.wav" does not.
        bool hasFailed() const override         { return key.startsWith ("broken"); }

        const juce::String key;
        Counters& counters;
        // A loader thread may raise this while a waiting thread polls it, hence the atomic.
        std::atomic<double> progress;
        bool locked = false;
    };

    // Takes the resources of its own key (unless it refuses everything, or takes anything).
    class Holder : public ResourceClient
    {
    public:
        enum class Taste { sameKey, nothing, anything };

        // New resources start at progress 1.0 by default, so a waiting request has nothing to wait
        // for; tests of the wait pass 0.0.
        Holder (juce::String k, Counters& c, Taste t = Taste::sameKey, double progressOfNewOnes = 1.0)
            : key (std::move (k)), counters (c), taste (t), initialProgress (progressOfNewOnes) {}

        std::unique_ptr<Resource> createResource() override
        {
            // Counted apart from the samples made, to tell which client had to create its resource
            // and which found one.
            ++factoryCalls;
            return std::make_unique<Sample> (key, counters, initialProgress);
        }

        bool tryResource (Resource* resource) override
        {
            // Noted before the decision, so the record holds refused resources and nulls as well,
            // in the order they came.
            offers.add (resource);

            // Null means the resource is gone: the pointer has to be dropped here, or it would be
            // left dangling.
            if (resource == nullptr)
            {
                data = nullptr;
                return false;
            }

            auto* sample = dynamic_cast<Sample*> (resource);
            const bool takes = sample != nullptr
                               && (taste == Taste::anything || (taste == Taste::sameKey && sample->key == key));

            // A refusal leaves the earlier choice in place, while a later acceptance replaces it.
            if (takes)
                data = sample;

            return takes;
        }

        const juce::String key;
        Counters& counters;
        const Taste taste;
        const double initialProgress;
        int factoryCalls = 0;
        juce::Array<Resource*> offers;
        // Not owned; it is valid as long as the resource taken last exists.
        Sample* data = nullptr;
    };

    // Every test starts with a manager of its own and ends by letting it go.
    class ResourceManagerTest : public ::testing::Test
    {
    protected:
        // Lets go of an instance left by earlier code, so the first getInstance() in a test makes
        // a new manager.
        void SetUp() override       { ResourceManager::releaseInstance(); }
        // Runs after the test's local holders are destroyed and before the fixture's counters are,
        // so samples deleted here can still count themselves.
        void TearDown() override    { ResourceManager::releaseInstance(); }

        // Returned by value, so a test can walk through it while the manager's own list changes.
        // The pointers in it keep nothing alive.
        static juce::Array<Resource*> listed()   { return ResourceManager::getInstance()->getResources(); }

        Counters counters;
    };

    /** The same fixture for the cases that run threads (their own label in the test runs). */
    using ResourceManagerThreads = ResourceManagerTest;
}

TEST_F (ResourceManagerTest, TwoClientsOfTheSameDataShareOneResource)
{
    Holder a ("kick.wav", counters), b ("kick.wav", counters), c ("snare.wav", counters);
    // The order of requests matters: the first creates the kick resource, the second is offered it
    // and takes it, and the third refuses it and has to create its own.
    a.requestResource (false);
    b.requestResource (false);
    c.requestResource (true);

    EXPECT_EQ (a.factoryCalls, 1);
    EXPECT_EQ (b.factoryCalls, 0);
    EXPECT_EQ (c.factoryCalls, 1);
    EXPECT_EQ (counters.created, 2);

    // Checked with ASSERT because the lines below call through this pointer.
    ASSERT_NE (a.getCurrentResource(), nullptr);
    EXPECT_EQ (a.getCurrentResource(), b.getCurrentResource());
    // Clients stand in the order they joined, and the listed resources below in the order they
    // were made.
    EXPECT_EQ (a.getCurrentResource()->getClients(), clientsOf ({ &a, &b }));
    EXPECT_EQ (c.getCurrentResource()->getClients(), clientsOf ({ &c }));
    EXPECT_EQ (listed(), resourcesOf ({ a.getCurrentResource(), c.getCurrentResource() }));
    EXPECT_EQ (ResourceManager::getInstance()->getNumClients(), 3);
}

TEST_F (ResourceManagerTest, ARefusedNewResourceStaysListedWithoutTheClient)
{
    Resource* refused = nullptr;
    {
        Holder picky ("kick.wav", counters, Holder::Taste::nothing);
        // Nothing is listed yet, so the one offer made is the new resource, which this holder
        // turns down.
        picky.requestResource (true);

        EXPECT_EQ (counters.created, 1);
        EXPECT_EQ (counters.loads, 1);
        EXPECT_EQ (picky.getCurrentResource(), nullptr);
        // Stops the test here if the list is empty, before its first element is read.
        ASSERT_EQ (listed().size(), 1);
        refused = listed()[0];
        EXPECT_EQ (picky.offers, resourcesOf ({ refused }));

        // Left listed as a client, the gone client would be offered null when the resource goes.
        EXPECT_EQ (refused->getNumClients(), 0);
    }

    Holder later ("kick.wav", counters);
    later.requestResource (false);
    // The picky holder never became a client of it, so its end did not send the resource to the
    // deletion list, as the end of a last client does.
    EXPECT_EQ (later.getCurrentResource(), refused);
    EXPECT_EQ (counters.created, 1);
}

TEST_F (ResourceManagerTest, OffersRunFromTheLastCreatedAndTheEarliestTakenStaysCurrent)
{
    Holder a ("a", counters), b ("b", counters), c ("c", counters);
    for (auto* h : { &a, &b, &c })
        h->requestResource (false);

    const auto resources = listed();
    ASSERT_EQ (resources.size(), 3);

    // Takes whatever it is offered, which shows the whole course of the offers.
    Holder any ("x", counters, Holder::Taste::anything);
    any.requestResource (false);

    // Accepting does not end the round: all three are offered, newest first, and each acceptance
    // replaces the one before, so the oldest is current at the end.
    EXPECT_EQ (any.offers, resourcesOf ({ resources[2], resources[1], resources[0] }));
    EXPECT_EQ (any.getCurrentResource(), resources[0]);
    // Having taken a listed resource, the client does not need one of its own.
    EXPECT_EQ (any.factoryCalls, 0);
    EXPECT_EQ (resources[0]->getClients(), clientsOf ({ &a, &any }));
    // The two taken on the way no longer list the client, so switching has to remove it from the
    // lists it joined.
    EXPECT_EQ (resources[1]->getClients(), clientsOf ({ &b }));
    EXPECT_EQ (resources[2]->getClients(), clientsOf ({ &c }));
}

TEST_F (ResourceManagerTest, WithoutWaitTheRequestReturnsAfterStartingTheLoad)
{
    // At progress 0.0 this sample never becomes ready, as nothing raises it; a request that waited
    // would not return.
    Holder a ("long.wav", counters, Holder::Taste::sameKey, 0.0);
    a.requestResource (false);

    EXPECT_EQ (counters.loads, 1);
    ASSERT_EQ (listed().size(), 1);
    EXPECT_EQ (a.offers, resourcesOf ({ listed()[0] }));     // offered at once, not ready
    EXPECT_LT (listed()[0]->getProgress(), 1.0);
}

TEST_F (ResourceManagerThreads, WaitingReturnsOnlyOnceTheResourceIsReady)
{
    // Its new resource finishes loading on another thread a little later.
    struct SlowLoader : public Holder
    {
        using Holder::Holder;

        std::unique_ptr<Resource> createResource() override
        {
            auto r = Holder::createResource();
            // The pointer stays usable after ownership is returned, because moving a unique_ptr
            // does not move the object.
            made = static_cast<Sample*> (r.get());
            // The pointer itself is copied into the lambda, so the thread does not reach back into
            // the loader. It still needs the sample to exist when it wakes.
            worker = std::thread ([s = made] { juce::Thread::sleep (60); s->progress = 1.0; });
            return r;
        }

        Sample* made = nullptr;
        std::thread worker;
    };

    SlowLoader slow ("long.wav", counters, Holder::Taste::sameKey, 0.0);
    const auto start = juce::Time::getMillisecondCounterHiRes();
    slow.requestResource (true);
    const auto elapsedMs = juce::Time::getMillisecondCounterHiRes() - start;
    // The thread has to be joined before the loader goes out of scope, since destroying a joinable
    // std::thread terminates the program.
    slow.worker.join();

    // A little under the worker's 60 ms, leaving room for differences between the sleep and the
    // clock.
    EXPECT_GE (elapsedMs, 50.0);
    ASSERT_NE (slow.made, nullptr);
    EXPECT_EQ (slow.offers, resourcesOf ({ slow.made }));     // offered once, when ready
    EXPECT_EQ (slow.getCurrentResource(), slow.made);
}

TEST_F (ResourceManagerThreads, AWaitEndsWhenTheWaitingThreadIsAskedToStop)
{
    struct Requester : public juce::Thread
    {
        // Progress 0.0 that nobody raises: the wait in run() can end only through the stop signal.
        explicit Requester (Counters& c) : juce::Thread ("requester"), never ("never.wav", c, Holder::Taste::sameKey, 0.0) {}
        void run() override     { never.requestResource (true); }
        Holder never;
    };

    Requester requester (counters);
    requester.startThread();

    // The load is started from inside the request, so a count of 1 shows the thread is past the
    // start and at or near its wait.
    while (counters.loads == 0)
        juce::Thread::sleep (1);

    requester.signalThreadShouldExit();
    // The time limit turns a wait that ignores the signal into a failure instead of a hang.
    EXPECT_TRUE (requester.waitForThreadToExit (2000));
    // Ending the wait early does not throw the unfinished resource away.
    EXPECT_EQ (listed().size(), 1);
}

TEST_F (ResourceManagerTest, SetResourceSwitchesListsAndOffersNullOnlyWhenCleared)
{
    Holder a ("a", counters), b ("b", counters);
    a.requestResource (false);
    b.requestResource (false);
    auto* ra = a.getCurrentResource();
    auto* rb = b.getCurrentResource();
    // Forgets the offers made by the request, so the checks below see what setResource alone
    // causes.
    a.offers.clear();

    // Setting the resource it already has must change nothing: no offer, and no second entry in
    // the client list.
    a.setResource (ra);
    EXPECT_TRUE (a.offers.isEmpty());
    EXPECT_EQ (ra->getClients(), clientsOf ({ &a }));

    // The client leaves one list and joins the end of the other. It is not asked through
    // tryResource, as the caller has already chosen.
    a.setResource (rb);
    EXPECT_EQ (ra->getNumClients(), 0);
    EXPECT_EQ (rb->getClients(), clientsOf ({ &b, &a }));
    EXPECT_TRUE (a.offers.isEmpty());

    // Clearing does go through tryResource, once and with null, so the client can drop its own
    // pointer.
    a.setResource (nullptr);
    EXPECT_EQ (rb->getClients(), clientsOf ({ &b }));
    EXPECT_EQ (a.offers, resourcesOf ({ nullptr }));
    EXPECT_EQ (a.getCurrentResource(), nullptr);
}

TEST_F (ResourceManagerTest, TheManagerOutlivesItsLastClient)
{
    // A weak reference watches the manager without keeping it alive, and turns null when the
    // manager is deleted.
    juce::WeakReference<ResourceManager> manager (ResourceManager::getInstance().get());
    {
        Holder a ("kick.wav", counters);
        a.requestResource (false);
        a.setResource (nullptr);    // detached, not destroyed: the resource stays findable
    }

    // Held only by clients, it would have gone with the last one and left the instance dangling.
    EXPECT_NE (manager.get(), nullptr);
    // Both are needed: the old manager still exists, and it is still the one handed out.
    EXPECT_EQ (ResourceManager::getInstance().get(), manager.get());
    EXPECT_EQ (counters.deleted, 0);

    Holder b ("kick.wav", counters);
    b.requestResource (false);
    EXPECT_EQ (b.factoryCalls, 0);      // the resource without clients is found again
}

TEST_F (ResourceManagerTest, ReleasingTheInstanceLetsTheLastClientEndTheManager)
{
    juce::WeakReference<ResourceManager> first (ResourceManager::getInstance().get());
    auto a = std::make_unique<Holder> ("kick.wav", counters);
    a->requestResource (false);

    // Gives up the hold of the instance; the client still has its own reference to the manager.
    ResourceManager::releaseInstance();

    // Deleting it now would leave the client with a dangling manager (and a second delete later).
    ASSERT_NE (first.get(), nullptr);
    EXPECT_EQ (&a->getManager(), first.get());
    // The resource loses its client but stays listed, so the next request finds it again and the
    // factory count stays at 1.
    a->setResource (nullptr);
    a->requestResource (false);                 // still served by its own manager
    EXPECT_EQ (a->factoryCalls, 1);
    EXPECT_NE (a->getCurrentResource(), nullptr);

    // Asking for the instance after its release makes another manager, while the old one lives on
    // beside it for its client.
    EXPECT_NE (ResourceManager::getInstance().get(), first.get());      // a new one for newcomers

    // The last reference goes with this client, which ends the old manager, and that deletes its
    // one resource.
    a.reset();
    EXPECT_EQ (first.get(), nullptr);
    EXPECT_EQ (counters.deleted, 1);
}

TEST_F (ResourceManagerTest, ResourcesDoNotKeepTheManagerAlive)
{
    juce::WeakReference<ResourceManager> manager (ResourceManager::getInstance().get());
    {
        // The holders live in a scope of their own, so their references to the manager are gone
        // before the instance is released.
        Holder a ("a", counters), b ("b", counters);
        a.requestResource (false);
        b.requestResource (false);
    }
    // A resource whose last client is destroyed moves to the deletion list and waits there;
    // nothing has been deleted yet.
    EXPECT_EQ (ResourceManager::getInstance()->getDeletionList().size(), 2);

    // With counted references from its resources the manager and its resources would leak here.
    ResourceManager::releaseInstance();
    EXPECT_EQ (manager.get(), nullptr);
    // The manager deletes what is still waiting on its deletion list when it ends.
    EXPECT_EQ (counters.deleted, 2);
}

TEST_F (ResourceManagerTest, AGoneClientLeavesItsResourceAndAGoneResourceDetachesItsClients)
{
    auto a = std::make_unique<Holder> ("kick.wav", counters);
    Holder b ("kick.wav", counters);
    a->requestResource (false);
    b.requestResource (false);
    // Kept as a plain pointer, since the resource is later deleted through it.
    auto* shared = b.getCurrentResource();

    a.reset();
    // One client remains, so the resource stays in use and only the entry of the gone client
    // disappears.
    EXPECT_EQ (shared->getClients(), clientsOf ({ &b }));

    // A resource kept outside the list, deleted by its owner while in use.
    auto own = std::make_unique<Sample> ("own", counters, 1.0);
    Holder c ("own", counters);
    // The manager did not make this resource, yet a client can be attached to it; the link between
    // the two does not depend on the list.
    c.setResource (own.get());
    own.reset();
    // The resource's end has to detach the client and offer it null, which is what clears the
    // client's own pointer.
    EXPECT_EQ (c.getCurrentResource(), nullptr);
    EXPECT_EQ (c.data, nullptr);
    EXPECT_EQ (c.offers, resourcesOf ({ nullptr }));

    // A listed one deleted directly leaves the list, so the manager does not delete it again.
    delete shared;
    // The remaining client is detached as well, so its destructor does not touch a deleted
    // resource.
    EXPECT_EQ (b.getCurrentResource(), nullptr);
    EXPECT_TRUE (listed().isEmpty());
}

TEST_F (ResourceManagerThreads, ThreadsAskingAtFirstUseGetOneManager)
{
    constexpr int numThreads = 8;
    std::atomic<bool> go { false };
    // Sized beforehand so each thread writes a slot of its own; the vector does not grow and needs
    // no lock.
    std::vector<ResourceManager*> seen (numThreads, nullptr);
    std::vector<std::thread> threads;

    for (int i = 0; i < numThreads; ++i)
        threads.emplace_back ([&, i]
        {
            // Holds the threads until all have been started, so that their first calls fall close
            // together. SetUp has released the instance, so they compete to create it.
            while (! go)
                std::this_thread::yield();

            seen[(size_t) i] = ResourceManager::getInstance().get();
        });

    go = true;

    for (auto& t : threads)
        t.join();

    // Compared after the joins, when the slots are no longer being written.
    for (auto* m : seen)
        EXPECT_EQ (m, ResourceManager::getInstance().get());
}

TEST_F (ResourceManagerThreads, ConcurrentRequestsKeepEveryListWhole)
{
    constexpr int numThreads = 4, rounds = 300;
    std::atomic<bool> go { false };
    std::vector<std::thread> threads;

    for (int t = 0; t < numThreads; ++t)
        threads.emplace_back ([&, t]
        {
            // Without this gate the first thread could be well through its rounds before the last
            // one starts.
            while (! go)
                std::this_thread::yield();

            for (int i = 0; i < rounds; ++i)
            {
                // Five names for four threads, shifted by thread: in round 2, thread 0 asks for
                // "file2" and thread 3 for "file0", which thread 0 used in round 0. So they share,
                // create and give up the same resources.
                Holder h ("file" + juce::String ((i + t) % 5), counters);
                // Even rounds wait and odd ones do not; the samples start ready, so the wait ends
                // at once.
                h.requestResource (i % 2 == 0);

                // A third of the holders detach first, which leaves the resource listed without
                // clients. The others are destroyed while attached, which can send it to the
                // deletion list.
                if (i % 3 == 0)
                    h.setResource (nullptr);
            }
        });

    go = true;

    // Readers of the lists run alongside the writers.
    for (int i = 0; i < rounds; ++i)
        for (auto* r : listed())
            for (auto* client : r->getClients())
                ASSERT_NE (client, nullptr);

    // The counts below hold only once the last holder is gone, so the threads are joined first.
    for (auto& t : threads)
        t.join();

    EXPECT_EQ (ResourceManager::getInstance()->getNumClients(), 0);
    // At least one resource for each of the five names, in one list or the other. There can be
    // more, because a name is created anew when its resource has gone to the deletion list.
    EXPECT_GE (listed().size() + ResourceManager::getInstance()->getDeletionList().size(), 5);

    for (auto* r : listed())
        EXPECT_EQ (r->getNumClients(), 0);

    // Released here and not left to TearDown, so the check can see that each sample created was
    // deleted.
    ResourceManager::releaseInstance();
    EXPECT_EQ (counters.deleted.load(), counters.created.load());
}

TEST_F (ResourceManagerTest, PurgeDeletesOnlyUnusedUnlockedResourcesAndTheDeletionList)
{
    // This reference keeps the manager alive throughout, whatever the holders do.
    auto manager = ResourceManager::getInstance();

    // Every resource in use: nothing changes.
    Holder used ("used", counters);
    used.requestResource (false);
    manager->purge();
    EXPECT_EQ (listed().size(), 1);
    EXPECT_EQ (counters.deleted, 0);

    // Detached but locked: kept through a purge, deleted by the first purge after unlocking.
    Holder detached ("locked", counters);
    detached.requestResource (false);
    // The cast holds because a Holder's factory makes nothing but Samples, and this holder takes
    // only its own key.
    auto* lockedOne = static_cast<Sample*> (detached.getCurrentResource());
    lockedOne->setLocked (true);
    // Detaching leaves the resource in the list, where the lock counts; the later case with a
    // destroyed client takes the other way.
    detached.setResource (nullptr);
    manager->purge();
    // With no client, the lock alone keeps it through this purge.
    EXPECT_EQ (listed(), resourcesOf ({ used.getCurrentResource(), lockedOne }));
    lockedOne->setLocked (false);
    manager->purge();
    EXPECT_EQ (listed(), resourcesOf ({ used.getCurrentResource() }));
    EXPECT_EQ (counters.deleted, 1);

    // Its only client destroyed: no longer findable, and deleted at the next purge although locked.
    auto gone = std::make_unique<Holder> ("gone", counters);
    gone->requestResource (false);
    auto* orphan = static_cast<Sample*> (gone->getCurrentResource());
    // Locked on purpose, to show that a lock does not hold a resource on the deletion list.
    orphan->setLocked (true);
    // Destroying the last client moves the resource from the list to the deletion list at once,
    // before a purge runs.
    gone.reset();
    EXPECT_EQ (manager->getDeletionList(), resourcesOf ({ orphan }));
    EXPECT_EQ (listed(), resourcesOf ({ used.getCurrentResource() }));

    Holder again ("gone", counters);
    again.requestResource (false);
    EXPECT_EQ (again.factoryCalls, 1);          // a new one: the orphan is not offered
    EXPECT_NE (again.getCurrentResource(), orphan);

    manager->purge();
    EXPECT_TRUE (manager->getDeletionList().isEmpty());
    // One from the unlocked resource earlier and one from the orphan.
    EXPECT_EQ (counters.deleted, 2);
    // The two left both have a client: the first one made and the replacement for the orphan.
    EXPECT_EQ (listed().size(), 2);
}

TEST_F (ResourceManagerTest, AFailedLoadEndsTheWaitAndLeavesNothingBehind)
{
    struct Unlucky : public Holder
    {
        using Holder::Holder;
        // Keeps the name and not the pointer, because the failed resource is deleted before the
        // test looks at the record.
        void resourceFailed (Resource& failed) override     { failures.add (failed.getName()); }
        juce::StringArray failures;
    };

    // Gives the manager something to offer, so the record of offers can show what came before the
    // failure.
    Holder kept ("kick.wav", counters);
    kept.requestResource (false);

    // A failed load reports progress 1: waiting for it must end at once.
    Unlucky unlucky ("broken.wav", counters);
    // The listed resource is offered first and refused for its key; a new one is then made, and it
    // fails.
    unlucky.requestResource (true);

    EXPECT_EQ (unlucky.failures, juce::StringArray ("broken.wav"));
    EXPECT_EQ (unlucky.getCurrentResource(), nullptr);
    EXPECT_EQ (unlucky.offers, resourcesOf ({ kept.getCurrentResource() }));    // never the failed one
    EXPECT_EQ (listed(), resourcesOf ({ kept.getCurrentResource() }));
    // One sample that stays and one that failed, of which the failed one is already deleted.
    EXPECT_EQ (counters.created, 2);
    EXPECT_EQ (counters.deleted, 1);
}

TEST_F (ResourceManagerTest, TheTableShowsTheResourcesAndItsClicksLockAndPurge)
{
    auto manager = ResourceManager::getInstance();
    Holder a ("a", counters), b ("b", counters);
    a.requestResource (false);
    b.requestResource (false);
    auto* first = static_cast<Sample*> (a.getCurrentResource());
    // Detached but still listed, so it keeps its row and is what a purge can remove.
    b.setResource (nullptr);
    EXPECT_EQ (manager->getNumRows(), 2);

    juce::Component cell;
    const auto now = juce::Time::getCurrentTime();
    // Builds a click with the given buttons, at position zero of an otherwise unused component.
    // That component has to outlive the events, which point to it.
    auto click = [&] (juce::ModifierKeys mods)
    {
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, mods, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                 &cell, &cell, now, {}, now, 1, false);
    };

    // Row 0 is the first resource made. A click in the lock column turns the lock over, so the
    // second click undoes the first.
    manager->cellClicked (0, ResourceManager::lockColumn, click (juce::ModifierKeys::leftButtonModifier));
    EXPECT_TRUE (first->isLocked());
    manager->cellClicked (0, ResourceManager::lockColumn, click (juce::ModifierKeys::leftButtonModifier));
    EXPECT_FALSE (first->isLocked());

    // A right click offers "purge" and purges when it is chosen: the detached one goes.
    tarq::gui::ScriptedUserChoices choices;
    tarq::gui::ScopedUserChoices scope (choices);
    // The answer is set before the click that will ask for it.
    choices.chooseItem ("purge");
    manager->cellClicked (1, ResourceManager::nameColumn, click (juce::ModifierKeys::rightButtonModifier));
    EXPECT_EQ (listed().size(), 2);         // the answer arrives later, as a user's would
    // Only here does the choice reach the manager, so the purge happens inside this call.
    choices.deliverPendingAnswers();

    ASSERT_EQ (choices.getRequests().size(), 1u);
    EXPECT_EQ (choices.getRequests()[0].getMenuTexts(), juce::StringArray ("purge"));
    // The one in use stays, now unlocked again, so it is its client that keeps it.
    EXPECT_EQ (listed(), resourcesOf ({ first }));
    EXPECT_EQ (counters.deleted, 1);

    // Painting every column of a row and of a missing row draws without complaint.
    juce::Image image (juce::Image::RGB, 100, 20, true);
    juce::Graphics g (image);
    // One resource is left after the purge, so row 5 does not exist, and asking for it must not
    // read past the list.
    for (int column = 1; column <= 4; ++column)
    {
        manager->paintCell (g, 0, column, 100, 20, false);
        manager->paintCell (g, 5, column, 100, 20, false);
    }
    manager->paintRowBackground (g, 0, 100, 20, true);
    // The row background was painted last and over the full size of the image, so this middle
    // pixel shows the colour of a selected row.
    EXPECT_EQ (image.getPixelAt (50, 10), juce::Colour (255, 0, 0));
}
