// SPDX-License-Identifier: GPL-3.0-or-later
#include "FactoryDefaults.h"

#include "VromStandalone.h"

#include "Tarqlib/core/XmlTools.h"
#include "Tarqlib/frame/TarqStudioFrame.h"
#include "Tarqlib/sampler/SoundSetup.h"
#include "Tarqlib/sampler/TobbelSound.h"
#include "Tarqlib/sampler/VoiceGroup.h"

namespace vrom
{

using namespace tarq;

namespace
{
    // Builds the two factory default XML documents from a folder of numbered WAV files and
    // converts sample paths between absolute and relative form. findKitFiles() supplies the sorted
    // files and padIndexForNote() their pads to both builders, so pad map and product default
    // agree on which pad gets which note. The product default comes from a temporary instrument
    // filled by loadKit(), the pad map straight from the file names. writeDefaults() runs both
    // builders and stores their results.
    constexpr int gridSize = 4;

    bool isSampleReference (const juce::XmlElement& element)
    {
        // The tag matches in either case, the attribute name only as written.
        return element.getTagName().equalsIgnoreCase ("audiodataclient") && element.hasAttribute ("path");
    }
}

int FactoryDefaults::padIndexForNote (int noteIndex) noexcept
{
    // Bottom row first, left to right; the list holds each column top down.
    const int column = noteIndex % gridSize;
    // Index 0 gives column 0, row 3 and so list index 3; index 5 gives column 1, row 2 and list
    // index 6. The second modulo wraps from 16 on, so 16 lands on list index 3 again.
    const int row = gridSize - 1 - (noteIndex / gridSize) % gridSize;
    return column * gridSize + row;
}

juce::Array<std::pair<int, juce::File>> FactoryDefaults::findKitFiles (const juce::File& kitFiles)
{
    juce::Array<std::pair<int, juce::File>> found;

    for (const auto& file : kitFiles.findChildFiles (juce::File::findFiles, false, "*.wav"))
    {
        const auto name = file.getFileNameWithoutExtension();
        const auto number = name.upToFirstOccurrenceOf (" ", false, false);

        // "36 Kick.wav" yields 36. "Kick.wav" is skipped because its first word is not a number,
        // and "200 Kick.wav" because notes end at 127.
        if (number.containsOnly ("0123456789") && number.isNotEmpty() && number.getIntValue() <= 127)
            found.add ({ number.getIntValue(), file });
    }

    // Sorts by value, not by text: 9 comes before 36, although "36" precedes "9" as a string.
    std::sort (found.begin(), found.end(), [] (const auto& a, const auto& b) { return a.first < b.first; });
    return found;
}

int FactoryDefaults::loadKit (VromStandalone& product, const juce::File& kitFiles)
{
    auto& grid = product.getVromPadGrid();
    auto& groups = product.getVoiceGroups();
    groups.ensureMinimumItems();
    auto* group = groups.getTypedItem (0);
    const auto files = findKitFiles (kitFiles);

    // Only a grid with fewer than 16 pads is resized; a larger one keeps its size.
    if (grid.getNumItems() < gridSize * gridSize)
        grid.setSize (gridSize, gridSize);

    int loaded = 0;

    // Files after the sixteenth are ignored.
    for (int i = 0; i < juce::jmin (files.size(), gridSize * gridSize); ++i)
    {
        auto* pad = grid.getVromPad (padIndexForNote (i));

        if (pad == nullptr)
            continue;

        const auto [note, file] = files.getReference (i);
        pad->setKey (note);
        // A file named by its number alone, such as "36.wav", has no blank and gives an empty
        // name.
        pad->setName (file.getFileNameWithoutExtension().fromFirstOccurrenceOf (" ", false, false));

        auto* sound = new sampler::TobbelSound();
        sound->moveToList (&product.getSoundList(), -1, nullptr);
        sound->setFile (file, nullptr);
        sound->setName (pad->getName());

        auto* layer = new sampler::SoundSetup (product);
        layer->moveToList (&pad->getSoundSetups(), -1, nullptr);
        layer->setName (pad->getName());
        layer->getProvider().setSound (sound, nullptr);
        layer->getVoiceGroupClient().setItemDirect (group);
        ++loaded;
    }

    return loaded;
}

std::unique_ptr<juce::XmlElement> FactoryDefaults::createProductDefault (const juce::File& folder)
{
    frame::TarqStudioFrame frame;
    auto* product = new VromStandalone (frame);

    // Whatever a default already gave the new instrument goes first.
    product->clearAll();
    frame.getHistory().clearUndoHistory();
    product->getVromPadGrid().setSize (gridSize, gridSize);

    // Must precede loadKit(), which sets the keys of the pads it fills. Pads without a kit file
    // keep -1, as they do in the pad map.
    for (auto* pad : product->getPadGrid().getTypedItems())
        pad->setKey (-1);

    loadKit (*product, folder.getChildFile (kitFolder));

    auto preset = product->createPreset (nullptr, 1);
    preset->setAttribute ("name", "default");

    // The paths are rewritten in a deep copy, so the preset the product made stays as it was.
    auto element = std::make_unique<juce::XmlElement> (*preset);
    makeSamplePathsRelative (*element, folder);
    return element;
}

std::unique_ptr<juce::XmlElement> FactoryDefaults::createPadMapDefault (const juce::File& folder)
{
    const auto files = findKitFiles (folder.getChildFile (kitFolder));
    juce::StringArray names;
    juce::Array<int> keys;

    for (int i = 0; i < gridSize * gridSize; ++i)
        names.add ({});

    // Both arrays are indexed by grid list position, not by note order. With "36 Kick.wav" as the
    // lowest file, entry 3 becomes 36 and "Kick", while unfilled entries keep -1 and an empty
    // name.
    keys.insertMultiple (0, -1, gridSize * gridSize);

    for (int i = 0; i < juce::jmin (files.size(), gridSize * gridSize); ++i)
    {
        const int index = padIndexForNote (i);
        keys.set (index, files.getReference (i).first);
        names.set (index, files.getReference (i).second.getFileNameWithoutExtension().fromFirstOccurrenceOf (" ", false, false));
    }

    auto preset = std::make_unique<juce::XmlElement> ("preset");
    preset->setAttribute ("type", "padmap");
    preset->setAttribute ("version", "1.8");
    preset->setAttribute ("name", "default");
    auto* map = preset->createNewChildElement ("keymap");
    map->setAttribute ("cols", gridSize);
    map->setAttribute ("rows", gridSize);

    for (int i = 0; i < gridSize * gridSize; ++i)
    {
        auto* pad = map->createNewChildElement ("pad");
        pad->setAttribute ("key", keys[i]);
        // The fallback counts in list order, column by column: an unnamed pad at index 0 becomes
        // "Pad 1".
        pad->setAttribute ("name", names[i].isNotEmpty() ? names[i] : "Pad " + juce::String (i + 1));
    }

    return preset;
}

juce::Result FactoryDefaults::writeDefaults (const juce::File& folder)
{
    // Checked before anything is written, so a missing or empty kit leaves existing defaults
    // alone.
    if (FactoryDefaults::findKitFiles (folder.getChildFile (kitFolder)).isEmpty())
        return juce::Result::fail ("no kit files in " + folder.getChildFile (kitFolder).getFullPathName());

    // A failure here ends the run before the product default is built. If the second write fails,
    // the new pad map stays in place.
    if (auto result = core::writeXmlFile (*createPadMapDefault (folder), folder.getChildFile ("padmaps/default.xml")); result.failed())
        return result;

    return core::writeXmlFile (*createProductDefault (folder), folder.getChildFile ("default.xml"));
}

void FactoryDefaults::makeSamplePathsRelative (juce::XmlElement& element, const juce::File& folder)
{
    if (isSampleReference (element))
    {
        const juce::File file (element.getStringAttribute ("path"));

        // With the folder /f, "/f/kit/36 Kick.wav" becomes "kit/36 Kick.wav". Files outside the
        // folder keep their absolute path. Forward slashes make the result the same on Windows as
        // elsewhere.
        if (juce::File::isAbsolutePath (element.getStringAttribute ("path")) && file.isAChildOf (folder))
            element.setAttribute ("path", file.getRelativePathFrom (folder).replaceCharacter ('\\', '/'));
    }

    for (auto* child : element.getChildIterator())
        makeSamplePathsRelative (*child, folder);
}

void FactoryDefaults::resolveSamplePaths (juce::XmlElement& element, const juce::File& folder)
{
    if (isSampleReference (element))
    {
        const auto path = element.getStringAttribute ("path");

        // Absolute paths pass unchanged, so a second run over the same tree alters nothing.
        if (path.isNotEmpty() && ! juce::File::isAbsolutePath (path))
            element.setAttribute ("path", folder.getChildFile (path).getFullPathName());
    }

    for (auto* child : element.getChildIterator())
        resolveSamplePaths (*child, folder);
}

} // namespace vrom
