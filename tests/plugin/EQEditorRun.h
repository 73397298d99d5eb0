// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What a user does in the EQ editor of a deliverable beside its twin (EditorTwin.h), on the state
// of EQState.h: its first bus holds two EQs of one reference group, "first eq" with one band.
// Plain clicks and drags go to both editors through the driver. A menu is opened and answered in
// one editor at a time: a click into the other window would close it.

#include "plugin/DeliverableScenarios.h"

#include "Tarqlib/editors/BusGUI.h"
#include "Tarqlib/editors/MultiFXChainElemtGUI.h"
#include "Tarqlib/eq/EQScenes.h"
#include "Tarqlib/eqgui/EQBandGraphDotPane.h"
#include "Tarqlib/eqgui/EQScenesGUI.h"
#include "Tarqlib/library/gui/TagomatGUI.h"
#include "Vrom/Vrom3ColLayout.h"
#include "Vrom/VromToolbar.h"

#include "support/RealInput.h"
#include "support/TestHelpers.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace tarq::test
{

/** One of the two editors, for real events aimed at it alone. */
struct EditorSide
{
    std::function<juce::Point<int>()> origin;   // the editor's top left on the screen
    std::function<void()> letRun;

    void click (juce::Point<int> inEditor, int button = 1) const
    {
        RealInput::moveToScreenPoint (origin() + inEditor);
        RealInput::pressButton (button);
        RealInput::releaseButton (button);
        letRun();
    }

    /** A drag with the left button in 24 steps, each taken in by the editor before the next
        comes (a program that fell behind would otherwise take the press and the whole drag at
        once), the pointer kept at its end until the editor has taken the release in (a program
        that lags behind would otherwise see the pointer elsewhere while its button is still
        down). */
    void drag (juce::Point<int> from, juce::Point<int> to) const
    {
        constexpr int steps = 24;
        const auto start = origin() + from, end = origin() + to;
        RealInput::moveToScreenPoint (start);
        letRun();
        RealInput::pressButton();
        letRun();

        for (int i = 1; i <= steps; ++i)
        {
            RealInput::moveToScreenPoint (start + (end - start) * i / steps);
            letRun();
        }

        RealInput::releaseButton();
        letRun();

        RealInput::parkPointer();
        letRun();
    }

    void doubleClick (juce::Point<int> inEditor) const
    {
        RealInput::moveToScreenPoint (origin() + inEditor);

        for (int i = 0; i < 2; ++i)
        {
            RealInput::pressButton();
            RealInput::releaseButton();
        }

        letRun();
        RealInput::parkPointer();
        letRun();
    }
};

/** A deliverable's run with the two editors also reachable one at a time. */
struct EQEditorRun
{
    DeliverableRun& run;
    EditorSide deliverable;
    EditorSide twin;
};

inline EditorSide sideOfTheTwin (EditorTwin& twin)
{
    return { [&twin] { return twin.getScreenTopLeft(); }, [] { pumpMessages (100); } };
}

/** The element of the EQ of that name in a state (its first copy), or null. */
inline const juce::XmlElement* findEQElement (const juce::XmlElement& state, const juce::String& name)
{
    if (state.hasTagName ("eqscenes") && state.getStringAttribute ("name") == name)
        return &state;

    for (auto* child : state.getChildIterator())
        if (auto* found = findEQElement (*child, name))
            return found;

    return nullptr;
}

/** The first parameter element of that name below an element, not looking into nested bands. */
inline const juce::XmlElement* parameterOutsideBands (const juce::XmlElement& e, const juce::String& name)
{
    for (auto* child : e.getChildIterator())
    {
        if (child->hasTagName ("parameter") && child->getStringAttribute ("name") == name)
            return child;

        if (! child->hasTagName ("eqsceneband"))
            if (auto* found = parameterOutsideBands (*child, name))
                return found;
    }

    return nullptr;
}

/** The value of a parameter of each band of the EQ of that name, in order (0 where a band has
    none); empty without that EQ. */
inline std::vector<double> bandValuesOf (const juce::XmlElement& state, const juce::String& eqName,
                                         const juce::String& parameter)
{
    std::vector<double> values;
    std::function<void (const juce::XmlElement&)> collect = [&] (const juce::XmlElement& e)
    {
        for (auto* child : e.getChildIterator())
        {
            if (child->hasTagName ("eqsceneband"))
            {
                auto* p = parameterOutsideBands (*child, parameter);
                values.push_back (p != nullptr ? p->getDoubleAttribute ("value") : 0.0);
            }
            else
            {
                collect (*child);
            }
        }
    };

    if (auto* eq = findEQElement (state, eqName))
        collect (*eq);

    return values;
}

/** The twin's state now. */
inline std::unique_ptr<juce::XmlElement> stateOfTheTwin (EditorTwin& twin)
{
    juce::MemoryBlock block;
    twin.getFrame().getStateInformation (block);
    return juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
}

/** The first EQ's band frequencies in the twin. */
inline std::vector<double> twinsBandFrequencies (EditorTwin& twin)
{
    auto state = stateOfTheTwin (twin);
    return state != nullptr ? bandValuesOf (*state, "first eq", "freq") : std::vector<double>();
}

/** The twin's "first eq", or null. */
inline eq::EQScenes* firstEQOfTheTwin (EditorTwin& twin)
{
    for (auto* row : twin.find<editors::MultiFXChainElemtGUI>())
        if (auto* e = dynamic_cast<eq::EQScenes*> (row->getEffect()); e != nullptr && e->getName() == "first eq")
            return e;

    return nullptr;
}

/** The value of the EQ's own parameter of that name (not a band's) in a state; -1 without it. */
inline double eqValueOf (const juce::XmlElement& state, const juce::String& eqName, const juce::String& name)
{
    auto* eq = findEQElement (state, eqName);
    auto* found = eq != nullptr ? parameterOutsideBands (*eq, name) : nullptr;
    return found != nullptr ? found->getDoubleAttribute ("value") : -1.0;
}

/** The first showing component of the twin (its editor or its open menus) that the test accepts. */
inline juce::Component* findShowing (juce::Component& root, const std::function<bool (juce::Component&)>& accepts)
{
    if (! root.isShowing())
        return nullptr;

    if (accepts (root))
        return &root;

    for (auto* child : root.getChildren())
        if (auto* found = findShowing (*child, accepts))
            return found;

    return nullptr;
}

/** Hides the browser column with its toolbar button, when it shows, so that the middle column
    and the EQ editor in its context area get the room. */
inline void hideTheBrowser (DeliverableRun& run)
{
    auto* toolbar = dynamic_cast<vrom::VromToolbar*> (run.twin.getEditor().getToolbar());
    auto* layout = dynamic_cast<vrom::Vrom3ColLayout*> (run.twin.getEditor().getMainComponent());
    EXPECT_NE (toolbar, nullptr);
    EXPECT_NE (layout, nullptr);

    if (toolbar == nullptr || layout == nullptr || layout->getBrowserColumn() == nullptr || ! layout->getBrowserColumn()->isVisible())
        return;

    run.driver.click (run.twin.pointOf (toolbar->getBrowserButton()));
    EXPECT_FALSE (layout->getBrowserColumn()->isVisible());
}

/** A click on the bus's strip, then on the first EQ's row in the bus's chain: the EQ editor shows
    in the context area. Answers the twin's EQ editor (null, with a failure, when it does not
    show). */
inline eqgui::EQScenesGUI* showTheFirstEQ (DeliverableRun& run)
{
    auto* strip = run.twin.findFirst<editors::BusGUI>();
    EXPECT_NE (strip, nullptr);

    if (strip == nullptr)
        return nullptr;

    run.driver.click (run.twin.pointOf (*strip, juce::Point<int> (30, 10)));

    // The bus's editor makes its chain's rows as its messages arrive.
    editors::MultiFXChainElemtGUI* row = nullptr;
    pumpMessagesUntil ([&]
    {
        row = run.twin.findFirst<editors::MultiFXChainElemtGUI> ([] (editors::MultiFXChainElemtGUI& r)
        {
            return r.getEffect() != nullptr && r.getEffect()->getName() == "first eq";
        });
        return row != nullptr;
    }, 30000);
    EXPECT_NE (row, nullptr);

    if (row == nullptr)
        return nullptr;

    run.driver.click (run.twin.pointOf (*row, juce::Point<int> (26, 12)));
    eqgui::EQScenesGUI* shell = nullptr;
    pumpMessagesUntil ([&] { return (shell = run.twin.findFirst<eqgui::EQScenesGUI>()) != nullptr; }, 30000);
    EXPECT_NE (shell, nullptr) << "no EQ editor after a click on its row";

    if (shell == nullptr)
        savePicture (captureScreen ({ 0, 0, 1920, 1080 }), run.name + "-no-eq-editor");
    return shell;
}

/** A point of the shell that none of its children takes (where its own menu opens), in the
    twin editor's coordinates. */
inline std::optional<juce::Point<int>> freePointOfTheShell (EditorTwin& twin, eqgui::EQScenesGUI& shell)
{
    // What the editor's own hit test finds there: nothing laid over the shell takes the click.
    for (int y = 1; y < shell.getHeight(); y += 2)
        for (int x = 8; x < shell.getWidth() - 8; x += 4)
            if (const auto inEditor = twin.pointOf (shell, juce::Point<int> (x, y));
                twin.getEditor().getComponentAt (inEditor) == &shell)
                return inEditor;

    return {};
}

/** A menu item of the twin's open menus by its text. */
inline std::function<bool (juce::Component&)> menuItemNamed (const juce::String& text)
{
    return [text] (juce::Component& c)
    {
        auto* handler = c.getAccessibilityHandler();
        return handler != nullptr && handler->getRole() == juce::AccessibilityRole::menuItem && handler->getTitle() == text;
    };
}

/** A custom item of the twin's open menus (or any component in them) by its ID. */
inline std::function<bool (juce::Component&)> componentWithID (const juce::String& id)
{
    return [id] (juce::Component& c) { return c.getComponentID() == id; };
}

/** What the twin's open menus show that the test accepts, and the area of the menu window, both
    in the twin editor's coordinates. */
struct TwinsMenuItem
{
    juce::Point<int> item;
    juce::Rectangle<int> window;
};

inline std::optional<TwinsMenuItem> findInTheTwinsMenus (EditorTwin& twin, const std::function<bool (juce::Component&)>& isItem)
{
    auto& desktop = juce::Desktop::getInstance();
    auto& editor = twin.getEditor();

    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* window = desktop.getComponent (i); window != nullptr && window != editor.getTopLevelComponent())
            if (auto* found = findShowing (*window, isItem))
                return TwinsMenuItem { editor.getLocalPoint (nullptr, found->getScreenBounds().getCentre()),
                                       editor.getLocalArea (nullptr, window->getScreenBounds()) };

    return {};
}

/** Opens a menu with a click of the button at the point, in the deliverable and then in the twin,
    and chooses in each the item that the twin's menu shows. The deliverable's picture with its
    menu open, menu included, is kept under the name. A menu that stays open (its custom items
    act while it shows) is closed by a click on `awayFromMenu`, which must do nothing by itself.
    Answers whether the twin's menu showed the item. */
inline bool chooseFromMenuOnBoth (EQEditorRun& r, juce::Point<int> openAt, int button,
                                  const std::function<bool (juce::Component&)>& isItem,
                                  const juce::String& pictureName, juce::Point<int> awayFromMenu)
{
    // Where the item lies, from the twin's own menu, which is then closed unanswered.
    r.twin.click (openAt, button);
    RealInput::waitUntil ([&] { return findInTheTwinsMenus (r.run.twin, isItem).has_value(); }, 30000);
    const auto found = findInTheTwinsMenus (r.run.twin, isItem);
    juce::PopupMenu::dismissAllActiveMenus();
    pumpMessages (200);
    RealInput::parkPointer();

    if (! found.has_value())
        return false;

    const auto stillOpen = [&] { return findInTheTwinsMenus (r.run.twin, isItem).has_value(); };

    r.deliverable.click (openAt, button);
    r.deliverable.letRun();
    RealInput::parkPointer();
    r.deliverable.letRun();
    const auto area = r.run.twin.getEditor().getLocalBounds().getUnion (found->window);
    savePicture (captureScreen (area + r.deliverable.origin()), pictureName);
    r.deliverable.click (found->item);
    r.deliverable.click (awayFromMenu);

    r.twin.click (openAt, button);
    RealInput::waitUntil (stillOpen, 30000);

    // A menu takes no release in its first moments (that of the click that opened it).
    pumpMessages (500);
    r.twin.click (found->item);

    if (stillOpen())
        r.twin.click (awayFromMenu);

    juce::PopupMenu::dismissAllActiveMenus();
    pumpMessages (100);
    RealInput::parkPointer();
    r.deliverable.letRun();
    return true;
}

/** The first EQ's editor shown, a band added by a real double click in its graph, then moved
    by a drag of its handle; the history panel's undo takes the drag back, then the band, each
    checked in the twin and in the deliverable's picture of the graph. Then the same double
    click and drag again, which stay. Answers the twin's EQ editor, or null. */
inline eqgui::EQScenesGUI* addAndMoveABandAndUndo (EQEditorRun& r)
{
    auto& run = r.run;
    hideTheBrowser (run);
    auto* shell = showTheFirstEQ (run);

    if (shell == nullptr)
        return nullptr;

    auto* dots = run.twin.findFirst<eqgui::EQBandGraphDotPane>();
    EXPECT_NE (dots, nullptr);

    if (dots == nullptr)
        return nullptr;

    EXPECT_GE (dots->getHeight(), 150) << "the graph has no room in the context area";
    const auto graphArea = run.twin.boundsOf (*dots);
    EXPECT_LE (settledDifference (run, graphArea), run.tolerance);
    savePicture (run.driver.captureDeliverable(), run.name + "-eq-editor");

    auto* undo = run.twin.findFirst<juce::Component> ([] (juce::Component& c) { return c.getComponentID() == "UndoButton"; });
    EXPECT_NE (undo, nullptr);

    if (undo == nullptr)
        return nullptr;

    const auto before = twinsBandFrequencies (run.twin);
    const juce::Point<int> inGraph (dots->getWidth() * 6 / 10, dots->getHeight() * 4 / 10);
    const auto addAt = run.twin.pointOf (*dots, inGraph);

    for (int pass = 0; pass < 2; ++pass)
    {
        r.deliverable.doubleClick (addAt);
        r.twin.doubleClick (addAt);
        const auto added = twinsBandFrequencies (run.twin);
        EXPECT_EQ (added.size(), before.size() + 1) << "a real double click in the graph added no band";

        if (added.size() != before.size() + 1)
            return nullptr;

        EXPECT_LE (settledDifference (run, graphArea), run.tolerance) << "pass " << pass;

        eqgui::EQBandGUIGraphic* handle = nullptr;

        for (auto* child : dots->getChildren())
            if (auto* h = dynamic_cast<eqgui::EQBandGUIGraphic*> (child); h != nullptr && h->isVisible())
                if (h->getBounds().contains (inGraph))
                    handle = h;

        EXPECT_NE (handle, nullptr);

        if (handle == nullptr)
            return nullptr;

        const auto from = run.twin.pointOf (*handle);
        r.deliverable.drag (from, from + juce::Point<int> (120, 0));
        r.twin.drag (from, from + juce::Point<int> (120, 0));
        const auto dragged = twinsBandFrequencies (run.twin);

        EXPECT_EQ (dragged.size(), added.size());

        if (dragged.size() != added.size())
            return nullptr;

        EXPECT_GT (dragged.back(), added.back() * 1.5) << "the handle's drag did not move the band";
        EXPECT_LE (settledDifference (run, graphArea), run.tolerance) << "pass " << pass;

        if (pass == 1)
            break;

        // Undo takes back the drag, then the band.
        run.driver.click (run.twin.pointOf (*undo));
        const auto undone = twinsBandFrequencies (run.twin);
        EXPECT_EQ (undone.size(), added.size());

        if (undone.size() == added.size())
            EXPECT_NEAR (undone.back(), added.back(), added.back() * 1.0e-6);

        EXPECT_LE (settledDifference (run, graphArea), run.tolerance) << "after the first undo";
        run.driver.click (run.twin.pointOf (*undo));
        EXPECT_EQ (twinsBandFrequencies (run.twin).size(), before.size());
        EXPECT_LE (settledDifference (run, graphArea), run.tolerance) << "after the second undo";
    }

    return shell;
}

} // namespace tarq::test
