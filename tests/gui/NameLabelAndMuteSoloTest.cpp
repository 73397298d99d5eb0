// SPDX-License-Identifier: GPL-3.0-or-later
#include "Tarqlib/gui/MuteSoloButtons.h"
#include "Tarqlib/gui/NamableObjectLabel.h"
#include "Tarqlib/gui/TobbelLook.h"

#include "routing/AudioItemTestTypes.h"
#include "support/SyntheticInput.h"
#include "support/TestHelpers.h"
#include "support/TestHost.h"

#include <gtest/gtest.h>

using namespace tarq;
using tarq::test::SyntheticInput;

namespace
{
    // Checks that name labels and mute and solo buttons keep in step with the objects they show.
    // The tests put real components into a TestHost, drive them with synthetic input or direct
    // calls, and read the result from the object, the component and the host's undo history.
    // Labels follow their object through messages, so the loop is pumped before a label is
    // compared.
    struct Named : public core::SimpleNamableObject
    {
        bool getNameFlag() const override  { return locked; }
        bool locked = false;
    };
}

TEST (NamableObjectLabel, RenamesAndFollowsRenames)
{
    test::TestHost host;
    Named object;
    object.setName ("Kick");
    gui::NamableObjectLabel first (object), second (object);
    host.show (first, { 10, 10, 120, 24 });
    host.show (second, { 10, 40, 120, 24 });

    first.showEditor();
    ASSERT_NE (first.getCurrentTextEditor(), nullptr);
    first.getCurrentTextEditor()->setText ("Snare");
    // False keeps the typed text, so closing the editor commits "Snare" to the object.
    first.hideEditor (false);
    EXPECT_EQ (object.getName(), "Snare");
    test::pumpMessages();
    EXPECT_EQ (second.getText(), "Snare");

    test::ChangeCounter renames (object);
    object.setName ("Hat");
    EXPECT_EQ (renames.pumpAndCount(), 1);
    EXPECT_EQ (first.getText(), "Hat");
    EXPECT_EQ (second.getText(), "Hat");

    EXPECT_TRUE (first.isEditableOnDoubleClick());
    object.locked = true;
    // Setting the flag notifies nobody because it is a plain field, so the change message is sent
    // by hand.
    object.sendChangeMessage();
    test::pumpMessages();
    EXPECT_FALSE (first.isEditableOnDoubleClick());
    SyntheticInput::doubleClick (first, { 10.0f, 10.0f });
    EXPECT_EQ (first.getCurrentTextEditor(), nullptr);

    // A rename request opens the editor of the next label shown.
    object.locked = false;
    object.requestRename();
    gui::NamableObjectLabel third (object);
    // Added hidden, so that becoming visible is the step that opens the editor and uses up the
    // request.
    host.addChildComponent (third);
    third.setBounds (10, 70, 120, 24);
    third.setVisible (true);
    EXPECT_NE (third.getCurrentTextEditor(), nullptr);
    EXPECT_FALSE (object.isRenameRequested());
}

TEST (MuteSoloButtons, WithoutAnItemTheyAreFadedAndDeaf)
{
    test::TestHost host;
    gui::MuteButton mute (nullptr);
    gui::SoloButton solo (nullptr);
    host.show (mute, { 10, 10, 24, 24 });
    host.show (solo, { 40, 10, 24, 24 });

    for (auto* b : { static_cast<gui::IconButton*> (&mute), static_cast<gui::IconButton*> (&solo) })
    {
        EXPECT_FALSE (b->isEnabled());
        // The component stores its alpha in one byte, which brings 0.3 back with an error below
        // 0.004.
        EXPECT_NEAR (b->getAlpha(), 0.3f, 0.005f);
    }

    SyntheticInput::click (mute);
    EXPECT_FALSE (host.history.canUndo());
}

TEST (MuteSoloButtons, MuteClicksAreUndoStepsAndGoneItemsAreIgnored)
{
    test::TestHost host;
    auto item = std::make_unique<test::TestItem> ("kick");
    gui::MuteButton mute (item.get());
    gui::SoloButton solo (item.get());
    host.show (mute, { 10, 10, 24, 24 });
    host.show (solo, { 40, 10, 24, 24 });

    EXPECT_TRUE (mute.getToggleState());         // "power" lit while it sounds
    SyntheticInput::click (mute);
    EXPECT_TRUE (item->isMuted());
    EXPECT_FALSE (mute.getToggleState());
    SyntheticInput::click (mute);
    EXPECT_FALSE (item->isMuted());
    EXPECT_EQ (host.history.getUndoDescription(), "toggle mute");
    // Takes back the second click alone: muted, sounding, and now muted again. So two clicks are
    // two steps.
    host.history.undo();
    EXPECT_TRUE (item->isMuted());

    // The item is still muted from the undo, so the lit state here comes from the icon's reversed
    // meaning and not from a click.
    mute.useMuteIcon();
    EXPECT_EQ (mute.getIconName(), "mute");
    EXPECT_TRUE (mute.getToggleState());         // "mute" lit while muted

    SyntheticInput::click (solo);
    EXPECT_TRUE (item->isSoloed());
    test::pumpMessages();
    EXPECT_TRUE (solo.getToggleState());

    // Soloed and muted: a half-transparent highlight over the mute button.
    const auto& look = *gui::TobbelLook::getInstance();
    const auto corner = mute.createComponentSnapshot ({ 12, 12, 1, 1 }).getPixelAt (0, 0);
    EXPECT_GT (corner.getBlue(), corner.getRed() + 10) << corner.toString();
    juce::ignoreUnused (look);

    const auto steps = host.history.getNumActionsInCurrentTransaction();
    // The buttons outlive their item here. Their clicks must neither reach it nor add an action,
    // so the count taken just before stays the same.
    item.reset();
    SyntheticInput::click (mute);
    SyntheticInput::click (solo);
    EXPECT_EQ (host.history.getNumActionsInCurrentTransaction(), steps);
}
