// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace vrom
{

class VromStandalone;

/** What a fresh instrument starts with: the factory kit on its first pads. The factory's
    "default.xml" (the product's default, in the factory's "Vrom" folder) and "padmaps/default.xml"
    (the grid's default pad map) are made here, from the kit's WAV files in the folder "kit" beside
    them, and written by the defaults tool. Sample paths in the factory default are kept relative
    to its folder, so the factory data can lie anywhere; they are made absolute when it is read.

    The kit's files are named "<note> <name>.wav": the pad of the note takes the name. On the 4 x 4
    grid the first note sits at the bottom left, the notes rise to the right and then upwards,
    as drum pads are laid out.

    Threading: [message thread]. */
struct FactoryDefaults
{
    /** The product folder below the factory data folder, and the kit's folder inside it. */
    static constexpr const char* productFolder = "Vrom";
    static constexpr const char* kitFolder = "kit";

    /** The pad (an index of the grid's list, column by column, top down) that the kit's n-th
        note plays on a grid of four rows. */
    static int padIndexForNote (int noteIndex) noexcept;

    /** Puts every kit file of the folder onto its pad: the note as its key, the name as its
        name, one layer playing the file in the first voice group. Answers the pads loaded. */
    static int loadKit (VromStandalone& product, const juce::File& kitFiles);

    /** The kit's files in the folder as (note, file), lowest note first. */
    static juce::Array<std::pair<int, juce::File>> findKitFiles (const juce::File& kitFiles);

    /** The product's default with the kit of the folder's "kit" loaded, its sample paths
        relative to the folder. */
    static std::unique_ptr<juce::XmlElement> createProductDefault (const juce::File& folder);

    /** The grid's default pad map: 4 x 4 pads with the kit's notes and names. */
    static std::unique_ptr<juce::XmlElement> createPadMapDefault (const juce::File& folder);

    /** Writes both defaults into the folder (through temporary files). */
    static juce::Result writeDefaults (const juce::File& folder);

    /** Sample paths ("path" of "audiodataclient") below the folder made relative to it, and back. */
    static void makeSamplePathsRelative (juce::XmlElement& element, const juce::File& folder);
    static void resolveSamplePaths (juce::XmlElement& element, const juce::File& folder);
};

} // namespace vrom
