// SPDX-License-Identifier: GPL-3.0-or-later
// A preset, pad map or dropped file made elsewhere to hang or crash a reader is refused at once
// with its reason; the instrument keeps its state and plays on.

#include "InstrumentTestRig.h"

#include "support/HeapGrowth.h"
#include "support/HostileDocuments.h"
#include "support/TestHelpers.h"
#include "support/TestHost.h"

#include "Tarqlib/frame/PresetListBase.h"
#include "Tarqlib/gui/DragAndDrop.h"
#include "Tarqlib/gui/PresetListGUI.h"
#include "Tarqlib/gui/ScriptedUserChoices.h"
#include "Tarqlib/library/TaggedItem.h"
#include "Vrom/VromPadGrid.h"

#include <gtest/gtest.h>

using namespace tarq;

namespace
{
    /** A few MB: what reading and refusing may take at its highest, far below what the parser
        took for these documents (gigabytes, or the whole stack). */
    constexpr juce::int64 heapBound = 8 << 20;

    /** A bar of the list in a window whose history it finds, its load button answered with the
        file. */
    void loadThroughPresetBar (frame::PresetListBase& list, const juce::File& file, gui::ScriptedUserChoices& choices)
    {
        // The bar is declared after its window, so it is destroyed first, while the window still
        // exists.
        test::TestHost host (640, 60);
        gui::PresetListGUI bar (list);
        host.show (bar, { 0, 0, 500, 24 });
        // The answer has to be in place before the click, because the click leads to the file
        // request that consumes it.
        choices.chooseFile (file);
        bar.getLoadButton().triggerClick();
        // The click is delivered as a message, so the loop has to run before anything happens. The
        // wait ends once the newest request is no longer the file chooser's own, meaning the
        // refusal has followed it. The caller must have cleared the requests, or an old message
        // would end the wait at once.
        test::pumpMessagesUntil ([&choices]
        {
            const auto& requests = choices.getRequests();
            return ! requests.empty() && requests.back().kind != gui::ScriptedUserChoices::RequestKind::openFile;
        });
    }

    /** A library item of the type at the file in the drag's payload, as the library's rows
        drag it, handed to the drop. */
    void dropLibraryItem (const juce::String& type, const juce::File& file,
                          const std::function<void (gui::GrandvoTreeItemDragAndDropComponent&)>& drop)
    {
        library::TaggedItem item (nullptr, 1, 0.5, type);
        item.setRow (file.getFileNameWithoutExtension(), file.getFullPathName());
        // The payload is one shared instance. It is emptied before the item goes in, so the drop
        // sees this item alone, and again afterwards while the local item still exists, so nothing
        // carries over to the next drop.
        auto& payload = *gui::GrandvoTreeItemDragAndDropComponent::getInstance();
        payload.clear();
        payload.addLibraryItem (item);
        drop (payload);
        payload.clear();
    }

    // No messages are pumped here after the drop, so the refusal has to be reported before
    // itemDropped returns.
    void dropOnPad (vrom::VromPad& pad, const juce::String& type, const juce::File& file)
    {
        dropLibraryItem (type, file, [&pad] (auto& payload) { pad.itemDropped (0, 0, payload); });
    }

    // One way of handing a file to the instrument, with the message expected when it is refused.
    struct Route
    {
        const char* name;
        std::function<void (vrom::test::Instrument&, const juce::File&, gui::ScriptedUserChoices&)> open;
        // Expected title of the message, and its last line, which says what stayed as it was.
        juce::String title, kept;
    };
}

// Runs each document through each route on one and the same instrument. The state is captured once
// and compared after every round, so damage done by one refusal can't pass as the starting point
// of the next.
TEST (HostileDocuments, PresetsPadMapsAndDroppedFilesAreRefusedWithTheirReasonAndTheInstrumentPlaysOn)
{
    // Declared before the rig, so the scripted answers are in force for the rig's whole life,
    // including its destruction.
    gui::ScriptedUserChoices choices;
    const gui::ScopedUserChoices scope (choices);

    vrom::test::Instrument rig;
    rig.pad (0).setKey (60);
    // A constant level of 0.5 has no quiet start, so the first non-zero frame of a recording marks
    // the exact onset of the note.
    rig.addLayer (rig.pad (0), vrom::test::writeStepWav ("hostile step.wav", 44100.0, 4000, 0.5f));
    // Messages still pending from the set-up are handled before the state is taken, so that their
    // effects don't show up later as a change.
    test::pumpMessages();
    const auto stored = rig.frame.createStateXml();
    ASSERT_NE (stored, nullptr);
    const auto before = stored->toString();

    const Route routes[] = {
        { "a preset through the preset bar's load button",
          [] (auto& r, auto& file, auto& c) { loadThroughPresetBar (*r.product->getPresetList(), file, c); },
          "load preset", "The current preset was kept." },
        { "a pad map through its bar's load button",
          [] (auto& r, auto& file, auto& c) { loadThroughPresetBar (r.product->getVromPadGrid().getPadMaps(), file, c); },
          "load preset", "The current preset was kept." },
        { "a kit dropped on a pad", [] (auto& r, auto& file, auto&) { dropOnPad (r.pad (0), "Vrom", file); },
          "load preset", "The current preset was kept." },
        { "a pad preset dropped on a pad", [] (auto& r, auto& file, auto&) { dropOnPad (r.pad (0), "VromPad", file); },
          "load preset", "The current preset was kept." },
        { "a layer dropped on a pad", [] (auto& r, auto& file, auto&) { dropOnPad (r.pad (0), "SoundSetup", file); },
          "add layer", "The pad keeps its layers." },
        { "a kit dropped on the preset bar",
          [] (auto& r, auto& file, auto&)
          {
              test::TestHost host (640, 60);
              gui::PresetListGUI bar (*r.product->getPresetList());
              host.show (bar, { 0, 0, 500, 24 });
              dropLibraryItem ("Vrom", file, [&bar] (auto& payload) { bar.itemsDropped (0, 0, payload); });
          },
          "load preset", "The current preset was kept." },
    };

    const auto file = test::getTestUserFolder().getChildFile ("made elsewhere.xml");

    for (auto document : test::allHostile)
    {
        SCOPED_TRACE (test::getName (document));
        {
            // The documents are built from the instrument's own stored state. The block frees the
            // bytes before any heap growth is measured.
            const auto bytes = test::makeHostileFile (document, *stored);
            ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
        }

        // The reason depends on the document and not on the route, so this part of the text is
        // built once and each route adds its own last line.
        const auto told = "could not read: " + file.getFullPathName() + " (" + test::getRefusal (document, false, *stored) + ")";

        for (const auto& route : routes)
        {
            SCOPED_TRACE (route.name);
            // Both the wait in loadThroughPresetBar and the message count below rely on starting
            // from an empty list.
            choices.clearRequests();
            juce::int64 peak = 0;

            {
                // The peak is read while the measuring scope is open and kept in a variable
                // outside it, so the checks below don't count towards it.
                const test::ScopedHeapGrowth growth;
                route.open (rig, file, choices);
                peak = growth.getPeakBytes();
            }

            EXPECT_LT (peak, heapBound);
            std::vector<gui::ScriptedUserChoices::Request> messages;

            // The load buttons also leave an openFile request, so only the messages are counted.
            for (const auto& request : choices.getRequests())
                if (request.kind == gui::ScriptedUserChoices::RequestKind::message)
                    messages.push_back (request);

            // Exactly one message: a second report of the same refusal fails too. ASSERT stops
            // here, before messages[0] could read an empty vector.
            ASSERT_EQ (messages.size(), 1u);
            EXPECT_EQ (messages[0].title, route.title);
            EXPECT_EQ (messages[0].text, told + "\n" + route.kept);
            EXPECT_EQ (rig.frame.createStateXml()->toString(), before);
        }

        // The pad sounds as before.
        const auto played = rig.record (6000, 256, { { 60, 100 } });
        // The note falls at offset 100 of the first block of 256. An index below 100 would mean
        // sound before the note, a higher one a late start, and -1 silence.
        EXPECT_EQ (vrom::test::firstNonZero (played), 100);
        EXPECT_GT (vrom::test::largest (played), 0.1f);
    }

    file.deleteFile();
}
