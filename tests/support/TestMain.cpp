// SPDX-License-Identifier: GPL-3.0-or-later
// The main of every test executable: each run gets its own temporary user and factory folders,
// and JUCE's message manager is set up once.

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
}

int main (int argc, char** argv)
{
    const auto userFolder = makeTemporaryFolder ("tarq-user");
    const auto factoryFolder = makeTemporaryFolder ("tarq-factory");
    setenv ("TARQ_USER_DIR", userFolder.c_str(), 1);
    setenv ("TARQ_FACTORY_DIR", factoryFolder.c_str(), 1);

    int result = 0;

    {
        juce::ScopedJuceInitialiser_GUI juce;
        ::testing::InitGoogleTest (&argc, argv);
        result = RUN_ALL_TESTS();
    }

    juce::File (userFolder).deleteRecursively();
    juce::File (factoryFolder).deleteRecursively();
    return result;
}
