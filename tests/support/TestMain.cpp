// SPDX-License-Identifier: GPL-3.0-or-later
// The main of every test executable: each run gets its own temporary user, factory and cache
// folders, JUCE's message manager is set up once, and a test that takes locks out of their rank
// order fails.

#include "Tarqlib/core/LockRanks.h"

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace
{
    std::string makeTemporaryFolder (const char* name)
    {
        const char* base = std::getenv ("TMPDIR");
        std::string pattern = std::string (base != nullptr && *base != 0 ? base : "/tmp") + "/" + name + "-XXXXXX";
        if (mkdtemp (pattern.data()) == nullptr)
            std::abort();
        return pattern;
    }

    /** Fails the running test when a lock was taken out of rank order while it ran (on any
        thread of the program). */
    class LockOrderWatch : public ::testing::EmptyTestEventListener
    {
    public:
        void OnTestStart (const ::testing::TestInfo&) override
        {
            before = tarq::core::lockranks::getViolationCount();
        }

        void OnTestEnd (const ::testing::TestInfo&) override
        {
            const auto added = tarq::core::lockranks::getViolationCount() - before;

            if (added > 0)
                ADD_FAILURE() << added << " lock(s) taken out of rank order (see Tarqlib/core/LockRanks.h)";
        }

    private:
        int before = 0;
    };
}

int main (int argc, char** argv)
{
    const auto userFolder = makeTemporaryFolder ("tarq-user");
    const auto factoryFolder = makeTemporaryFolder ("tarq-factory");
    const auto cacheFolder = makeTemporaryFolder ("tarq-cache");
    setenv ("TARQ_USER_DIR", userFolder.c_str(), 1);
    setenv ("TARQ_FACTORY_DIR", factoryFolder.c_str(), 1);
    setenv ("TARQ_CACHE_DIR", cacheFolder.c_str(), 1);

    int result = 0;

    {
        juce::ScopedJuceInitialiser_GUI juce;
        ::testing::InitGoogleTest (&argc, argv);
        ::testing::UnitTest::GetInstance()->listeners().Append (new LockOrderWatch());
        result = RUN_ALL_TESTS();

        if (tarq::core::lockranks::getViolationCount() > 0)
            result = 1;
    }

    juce::File (userFolder).deleteRecursively();
    juce::File (factoryFolder).deleteRecursively();
    juce::File (cacheFolder).deleteRecursively();
    return result;
}
