// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A user who has never run the program: an empty home folder, no data folders named and no
// factory data installed anywhere the system looks, while it lives. The deliverables must then
// find their factory data beside themselves.

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <optional>

namespace tarq::test
{

/** Sets (or, with no value, unsets) an environment variable while it lives. */
struct EnvironmentChange
{
    EnvironmentChange (const char* nameToChange, std::optional<juce::String> value) : name (nameToChange)
    {
        if (auto* old = std::getenv (name))
            previous = juce::String (old);

        if (value.has_value())
            setenv (name, value->toRawUTF8(), 1);
        else
            unsetenv (name);
    }

    ~EnvironmentChange()
    {
        if (previous.has_value())
            setenv (name, previous->toRawUTF8(), 1);
        else
            unsetenv (name);
    }

    const char* name;
    std::optional<juce::String> previous;
};

/** A fresh folder with an empty home and an empty system data folder inside, named by the
    environment the program reads; the test's own folder overrides are gone meanwhile. */
struct FreshInstallation
{
    FreshInstallation()
    {
        folder.deleteRecursively();
        made = home.createDirectory().wasOk() && systemData.createDirectory().wasOk();
    }

    ~FreshInstallation()    { folder.deleteRecursively(); }

    const juce::File folder = juce::File::createTempFile ("fresh-installation");
    const juce::File home = folder.getChildFile ("home");
    const juce::File systemData = folder.getChildFile ("usr/share");
    bool made = false;

    const EnvironmentChange homeChange { "HOME", home.getFullPathName() },
                            noUserDir { "TARQ_USER_DIR", std::nullopt },
                            noFactoryDir { "TARQ_FACTORY_DIR", std::nullopt },
                            noDataHome { "XDG_DATA_HOME", std::nullopt },
                            noConfigHome { "XDG_CONFIG_HOME", std::nullopt },
                            dataDirs { "XDG_DATA_DIRS", systemData.getFullPathName() },
                            noJackServer { "JACK_NO_START_SERVER", juce::String ("1") };
};

} // namespace tarq::test
