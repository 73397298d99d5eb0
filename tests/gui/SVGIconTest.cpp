// SPDX-License-Identifier: GPL-3.0-or-later
#include "Tarqlib/gui/SVGIcon.h"

#include "Tarqlib/frame/PresetList.h"

#include "support/TestHelpers.h"

#include <gtest/gtest.h>

#include <set>

using namespace tarq::gui;

namespace
{
    /** Every icon id that the program asks for: the ids asked for by name, the icons of objects,
        parameter options and factories, and the effect names that the sheet holds in lower case. */
    const char* const requiredIds[] = {
        // Asked for by name.
        "A", "B", "add", "bottom", "center_h", "checked", "clear", "clear2", "clock", "close", "delete",
        "duplicate", "empty", "freeze", "fx", "gear", "graph", "jack", "keyboard", "left", "leftComic",
        "link", "listen", "load", "logo", "logo3", "map", "midiChannel", "midiSelect", "minimized",
        "mixer", "mute", "note", "pan", "play", "power", "random", "refresh", "reverse", "right",
        "rightComic", "save", "semiChecked", "snapshot", "solo", "star", "starFilter", "subChain",
        "tagomat", "top", "user", "viewCurve", "volume", "x", "xfade", "zero",
        // Objects and parameters.
        "lfo", "envelope", "envelopefollower", "input", "automation", "midi", "help", "lock", "eq",
        "eqGain", "bitcrush", "layer", "tag", "eye", "bypass", "scale", "mirrorY", "minphase", "linphase",
        // Parameter options.
        "shot", "loop", "pingpong", "vinyl", "c_all", "c_left", "c_right", "c_mid", "c_side",
        "x2", "lr", "ms", "pk", "ls", "hs", "bp", "lp", "hp", "nt",
        // Effect factories, and the effect names found in lower case.
        "stereo", "svf", "SnibsnibIcon", "blorfIcon", "uvornIcon", "Pelumaricon", "GR-U-M-Eicon",
        "transient", "splitChain", "ommatavel", "saturation",
        // Library item types.
        "flac", "wav", "aiff", "ogg", "win", "pad", "pads",
    };

    /** Ids that must stay absent: asked for, but meant to draw nothing or to fall back to "fx". */
    const char* const absentIds[] = { "flip", "maximize", "start", "stereodelay", "sample reducer" };

    // The tests that call this share one sheet and whatever it has already parsed. A test that
    // counts parsed paths therefore builds its own SVGSprites.
    SVGIcon& sheet()  { return *SVGIcon::getInstance(); }
}

// Finding an id does not prove that it draws something, so the required ids are also checked for
// bounds that are not empty. Asking for the path of an absent id is allowed and gives an empty
// path.
TEST (SVGIcon, EveryRequiredIdHasAShapeAndTheAbsentOnesDoNot)
{
    for (auto* id : requiredIds)
    {
        SCOPED_TRACE (id);
        EXPECT_TRUE (sheet().loadIconPath (id));
        EXPECT_FALSE (sheet().getPath (id).getBounds().isEmpty());
    }

    for (auto* id : absentIds)
    {
        SCOPED_TRACE (id);
        EXPECT_FALSE (sheet().loadIconPath (id));
        EXPECT_TRUE (sheet().getPath (id).isEmpty());
    }
}

// This walks the sheet's XML directly, so it checks the text itself and not what the icon classes
// make of it. Icons are expected as direct children of the first group, each a path with its own
// id and data.
TEST (SVGIcon, TheSheetIsPlainSvgWithUniqueIdsAndNoTransforms)
{
    const auto root = juce::XmlDocument::parse (SVGIcon::getSheetText());
    // parse gives null for text that is not well formed, and the lines below dereference the
    // result.
    ASSERT_NE (root, nullptr);
    EXPECT_EQ (root->getTagName(), "svg");

    const juce::XmlElement* layer = nullptr;

    // The null check keeps the first group. Later groups are passed over, as the icon classes do
    // too.
    for (auto* child : root->getChildIterator())
        if (child->getTagName() == "g" && layer == nullptr)
            layer = child;

    ASSERT_NE (layer, nullptr);
    EXPECT_FALSE (layer->hasAttribute ("transform"));

    std::set<juce::String> ids;

    for (auto* icon : layer->getChildIterator())
    {
        const auto id = icon->getStringAttribute ("id");
        SCOPED_TRACE (id);
        EXPECT_EQ (icon->getTagName(), "path");
        EXPECT_TRUE (id.isNotEmpty());
        EXPECT_TRUE (icon->getStringAttribute ("d").isNotEmpty());
        EXPECT_FALSE (icon->hasAttribute ("transform"));
        EXPECT_EQ (icon->getNumChildElements(), 0);
        // insert reports false in its second member when the id is already in the set, which
        // catches a copied icon that was not renamed.
        EXPECT_TRUE (ids.insert (id).second) << "the id is used twice";
    }

    // The ids are known to be unique by now, so equal counts mean that the class lists as many
    // icons as the layer holds.
    EXPECT_EQ (sheet().getIconIds().size(), (int) ids.size());
}

// The counter should go 0 after building, 1 after "star", still 1 after the second "star" and the
// two misses, and 2 after "minimized". Paths are thus parsed on first use and not when the sheet
// is read.
TEST (SVGSprites, ParsesEachIdOnceAndDoesNotCacheMisses)
{
    SVGSprites sprites (SVGIcon::getSheetText());
    EXPECT_EQ (sprites.getNumParsedPaths(), 0);

    const auto first = sprites.getPath ("star");
    const auto second = sprites.getPath ("star");
    EXPECT_EQ (sprites.getNumParsedPaths(), 1);
    EXPECT_EQ (first.getBounds(), second.getBounds());

    EXPECT_FALSE (sprites.loadIconPath ("maximize"));
    EXPECT_FALSE (sprites.loadIconPath ("maximize"));
    EXPECT_TRUE (sprites.loadIconPath ("minimized"));
    EXPECT_EQ (sprites.getNumParsedPaths(), 2);
}

// Text that holds no usable layer is not an error: the object is still built, lists no ids and
// answers false. In the first case the XML is valid, but its path lies outside a group.
TEST (SVGSprites, SheetsWithoutAnIconLayerHaveNoIcons)
{
    struct Case { const char* name; const char* text; };

    for (auto c : { Case { "no group", "<svg><path id=\"a\" d=\"M0 0 L1 1 L0 1 Z\"/></svg>" },
                    Case { "not XML", "this is no sheet" },
                    Case { "empty", "" } })
    {
        SCOPED_TRACE (c.name);
        SVGSprites sprites (c.text);
        EXPECT_FALSE (sprites.loadIconPath ("a"));
        EXPECT_TRUE (sprites.getIconIds().isEmpty());
    }

    // Only the first group counts, and an element without path data is an empty icon.
    SVGSprites two ("<svg><defs/><g><path id=\"a\" d=\"M0 0 L4 0 L4 4 Z\"/><rect id=\"bare\"/></g>"
                    "<g><path id=\"b\" d=\"M0 0 L4 0 L4 4 Z\"/></g></svg>");
    EXPECT_TRUE (two.loadIconPath ("a"));
    EXPECT_TRUE (two.loadIconPath ("bare"));
    // The rectangle has an id but no path data, so loading it succeeds while its path is empty. A
    // true result means that the id exists, not that there is something to draw.
    EXPECT_TRUE (two.getPath ("bare").isEmpty());
    EXPECT_FALSE (two.loadIconPath ("b"));
}

// createIcon has three outcomes: null without an id, an empty drawable for an id the sheet lacks,
// and otherwise the shape scaled into a square of the given size. Callers thus need the null check
// only where the id itself may be empty.
TEST (SVGSprites, CreateIconFitsTheShapeCentredAndUndistorted)
{
    EXPECT_EQ (sheet().createIcon ({}, 24, juce::Colours::white), nullptr);

    // A missing id still gives a drawable, which draws nothing.
    const auto missing = sheet().createIcon ("maximize", 24, juce::Colours::white);
    ASSERT_NE (missing, nullptr);
    EXPECT_TRUE (missing->getDrawableBounds().isEmpty());

    struct Case { const char* id; const char* shape; };

    for (auto c : { Case { "eye", "wide" }, Case { "note", "tall" }, Case { "pads", "square" } })
    {
        SCOPED_TRACE (c.id);
        // These bounds are in the sheet's own units. They serve to compare proportions, not sizes.
        const auto original = sheet().getPath (c.id).getBounds();
        const auto icon = sheet().createIcon (c.id, 24, juce::Colours::red);
        ASSERT_NE (icon, nullptr);
        const auto b = icon->getDrawableBounds();

        // This guards the choice of examples: a side counts as longer from a factor above 1.2. A
        // shape of 30 x 20 is wide, one of 22 x 20 still square. If an icon is redrawn in other
        // proportions, pick another one for its case.
        const juce::String shape = original.getWidth() > original.getHeight() * 1.2f ? "wide"
                                 : original.getHeight() > original.getWidth() * 1.2f ? "tall" : "square";
        EXPECT_EQ (shape, c.shape);

        // The longer side fills the 24 and the shorter one follows in proportion. A shape twice as
        // wide as tall becomes 24 x 12 and lies between y 6 and 18, so its centre stays at 12.
        EXPECT_NEAR (juce::jmax (b.getWidth(), b.getHeight()), 24.0f, 0.01f);
        EXPECT_NEAR (b.getCentreX(), 12.0f, 0.01f);
        EXPECT_NEAR (b.getCentreY(), 12.0f, 0.01f);
        EXPECT_GE (b.getX(), -0.01f);
        EXPECT_LE (b.getRight(), 24.01f);
        EXPECT_NEAR (b.getWidth() / b.getHeight(), original.getWidth() / original.getHeight(), 0.01f);

        // The fill can only be read from the concrete path type, so the returned drawable has to
        // be one.
        auto* path = dynamic_cast<juce::DrawablePath*> (icon.get());
        ASSERT_NE (path, nullptr);
        EXPECT_EQ (path->getFill().colour, juce::Colours::red);
    }
}

TEST (SVGIcon, DrawsThePresetMenuIcons)
{
    // Both preset folders are removed first, so that files left by other tests have no part in the
    // menu.
    tarq::test::getTestFactoryFolder().deleteRecursively();
    tarq::test::getTestUserFolder().deleteRecursively();
    // Called for its effect alone: it creates the shared sheet, if there is none yet, before the
    // menu is built.
    SVGIcon::getInstance();

    tarq::frame::PresetList<tarq::frame::Preset> list ("Thing", "things", "Vrom");
    juce::PopupMenu menu;
    juce::StringArray files;
    list.buildPresetMenu (menu, files);

    int numIcons = 0;

    // The iterator stays on the top level of the menu unless told to search sub-menus, so only
    // entries placed there count. An entry without an image casts to null and adds 0.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (it.getItem().text == "factory" || it.getItem().text == "user")
            numIcons += dynamic_cast<juce::DrawablePath*> (it.getItem().image.get()) != nullptr ? 1 : 0;

    EXPECT_EQ (numIcons, 2);
}
