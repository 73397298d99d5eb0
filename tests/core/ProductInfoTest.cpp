// SPDX-License-Identifier: GPL-3.0-or-later
#include "Tarqlib/core/ProductInfo.h"

#include "support/TestHelpers.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace tarq::core;

namespace
{
    /** Sets an environment variable for one scope, restoring the old value afterwards. */
    struct ScopedEnvironment
    {
        // An empty value removes the variable instead of setting it to an empty string, so passing
        // {} takes an override away.
        ScopedEnvironment (const char* n, const juce::String& value) : name (n)
        {
            // The old text is copied into a juce::String before the change, since the pointer from
            // getenv may become invalid once the variable is set or removed.
            if (auto* old = std::getenv (n))
                previous = juce::String (old), hadValue = true;

            if (value.isEmpty())
                unsetenv (n);
            else
                setenv (n, value.toRawUTF8(), 1);
        }

        ~ScopedEnvironment()
        {
            // The flag tells a variable that was set to an empty string from one that did not
            // exist; the saved text is empty in both cases.
            if (hadValue)
                setenv (name, previous.toRawUTF8(), 1);
            else
                unsetenv (name);
        }

        // Kept as a plain pointer until the destructor uses it, so it has to outlive the scope;
        // the string literals passed here do.
        const char* name;
        juce::String previous;
        bool hadValue = false;
    };
}

TEST (ProductInfo, OverridesNameTheFoldersDirectly)
{
    // No variable is set here: the test counts on the overrides already in force for the run,
    // which the next test takes away.
    EXPECT_EQ (ProductInfo::getUserMakerFolder(), tarq::test::getTestUserFolder());
    EXPECT_EQ (ProductInfo::getCommonMakerFolder(), tarq::test::getTestFactoryFolder());
    EXPECT_EQ (ProductInfo::getFrequencyListsFolder(),
               tarq::test::getTestUserFolder().getChildFile ("frequency lists"));
}

TEST (ProductInfo, FollowsTheXdgFoldersWithoutOverrides)
{
    const auto base = tarq::test::getTestUserFolder().getChildFile ("xdg");
    // Only this one of the search folders gets a "Tarq" folder, so the search has a single right
    // answer.
    const auto shared = base.getChildFile ("second");
    ASSERT_TRUE (shared.getChildFile ("Tarq").createDirectory());

    // Both overrides must go, or they would decide the folders before the XDG variables are looked
    // at. Scopes end in reverse order, so these two are put back last.
    ScopedEnvironment noUser ("TARQ_USER_DIR", {}), noFactory ("TARQ_FACTORY_DIR", {});
    ScopedEnvironment home ("XDG_DATA_HOME", base.getChildFile ("home").getFullPathName());
    // Three entries, each for one case: an absolute folder without "Tarq", a relative path, and
    // the absolute folder that has it.
    ScopedEnvironment dirs ("XDG_DATA_DIRS", base.getChildFile ("first").getFullPathName() + ":relative:"
                                                 + shared.getFullPathName());

    // The test does not create "home", so the user folder has to follow from the variable alone.
    EXPECT_EQ (ProductInfo::getUserMakerFolder(), base.getChildFile ("home/Tarq"));

    // Tests run from the build tree, which takes the repository's factory data.
    EXPECT_TRUE (ProductInfo::getCommonMakerFolder().getFullPathName().endsWith ("data/factory/Tarq"));

    // The search passes over "first", which has no "Tarq", and the relative entry, and stops at
    // "second".
    EXPECT_EQ (ProductInfo::findMakerFolderIn (juce::String (std::getenv ("XDG_DATA_DIRS"))),
               shared.getChildFile ("Tarq"));
    // With a relative path and a folder that does not exist there is nothing to find, and the
    // answer is an empty File.
    EXPECT_EQ (ProductInfo::findMakerFolderIn ("relative:" + base.getChildFile ("none").getFullPathName()),
               juce::File());
}

TEST (ProductInfo, FactoryFilesGoToTheUserFolderWhenTheFactoryFolderIsReadOnly)
{
    const auto factory = tarq::test::getTestFactoryFolder().getChildFile ("readonly");
    ASSERT_TRUE (factory.createDirectory());
    ScopedEnvironment f ("TARQ_FACTORY_DIR", factory.getFullPathName());

    // The file does not exist yet; while the folder is writable, its path is still the answer for
    // writing.
    EXPECT_EQ (ProductInfo::getCommonFileForWriting ("config.xml"), factory.getChildFile ("config.xml"));

    ASSERT_TRUE (factory.setReadOnly (true));

    if (factory.hasWriteAccess())  // root may write anywhere: nothing to test then
        GTEST_SKIP() << "folder permissions are not enforced for this user";

    const auto userCopy = ProductInfo::getUserMakerFolder().getChildFile ("config.xml");
    // The same call now gives the user folder, because the factory folder refuses writing.
    EXPECT_EQ (ProductInfo::getCommonFileForWriting ("config.xml"), userCopy);
    // Writing and reading part here: with no user copy yet, reading still names the factory file.
    EXPECT_EQ (ProductInfo::getCommonFileForReading ("config.xml"), factory.getChildFile ("config.xml"));
    ASSERT_TRUE (userCopy.replaceWithText ("<config/>"));
    // Once the user copy exists it wins for reading, so what was written is what is read back.
    EXPECT_EQ (ProductInfo::getCommonFileForReading ("config.xml"), userCopy);
    // Permissions are put back and the copy removed, since a user copy left behind would hide the
    // factory's file from later readers.
    factory.setReadOnly (false);
    userCopy.deleteFile();
}

TEST (ProductInfo, FactoryDataTravelsWithTheBundleOrTheInstalledProgram)
{
    const auto base = tarq::test::getTestUserFolder().getChildFile ("beside");
    // The module and program files are never created, so the lookup has to work from their paths
    // and the data folders alone.
    const auto module = base.getChildFile ("copied/Vrom.vst3/Contents/x86_64-linux/Vrom.so");
    const auto program = base.getChildFile ("prefix/bin/Vrom");
    const auto loose = base.getChildFile ("loose/Vrom.so");
    // Two levels up from the module is "Contents", and the data lies in "Resources/Tarq" below it.
    const auto bundleData = base.getChildFile ("copied/Vrom.vst3/Contents/Resources/Tarq");
    // For a program in "bin" the data lies under "share" beside it, in a folder with the program's
    // name in lower case: "Vrom" gives "vrom".
    const auto programData = base.getChildFile ("prefix/share/vrom/Tarq");

    // Without the data beside them, neither finds any (the next places are then looked at).
    EXPECT_EQ (ProductInfo::findFactoryBeside (module), juce::File());
    EXPECT_EQ (ProductInfo::findFactoryBeside (program), juce::File());

    ASSERT_TRUE (bundleData.createDirectory());
    ASSERT_TRUE (programData.createDirectory());
    // These last two folders are decoys: they look like factory data but must not be found for the
    // loose module, the program outside "bin", or in place of "share/vrom".
    ASSERT_TRUE (base.getChildFile ("loose/Resources/Tarq").createDirectory());
    ASSERT_TRUE (base.getChildFile ("prefix/share/Tarq").createDirectory());

    struct Case { juce::File code; juce::File expected; };

    for (const auto& c : { Case { module, bundleData },
                           Case { program, programData },
                           // A module outside a bundle, a program outside a "bin" folder.
                           Case { loose, {} },
                           Case { base.getChildFile ("prefix/Vrom"), {} } })
    {
        // Adds the path to a failure message, as the four cases share one expectation.
        SCOPED_TRACE (c.code.getFullPathName());
        EXPECT_EQ (ProductInfo::findFactoryBeside (c.code), c.expected);
    }

    base.deleteRecursively();
}

TEST (ProductInfo, AFactoryFolderThatCountsAsReadOnlySendsItsFilesToTheUserFolder)
{
    // Permissions do not stop root: the folder is made read-only through the installed check.
    const auto factory = tarq::test::getTestFactoryFolder().getChildFile ("installed");
    ASSERT_TRUE (factory.createDirectory());
    ScopedEnvironment f ("TARQ_FACTORY_DIR", factory.getFullPathName());
    // Refuses the factory folder itself and what lies below it. The folder is captured by value
    // because the check outlives this statement.
    ProductInfo::setWriteCheck ([factory] (const juce::File& folder) { return ! (folder == factory || folder.isAChildOf (factory)); });

    // This folder was not created, so the question must be answerable for a path that does not
    // exist yet.
    EXPECT_FALSE (ProductInfo::canWriteBelow (factory.getChildFile ("GR-U-M-E")));
    EXPECT_TRUE (ProductInfo::canWriteBelow (ProductInfo::getUserMakerFolder()));

    const auto userCopy = ProductInfo::getUserMakerFolder().getChildFile ("Vrom/freeze.xml");
    EXPECT_EQ (ProductInfo::getCommonFileForWriting ("Vrom/freeze.xml"), userCopy);

    // An empty function takes the check out again; left in place, it would go on deciding for the
    // tests that follow. The factory path then comes back for writing.
    ProductInfo::setWriteCheck ({});
    EXPECT_EQ (ProductInfo::getCommonFileForWriting ("Vrom/freeze.xml"), factory.getChildFile ("Vrom/freeze.xml"));
    factory.deleteRecursively();
}
