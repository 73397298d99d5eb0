// SPDX-License-Identifier: GPL-3.0-or-later
#include "InstrumentTestRig.h"

#include "Vrom/FactoryDefaults.h"

#include "support/TestHelpers.h"

#include "Tarqlib/core/XmlTools.h"

#include <gtest/gtest.h>

using namespace tarq;

namespace
{
    using vrom::test::InstalledFactoryDefaults;

    juce::File repositoryDefaults()
    {
        return InstalledFactoryDefaults::repositoryDefaults();
    }

    /** The element without the attributes that every object makes afresh (identifiers). */
    void stripIdentities (juce::XmlElement& element)
    {
        // Runs backwards because removing an attribute shifts the later ones down; going forwards
        // would skip the one after each removal.
        for (int i = element.getNumAttributes(); --i >= 0;)
        {
            // A copy of the name, which stays valid while its attribute is removed.
            const auto name = element.getAttributeName (i);

            if (name == "id" || name == "refid" || name == "sourceid" || name == "targetid" || name == "uid"
                || name.startsWith ("portid"))
                element.removeAttribute (name);
        }

        // References between objects can sit at any depth, so the whole tree below is stripped as
        // well.
        for (auto* child : element.getChildIterator())
            stripIdentities (*child);
    }
}

TEST (FactoryDefaults, AFreshInstrumentHasTheKitOnItsFirstSixteenPadsAndEveryNoteSounds)
{
    // Must come before the instrument, which looks for its defaults when it is made.
    const InstalledFactoryDefaults installed;
    vrom::test::Instrument instrument;
    auto& grid = instrument.product->getVromPadGrid();
    ASSERT_EQ (grid.getNumItems(), 16);

    for (int note = 36; note <= 51; ++note)
    {
        SCOPED_TRACE (note);
        auto* pad = dynamic_cast<vrom::VromPad*> (grid.getPadForKey (note));
        ASSERT_NE (pad, nullptr);
        ASSERT_EQ (pad->getSoundSetups().getNumItems(), 1);
        // The kit's files are indexed from note 36, and the pad's name is the file name after its
        // first space: "37 Side Stick.wav" gives "Side Stick".
        EXPECT_EQ (pad->getName(), vrom::FactoryDefaults::findKitFiles (installed.folder.getChildFile ("kit"))[note - 36]
                                       .second.getFileNameWithoutExtension().fromFirstOccurrenceOf (" ", false, false));

        // Every voice of the notes before has ended (long cymbals and toms are stopped).
        instrument.frame.releaseResources();
        instrument.prepare (44100.0, 256);
        // The note starts at sample 10, so samples 0 to 9 must be silent: this checks the timing
        // within the block as well as the sound.
        const auto out = instrument.record (2048, 256, { { note, 10 } });
        EXPECT_TRUE (vrom::test::silentBetween (out, 0, 10));
        EXPECT_GT (vrom::test::largest (out), 0.05f);
    }

    // The kit's first note sits at the bottom left of the grid, the last at the top right.
    EXPECT_EQ (grid.getPadAt (0, 3)->getKey(), 36);
    EXPECT_EQ (grid.getPadAt (3, 0)->getKey(), 51);
}

TEST (FactoryDefaults, AUsersOwnDefaultWinsOverTheFactorys)
{
    const InstalledFactoryDefaults installed;
    const auto userDefault = tarq::test::getTestUserFolder().getChildFile ("Vrom/default.xml");

    {
        // The maker lives only in this block, so the instrument below can know its pads from the
        // saved file alone.
        vrom::test::Instrument maker;
        ASSERT_NE (maker.product->getVromPadGrid().getPadForKey (36), nullptr);

        // Starts from empty pads, so factory layers found later could not have come from this
        // preset.
        for (auto* pad : maker.product->getPadGrid().getTypedItems())
            pad->clear (nullptr);

        maker.pad (5).setKey (60);
        maker.addLayer (maker.pad (5), vrom::test::writeStepWav ("own.wav", 44100.0, 4000, 0.5f));

        auto preset = maker.product->createPreset (nullptr, 1);
        ASSERT_TRUE (core::writeXmlFile (*preset, userDefault).wasOk());
    }

    // Made after the file was written, since the default is picked up at construction.
    vrom::test::Instrument instrument;
    EXPECT_EQ (instrument.product->getVromPadGrid().getPadForKey (60), &instrument.pad (5));
    EXPECT_EQ (instrument.pad (5).getSoundSetups().getNumItems(), 1);
    // An untouched pad has to be empty: the user's default replaces the factory kit and is not
    // merged with it.
    EXPECT_EQ (instrument.product->getVromPadGrid().getVromPad (3)->getSoundSetups().getNumItems(), 0);
    EXPECT_GT (vrom::test::largest (instrument.record (1024, 256, { { 60, 0 } })), 0.1f);

    // Other tests expect a fresh instrument to start with the factory kit.
    userDefault.deleteFile();
}

TEST (FactoryDefaults, TheCommittedDefaultsAreWhatTheToolWrites)
{
    const auto folder = tarq::test::getTestUserFolder().getChildFile ("made defaults");
    folder.deleteRecursively();
    // The defaults refer to samples beside them, so the tool gets its own copy of the kit and the
    // repository is only read.
    ASSERT_TRUE (repositoryDefaults().getChildFile ("kit").copyDirectoryTo (folder.getChildFile ("kit")));
    ASSERT_TRUE (vrom::FactoryDefaults::writeDefaults (folder).wasOk());

    for (auto* name : { "default.xml", "padmaps/default.xml" })
    {
        SCOPED_TRACE (name);
        std::unique_ptr<juce::XmlElement> made, committed;
        ASSERT_TRUE (core::readXmlFile (folder.getChildFile (name), made).wasOk());
        ASSERT_TRUE (core::readXmlFile (repositoryDefaults().getChildFile (name), committed).wasOk());
        // Both sides lose their identifiers, because those differ from one run to the next even
        // when the content is the same.
        stripIdentities (*made);
        stripIdentities (*committed);
        // With false, the order of the attributes counts too, not just their values.
        EXPECT_TRUE (made->isEquivalentTo (committed.get(), false))
            << "run vrom-defaults to rewrite data/factory/Tarq/Vrom";
    }

    // Nothing of the test run's folders went into the file: every sample lies beside it.
    const auto text = repositoryDefaults().getChildFile ("default.xml").loadFileAsString();
    EXPECT_TRUE (text.contains ("path=\"kit/36 Kick.wav\""));
    EXPECT_FALSE (text.contains ("/tmp")) << "absolute paths";
    folder.deleteRecursively();
}
