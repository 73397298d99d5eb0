// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace tarq::core
{

/** The two folders below which the system keeps its files.

    The user folder ("Tarq" under $XDG_DATA_HOME, by default ~/.local/share) holds what the user
    writes: user presets, the saved default state, the tag database and the frequency lists. The
    common folder holds what is installed for all users: factory presets, product settings, the
    library folder list, styles. It is the repository's factory data when the program or module
    runs from its build tree; else the one that travels with the deliverable (a copied VST3 bundle
    or an installed program finds its own, see findFactoryBeside); else "Tarq" in the first folder
    of $XDG_DATA_DIRS that has one; else /usr/share/Tarq.
    TARQ_USER_DIR and TARQ_FACTORY_DIR name either folder directly. The cache folder ("Tarq" under
    $XDG_CACHE_HOME, by default ~/.cache, or TARQ_CACHE_DIR) holds what the program can make again
    but keeps so as not to: the FFT plans measured on this machine. No call creates a folder.
*/
struct ProductInfo
{
    static juce::File getUserMakerFolder();
    static juce::File getCommonMakerFolder();
    static juce::File getUserCacheFolder();

    /** The first "Tarq" folder that exists in a colon-separated list of data folders (relative
        entries are skipped), or an empty File. */
    static juce::File findMakerFolderIn (const juce::String& dataFolders);

    /** The factory data that travels with the file holding the running code, or an empty File
        when it has none: for a module inside a VST3 bundle ("X.vst3/Contents/<arch>/X.so") the
        bundle's "Contents/Resources/Tarq"; for a program in a "bin" folder the folder
        "share/<program name in lower case>/Tarq" beside that (where scripts/install.sh puts it;
        not "share/Tarq", which under ~/.local is the user folder). Only a folder that exists is answered. */
    static juce::File findFactoryBeside (const juce::File& codeFile);

    /** The "frequency lists" folder below the user folder. */
    static juce::File getFrequencyListsFolder();

    /** A file that belongs to the common folder, for reading: the user folder's copy when there is
        one (written there because the common folder was not writable), else the common one. */
    static juce::File getCommonFileForReading (const juce::String& relativePath);

    /** Where to write a file that belongs to the common folder: there when it can be written,
        else at the same place below the user folder. */
    static juce::File getCommonFileForWriting (const juce::String& relativePath);

    /** Whether the program may create files in the folder, or (when it does not exist yet) in
        the nearest folder above it that exists. The system's answer (a read-only mount says no
        even to root) unless a check is installed. */
    static bool canWriteBelow (const juce::File& folder);

    /** Installs the check that canWriteBelow() answers with (empty: the system's answer again),
        so that a folder can be treated as read-only where permissions cannot make it one
        (tests run as root). [message thread, while no other thread asks] */
    static void setWriteCheck (std::function<bool (const juce::File& folder)> check);
};

} // namespace tarq::core
