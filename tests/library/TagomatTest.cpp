// SPDX-License-Identifier: GPL-3.0-or-later
#include "LibraryTestHelpers.h"

#include "support/TestHelpers.h"

using namespace tarq;
using namespace tarq::library;
using tarq::test::LibraryTest;
using tarq::test::RawDatabase;

namespace
{
    /** A handler that records what it was handed. */
    struct RecordingHandler : routing::TaggedItemHandler
    {
        // Accepting every item keeps the handler out of the way: the tests look at what the
        // registry stores, not at a refusal.
        bool canHandle (const routing::TaggedItemBase&) const override  { return true; }
        void handle (routing::TaggedItemBase& item) override            { handled.add (item.getFilePath()); }
        juce::StringArray handled;
    };
}

//==============================================================================
TEST_F (LibraryTest, TheXmlKeepsTheGridThePlayerTheSwitchesAndTheDatabase)
{
    const auto chosen = getScratchFolder().getChildFile ("chosen.db");
    juce::XmlElement state ("state");

    {
        // The scope ends this library before another one is restored, so the XML and the database
        // file are all that carry its state over.
        Tagomat library;
        ASSERT_TRUE (library.createDatabaseFile (chosen));
        library.getTagGrit().getRows().setValue (20);
        library.getTagGrit().getCols().setValue (3);
        library.getPlayer()->getVolume().setValue (-12.0);
        library.getPlayer()->getTuning().setValue (5.0);
        library.getListen().setValue (0.0);
        library.getRandom().setValue (1.0);
        // Index 0 names the element that this library writes. The restores below pass the same
        // parent and the same index to find it again.
        library.addToXml (state, 0);
    }

    auto* element = state.getChildElement (0);
    ASSERT_NE (element, nullptr);
    EXPECT_EQ (element->getStringAttribute ("database"), chosen.getFullPathName());

    juce::StringArray parameterNames;
    for (auto* child : element->getChildIterator())
        parameterNames.add (child->getStringAttribute ("name"));
    // The comparison covers the order as well as the names: the grid's parameters come first, then
    // the player's, then the two switches.
    EXPECT_EQ (parameterNames, juce::StringArray ({ "rows", "cols", "vol", "tun", "listen", "random" }));

    Tagomat restored;
    restored.restoreFromXml (state, 0, nullptr);
    EXPECT_EQ (restored.getTagGrit().getRows().getValue(), 20.0);
    EXPECT_EQ (restored.getTagGrit().getCols().getValue(), 3.0);
    // The restored parameter has to take effect too: the grid must really have 3 columns and not
    // just hold the number 3.
    EXPECT_EQ (restored.getTagGrit().getNumColumns(), 3);
    EXPECT_EQ (restored.getPlayer()->getVolume().getValue(), -12.0);
    EXPECT_EQ (restored.getPlayer()->getTuning().getValue(), 5.0);
    EXPECT_EQ (restored.getListen().getValue(), 0.0);
    EXPECT_EQ (restored.getRandom().getValue(), 1.0);
    EXPECT_EQ (restored.getDatabase().getFile(), chosen);

    // A state without "database" keeps the file in use.
    element->removeAttribute ("database");
    // This library gets a database of its own before the restore, so that keeping it can be told
    // from opening the one in the state.
    Tagomat other;
    ASSERT_TRUE (other.createDatabaseFile (getScratchFolder().getChildFile ("other.db")));
    other.restoreFromXml (state, 0, nullptr);
    EXPECT_EQ (other.getDatabase().getFile(), getScratchFolder().getChildFile ("other.db"));
    EXPECT_TRUE (getShownMessages().isEmpty());
}

TEST_F (LibraryTest, TheLibraryPreviewsThroughAPlayerGivenOrItsOwn)
{
    // The player is declared before the library that borrows it, so it is destroyed after it.
    sampler::AudioFilePlayer given;
    Tagomat withGiven (&given);
    EXPECT_EQ (withGiven.getPlayer(), &given);

    Tagomat withOwn;
    EXPECT_NE (withOwn.getPlayer(), nullptr);
}

TEST_F (LibraryTest, TheRegistryListsTheKindsInOrderWithTheirIcons)
{
    Tagomat library;
    // The four audio kinds are registered first and the three preset kinds after them, which gives
    // the order and the total of 7 below.
    library.registerAudioFileTypes();

    RecordingHandler presets;
    library.addItemType (std::make_unique<TaggedVromPad>(), &presets);
    library.addItemType (std::make_unique<TaggedVromPreset>(), &presets);
    library.addItemType (std::make_unique<TaggedVromLayerPreset>(), &presets);

    struct Expected { const char* type; const char* icon; };
    const Expected expected[] = { { "FLAC file", "flac" }, { "WAV file", "wav" }, { "AIFF file", "aiff" },
                                  { "OGG supported file", "ogg" }, { "VromPad", "pad" }, { "Vrom", "pads" },
                                  { "SoundSetup", "layer" } };

    // The loop reads entries 0 to 6, so a wrong total has to stop the test before it.
    ASSERT_EQ (library.getNumItemTypes(), 7);

    for (int i = 0; i < 7; ++i)
    {
        SCOPED_TRACE (expected[i].type);
        auto* entry = library.getItemType (i);
        EXPECT_EQ (entry->descriptor->getTypeName(), expected[i].type);
        EXPECT_EQ (entry->descriptor->getIconName(), expected[i].icon);
        // A new entry starts switched off.
        EXPECT_EQ (entry->enabled.getValue(), 0.0);
        // The lookup by name and the list have to lead to the same entry object, not to equal
        // copies.
        EXPECT_EQ (library.findItemType (expected[i].type), entry);
    }

    // Entry 0 is an audio kind and entry 4 the first preset kind, one sample from each of the two
    // handlers.
    EXPECT_EQ (library.getItemType (0)->handler.get(), library.getPlayer());
    EXPECT_EQ (library.getItemType (4)->handler.get(), &presets);
    EXPECT_EQ (library.findItemType ("no such kind"), nullptr);

    // Ogg rows stored under the audio format's own name find their kind.
    EXPECT_EQ (library.findItemType ("Ogg-Vorbis file"), library.getItemType (3));

    // A second registration under one name replaces the map entry; the first stays listed.
    auto& second = library.addItemType (std::make_unique<FixedItemType> ("WAV file", "wave"), &presets);
    // Lookups now give the new entry, while the list has grown from 7 to 8. Code that walks the
    // list therefore meets "WAV file" twice.
    EXPECT_EQ (library.findItemType ("WAV file"), &second);
    EXPECT_EQ (library.getNumItemTypes(), 8);
}
