// SPDX-License-Identifier: GPL-3.0-or-later
#include "Tarqlib/editors/EffectViews.h"
#include "Tarqlib/editors/MultiFXEditorII.h"
#include "Tarqlib/editors/MultiFXGUI.h"

#include "Tarqlib/core/SimpleParameter.h"
#include "Tarqlib/fx/ElementTypes.h"
#include "Tarqlib/fx/MultiFXChainElementFactory.h"
#include "Tarqlib/fx/MultiFXChainElemtentManager.h"
#include "Tarqlib/gui/ScriptedUserChoices.h"

#include "support/Snapshots.h"
#include "support/SyntheticInput.h"
#include "support/TestHelpers.h"
#include "support/TestHost.h"

#include <gtest/gtest.h>

using namespace tarq;
using test::SyntheticInput;

namespace
{
    /** An effect whose shown parameter array a test chooses; every parameter change is relayed
        as the effect's change message, as real effects do. */
    class KnobEffect : public fx::MultiFXChainElement
    {
    public:
        // Makes n parameters named "k1", "k2" and so on, from 0 to 1 and starting at 0.5. The
        // effect keeps the parameters, and the array only points to them.
        explicit KnobEffect (int n) : fx::MultiFXChainElement (0)
        {
            for (int i = 0; i < n; ++i)
                shown.add (&addParameter (std::make_unique<core::SimpleParameter> ("k" + juce::String (i + 1), 0.0, 1.0, 0.5)));

            // Called once the parameters have been added, so that the listening covers them.
            listenToParameters();
        }

        juce::Array<core::Parameter*> getParameters() const override       { return shown; }
        juce::Array<core::Parameter*> getMainParameters() const override   { return shown; }

        // A test may remove entries to change what the views see. The parameter itself stays with
        // the effect, and nobody is told until a change message is sent.
        juce::Array<core::Parameter*> shown;
    };

    // Collects the descendants of one type, depth first; the root itself is not tested. Safe
    // pointers let a test see later whether a component it found has been deleted.
    template <class T>
    juce::Array<juce::Component::SafePointer<T>> findAll (juce::Component& root)
    {
        juce::Array<juce::Component::SafePointer<T>> found;

        for (auto* child : root.getChildren())
        {
            if (auto* t = dynamic_cast<T*> (child))
                found.add (t);

            // Goes on below a match too, so components nested inside one of the same type are
            // found as well.
            found.addArray (findAll<T> (*child));
        }

        return found;
    }

    // Lists the bounds in slider order, including the empty ones of knobs that got no room.
    std::vector<juce::Rectangle<int>> boundsOf (const editors::EffectKnobs& knobs)
    {
        std::vector<juce::Rectangle<int>> all;

        for (int i = 0; i < knobs.getNumSliders(); ++i)
            all.push_back (knobs.getSlider (i)->getBounds());

        return all;
    }
}

TEST (MultiFXGUI, IsAStripOfSquareKnobsOfItsMainParameters)
{
    test::TestHost host;
    KnobEffect effect (5);
    editors::MultiFXGUI strip (effect);
    // The strip has set its own size by now: five knobs of 28 pixels make 140. The host is then
    // given that size rather than choosing one.
    EXPECT_EQ (strip.getWidth(), 140);
    host.show (strip, { 10, 10, strip.getWidth(), strip.getHeight() });

    EXPECT_EQ (strip.getHeight(), 28);
    ASSERT_EQ (strip.getNumSliders(), 5);

    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ (strip.getSlider (i)->getBounds(), juce::Rectangle<int> (28 * i, 0, 28, 28));
        EXPECT_EQ (strip.getSlider (i)->getParameter(), effect.shown[i]);
    }

    test::Snapshots::savePng (strip, "MultiFXGUI-five");
}

TEST (MultiFXGUI, ADraggedKnobStaysWhileTheEffectChangesAndRecordsOneStep)
{
    test::TestHost host;
    KnobEffect effect (5);
    editors::MultiFXGUI strip (effect);
    host.show (strip, { 10, 100, strip.getWidth(), strip.getHeight() });
    // The safe pointer tells whether the knob still exists, and the plain one whether it is still
    // the one in use.
    juce::Component::SafePointer<juce::Component> knob (strip.getSlider (2));
    auto* before = strip.getSlider (2);

    SyntheticInput::press (*before, { 14.0f, 14.0f });
    SyntheticInput::drag (*before, { 14.0f, 4.0f });

    // Its own parameter, another parameter, a hover flag and a bare change message reach the
    // strip as change messages of the effect while the drag goes on.
    effect.shown[2]->setValue (0.9);
    effect.shown[4]->setValue (0.1);
    effect.setMarked (true);
    effect.sendChangeMessage();
    test::pumpMessages();
    // The knob is used again in the next step of the drag, so the test has to stop here if it was
    // deleted.
    ASSERT_TRUE (knob != nullptr);
    EXPECT_EQ (strip.getSlider (2), before);

    // The pointer is now above the knob, outside its bounds, and the drag must still go to it.
    SyntheticInput::drag (*before, { 14.0f, -20.0f });
    SyntheticInput::release (*before, { 14.0f, -20.0f });
    EXPECT_EQ (strip.getSlider (2), before);
    // The third knob shows "k3", and its name is the description of the recorded step.
    EXPECT_EQ (host.history.getUndoDescription(), "k3");

    // Only a changed parameter array makes the knobs again.
    effect.shown.remove (0);
    // Changing the array sends nothing by itself, so the message is sent by hand.
    effect.sendChangeMessage();
    test::pumpMessages();
    EXPECT_EQ (strip.getNumSliders(), 4);
    // Four knobs of 28 pixels make 112, and the first of them now shows what used to be the second
    // parameter.
    EXPECT_EQ (strip.getWidth(), 112);
    EXPECT_EQ (strip.getSlider (0)->getParameter(), effect.shown[0]);
}

TEST (MultiFXEditor, LaysOutItsKnobsAsACentredGrid)
{
    struct Case { int n, w, h; std::vector<juce::Rectangle<int>> expected; };

    std::vector<juce::Rectangle<int>> seven;

    // Seven knobs in 300 x 150 give six columns of 50. Two rows take 100 of the 150 pixels, which
    // leaves 25 above and below, and the seventh knob starts the second row at the left.
    for (int i = 0; i < 6; ++i)
        seven.push_back ({ 50 * i, 25, 50, 50 });

    seven.push_back ({ 0, 75, 50, 50 });

    // In 400 x 300, two knobs of 72 make a row of 144, so it starts at x = (400 - 144) / 2 = 128
    // and y = (300 - 72) / 2 = 114. The last four cases have no room or no knobs and expect an
    // empty list.
    const std::vector<Case> cases {
        { 7, 300, 150, seven },
        { 2, 400, 300, { { 128, 114, 72, 72 }, { 200, 114, 72, 72 } } },   // at most three rows high
        { 3, 90, 300, { { 0, 135, 30, 30 }, { 30, 135, 30, 30 }, { 60, 135, 30, 30 } } },
        { 7, 2, 100, {} },
        { 7, 100, 2, {} },
        { 7, 0, 0, {} },
        { 0, 300, 150, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.n) + " knobs in " + juce::String (c.w) + " x " + juce::String (c.h));
        KnobEffect effect (c.n);
        editors::MultiFXEditor grid (effect);
        grid.setSize (c.w, c.h);
        // The sliders exist even when there is no room for them; they just get empty bounds.
        ASSERT_EQ (grid.getNumSliders(), c.n);

        auto placed = boundsOf (grid);
        // Drops the knobs without room, so that a view too small for its knobs compares equal to
        // an empty list.
        placed.erase (std::remove_if (placed.begin(), placed.end(), [] (auto r) { return r.isEmpty(); }), placed.end());
        EXPECT_EQ (placed, c.expected);
    }
}

TEST (MultiFXEditor, FollowsParametersWithoutRebuildingAndDeletedEffectsLeaveItEmpty)
{
    test::TestHost host;
    auto effect = std::make_unique<KnobEffect> (7);
    editors::MultiFXEditor grid (*effect);
    host.show (grid, { 0, 0, 300, 150 });
    auto* first = grid.getSlider (0);

    // Ten writes over seven parameters change every one of them, and the first three twice.
    for (int i = 0; i < 10; ++i)
        effect->shown[i % 7]->setValue (i / 10.0);

    test::pumpMessages();
    EXPECT_EQ (grid.getSlider (0), first);

    // The effect goes while its editor is still on screen; the editor must let go of it and not
    // read it again.
    effect.reset();
    test::pumpMessages();
    EXPECT_EQ (grid.getEffect(), nullptr);
    // A refresh may report success only if no sliders are left; reporting failure is accepted as
    // well.
    EXPECT_FALSE (grid.refresh() && grid.getNumSliders() != 0);
    test::Snapshots::savePng (grid, "MultiFXEditor-gone");
}

TEST (MultiFXEditorII, LaysOutGearPresetsEditorAndOverlay)
{
    test::TestHost host;
    fx::MultiFXChainElemtentManager registry;
    fx::registerElementTypes (registry);
    // Menu indices start at 1, so this is the first registered effect.
    auto effect = registry.createByMenuIndex (1);
    ASSERT_NE (effect, nullptr);

    editors::MultiFXEditorII editor (*effect, nullptr);
    host.show (editor, { 0, 0, 400, 300 });

    EXPECT_EQ (editor.getGearButton().getBounds(), juce::Rectangle<int> (0, 0, 24, 24));
    ASSERT_NE (editor.getPresetList(), nullptr);
    EXPECT_EQ (editor.getPresetList()->getBounds(), juce::Rectangle<int> (24, 0, 376, 24));

    // The editor, the backdrop and the property panel all fill the area below the top row. Which
    // one is seen depends on visibility, and the backdrop starts hidden.
    const juce::Rectangle<int> body (0, 24, 400, 276);
    EXPECT_EQ (editor.getEditorComponent().getBounds(), body);
    EXPECT_NE (dynamic_cast<editors::MultiFXEditor*> (&editor.getEditorComponent()), nullptr);
    EXPECT_EQ (editor.getBackDrop().getBounds(), body);
    EXPECT_EQ (editor.getPropertyPanel().getBounds(), body);
    EXPECT_FALSE (editor.getBackDrop().isVisible());
    EXPECT_FALSE (editor.isShowingSettings());
}

TEST (MultiFXEditorII, TheGearShowsTheOverlayInEveryEditorAndItsRowsStay)
{
    test::TestHost host;
    KnobEffect effect (3);
    // Two editors of one effect: the click below goes to the first only, yet both must show the
    // overlay, so its state cannot belong to a single editor.
    editors::MultiFXEditorII one (effect, nullptr);
    editors::MultiFXEditorII two (effect, nullptr);
    host.show (one, { 0, 0, 400, 300 });
    host.show (two, { 0, 300, 400, 180 });

    SyntheticInput::click (one.getGearButton());
    test::pumpMessages();

    for (auto* e : { &one, &two })
    {
        EXPECT_TRUE (e->isShowingSettings());
        EXPECT_TRUE (e->getBackDrop().isVisible());
        EXPECT_TRUE (e->getGearButton().getToggleState());
        EXPECT_FALSE (e->getPropertyPanel().isEmpty());
    }

    EXPECT_EQ (one.getPropertyPanel().getSectionNames(),
               (juce::StringArray { "realtime oversampling", "offline oversampling" }));
    // Showing the settings is a matter of view and leaves nothing to undo.
    EXPECT_FALSE (host.history.canUndo());

    // Rows made once: parameter changes and other messages leave them in place.
    const auto rows = findAll<juce::PropertyComponent> (one.getPropertyPanel());
    // Two sections with two rows each, a rate and a mode.
    ASSERT_EQ (rows.size(), 4);

    for (int i = 0; i < 5; ++i)
        effect.shown[i % 3]->setValue (i / 5.0);

    effect.sendChangeMessage();
    test::pumpMessages();
    // The pointers were taken before the changes, so one that has become null would mean that the
    // rows were made again.
    for (auto& r : rows)
        EXPECT_NE (r.getComponent(), nullptr);

    // The count also rules out a second set of rows added beside the first.
    EXPECT_EQ (findAll<juce::PropertyComponent> (one.getPropertyPanel()).size(), 4);
    test::Snapshots::savePng (one, "MultiFXEditorII-settings");

    // The second editor closes what the first one opened, so either gear works for both.
    SyntheticInput::click (two.getGearButton());
    test::pumpMessages();

    for (auto* e : { &one, &two })
    {
        EXPECT_FALSE (e->isShowingSettings());
        EXPECT_FALSE (e->getGearButton().getToggleState());
    }

    EXPECT_FALSE (host.history.canUndo());
}

TEST (MultiFXEditorII, TheOversamplerRowsSetTheRateAndTheMode)
{
    KnobEffect effect (1);
    juce::PropertyPanel panel;
    effect.addToPropertyPanel (panel);
    // The size lays out the rows; without it their positions could not be used for sorting.
    panel.setSize (300, 400);

    // In the order the panel shows them, top to bottom.
    auto choices = findAll<juce::ChoicePropertyComponent> (panel);
    std::sort (choices.begin(), choices.end(), [&panel] (auto& a, auto& b)
    {
        // The rows sit in different sections, so their own y positions cannot be compared
        // directly. Each origin is first converted to the panel's coordinates.
        return panel.getLocalPoint (a.getComponent(), juce::Point<int>()).y
             < panel.getLocalPoint (b.getComponent(), juce::Point<int>()).y;
    });

    ASSERT_EQ (choices.size(), 4);
    EXPECT_EQ (choices[0]->getName(), "rate");
    EXPECT_EQ (choices[1]->getName(), "mode");

    // After sorting, 0 and 1 are the rate and mode for realtime, 2 and 3 those for offline. One
    // row from each section is set, so a mix-up of the two oversamplers would show.
    choices[0]->setIndex (2);
    choices[3]->setIndex (0);
    EXPECT_EQ (effect.getRealtimeOversampler().getRatio(), 2);
    EXPECT_EQ (effect.getOfflineOversampler().getMode(), 0);
    EXPECT_EQ (choices[0]->getIndex(), 2);
}

TEST (EffectViews, EveryRegisteredEffectMakesItsEditorsFromTheInstalledMakers)
{
    test::TestHost host;
    // Editors appear under the pointer of earlier tests: menus they might open stay scripted.
    gui::ScriptedUserChoices choices;
    gui::ScopedUserChoices scoped (choices);
    // The makers must be in place before the loop asks an effect for an editor.
    editors::installEffectViews();
    fx::MultiFXChainElemtentManager registry;
    fx::registerElementTypes (registry);

    // The registry returns null past its last factory, which ends the loop, so newly registered
    // effects are covered without a change here.
    for (int i = 0; auto* factory = registry.getElementFactory (i); ++i)
    {
        // Factories are counted from 0 and menu entries from 1, hence the added one.
        auto effect = registry.createByMenuIndex (i + 1);
        ASSERT_NE (effect, nullptr);
        const auto type = effect->getElementTypeName();
        SCOPED_TRACE (type.toStdString());

        auto compact = effect->createEditor();
        auto* strip = dynamic_cast<editors::MultiFXGUI*> (compact.get());
        ASSERT_NE (strip, nullptr);
        EXPECT_EQ (strip->getWidth(), 28 * effect->getMainParameters().size());

        // The full editor, unless the effect brings an editor of its own (the EQ's graph).
        auto context = effect->createContextEditor();
        ASSERT_NE (context, nullptr);

        // An effect that brings its own context editor must also be able to make an inline editor.
        if (dynamic_cast<editors::MultiFXEditorII*> (context.get()) == nullptr)
            EXPECT_NE (effect->createInlineEditor(), nullptr);

        host.show (*context, { 0, 0, 400, 300 });
        test::pumpMessages (5);
        test::Snapshots::savePng (*context, "effect-" + type);
        // Takes the editor off the host before it is destroyed at the end of this round, so the
        // next one is shown alone.
        host.removeChildComponent (context.get());
        // The factory serves only as the loop's condition; this keeps the compiler from warning
        // about it.
        juce::ignoreUnused (factory);
    }
}
