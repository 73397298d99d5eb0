// SPDX-License-Identifier: GPL-3.0-or-later
// vrom-defaults [folder]: writes the factory defaults that put the factory kit on a fresh
// instrument's pads ("default.xml" and "padmaps/default.xml"), from the kit's WAV files in the
// folder's "kit". Without a folder it rewrites the repository's copy (data/factory/Tarq/Vrom).

#include "Vrom/FactoryDefaults.h"

#include <juce_events/juce_events.h>

#include <iostream>

int main (int argc, char** argv)
{
    if (argc > 2 || (argc == 2 && juce::String (argv[1]).startsWith ("-")))
    {
        std::cerr << "Usage: vrom-defaults [folder]\n"
                     "Writes default.xml and padmaps/default.xml for the kit in the folder's \"kit\",\n"
                     "by default the repository's factory data folder of the product.\n";
        return 2;
    }

    const juce::ScopedJuceInitialiser_GUI juce;
    const auto folder = argc == 2 ? juce::File::getCurrentWorkingDirectory().getChildFile (argv[1])
                                  : juce::File (TARQ_REPOSITORY_FACTORY_DIR).getChildFile (vrom::FactoryDefaults::productFolder);

    if (const auto result = vrom::FactoryDefaults::writeDefaults (folder); result.failed())
    {
        std::cerr << result.getErrorMessage() << "\n";
        return 1;
    }

    std::cout << folder.getChildFile ("default.xml").getFullPathName() << "\n"
              << folder.getChildFile ("padmaps/default.xml").getFullPathName() << "\n";
    return 0;
}
