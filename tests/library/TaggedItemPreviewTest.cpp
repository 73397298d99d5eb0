// SPDX-License-Identifier: GPL-3.0-or-later
#include "LibraryTestHelpers.h"

#include "Tarqlib/library/VansedFile.h"

#include "support/TestHelpers.h"

using namespace tarq;
using namespace tarq::library;
using tarq::test::LibraryTest;
using tarq::test::RawDatabase;

namespace
{
    /** Stands for the preview instance: takes the preset kinds and shows a view of its own. */
    struct PresetHandler : routing::TaggedItemHandler
    {
        bool canHandle (const routing::TaggedItemBase& item) const override
        {
            // The comparison is by whole name and respects letter case, so "Vrom" is taken but
            // "vrom" or "VromKit" would be refused.
            return juce::StringArray { "VromPad", "Vrom", "SoundSetup" }.contains (item.getLibraryTypeName());
        }

        void handle (routing::TaggedItemBase& item) override        { handled.add (item.getFilePath()); }

        std::unique_ptr<juce::Component> createHandlerComponent() override
        {
            // A Label is a type that the cases can recognise with a dynamic_cast, which is how
            // they tell this view from one of the player's.
            return std::make_unique<juce::Label> ("preview pads");
        }

        juce::StringArray handled;
    };
}

TEST_F (LibraryTest, PreviewsReachTheHandlerOfTheirKindOrNobody)
{
    Tagomat library;
    library.registerAudioFileTypes();
    auto presets = std::make_unique<PresetHandler>();
    // The registry gets a bare pointer and the test keeps the ownership, so the handler can be
    // deleted further down while the library and its registered kinds live on.
    library.addItemType (std::make_unique<TaggedVromPad>(), presets.get());
    library.addItemType (std::make_unique<TaggedVromPreset>(), presets.get());
    library.addItemType (std::make_unique<TaggedVromLayerPreset>(), presets.get());

    auto* player = library.getPlayer();
    player->prepare (44100.0, 512);

    auto wav = [this] (const char* name)
    {
        const auto f = getScratchFolder().getChildFile (name);
        test::writeWav (f, 4000);
        return f;
    };

    auto preset = [this] (const char* name, const char* type)
    {
        const auto f = getScratchFolder().getChildFile (name);
        f.replaceWithText ("<preset type=\"" + juce::String (type) + "\"/>");
        return f;
    };

    RawDatabase raw (library.getDatabase().getFile());

    struct Case
    {
        const char* name;
        const char* type;
        juce::File file;
        bool toPlayer, toPresets;
        const char* icon;
    };

    const Case cases[] = {
        { "a WAV file plays", "WAV file", wav ("hit.wav"), true, false, "wav" },
        { "a pad preset", "VromPad", preset ("pad.xml", "VromPad"), false, true, "pad" },
        { "a kit preset", "Vrom", preset ("kit.xml", "Vrom"), false, true, "pads" },
        { "a layer preset", "SoundSetup", preset ("layer.xml", "SoundSetup"), false, true, "layer" },
        { "an unregistered kind", "Mystery kind", wav ("other.wav"), false, false, "star" },
    };

    // Ids count from 1 in the order of the table, so the WAV row is 1 and the pad row is 2. The
    // items built after the loop rely on these two numbers.
    int id = 0;

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Stopping, emptying the file and clearing the record make the checks below speak of this
        // case alone, not of what the case before it left behind.
        player->stopPlayback();
        player->setFile ({});
        presets->handled.clear();

        raw.run ("INSERT INTO data (id,name,type,path) VALUES (?,?,?,?)",
                 { ++id, c.name, c.type, c.file.getFullPathName() });
        TaggedItem item (&library, id, 0.0, c.type);
        EXPECT_EQ (item.getIconName(), c.icon);

        // The count is compared with its value just before the preview, because a playback stopped
        // above may still be in the player's list.
        const int playbacksBefore = player->getNumPlaybacks();
        item.preview();
        EXPECT_EQ (player->getFile() == c.file, c.toPlayer);
        EXPECT_EQ (player->getNumPlaybacks(), playbacksBefore + (c.toPlayer ? 1 : 0));
        EXPECT_EQ (presets->handled.size(), c.toPresets ? 1 : 0);

        // The preview area shows the handler's view: the preset pads, or the player's (none yet).
        const auto view = item.createUIComponent();
        // A dynamic_cast of a null view gives null, so a kind without a view passes here with
        // toPresets false.
        EXPECT_EQ (dynamic_cast<juce::Label*> (view.get()) != nullptr, c.toPresets);
    }

    // Once the preview instance has gone, its kinds preview nothing.
    presets.reset();
    // Row 2 is the pad preset stored by the loop. Its kind is still registered, but the handler
    // behind it was deleted on the line above.
    TaggedItem pad (&library, 2, 0.0, "VromPad");
    pad.preview();
    EXPECT_EQ (pad.createUIComponent(), nullptr);

    // Stopping a preview stops the library's player.
    TaggedItem hit (&library, 1, 0.0, "WAV file");
    hit.preview();
    // This has to be fatal, because the pointer is dereferenced after the stop.
    ASSERT_TRUE (player->getNewestPlayback() != nullptr);
    hit.stopPreview();
    EXPECT_TRUE (player->getNewestPlayback()->isStopping());

    // The loop created a file on disk for each row, so nothing may have been listed as missing,
    // not even for the kind without a handler.
    EXPECT_EQ (VansedFileList::getInstance()->size(), 0);
    EXPECT_TRUE (getShownMessages().isEmpty());
}
