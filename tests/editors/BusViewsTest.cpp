// SPDX-License-Identifier: GPL-3.0-or-later
#include "Tarqlib/editors/BusEditor.h"
#include "Tarqlib/editors/BusGUI.h"
#include "Tarqlib/editors/SendGUI.h"

#include "routing/BusTestRig.h"

#include "Tarqlib/core/PercentageParameter.h"
#include "Tarqlib/editors/EffectViews.h"
#include "Tarqlib/editors/MultiFxChainUI.h"
#include "Tarqlib/fx/ElementTypes.h"
#include "Tarqlib/gui/LiveChildImageCache.h"
#include "Tarqlib/gui/ListComp.h"
#include "Tarqlib/gui/MeterGUI.h"
#include "Tarqlib/gui/ScriptedUserChoices.h"
#include "Tarqlib/gui/SimpleStrecher.h"
#include "Tarqlib/gui/UIControllButton.h"

#include "support/Snapshots.h"
#include "support/SyntheticInput.h"
#include "support/TestHelpers.h"
#include "support/TestHost.h"

#include <gtest/gtest.h>

using namespace tarq;
using editors::BusEditor;
using editors::BusGUI;
using editors::SendGUI2;
using test::SyntheticInput;

namespace
{
    /** Three mixer buses and two pad strips whose send lists are bound to them, in a test window. */
    struct MixerScene
    {
        // The element types and view makers are installed before a bus exists, because the buses
        // and sends create their views through them. Buses come before strips, and the tests
        // address both by position: bus 0 is "main", 1 is "aux", 2 is "fx".
        MixerScene()
        {
            fx::registerElementTypes();
            editors::installEffectViews();

            for (auto n : { "main", "aux", "fx" })
                buses.add (&rig.addBus (n));

            for (auto n : { "Pad 1", "Pad 2" })
            {
                auto& strip = rig.addStrip (n);
                // The strip's name doubles as the key under which its list is selected, so a test
                // must pass the same text, such as "Pad 1", to deselect it again.
                strip.getSends().setSelected (true, n);
                strip.getSends().setSourceKind ("pad");
                pads.add (&strip);
            }
        }

        // Looks up the send from a pad to a bus by their positions in the two arrays. The pad
        // index follows the array: once pad 0 has been removed, sendOf (0, 1) is the send of "Pad
        // 2".
        routing::Send* sendOf (int pad, int bus) const
        {
            return pads[pad]->getSends().findSendFor (buses[bus]);
        }

        // Paints the component and its children into a fresh image and reads one pixel, with the
        // point given in the component's own coordinates. The snapshot does not go through the
        // component's cached image.
        juce::Colour pixel (juce::Component& c, juce::Point<int> at)
        {
            return c.createComponentSnapshot (c.getLocalBounds()).getPixelAt (at.x, at.y);
        }

        // Declared first and so destroyed last: the host and the arrays below refer to things the
        // rig keeps.
        test::BusRig rig;
        test::TestHost host { 700, 500 };
        gui::ScriptedUserChoices choices;
        // Refers to the choices above, so it has to be declared after them and is destroyed before
        // them.
        gui::ScopedUserChoices scopedChoices { choices };
        // Plain pointers that own nothing. A test that erases a strip from the rig must also
        // remove its entry here, or sendOf follows a dead pointer.
        juce::Array<routing::Bus*> buses, pads;
    };

    juce::Rectangle<int> boundsIn (const juce::Component& root, const juce::Component& c)
    {
        return root.getLocalArea (&c, c.getLocalBounds());
    }
}

// The rows add up to the height: 24 for the name, 204 for the meter, then 24 each for pan, buttons
// and output make 300. The three buttons share the width of 72 at 24 each.
TEST (BusGUI, LaysOutTheStripWithItsDeleteButtonJustOutside)
{
    MixerScene scene;
    BusGUI strip (*scene.buses[1]);
    scene.host.show (strip, { 0, 0, 72, 300 });
    test::pumpMessages();

    EXPECT_EQ (strip.getWidth(), 72);
    using R = juce::Rectangle<int>;
    // The meter takes the full width, and the volume slider covers its middle third, from x = 24
    // to 48. The delete button begins at x = 72, the first column past the strip's right edge.
    const std::vector<std::pair<juce::Component*, R>> expected {
        { strip.getNameLabel(), { 0, 0, 72, 24 } },
        { &strip.getMeter(), { 0, 24, 72, 204 } },
        { &strip.getVolumeSlider(), { 24, 24, 24, 204 } },
        { &strip.getPanSlider(), { 0, 228, 72, 24 } },
        { &strip.getPowerButton(), { 0, 252, 24, 24 } },
        { &strip.getMuteButton(), { 24, 252, 24, 24 } },
        { &strip.getSoloButton(), { 48, 252, 24, 24 } },
        { &strip.getOutSlider(), { 0, 276, 72, 24 } },
        { &strip.getDeleteButton(), { 72, 276, 24, 24 } },
    };

    for (auto& [component, bounds] : expected)
    {
        // Puts the component's ID into a failure message, since the rectangles alone would not
        // tell which part is misplaced.
        SCOPED_TRACE (component->getComponentID().toStdString());
        EXPECT_EQ (component->getBounds(), bounds);
    }

    // The volume slider lies over the meter.
    EXPECT_GT (strip.getIndexOfChildComponent (&strip.getVolumeSlider()), strip.getIndexOfChildComponent (&strip.getMeter()));
    // The strip paints through a cached image of its own; the meter tick test below depends on
    // which kind it is.
    EXPECT_NE (strip.getCachedComponentImage(), nullptr);
    test::Snapshots::savePng (strip, "BusGUI");
}

TEST (BusGUI, AnUnselectedStripIsDimmedAndThePowerButtonFollowsTheBus)
{
    MixerScene scene;
    auto& bus = *scene.buses[1];
    BusGUI strip (bus);
    scene.host.show (strip, { 0, 0, 72, 300 });
    test::pumpMessages();

    // Selection changes reach the strip through the message queue, so the messages are pumped
    // before a pixel is read.
    scene.rig.list.getSelection().deselectAll();
    test::pumpMessages();
    // The point lies in the solo button, which covers x 48 to 72 and y 252 to 276. The same point
    // is read in both states, so only the dimming can make the difference.
    const auto dimmed = scene.pixel (strip, { 60, 262 });
    scene.rig.list.selectItem (&bus);
    test::pumpMessages();
    const auto lit = scene.pixel (strip, { 60, 262 });
    // The margin of 0.05 keeps a mere rounding difference from passing as dimming.
    EXPECT_LT (dimmed.getBrightness() + 0.05f, lit.getBrightness());

    EXPECT_TRUE (strip.getPowerButton().getToggleState());
    // First the bus drives the button, then below the button drives the bus, so both directions of
    // the link are covered.
    bus.setPower (false);
    test::pumpMessages();
    EXPECT_FALSE (strip.getPowerButton().getToggleState());

    SyntheticInput::click (strip.getPowerButton());
    test::pumpMessages();
    EXPECT_TRUE (bus.isPowered());
    EXPECT_TRUE (strip.getPowerButton().getToggleState());
    // Neither setPower nor the click on the button leaves an undo step behind.
    EXPECT_FALSE (scene.host.history.canUndo());
}

TEST (BusGUI, DeleteBusIsOneUndoableStepAndIsOfferedOnlyAboveTheListsMinimum)
{
    MixerScene scene;
    // The last of the three buses, so the undo has to put it back at index 2 and not merely
    // somewhere in the list.
    auto& bus = *scene.buses[2];
    auto strip = std::make_unique<BusGUI> (bus);
    scene.host.show (*strip, { 0, 0, 72, 300 });
    test::pumpMessages();
    juce::Component::SafePointer<BusGUI> watched (strip.get());

    // At the minimum the entry is there but disabled, and nothing goes.
    scene.rig.list.setMinimumItems (3);
    // The point is in the name label, which fills the top 24 rows. The menu's request is recorded
    // and handled only when the pending answers are delivered.
    SyntheticInput::click (*strip, { 36.0f, 10.0f }, juce::ModifierKeys::rightButtonModifier);
    scene.choices.deliverPendingAnswers();
    // The next line indexes the first request, so the test has to stop here when there is none.
    ASSERT_EQ (scene.choices.getRequests().size(), 1u);
    const auto* entry = scene.choices.getRequests()[0].findMenuEntry ("delete");
    ASSERT_NE (entry, nullptr);
    EXPECT_FALSE (entry->isEnabled);
    EXPECT_EQ (scene.rig.list.getNumItems(), 3);

    // With three buses and a minimum of one, the same menu entry can now be chosen. The choice is
    // scripted before the click that opens the menu.
    scene.rig.list.setMinimumItems (1);
    scene.choices.chooseItem ("delete");
    SyntheticInput::click (*strip, { 36.0f, 10.0f }, juce::ModifierKeys::rightButtonModifier);
    scene.choices.deliverPendingAnswers();
    EXPECT_EQ (scene.rig.list.getNumItems(), 2);
    EXPECT_EQ (scene.host.history.getUndoDescription(), "delete bus");

    // One undo is enough to restore the bus, which shows that the deletion was a single step.
    scene.host.history.undo();
    EXPECT_EQ (scene.rig.list.getNumItems(), 3);
    // Compares addresses: the undo brings back the same object and not a copy, so references to
    // the bus stay valid across delete and undo.
    EXPECT_EQ (scene.rig.list.getItem (2), &bus);
    EXPECT_TRUE (scene.choices.getProblems().isEmpty());
}

TEST (SendGUI2, AShiftClickTogglesMuteAndAShiftDragOnlyChangesTheLevel)
{
    MixerScene scene;
    auto* send = scene.sendOf (0, 1);
    ASSERT_NE (send, nullptr);
    // A known level to start from; the undo at the end has to come back to exactly this value.
    send->getGainParameter().setValue (1.0);
    SendGUI2 slider (*send, "Pad 1");
    scene.host.show (slider, { 0, 0, 24, 200 });
    test::pumpMessages();

    // A point near the bottom of the 200 pixel slider, read while the send is still audible, to
    // compare with the same point after muting.
    const auto before = scene.pixel (slider, { 12, 190 });
    // Press and release at one point, without movement: this is what separates the mute click from
    // the fine drag further down.
    SyntheticInput::click (slider, { 12.0f, 100.0f }, juce::ModifierKeys::shiftModifier);
    test::pumpMessages();
    EXPECT_TRUE (send->isMuted());
    EXPECT_EQ (scene.host.history.getUndoDescription(), "toggle mute");
    EXPECT_LT (scene.pixel (slider, { 12, 190 }).getBrightness() + 0.05f, before.getBrightness());

    SyntheticInput::click (slider, { 12.0f, 100.0f }, juce::ModifierKeys::shiftModifier);
    test::pumpMessages();
    EXPECT_FALSE (send->isMuted());
    // Muting and unmuting are two steps; they are not merged, although they cancel each other out.
    EXPECT_EQ (scene.host.history.getUndoDescriptions().size(), 2);

    // A Shift drag is the fine drag: the level moves, mute stays, one step.
    SyntheticInput::dragFromTo (slider, { 12.0f, 100.0f }, { 12.0f, 60.0f }, juce::ModifierKeys::shiftModifier);
    test::pumpMessages();
    EXPECT_FALSE (send->isMuted());
    EXPECT_GT (send->getGainParameter().getValue(), 1.0);
    // Two mute clicks and one drag make three steps. The whole drag of 40 pixels counts once,
    // however many moves it consists of.
    EXPECT_EQ (scene.host.history.getUndoDescriptions().size(), 3);
    EXPECT_NE (scene.host.history.getUndoDescription(), "toggle mute");

    scene.host.history.undo();
    // The undo takes back the level alone. The send was already unmuted before the drag, and it
    // must still be so.
    EXPECT_DOUBLE_EQ (send->getGainParameter().getValue(), 1.0);
    EXPECT_FALSE (send->isMuted());
}

TEST (Receives, ShowsTheSendsOfShownListsAndRebuildsOnlyWhenTheyChange)
{
    MixerScene scene;
    auto& aux = *scene.buses[1];
    editors::Receives receives (aux);
    scene.host.show (receives, { 0, 0, 200, 150 });
    test::pumpMessages();

    ASSERT_EQ (receives.getNumStrips(), 2);
    // One send per pad, in the order of the strips. Only the sends to this bus count, although
    // both pads have sends to other buses as well.
    EXPECT_EQ (receives.getShownSends(), (juce::Array<routing::Send*> { scene.sendOf (0, 1), scene.sendOf (1, 1) }));

    for (int i = 0; i < 2; ++i)
        EXPECT_EQ (receives.getStrip (i)->getBounds(), juce::Rectangle<int> (24 * i, 0, 24, 150));

    // The safe pointer turns null if the strip is deleted. A rebuilt strip that happened to get
    // the same address could therefore not pass for the old one.
    const auto strip0 = juce::Component::SafePointer<juce::Component> (receives.getStrip (0));
    const auto rebuilds = receives.getNumRebuilds();

    // Level changes, chain changes and bare notices keep the strips.
    scene.sendOf (0, 1)->getGainParameter().setValue (0.5);
    // Three changes are queued before the messages are pumped, and none of them alters which sends
    // are shown, so the rebuild count must stand still.
    aux.sendChangeMessage();
    aux.getReceiveBroadcaster().sendChangeMessage();
    test::pumpMessages();
    EXPECT_EQ (receives.getNumRebuilds(), rebuilds);
    EXPECT_EQ (receives.getStrip (0), strip0.getComponent());

    // A list that is no longer shown loses its strip; then a list that has gone.
    scene.pads[0]->getSends().setSelected (false, "Pad 1");
    test::pumpMessages();
    EXPECT_EQ (receives.getShownSends(), (juce::Array<routing::Send*> { scene.sendOf (1, 1) }));

    scene.pads[0]->getSends().setSelected (true, "Pad 1");
    test::pumpMessages();
    EXPECT_EQ (receives.getNumStrips(), 2);

    // The strip goes from the rig and its pointer from the scene before messages are pumped. After
    // that, index 0 means the second pad, which is why sendOf (0, 1) is expected below.
    scene.rig.strips.erase (scene.rig.strips.begin());
    scene.pads.remove (0);
    test::pumpMessages();
    EXPECT_EQ (receives.getShownSends(), (juce::Array<routing::Send*> { scene.sendOf (0, 1) }));
    EXPECT_EQ (receives.getNumStrips(), 1);
}

TEST (SendGUI, HoveringAStripLightsItsSenderAndLaysOutMuteOverTheSlider)
{
    MixerScene scene;
    auto* send = scene.sendOf (1, 2);
    editors::SendGUI strip (*send, "Pad 2");
    scene.host.show (strip, { 100, 100, 24, 150 });
    test::pumpMessages();

    // The square mute button takes the top 24 rows and the slider the other 126 of the 150.
    EXPECT_EQ (strip.getMuteButton().getBounds(), juce::Rectangle<int> (0, 0, 24, 24));
    EXPECT_EQ (strip.getLevelSlider().getBounds(), juce::Rectangle<int> (0, 24, 24, 126));
    // The icon comes from the source kind that the scene gave the send list, not from the strip's
    // name.
    EXPECT_EQ (strip.getMuteButton().getIconName(), "pad");

    // Attached before the pointer moves, so that the message sent by the highlight is counted.
    test::ChangeCounter counter (scene.pads[1]->getSends());
    // The first point is over the mute button and the second over the slider. Crossing from one
    // child to the other must leave the sender lit.
    SyntheticInput::move (strip, { 12.0f, 5.0f });
    SyntheticInput::move (strip, { 12.0f, 80.0f });
    test::pumpMessages();
    EXPECT_TRUE (scene.pads[1]->getSends().isHighlighted());
    EXPECT_FALSE (scene.pads[0]->getSends().isHighlighted());
    EXPECT_GE (counter.count, 1);

    SyntheticInput::leaveWindow (strip);
    test::pumpMessages();
    EXPECT_FALSE (scene.pads[1]->getSends().isHighlighted());
}

TEST (BusEditor, LaysOutNameEyeAndStretcherAndTheEyeChoiceSurvivesANewEditor)
{
    MixerScene scene;
    auto& aux = *scene.buses[1];
    auto editor = std::make_unique<BusEditor> (aux);
    scene.host.show (*editor, { 0, 0, 400, 300 });
    test::pumpMessages();

    EXPECT_EQ (editor->getComponentID(), "BusEditor");
    // The name gets what the 24 pixel eye button leaves of the width: 400 - 24 = 376. The
    // stretcher below gets 300 - 24 = 276 rows.
    EXPECT_EQ (editor->getNameLabel()->getBounds(), juce::Rectangle<int> (0, 0, 376, 24));
    EXPECT_EQ (editor->getEyeButton().getBounds(), juce::Rectangle<int> (376, 0, 24, 24));
    EXPECT_EQ (editor->getStretcher().getBounds(), juce::Rectangle<int> (0, 24, 400, 276));
    EXPECT_EQ (editor->getStretcher().getComponentID(), "BusEditorStrecher");
    // Both views are dereferenced below, so a missing one has to end the test here.
    ASSERT_NE (editor->getReceives(), nullptr);
    ASSERT_NE (editor->getChainView(), nullptr);
    EXPECT_EQ (editor->getReceives()->getComponentID(), "BusEditor.Receives");
    EXPECT_EQ (editor->getChainView()->getRowViewPort().getComponentID(), "busFX");

    auto& receives = *editor->getReceives();
    ASSERT_EQ (receives.getNumStrips(), 2);

    for (int i = 0; i < 2; ++i)
    {
        auto* s = receives.getStrip (i);
        EXPECT_EQ (s->getX(), 24 * i);
        EXPECT_EQ (s->getMuteButton().getBounds(), juce::Rectangle<int> (0, 0, 24, 24));
        EXPECT_EQ (s->getLevelSlider().getBounds(), juce::Rectangle<int> (0, 24, 24, s->getHeight() - 24));
    }

    test::Snapshots::savePng (*editor, "BusEditor");

    // The click goes to the button inside the eye component, which is the part that holds the
    // toggle state.
    SyntheticInput::click (editor->getEyeButton().getButton());
    test::pumpMessages();
    EXPECT_FALSE (receives.isVisible());

    // The first editor is gone before the second is made, so the hidden state can only come from
    // outside the editor. The reference to its receives must not be used from here on.
    editor.reset();
    test::pumpMessages();
    editor = std::make_unique<BusEditor> (aux);
    scene.host.show (*editor, { 0, 0, 400, 300 });
    test::pumpMessages();
    EXPECT_FALSE (editor->getReceives()->isVisible());
    EXPECT_FALSE (editor->getEyeButton().getButton().getToggleState());
}

TEST (BusViews, TheBusListShowsStripsAndTheSelectedBusesEditorThroughTheInstalledMakers)
{
    // The scene's constructor installs the makers, so it has to run before a view is created. The
    // casts then check the concrete type behind the general component that comes back.
    MixerScene scene;
    auto row = scene.buses[0]->createComponent();
    EXPECT_NE (dynamic_cast<BusGUI*> (row.get()), nullptr);
    auto context = scene.buses[0]->createContextEditor();
    EXPECT_NE (dynamic_cast<BusEditor*> (context.get()), nullptr);
    auto sendRow = scene.sendOf (0, 0)->createComponent();
    EXPECT_NE (dynamic_cast<editors::SendGUI*> (sendRow.get()), nullptr);
}

TEST (BusGUI, MeterTicksWithSignalPaintOnlyTheMeterBetweenTheStripsCachedLayers)
{
    /** A strip that counts its own paints (not its children's). */
    struct CountingStrip : public BusGUI
    {
        using BusGUI::BusGUI;
        // JUCE calls a component's paint for its own drawing only, so the count stays still while
        // a child such as the meter is painted alone.
        void paint (juce::Graphics& g) override     { ++paints; BusGUI::paint (g); }
        int paints = 0;
    };

    MixerScene scene;
    auto& bus = *scene.buses[0];
    auto& meter = bus.getMeter();
    meter.setFallTime (0.0);

    // Both states are tried because the dimmed strip has an extra layer, the veil, above the
    // meter.
    for (const bool selected : { true, false })
    {
        SCOPED_TRACE (selected ? "selected" : "dimmed");
        scene.rig.list.getSelection().deselectAll();

        if (selected)
            scene.rig.list.selectItem (&bus);

        // Made after the selection is settled and anew in each round, so its counters start at
        // zero.
        CountingStrip strip (bus);
        scene.host.show (strip, { 0, 0, 72, 300 });
        test::pumpMessages();

        auto* cache = dynamic_cast<gui::LiveChildImageCache*> (strip.getCachedComponentImage());
        // Live paints go to a real window; without a peer nothing would be drawn and the counts
        // below would mean nothing.
        auto* peer = strip.getPeer();
        ASSERT_NE (cache, nullptr);
        ASSERT_NE (peer, nullptr);

        // The meter's ticks are driven by hand; a signal whose level moves on every block.
        auto& view = strip.getMeter();
        // With the timer stopped, only the calls in the loop below make the meter read its levels,
        // so exactly twelve can be expected.
        view.stopTimer();

        // What showing the strip set going (its selection, its sliders' first values shown for
        // half a second) ends first: 0.8 s without a paint, four seconds at most.
        for (int quiet = 0, rounds = 0; quiet < 8 && rounds < 40; ++rounds)
        {
            const auto last = strip.paints;
            test::pumpMessages (100);
            // One paint sets the count back to zero, so the eight quiet rounds must follow one
            // another. The limit on the rounds keeps the test from hanging on a strip that never
            // settles.
            quiet = strip.paints == last ? quiet + 1 : 0;
        }
        // The baselines are taken after the strip has gone quiet, so later differences come from
        // the ticks alone.
        const auto paintsBefore = strip.paints;
        const auto rendersBefore = cache->getNumLayerRenders();
        const auto repaintsBefore = view.getNumReadingRepaints();
        const auto livePaintsBefore = cache->getNumLivePaints();
        routing::SSE2Buffer block (64);

        for (int tick = 0; tick < 12; ++tick)
        {
            // Runs from 0.9 on the first tick down to 0.24 on the twelfth, with the second channel
            // at half of that. Every tick therefore has something new to show.
            const auto level = 0.9 - 0.06 * tick;

            for (int i = 0; i < block.getSize(); ++i)
                block.getFrames()[i] = { level, level * 0.5 };

            meter.resetPeaks();
            meter.measureBlock (block);
            view.timerCallback();
            // Gives the window time to paint this tick before the next one changes the level
            // again.
            test::pumpMessages (30);
        }

        EXPECT_EQ (view.getNumReadingRepaints() - repaintsBefore, 12);
        // A window may combine several repaints into one, so half of the twelve ticks is enough
        // here, while the meter's own count above must be exact.
        EXPECT_GE (cache->getNumLivePaints() - livePaintsBefore, 6) << "the ticks did not reach the screen";
        EXPECT_EQ (strip.paints, paintsBefore) << "a meter tick painted the strip again";
        EXPECT_EQ (cache->getNumLayerRenders(), rendersBefore);

        // What the cache shows is the strip as a whole painting draws it: the latest bars under
        // the volume slider, the bevel and, when unselected, the veil.
        juce::Image shown (juce::Image::ARGB, strip.getWidth(), strip.getHeight(), true);
        {
            // The inner block ends the Graphics before the image is read, so its drawing is
            // complete by then.
            juce::Graphics g (shown);
            cache->paint (g);
        }

        // A snapshot paints the component tree directly, without the cache. It also raises the
        // strip's paint count, which is why the count is read afresh below.
        const auto whole = strip.createComponentSnapshot (strip.getLocalBounds());
        int differing = 0;

        for (int y = 0; y < whole.getHeight(); ++y)
            for (int x = 0; x < whole.getWidth(); ++x)
            {
                const auto a = shown.getPixelAt (x, y), b = whole.getPixelAt (x, y);

                // Blending cached layers may round differently from painting in one go, so a
                // channel may be off by 3 of 255 before the pixel counts as different.
                if (std::abs (a.getRed() - b.getRed()) > 3 || std::abs (a.getGreen() - b.getGreen()) > 3
                    || std::abs (a.getBlue() - b.getBlue()) > 3 || std::abs (a.getAlpha() - b.getAlpha()) > 3)
                    ++differing;
            }

        EXPECT_EQ (differing, 0);

        // Any other change of the strip draws its layers again.
        const auto paintsAfterTicks = strip.paints;
        strip.repaint();
        test::pumpMessages (50);
        EXPECT_GT (strip.paints, paintsAfterTicks);
        // The old baseline still holds, because the ticks were shown above not to have rendered a
        // layer.
        EXPECT_GT (cache->getNumLayerRenders(), rendersBefore);
        test::Snapshots::savePng (strip, selected ? "BusGUI-meter-ticks" : "BusGUI-meter-ticks-dimmed");
    }
}
