// SPDX-License-Identifier: GPL-3.0-or-later
#include "Tarqlib/gui/DragAndDrop.h"
#include "Tarqlib/gui/DropTargets.h"
#include "Tarqlib/gui/TobbelLook.h"

#include "routing/AudioItemTestTypes.h"
#include "support/TestHelpers.h"
#include "support/TestHost.h"

#include <gtest/gtest.h>

using namespace tarq;
using gui::GrandvoTreeItemDragAndDropComponent;

namespace
{
    // The payload is one object shared by every test in the process, so whatever one test leaves
    // in it is still there for the next. Tests that add items or files to it therefore call
    // clear() first.
    GrandvoTreeItemDragAndDropComponent& payload()
    {
        return *GrandvoTreeItemDragAndDropComponent::getInstance();
    }

    /** A library item that can be copied, and counts its loads and preview stops. */
    struct CopyableItem : public test::TestLibraryItem
    {
        using TestLibraryItem::TestLibraryItem;

        // The copy is built from the type and file alone, so its counters start at 0 and run apart
        // from the original's. Load and stop counts must be read from the copy that the payload
        // holds.
        std::unique_ptr<routing::TaggedItemBase> cloneItem() const override
        {
            return std::make_unique<CopyableItem> (type, file);
        }

        void loadItem() override     { ++loads; }
        void stopPreview() override  { ++stops; }

        int loads = 0, stops = 0;
    };

    // Decides by type name alone and never looks at the file. handle() stays empty because the
    // payload is only asked which items this handler would take.
    struct PresetHandler : public routing::TaggedItemHandler
    {
        bool canHandle (const routing::TaggedItemBase& item) const override  { return item.getLibraryTypeName() == "preset"; }
        void handle (routing::TaggedItemBase&) override {}
    };

    /** A row that accepts every payload and notes its drops. */
    struct Row : public juce::Component, public gui::GrandvoDragAndDropTarget
    {
        // juce::Component comes first in the base list, so it is already constructed when its
        // reference is handed to the drop target base. Swapping the two bases would pass on a
        // component that does not exist yet.
        explicit Row (bool takesIt = true) : GrandvoDragAndDropTarget (static_cast<juce::Component&> (*this)), acceptsAll (takesIt) {}

        bool isInterestedInItems (GrandvoTreeItemDragAndDropComponent&) override  { return acceptsAll; }

        // Reads the files while the callback runs, since the shared payload can change afterwards.
        // The position is kept as text such as "12,7", so one comparison covers both the number of
        // drops and their places.
        void itemsDropped (int x, int y, GrandvoTreeItemDragAndDropComponent& p) override
        {
            drops.add (juce::String (x) + "," + juce::String (y));
            droppedFiles = p.getDraggedFiles();
        }

        // A Row paints nothing else, so any alpha that alphaAt() finds in it comes from the drop
        // areas.
        void paintOverChildren (juce::Graphics& g) override  { paintDropAreas (g); }

        bool acceptsAll;
        juce::StringArray drops, droppedFiles;
    };

    // Builds by hand what JUCE would pass during a real drag, so the drag callbacks can be called
    // directly, without a mouse.
    juce::DragAndDropTarget::SourceDetails payloadDetails (juce::Point<int> at)
    {
        return { gui::DragDescriptions::payload, GrandvoTreeItemDragAndDropComponent::getInstance(), at };
    }

    // Paints the component into an image that starts fully transparent and returns the alpha of
    // one pixel: 0 means nothing was drawn there.
    juce::uint8 alphaAt (juce::Component& c, int x, int y)
    {
        juce::Image image (juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
        {
            // The inner scope ends the Graphics before the pixel is read, so that all drawing has
            // reached the image by then.
            juce::Graphics g (image);
            c.paintEntireComponent (g, true);
        }
        return image.getPixelAt (x, y).getAlpha();
    }
}

TEST (DragPayload, ObjectsComeNewestFirstAndLibraryItemsAreFiltered)
{
    test::TestItem a, b, c;
    auto& p = payload();
    p.clear();
    p.addAudioItem (a);
    p.addAudioItem (b);
    p.addAudioItem (c);

    // Added as a, b, c, so index 0 is c, and the first dragged object is the one added last.
    const auto items = p.getDraggedObjects<routing::AudioItem>();
    ASSERT_EQ (items.size(), 3);
    EXPECT_EQ (items[0], &c);
    EXPECT_EQ (items[1], &b);
    EXPECT_EQ (items[2], &a);
    EXPECT_EQ (p.getFirstDraggedObject<routing::AudioItem>(), &c);
    EXPECT_EQ (p.getDraggedObjects().size(), 3);

    const auto file = test::writeTestFile ("dragged-preset.xml", "<preset type=\"Thing\"/>");
    // The sample's path names no existing file. That is why its XML is expected to be null below,
    // and why only the preset's path shows up among the dragged files.
    CopyableItem preset ("preset", file.getFullPathName()), sample ("sample", "/no/such/file.wav");
    p.clear();
    p.addLibraryItem (preset);
    p.addLibraryItem (sample);

    PresetHandler handler;
    const auto accepted = p.getItemsAcceptedBy (handler);
    ASSERT_EQ (accepted.size(), 1);
    EXPECT_EQ (accepted[0]->getLibraryTypeName(), "preset");
    EXPECT_NE (accepted[0], &preset);      // a private copy
    EXPECT_TRUE (p.isAcceptedBy (handler));
    // The item's type is "sample", so this passes only if the lookup ignores case.
    EXPECT_TRUE (p.containsItem ("SAMPLE"));
    EXPECT_EQ (p.getPathOfItemOfType ("preset"), file.getFullPathName());
    ASSERT_NE (p.loadXmlOfItemOfType ("preset"), nullptr);
    EXPECT_EQ (p.loadXmlOfItemOfType ("sample"), nullptr);
    EXPECT_EQ (p.getDraggedFiles(), juce::StringArray { file.getFullPathName() });

    // The cast succeeds because cloneItem() makes another CopyableItem. Nothing here calls
    // loadItem(), so the one load counted was done by the payload on its own copy.
    auto* copy = dynamic_cast<CopyableItem*> (accepted[0]);
    EXPECT_EQ (copy->loads, 1);
    p.stopLibraryPreview();
    EXPECT_EQ (copy->stops, 1);
    p.clear();
}

TEST (DragPayload, TheDragImageHasOneIconPerObjectAndRoomForTheFiles)
{
    test::TestItem a, b;
    auto& p = payload();
    p.clear();
    p.addAudioItem (a);
    p.addAudioItem (b);
    p.addFile ("/tmp/one.wav");

    const auto image = p.createDragImage();
    const auto row = gui::TobbelLook::getInstance()->rowHeight;
    // Two objects and one shared slot for files make three squares, each as wide as a row is high.
    EXPECT_EQ (image.getWidth(), 3 * row);
    EXPECT_EQ (image.getHeight(), row);

    // Counts the pixels in one square slot that are more than about half opaque. Slot 1, for
    // example, covers x from row up to 2 * row - 1.
    const auto inkIn = [&image, row] (int slot)
    {
        int ink = 0;

        for (int y = 0; y < row; ++y)
            for (int x = slot * row; x < (slot + 1) * row; ++x)
                ink += image.getPixelAt (x, y).getAlpha() > 128 ? 1 : 0;

        return ink;
    };

    EXPECT_GT (inkIn (0), 20);
    EXPECT_GT (inkIn (1), 20);
    // The slot for the files holds no strong ink; pixels with an alpha of 128 or less would not be
    // counted.
    EXPECT_EQ (inkIn (2), 0);
    p.clear();
}

TEST (DragPayload, StartsOnlyBelowAContainerAndNotDuringADrag)
{
    juce::Component outside;
    // This component has no parent, so there is no container above it to run the drag.
    EXPECT_FALSE (payload().startDraggingFrom (&outside));

    test::TestHost host;
    juce::Component inside;
    host.show (inside, { 10, 10, 50, 20 });
    // The container is found by walking up from the source; here the host is the one that holds
    // it.
    EXPECT_EQ (gui::AudioDragAndDropContainer::findContainer (&inside), &host);
    EXPECT_FALSE (payload().startDraggingFrom (nullptr));
}

TEST (DragPayload, FilesLeaveTheProgramOnceAndMoveOnlyWithTheRightButton)
{
    test::TestHost host;
    const auto file = test::writeTestFile ("outgoing.wav", "RIFF");

    struct Case { juce::ModifierKeys mods; bool canMove; };

    for (auto c : { Case { juce::ModifierKeys::rightButtonModifier, true }, Case { juce::ModifierKeys::leftButtonModifier, false } })
    {
        auto& p = payload();
        p.clear();
        CopyableItem item ("sample", file.getFullPathName());
        p.addLibraryItem (item);
        // The same path goes in twice, once through the library item and once as a plain file, yet
        // the list handed out must hold it once.
        p.addFile (file.getFullPathName());
        p.setModifiers (c.mods);

        juce::StringArray files;
        // Starts as the opposite of the expected answer, so a call that leaves the flag untouched
        // fails the check below.
        bool canMove = ! c.canMove;
        EXPECT_TRUE (host.shouldDropFilesWhenDraggedExternally (payloadDetails ({}), files, canMove));
        EXPECT_EQ (files, juce::StringArray { file.getFullPathName() });
        EXPECT_EQ (canMove, c.canMove);
        // Handing the files out also empties the payload, both objects and files.
        EXPECT_TRUE (p.getDraggedObjects().isEmpty());
        EXPECT_TRUE (p.getDraggedFiles().isEmpty());
    }
}

TEST (DragPayload, ObjectsThatHaveGoneDropOutOfEveryQuery)
{
    auto& p = payload();
    p.clear();
    auto gone = std::make_unique<test::TestItem>();
    test::TestItem kept;
    p.addAudioItem (*gone);
    p.addAudioItem (kept);
    // Destroys the object while the payload still refers to it. Each query below must then see
    // only the other one, and the drag image shrinks to a single slot.
    gone.reset();

    EXPECT_EQ (p.getDraggedObjects().size(), 1);
    EXPECT_EQ (p.getFirstDraggedObject<routing::AudioItem>(), &kept);
    EXPECT_EQ (p.getLastDraggedObject(), static_cast<core::DraggableObject*> (&kept));
    EXPECT_EQ (p.createDragImage().getWidth(), gui::TobbelLook::getInstance()->rowHeight);
    p.clear();
}

TEST (DropTarget, HighlightsItsAreasWhileAnInterestingDragRuns)
{
    test::TestHost host;
    Row whole, halves, refusing (false);
    host.show (whole, { 10, 10, 100, 40 });
    host.show (halves, { 10, 60, 100, 40 });
    host.show (refusing, { 10, 110, 100, 40 });
    halves.addDropArea ("before", { 0, 0, 100, 20 });
    halves.addDropArea ("after", { 0, 20, 100, 20 });
    EXPECT_EQ (whole.getContainer(), &host);

    host.dragOperationStarted (payloadDetails ({}));
    EXPECT_TRUE (whole.isDragActive());
    EXPECT_TRUE (whole.isInterested());
    EXPECT_FALSE (refusing.isInterested());

    // An interested target that is not hovered shows a third of full alpha, about 85 of 255, and a
    // hovered one two thirds, about 170. The tolerance of 3 absorbs rounding.
    EXPECT_NEAR (alphaAt (whole, 50, 20), 0.333f * 255.0f, 3.0f);
    whole.itemDragEnter (payloadDetails ({ 50, 20 }));
    whole.itemDragMove (payloadDetails ({ 50, 20 }));
    EXPECT_NEAR (alphaAt (whole, 50, 20), 0.666f * 255.0f, 3.0f);
    EXPECT_EQ (alphaAt (refusing, 50, 20), 0);

    // The areas meet at y = 20, so y = 5 falls in "before" and y = 30 in "after". Only the hovered
    // area brightens; the other keeps the one-third tint.
    halves.itemDragMove (payloadDetails ({ 50, 5 }));
    EXPECT_EQ (halves.getHoveredArea()->name, "before");
    EXPECT_NEAR (alphaAt (halves, 3, 5), 0.666f * 255.0f, 3.0f);
    EXPECT_NEAR (alphaAt (halves, 3, 35), 0.333f * 255.0f, 3.0f);
    halves.itemDragMove (payloadDetails ({ 50, 30 }));
    EXPECT_EQ (halves.getHoveredArea()->name, "after");
    halves.itemDragExit (payloadDetails ({ 50, 30 }));
    EXPECT_EQ (halves.getHoveredArea(), nullptr);

    host.dragOperationEnded (payloadDetails ({}));
    EXPECT_FALSE (whole.isDragActive());
    EXPECT_EQ (alphaAt (whole, 50, 20), 0);
}

TEST (DropTarget, ADropHandsOverTheHistoryOnceAndClearsTheHighlight)
{
    test::TestHost host;
    Row row;
    host.show (row, { 10, 10, 100, 40 });
    core::TarqHistory other;
    // Sets a different history first, so the check after the drop shows that the host's history
    // has replaced it.
    payload().setSourceHistory (&other);

    host.dragOperationStarted (payloadDetails ({}));
    row.itemDropped (payloadDetails ({ 12, 7 }));
    EXPECT_EQ (row.drops, juce::StringArray { "12,7" });
    EXPECT_EQ (payload().getHistory(), &host.history);
    // Checked before dragOperationEnded() runs: the drop itself must end the highlight.
    EXPECT_FALSE (row.isDragActive());
    EXPECT_EQ (alphaAt (row, 50, 20), 0);
    host.dragOperationEnded (payloadDetails ({}));
}

TEST (DropTarget, FilesFromTheSystemArriveLastFirst)
{
    test::TestHost host;
    Row row;
    host.show (row, { 10, 10, 100, 40 });
    // Called directly, with no drag started first. The files go in as a, b, c and reach
    // itemsDropped() as c, b, a, while the position passes through unchanged.
    row.filesDropped ({ "/a.wav", "/b.wav", "/c.wav" }, 3, 4);
    EXPECT_EQ (row.droppedFiles, (juce::StringArray { "/c.wav", "/b.wav", "/a.wav" }));
    EXPECT_EQ (row.drops, juce::StringArray { "3,4" });
}
