// SPDX-License-Identifier: GPL-3.0-or-later
// Pictures of the reference strips: "reference-strip.png" (the master strip and two list rows,
// their curve and graph buttons in the three colour states) and "curve-button-menu.png" (the
// curve button's open menu with the view channel switcher, as the program shows it).

#include "eqgui/EQViewFixture.h"
#include "support/Snapshots.h"
#include "support/SyntheticInput.h"
#include "support/TestHelpers.h"
#include "support/TestHost.h"

#include "Tarqlib/eq/EQScenesChildren.h"
#include "Tarqlib/eqgui/ReferenceGUI.h"
#include "Tarqlib/gui/JuceUserChoices.h"
#include "Tarqlib/gui/ListComp.h"

#include <gtest/gtest.h>

using namespace tarq;
using namespace tarq::test;

TEST (ReferencePictures, StripsInTheirColourStatesAndTheCurveMenu)
{
    EQViewFixture a, b, c;
    int n = 0;

    for (auto* f : { &a, &b, &c })
    {
        f->getInstance().getReferenceGroupParameter().setValue (41);
        f->getInstance().setName (juce::String::charToString ((juce::juce_wchar) ('A' + n++)));
    }

    a.getInstance().setColour (juce::Colour (0xffd08040));
    b.getInstance().setColour (juce::Colour (0xff40a0d0));
    c.getInstance().setColour (juce::Colour (0xff80d040));
    pumpMessages (30);

    auto& list = a.getInstance().getChildren();
    auto& own = *list.getOrAddReference (a.getInstance());
    auto& second = *list.getOrAddReference (b.getInstance());
    auto& third = *list.getOrAddReference (c.getInstance());

    // In the selection, following the selection, and off.
    own.setCurveMode (0);
    own.setAnalyserMode (0);
    second.setCurveMode (1);
    second.setAnalyserMode (1);
    third.setCurveMode (0);
    third.setAnalyserMode (0);
    list.getCurveSelection().selectOnly (&own);
    list.getAnalyserSelectionSet().selectOnly (&own);

    TestHost host (620, 200);
    eqgui::ReferenceGUI master (own);
    host.show (master, { 0, 0, 600, 38 });
    gui::ListComp rows (list, 0);
    host.show (rows, { 0, 50, 600, 120 });
    pumpMessages (50);

    juce::Image picture (juce::Image::ARGB, 600, 38 + 6 + rows.getHeight(), true);
    {
        juce::Graphics g (picture);
        g.fillAll (juce::Colours::black);
        g.drawImageAt (master.createComponentSnapshot (master.getLocalBounds()), 0, 0);
        g.drawImageAt (rows.createComponentSnapshot (rows.getLocalBounds()), 0, 44);
    }

    EXPECT_TRUE (Snapshots::saveImage (picture, "reference-strip").existsAsFile());
    EXPECT_NE (master.getCurveButton()->getStateColour(), juce::Colours::white);

    // The curve button's real menu, found among the desktop's windows while it is open.
    gui::JuceUserChoices realMenus;
    gui::ScopedUserChoices scope (realMenus);
    juce::Component* menuWindow = nullptr;

    const auto findMenu = [&host]() -> juce::Component*
    {
        for (int i = juce::Desktop::getInstance().getNumComponents(); --i >= 0;)
            if (auto* w = juce::Desktop::getInstance().getComponent (i); w != nullptr && w != &host && w->isShowing()
                  && Snapshots::classNameOf (*w).containsIgnoreCase ("menu"))
                return w;

        return nullptr;
    };

    // Other test programs share the display: a window of theirs taking the focus closes a real
    // menu, so the click is tried again until the menu stays up.
    for (int attempt = 0; attempt < 5 && menuWindow == nullptr; ++attempt)
    {
        SyntheticInput::click (*master.getCurveButton(), juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier));

        for (int wait = 0; wait < 20 && menuWindow == nullptr; ++wait)
        {
            pumpMessages (50);
            menuWindow = findMenu();
        }
    }

    ASSERT_NE (menuWindow, nullptr);
    EXPECT_GE (menuWindow->getWidth(), 5 * 24);
    EXPECT_TRUE (Snapshots::savePng (*menuWindow, "curve-button-menu").existsAsFile());
    juce::PopupMenu::dismissAllActiveMenus();
    pumpMessages (100);
}
