// SPDX-License-Identifier: GPL-3.0-or-later
#include "Vrom/VromPreset.h"

#include "support/TestHelpers.h"

#include <gtest/gtest.h>

// Loads a preset from a one-element XML file, then builds a second from the first, and checks that
// the copy is equivalent but has no file path of its own.
TEST (VromPreset, ReadsFilesAndElementsLikeAnyPreset)
{
    const auto f = tarq::test::getTestUserFolder().getChildFile ("p.xml");
    ASSERT_TRUE (f.replaceWithText ("<preset type='Vrom' name='Init'/>"));

    vrom::VromPreset fromFile (f.getFullPathName());
    EXPECT_EQ (fromFile.getPresetType(), "Vrom");
    EXPECT_EQ (fromFile.getName(), "Init");

    vrom::VromPreset fromElement (fromFile);
    EXPECT_TRUE (fromElement.isEquivalentTo (fromFile));
    EXPECT_EQ (fromElement.getFile(), "");
}
