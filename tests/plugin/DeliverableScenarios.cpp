// SPDX-License-Identifier: GPL-3.0-or-later
#include "DeliverableScenarios.h"

#include "plugin/MixerState.h"

#include "Tarqlib/editors/BusEditor.h"
#include "Tarqlib/editors/BusGUI.h"
#include "Tarqlib/editors/MapEditor.h"
#include "Tarqlib/editors/MapEditorII.h"
#include "Tarqlib/editors/ModulationConnectionGUI.h"
#include "Tarqlib/editors/MultiFXChainElemtGUI.h"
#include "Tarqlib/editors/MultiFXEditorII.h"
#include "Tarqlib/editors/MultiFxChainUI.h"
#include "Tarqlib/editors/SplitChainUI.h"
#include "Tarqlib/editors/SubChainUI.h"
#include "Tarqlib/editors/VeloMapGraph.h"
#include "Tarqlib/gui/AudioItemComp.h"
#include "Tarqlib/gui/ListComp.h"
#include "Tarqlib/gui/MeterGUI.h"
#include "Tarqlib/modulation/MidiModulationConnection.h"
#include "Vrom/Vrom3ColLayout.h"

#include "support/TestHelpers.h"

#include <gtest/gtest.h>

namespace tarq::test
{

namespace
{
    using Layout = ThreeBusLayout;

    /** Where a click on the row's name lands: inside the name label, clear of its buttons. */
    juce::Point<int> nameOf (EditorTwin& twin, editors::MultiFXChainElemtGUI& row)
    {
        return twin.pointOf (row, juce::Point<int> (24 + 12, 12));
    }

    // The lookup goes by name alone and takes the first match, so the names that the steps use
    // must differ between shown rows. Rows without an effect are passed over. The answer is null
    // when no row fits, which callers check before they aim at it.
    editors::MultiFXChainElemtGUI* rowNamed (EditorTwin& twin, const juce::String& name)
    {
        return twin.findFirst<editors::MultiFXChainElemtGUI> ([&] (auto& row)
        {
            return row.getEffect() != nullptr && row.getEffect()->getName() == name;
        });
    }

    // Reduces both states to the text of busesOf and compares the texts, so a failure prints both
    // mixers. The ASSERT lines leave only this helper: the calling step goes on after a failure
    // here.
    void expectSameBuses (DeliverableRun& run, const juce::String& step)
    {
        // Calling an empty std::function would throw, so a run that cannot be asked for its state
        // skips the comparison.
        if (! run.stateNow)
            return;

        auto deliverable = run.stateNow();
        ASSERT_NE (deliverable, nullptr) << step;

        // The twin's state takes the same way as a saved one, into the binary block and back to
        // XML. getXmlFromBinary answers null for a block it cannot read, hence the check before
        // the dereference below.
        juce::MemoryBlock block;
        run.twin.getFrame().getStateInformation (block);
        auto twin = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
        ASSERT_NE (twin, nullptr);
        EXPECT_EQ (busesOf (*deliverable), busesOf (*twin)) << step << ": the deliverable's mixer is not the twin's";
    }

    routing::Bus* nestedBus (DeliverableRun& run)
    {
        return run.twin.getProduct().getBusList().getTypedItem (Layout::nestedBus);
    }

    // Goes from the nested bus to the effect with the velocity name and takes the first of its
    // connections that is a MIDI one; other kinds of connection fail the cast and are skipped.
    // Null when the bus, the effect or such a connection is absent.
    modulation::MidiModulationConnection* velocityConnection (DeliverableRun& run)
    {
        if (auto* bus = nestedBus (run))
            for (auto* amp : bus->getTypedItems())
                if (amp->getName() == Layout::byVelocityName)
                for (auto* connection : amp->getModulationConnections())
                    if (auto* midi = dynamic_cast<modulation::MidiModulationConnection*> (connection))
                        return midi;

        return nullptr;
    }
}

// Measures once before any waiting, so a picture that already matches costs no delay. Otherwise it
// measures again every 100 ms for up to a minute. The answer is the last measurement and may still
// exceed the tolerance: the caller must compare it.
double settledDifference (DeliverableRun& run, juce::Rectangle<int> area)
{
    // An empty optional stands for the whole editor in the calls below; an empty rectangle would
    // leave nothing to compare.
    const std::optional<juce::Rectangle<int>> shown = area.isEmpty() ? std::nullopt : std::optional (area);
    const auto giveUpAt = juce::Time::getMillisecondCounter() + 60000;
    auto difference = run.driver.differenceFromTwin (shown);

    while (difference > run.tolerance && juce::Time::getMillisecondCounter() < giveUpAt)
    {
        juce::Thread::sleep (100);
        difference = run.driver.differenceFromTwin (shown);
    }

    // Both pictures kept to tell what differs.
    if (difference > run.tolerance)
    {
        // The counter is shared by all runs in the process, so a later mismatch does not overwrite
        // an earlier one. The first one of a run named "vst3" gives "vst3-mismatch-1-deliverable"
        // and "vst3-mismatch-1-twin".
        static int mismatches = 0;
        const auto suffix = juce::String (++mismatches);
        savePicture (run.driver.captureDeliverable (shown), run.name + "-mismatch-" + suffix + "-deliverable");
        savePicture (run.twin.capture (shown), run.name + "-mismatch-" + suffix + "-twin");
    }

    return difference;
}

void expectLikeTheTwin (DeliverableRun& run, juce::Rectangle<int> area, const juce::String& picture)
{
    // A mismatch is recorded without ending the test, so the following steps still run and their
    // pictures are still kept.
    const auto difference = settledDifference (run, area);
    EXPECT_LE (difference, run.tolerance) << picture << ": the deliverable's picture is not the twin's";

    // The comparison is limited to the area, but the picture kept here shows the whole editor.
    if (picture.isNotEmpty())
        savePicture (run.driver.captureDeliverable(), run.name + "-" + picture);
}

// Works from the outside in: the browser first, then the columns' bar, then the bar above the
// mixer. Each position is asked for just before its drag, since the step before may have moved
// things. An ASSERT returns only from this function, so callers have to ask for a fatal failure
// themselves.
void makeRoomForTheMixer (DeliverableRun& run)
{
    auto& twin = run.twin;
    auto* browserButton = twin.findFirst<juce::Component> ([] (auto& c) { return c.getComponentID() == "BrowserButton"; });
    ASSERT_NE (browserButton, nullptr);

    // The button is pressed only while the browser shows; the check after it demands a hidden
    // browser in either case.
    if (twin.getProduct().isBrowserVisible())
        run.driver.click (twin.pointOf (*browserButton));

    EXPECT_FALSE (twin.getProduct().isBrowserVisible());

    auto* layout = twin.findFirst<vrom::Vrom3ColLayout>();
    ASSERT_NE (layout, nullptr);
    auto* busses = layout->getBussesPane();
    ASSERT_NE (busses, nullptr);

    /** The bar of a container, between its shown rows, that lies nearest the child. */
    const auto barOf = [] (juce::Component& container) -> juce::Component*
    {
        // Looks at direct children only and takes the first bar that shows. A bar that is not
        // showing cannot take a real drag.
        for (auto* child : container.getChildren())
            if (dynamic_cast<juce::StretchableLayoutResizerBar*> (child) != nullptr && child->isShowing())
                return child;

        return nullptr;
    };

    // The columns' bar to the left, then the bar above the mixer up: the mixer's bus editor
    // gets the room the editor can give it.
    if (auto* columns = barOf (*layout))
        run.driver.drag (twin.pointOf (*columns), twin.pointOf (*columns) - juce::Point<int> (layout->getWidth(), 0), 6);

    // The bar is dragged by the layout's full height, further than it can travel inside the
    // layout, so it ends at its limit and no target position has to be worked out.
    if (auto* right = busses->getParentComponent())
        if (auto* above = barOf (*right))
            run.driver.drag (twin.pointOf (*above), twin.pointOf (*above) - juce::Point<int> (0, layout->getHeight()), 6);

    expectLikeTheTwin (run, twin.getEditor().getLocalBounds(), "mixer-room");
}

juce::String busesOf (const juce::XmlElement& state)
{
    // What the user arranged: every bus with its elements and nested chains by name, in order,
    // and the drawn steps of every connection's map. Ids, gauges and settings that a view or a
    // preparation may touch stay out.
    juce::String summary;
    // A std::function, because the lambda has to call itself through the captured name.
    std::function<void (const juce::XmlElement&, int)> walk = [&] (const juce::XmlElement& e, int depth)
    {
        const auto tag = e.getTagName();

        // The indent is one space per XML level, so moving an element into a nested chain changes
        // the text even when all names stay the same. A bus "A" two levels below the root gives
        // two spaces and "bus:A".
        if (tag == "bus" || tag.endsWith ("multifxchain") || e.hasAttribute ("typename"))
            summary << juce::String::repeatedString (" ", depth) << tag << ":" << e.getStringAttribute ("name") << "\n";

        // Only equality matters here, so the map's whole text is shortened to a hash.
        if (tag == "drawablemap")
            summary << juce::String::repeatedString (" ", depth) << "map " << e.getAllSubText().hashCode64() << "\n";

        // Children follow their parent in document order, so two rows that change places give a
        // different summary.
        for (auto* child : e.getChildIterator())
            walk (*child, depth + 1);
    };

    walk (state, 0);
    return summary;
}

editors::BusEditor* showMixerAndSelectBus (DeliverableRun& run, int busIndex, bool mixerHidden)
{
    auto& twin = run.twin;

    // The caller says whether the mixer is hidden; the product is asked only after the click.
    if (mixerHidden)
    {
        auto* mixerButton = twin.findFirst<juce::Component> ([] (auto& c) { return c.getComponentID() == "MixerButton"; });

        if (mixerButton == nullptr)
        {
            ADD_FAILURE() << "no mixer button";
            return nullptr;
        }

        run.driver.click (twin.pointOf (*mixerButton));
        EXPECT_TRUE (twin.getProduct().isBussesVisible());
    }

    // A null bus would match a strip whose own bus is null, so both pointers are tested before
    // either is used.
    auto* bus = twin.getProduct().getBusList().getTypedItem (busIndex);
    auto* strip = twin.findFirst<editors::BusGUI> ([bus] (auto& s) { return s.getBus() == bus; });

    if (bus == nullptr || strip == nullptr)
    {
        ADD_FAILURE() << "no strip of bus " << busIndex << "; strips: " << twin.find<editors::BusGUI>().size();
        return nullptr;
    }

    EXPECT_EQ (twin.find<editors::BusGUI>().size(), 3);
    makeRoomForTheMixer (run);

    // The ASSERT lines in makeRoomForTheMixer end that function but not this one. Without this
    // check the click would be aimed into a layout that was never arranged.
    if (::testing::Test::HasFatalFailure())
        return nullptr;

    // On the meter, beside the volume slider.
    run.driver.click (twin.pointOf (strip->getMeter(), juce::Point<int> (10, strip->getMeter().getHeight() / 2)));
    EXPECT_TRUE (bus->isSelected());

    auto* editor = twin.findFirst<editors::BusEditor> ([bus] (auto& e) { return e.getBus() == bus; });
    EXPECT_NE (editor, nullptr) << "the selected bus shows no editor";
    return editor;
}

// Takes the bus's effects in model order and finds the row of each in the view. A row that is out
// of sight gets one wheel step and, if that was not enough, one click on the scroll track. Effects
// inside nested chains are not visited, as only the bus's own items are walked.
void openEveryEffectEditor (DeliverableRun& run, editors::BusEditor& busEditor)
{
    auto& twin = run.twin;
    auto* bus = busEditor.getBus();
    ASSERT_NE (bus, nullptr);
    auto* chainView = busEditor.getChainView();
    ASSERT_NE (chainView, nullptr);
    auto& viewport = chainView->getRowViewPort();

    const auto rowOf = [&] (fx::MultiFXChainElement* effect)
    {
        return twin.findFirst<editors::MultiFXChainElemtGUI> ([effect] (auto& r) { return r.getEffect() == effect; });
    };

    // The point of the name that will be clicked decides, not the whole row, with a margin of 4
    // pixels at the top and bottom. In a view from y 100 with height 200, the name's y must lie
    // from 104 to 295.
    const auto inSight = [&] (editors::MultiFXChainElemtGUI& row)
    {
        return twin.boundsOf (viewport).reduced (0, 4).contains (nameOf (twin, row));
    };

    int opened = 0, wheeled = 0;

    for (auto* effect : bus->getTypedItems())
    {
        auto* row = rowOf (effect);
        ASSERT_NE (row, nullptr) << effect->getName();

        // Out of sight: first the wheel over the name of a row in sight (a part of the chain
        // that is no nested list), which moves the chain; then, where the wheel's step passed
        // the row by, a click on the scroll bar's track where the row lies.
        if (! inSight (*row))
        {
            auto* over = twin.findFirst<editors::MultiFXChainElemtGUI> ([&] (auto& r)
            {
                return bus->getTypedItems().contains (r.getEffect()) && inSight (r);
            });
            ASSERT_NE (over, nullptr) << "no row in sight";

            // The tops of row and view, compared before the wheel turns, give its direction: 1 for
            // a row further down, -1 for one further up.
            const auto down = twin.boundsOf (*row).getY() > twin.boundsOf (viewport).getY();
            const auto before = viewport.getScrollY();
            run.driver.wheel (nameOf (twin, *over), down ? 1 : -1);
            EXPECT_NE (viewport.getScrollY(), before) << "the wheel over " << over->getEffect()->getName() << " left the chain where it was";
            ++wheeled;
        }

        // Asked again because the wheel step may already have been enough.
        if (! inSight (*row))
        {
            auto& track = viewport.getVerticalBar().getTrack();
            auto* content = viewport.getContent();
            ASSERT_NE (content, nullptr);
            ASSERT_GT (track.getHeight(), 0) << "the chain shows no scroll bar";

            // The track's point whose jump puts the row's middle in the middle of the view.
            const auto rowMiddle = content->getLocalPoint (row, juce::Point<int> (0, row->getHeight() / 2)).y;
            // At least 1, so that content no taller than the view does not divide by zero. With
            // content 1000, view 400 and a row middle at 700, the overflow is 600 and the
            // proportion (700 - 200) / 600 = 0.833; on a track of 300 the click goes to y 250.
            const auto overflow = juce::jmax (1, content->getHeight() - viewport.getHeight());
            // Rows near either end cannot be centred and would give a value outside 0 to 1. The
            // click's y is then kept at least one pixel inside the track, so that it still hits
            // it.
            const auto proportion = juce::jlimit (0.0, 1.0, (double) (rowMiddle - viewport.getHeight() / 2) / overflow);
            run.driver.click (twin.pointOf (track, juce::Point<int> (track.getWidth() / 2, juce::jlimit (1, track.getHeight() - 1, juce::roundToInt (proportion * track.getHeight())))));
        }

        // The row is looked up again by its effect, so the pointer from before the scrolling is
        // not relied on.
        row = rowOf (effect);
        ASSERT_NE (row, nullptr) << effect->getName();
        EXPECT_TRUE (inSight (*row)) << effect->getName() << " was not brought into sight";

        // A row left out here is not counted either, so the count after the loop fails as well.
        if (! inSight (*row))
            continue;

        run.driver.click (nameOf (twin, *row));
        auto* editor = twin.findFirst<editors::MultiFXEditorII> ([effect] (auto& e) { return e.getEffect() == effect; });
        EXPECT_NE (editor, nullptr) << effect->getName() << " shows no editor";

        if (editor != nullptr)
            expectLikeTheTwin (run, twin.boundsOf (*editor), opened == 0 ? "first-effect-editor" : juce::String());

        ++opened;
    }

    // Counts the rows that were clicked; a missing editor has its own check above.
    EXPECT_EQ (opened, bus->getNumItems());
    // The bus needs more rows than the view can hold, or the scrolling would go untested.
    EXPECT_GT (wheeled, 0) << "every row was in sight: the chain was never scrolled";
    expectLikeTheTwin (run, twin.boundsOf (busEditor), "last-effect-row");
}

void dragIntoTheSubChainAndRefuseItself (DeliverableRun& run)
{
    auto& twin = run.twin;
    auto* bus = nestedBus (run);
    ASSERT_NE (bus, nullptr);
    auto* subChain = dynamic_cast<fx::MultiFXSubChain*> (bus->getTypedItem (Layout::subChainIndex));
    ASSERT_NE (subChain, nullptr);
    auto& inner = subChain->getNestedChain();
    // The checks below count from these two items: three after the first drag, and still three
    // after the refused one.
    ASSERT_EQ (inner.getNumItems(), 2);

    auto* subRow = twin.findFirst<editors::SubChainUI>();
    auto* splitRow = twin.findFirst<editors::SplitChainUI>();
    ASSERT_NE (subRow, nullptr);
    ASSERT_NE (splitRow, nullptr);
    expectLikeTheTwin (run, twin.boundsOf (*twin.findFirst<editors::BusEditor>()), "nested-rows");

    // The mover onto the lower half of the nested chain's last row: it lands last in there.
    auto* mover = rowNamed (twin, Layout::moverName);
    auto* lastInner = rowNamed (twin, "inner 2");
    ASSERT_NE (mover, nullptr);
    ASSERT_NE (lastInner, nullptr);
    run.driver.drag (nameOf (twin, *mover), twin.pointOf (*lastInner, juce::Point<int> (60, lastInner->getHeight() * 3 / 4)));

    // Fatal, because the next line reads the item at index 2.
    ASSERT_EQ (inner.getNumItems(), 3);
    EXPECT_EQ (inner.getTypedItem (2)->getName(), Layout::moverName);
    // The mover now counts in the nested chain and no longer among the bus's own items.
    EXPECT_EQ (bus->getNumItems(), 3);
    EXPECT_EQ (twin.getHistory().getUndoDescription(), "move item");
    expectSameBuses (run, "the drag into the sub-chain");

    // The sub-chain by its own name onto a row inside itself: refused, nothing changes.
    subRow = twin.findFirst<editors::SubChainUI>();
    // The first drag changed the chain, so the rows are looked up afresh instead of using the
    // pointers from before it.
    auto* firstInner = rowNamed (twin, "inner 1");
    ASSERT_NE (subRow, nullptr);
    ASSERT_NE (firstInner, nullptr);
    // After the first drag the description already reads "move item", so it could not tell a
    // second move by itself; the number of actions is compared too.
    const auto stepsBefore = twin.getHistory().getNumActionsInCurrentTransaction();
    const auto undoBefore = twin.getHistory().getUndoDescription();
    run.driver.drag (nameOf (twin, *subRow), twin.pointOf (*firstInner, juce::Point<int> (60, firstInner->getHeight() / 4)));

    // The same object at the same index, before and after both drags.
    EXPECT_EQ (bus->getTypedItem (Layout::subChainIndex), subChain);
    EXPECT_EQ (inner.getNumItems(), 3);
    EXPECT_EQ (bus->getNumItems(), 3);
    EXPECT_EQ (twin.getHistory().getUndoDescription(), undoBefore);
    EXPECT_EQ (twin.getHistory().getNumActionsInCurrentTransaction(), stepsBefore);
    expectSameBuses (run, "the refused drag");
    expectLikeTheTwin (run, twin.boundsOf (*twin.findFirst<editors::BusEditor>()), "after-the-drags");
}

// Reads the twin's model directly, not a picture or a saved state. Without the connection the
// array is empty.
juce::Array<float> drawnValuesOfTheTwin (DeliverableRun& run)
{
    juce::Array<float> values;

    if (auto* connection = velocityConnection (run))
    {
        auto& drawn = connection->getOwnMap().getDrawnMap();

        for (int i = 0; i < drawn.getNumSteps(); ++i)
            values.add ((float) drawn.getValue (i));
    }

    return values;
}

// Failures are reported with ADD_FAILURE and an empty array, since gtest's ASSERT macros need a
// function that returns void.
juce::Array<float> openTheMapAndDraw (DeliverableRun& run)
{
    auto& twin = run.twin;
    auto* connection = velocityConnection (run);

    if (connection == nullptr)
    {
        ADD_FAILURE() << "the state has no velocity connection in the nested bus";
        return {};
    }

    auto* row = twin.findFirst<editors::MidiModulationConnectionGUI> ([connection] (auto& r) { return r.getConnection() == connection; });

    if (row == nullptr)
    {
        ADD_FAILURE() << "no row of the velocity connection";
        return {};
    }

    run.driver.click (twin.pointOf (row->getMapButton()));
    auto* mapEditor = twin.findFirst<editors::MapEditorII>();

    // Compares the address of the map, so an editor that shows some other map does not pass for
    // this one.
    if (mapEditor == nullptr || mapEditor->getMap() != &connection->getOwnMap())
    {
        ADD_FAILURE() << "the map button shows no editor of the connection's map";
        return {};
    }

    auto& tabs = mapEditor->getEditor();
    auto* drawTab = tabs.getTabbedButtonBar().getTabButton (1);

    if (drawTab == nullptr)
    {
        ADD_FAILURE() << "the map editor has no \"draw\" tab";
        return {};
    }

    run.driver.click (twin.pointOf (*drawTab));
    // Choosing the tab also has to switch the map itself to mode 1, not just the page on view.
    EXPECT_EQ (connection->getOwnMap().getMode(), 1);
    auto* graph = tabs.getGraph();

    // A graph that exists but is not showing could not take the drag.
    if (graph == nullptr || ! graph->isShowing())
    {
        ADD_FAILURE() << "the \"draw\" tab shows no drawing surface";
        return {};
    }

    expectLikeTheTwin (run, twin.boundsOf (*mapEditor), "map-editor");

    // Taken before the drag, since the drawing changes these values in place.
    const auto before = drawnValuesOfTheTwin (run);
    const auto area = twin.boundsOf (*graph);
    // A falling diagonal that keeps a tenth of the width clear at the sides and a fifth of the
    // height at top and bottom. On a graph of 400 by 200 at the origin it runs from (40, 40) to
    // (360, 160).
    run.driver.drag ({ area.getX() + area.getWidth() / 10, area.getY() + area.getHeight() / 5 },
                     { area.getX() + area.getWidth() * 9 / 10, area.getY() + area.getHeight() * 4 / 5 }, 16);

    EXPECT_NE (drawnValuesOfTheTwin (run), before) << "the drawing changed nothing";
    EXPECT_EQ (twin.getHistory().getUndoDescription(), "change map");
    expectSameBuses (run, "the drawing");
    expectLikeTheTwin (run, twin.boundsOf (*mapEditor), "map-drawn");
    return before;
}

} // namespace tarq::test
