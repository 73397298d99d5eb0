// SPDX-License-Identifier: GPL-3.0-or-later
// vrom-drumkit [folder]: writes the factory drum kit's WAV files. Without a folder it rewrites the
// repository's copy (data/factory/Tarq/Vrom/kit), which the tests compare with a fresh rendering.

#include "Vrom/kit/DrumKitSynth.h"

#include <iostream>

int main (int argc, char** argv)
{
    using vrom::kit::DrumKitSynth;

    if (argc > 2 || (argc == 2 && juce::String (argv[1]).startsWith ("-")))
    {
        std::cerr << "Usage: vrom-drumkit [folder]\n"
                     "Writes the factory drum kit (notes 36 to 51) as 24-bit WAV files into the folder,\n"
                     "by default the repository's factory data folder.\n";
        return 2;
    }

    const auto folder = argc == 2 ? juce::File::getCurrentWorkingDirectory().getChildFile (argv[1])
                                  : juce::File (TARQ_REPOSITORY_FACTORY_DIR).getChildFile (DrumKitSynth::factorySubfolder);

    if (const auto result = DrumKitSynth::writeKit (folder); result.failed())
    {
        std::cerr << result.getErrorMessage() << "\n";
        return 1;
    }

    for (const auto& sound : DrumKitSynth::getSounds())
        std::cout << "note " << sound.midiNote << ": " << folder.getChildFile (sound.fileName).getFullPathName() << "\n";

    return 0;
}
