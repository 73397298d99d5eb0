// SPDX-License-Identifier: GPL-3.0-or-later
#include "FrameTestProduct.h"

#include "support/TestHelpers.h"

#include "Tarqlib/core/ParameterPropertyComp.h"
#include "Tarqlib/core/ParameterSourceGUI.h"
#include "Tarqlib/core/ProductInfo.h"
#include "Tarqlib/core/XmlTools.h"
#include "Tarqlib/frame/TarqStudioFrame.h"
#include "Tarqlib/gui/ScriptedUserChoices.h"

#include <gtest/gtest.h>

using namespace tarq;

namespace
{
    // Products read their settings and default state from files in shared test folders. Removing
    // config.xml and the user's Vrom folder after each test lets the next one start without
    // either.
    struct ProductFixture : public ::testing::Test
    {
        void TearDown() override
        {
            test::getTestFactoryFolder().getChildFile ("config.xml").deleteFile();
            test::getTestUserFolder().getChildFile ("Vrom").deleteRecursively();
        }

        // ASSERT_TRUE returns from the function it stands in and so needs a void one. A failure
        // here ends this helper, not the test that called it.
        static void writeConfig (const juce::String& text)
        {
            ASSERT_TRUE (test::getTestFactoryFolder().getChildFile ("config.xml").replaceWithText (text));
        }

        // getPropertyComponents() hands over newly made components. The OwnedArray deletes them on
        // return, so the names are copied out first and the caller gets no pointers.
        static juce::StringArray rowNames (frame::Product& product)
        {
            juce::OwnedArray<juce::PropertyComponent> rows;
            rows.addArray (product.getPropertyComponents());
            juce::StringArray names;

            for (auto* row : rows)
                names.add (row->getName());

            return names;
        }
    };

    // The frame is a member ahead of the product, so it is fully constructed when the constructor
    // body passes it to the new product.
    struct Instance
    {
        Instance()  { product = new test::FrameTestProduct (frame); }

        frame::TarqStudioFrame frame;
        test::FrameTestProduct* product;
    };
}

// Only an explicit openGL="0" removes the openGL row, leaving 4. A missing file, malformed XML or
// a config without that attribute gives 5 rows with openGL off, and "1" gives 5 rows with it on.
// The first four rows keep their order throughout.
TEST_F (ProductFixture, SettingsRowsFollowConfigXml)
{
    struct Case { const char* config; bool openGLOn; int rows; };

    for (auto c : { Case { nullptr, false, 5 }, Case { "<config openGL=\"1\"/>", true, 5 },
                    Case { "<config openGL=\"0\"/>", false, 4 }, Case { "<config", false, 5 },
                    Case { "<config other=\"1\"/>", false, 5 } })
    {
        SCOPED_TRACE (c.config != nullptr ? c.config : "no file");
        // Removes the file of the row before, so that the nullptr row really has none. The new
        // file is written before the product is constructed.
        test::getTestFactoryFolder().getChildFile ("config.xml").deleteFile();

        if (c.config != nullptr)
            writeConfig (c.config);

        Instance instance;
        EXPECT_EQ (instance.product->getOpenGL().getValue() != 0.0, c.openGLOn);

        const auto names = rowNames (*instance.product);
        EXPECT_EQ (names.size(), c.rows);
        EXPECT_EQ (names[0], "power");
        EXPECT_EQ (names[1], "save current state as default");
        EXPECT_EQ (names[2], "showHelp");
        EXPECT_EQ (names[3], "help delay");
        EXPECT_EQ (names.contains ("openGL"), c.rows == 5);
    }
}

TEST_F (ProductFixture, ProductBasicsAsDocumented)
{
    Instance instance;
    auto& product = *instance.product;

    EXPECT_EQ (product.getProductName(), "Vrom");
    EXPECT_FLOAT_EQ (product.getVersion(), 1.8f);
    EXPECT_EQ (product.getDefaultEditorSize().getWidth(), 900.0f);
    EXPECT_NEAR (product.getDefaultEditorSize().getHeight(), 556.2306f, 1.0e-4f);
    EXPECT_EQ (product.getPropertySectionName(), "global settings");
    EXPECT_EQ (product.getFrame(), &instance.frame);
    // This is the parameter's own name; its settings row is labelled "help delay" instead, as the
    // row test shows.
    EXPECT_EQ (product.getHelpDelay().getName(), "helpDelay");
    EXPECT_DOUBLE_EQ (product.getHelpDelay().getValue(), 0.2);
    EXPECT_EQ (product.getHelpDelay().getMaximum(), 2.0);
    EXPECT_EQ (product.getUIState().getElement().getTagName(), "uistate");

    const auto about = product.getAboutText();
    EXPECT_TRUE (about.contains ("Vrom"));
    // The text shows the version rounded to 1.8, although the stored float is slightly less.
    EXPECT_TRUE (about.contains ("1.8"));
    EXPECT_TRUE (about.contains (" built "));

    auto main = product.createMainComponent();
    EXPECT_NE (dynamic_cast<core::ParameterSourceGUI*> (main.get()), nullptr);
}

// Without a default file there is nothing to lose, so the first save writes at once and makes no
// request. From the second save on, a menu has to be confirmed before the file is replaced.
TEST_F (ProductFixture, TheFirstDefaultSaveWritesAndTheSecondAsksFirst)
{
    gui::ScriptedUserChoices choices;
    gui::ScopedUserChoices scope (choices);
    Instance instance;
    auto& product = *instance.product;
    const auto file = product.getDefaultFile();
    EXPECT_EQ (file, test::getTestUserFolder().getChildFile ("Vrom/default.xml"));

    product.content = "first";
    product.saveAsDefault();
    ASSERT_TRUE (file.existsAsFile());
    EXPECT_TRUE (choices.getRequests().empty());

    std::unique_ptr<juce::XmlElement> written;
    ASSERT_TRUE (core::readXmlFile (file, written).wasOk());
    EXPECT_EQ (written->getTagName(), "preset");
    EXPECT_EQ (written->getStringAttribute ("type"), "Vrom");
    EXPECT_EQ (written->getStringAttribute ("version"), "1.7999999523162841797");
    EXPECT_EQ (written->getStringAttribute ("content"), "first");
    EXPECT_NE (written->getChildByName (product.getXmlTag()), nullptr);

    // Asked, dismissed: nothing written.
    product.content = "second";
    // The answer is scripted before the save that asks for it and takes effect in
    // deliverPendingAnswers(), so the file is read again only after that call. Reading it earlier
    // would say nothing about the user's choice.
    choices.dismissMenu();
    product.saveAsDefault();
    choices.deliverPendingAnswers();
    ASSERT_EQ (choices.getRequests().size(), 1u);
    EXPECT_EQ (choices.getRequests()[0].getMenuTexts(), juce::StringArray ("overwrite current settings?"));
    ASSERT_TRUE (core::readXmlFile (file, written).wasOk());
    EXPECT_EQ (written->getStringAttribute ("content"), "first");

    // Asked, confirmed: written.
    choices.chooseItem ("overwrite current settings?");
    product.saveAsDefault();
    choices.deliverPendingAnswers();
    ASSERT_TRUE (core::readXmlFile (file, written).wasOk());
    EXPECT_EQ (written->getStringAttribute ("content"), "second");
}

TEST_F (ProductFixture, AFailedDefaultSaveSaysSo)
{
    gui::ScriptedUserChoices choices;
    gui::ScopedUserChoices scope (choices);
    Instance instance;
    const auto file = instance.product->getDefaultFile();

    // A folder with content where the file should be: the write cannot replace it.
    ASSERT_TRUE (file.createDirectory().wasOk());
    ASSERT_TRUE (file.getChildFile ("keep").replaceWithText ("x"));
    instance.product->saveAsDefault();
    choices.deliverPendingAnswers();

    // The single request is a message, so no overwrite question came first: the path is taken by a
    // folder, not by an existing default file. The folder is still there afterwards.
    ASSERT_EQ (choices.getRequests().size(), 1u);
    EXPECT_EQ (choices.getRequests()[0].kind, gui::ScriptedUserChoices::RequestKind::message);
    EXPECT_EQ (choices.getRequests()[0].text, "could not write: " + file.getFullPathName());
    EXPECT_TRUE (file.isDirectory());
}

TEST_F (ProductFixture, LoadDefaultAppliesTheSavedStateAndRefusesBadFiles)
{
    gui::ScriptedUserChoices choices;
    gui::ScopedUserChoices scope (choices);

    {
        // The writer lives in its own block and is destroyed before the reader is made, so the
        // content and the UI state can reach the reader only through the saved file.
        Instance writer;
        writer.product->content = "saved";
        writer.product->getUIState().getElement().createNewChildElement ("state")->setAttribute ("id", "pane");
        writer.product->saveAsDefault();
    }

    Instance reader;
    reader.product->loadDefault();
    EXPECT_EQ (reader.product->content, "saved");
    EXPECT_NE (reader.product->getUIState().getElement().getChildByName ("state"), nullptr);
    EXPECT_TRUE (choices.getRequests().empty());

    reader.product->content = "current";
    // The text breaks off inside the content attribute. Nothing of it may be applied, so "current"
    // stays instead of becoming "bad", and the user gets a message naming the file.
    ASSERT_TRUE (reader.product->getDefaultFile().replaceWithText ("<preset type=\"Vrom\" content=\"bad"));
    reader.product->loadDefault();
    choices.deliverPendingAnswers();
    EXPECT_EQ (reader.product->content, "current");
    ASSERT_EQ (choices.getRequests().size(), 1u);
    EXPECT_TRUE (choices.getRequests()[0].text.contains ("default.xml"));

    // A missing default file is an ordinary case, not an error: the state stays and the request
    // count remains 1.
    reader.product->getDefaultFile().deleteFile();
    reader.product->loadDefault();
    EXPECT_EQ (reader.product->content, "current");
    EXPECT_EQ (choices.getRequests().size(), 1u);
}

TEST_F (ProductFixture, PresetsCarryTheHostParametersOpenGLAndTheUIState)
{
    Instance instance;
    frame::Product& base = *instance.product;
    instance.product->level.setValue (7.0);
    instance.product->getUIState().getElement().setAttribute ("marker", 1);

    // The qualified call bypasses virtual dispatch, so Product's own createPreset() runs even if
    // the test product overrides it. presetChanged() is called in the same way below.
    auto preset = base.Product::createPreset (nullptr, 1);
    EXPECT_EQ (preset->getTagName(), "preset");
    EXPECT_NE (preset->getChildByName ("parameters"), nullptr);
    EXPECT_EQ (preset->getChildElement (preset->getNumChildElements() - 1)->getTagName(), "uistate");

    // Moves the level and the marker away from the saved state, so that 7.0 and the attribute can
    // only come back from the preset.
    instance.product->level.setValue (0.0);
    instance.product->getUIState().getElement().removeAttribute ("marker");
    base.Product::presetChanged (nullptr, *preset, nullptr, 0);
    EXPECT_DOUBLE_EQ (instance.product->level.getValue(), 7.0);
    EXPECT_TRUE (instance.product->getUIState().getElement().hasAttribute ("marker"));
}

TEST_F (ProductFixture, TextsComeFromTheProductsDictionary)
{
    // The dictionary is looked up in a factory subfolder named after the product and is written
    // before the product is constructed.
    const auto dictionary = test::getTestFactoryFolder().getChildFile ("Vrom/translation.json");
    ASSERT_TRUE (dictionary.getParentDirectory().createDirectory().wasOk());
    ASSERT_TRUE (dictionary.replaceWithText (R"({ "shared": { "14": "on or bypassed", "helpDelay": "seconds before help",
                                                              "openGL": "drawing" },
                                                  "about": { "0": "$product$ $version$", "1": "$build$" } })"));
    Instance instance;

    EXPECT_EQ (instance.frame.getPower().getShortText(), "on or bypassed");
    EXPECT_EQ (instance.product->getHelpDelay().getShortText(), "seconds before help");
    EXPECT_EQ (instance.product->getOpenGL().getShortText(), "drawing");
    // The placeholders are replaced by name and version, and entry "0" ends with a line break
    // before entry "1".
    EXPECT_TRUE (instance.product->getAboutText().startsWith ("Vrom 1.8\n"));
    EXPECT_TRUE (instance.product->getAboutText().contains (" built "));

    // TearDown() does not remove this file. Left in place, its texts would also reach the products
    // of later tests.
    dictionary.deleteFile();
}
