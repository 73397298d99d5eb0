// SPDX-License-Identifier: GPL-3.0-or-later
#include "FrameTestProduct.h"

#include "support/TestHelpers.h"

#include "Tarqlib/frame/MessageThreadLock.h"
#include "Tarqlib/frame/PresetListBase.h"
#include "Tarqlib/frame/TarqStudioFrame.h"
#include "Tarqlib/gui/ScriptedUserChoices.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

using namespace tarq;

namespace
{
    // Checks the path of a saved state: from the frame and its product into an XML element, from
    // there into wrapped bytes, and back into the same or another frame. The helpers pair a frame
    // with its product and turn the state into bytes or text, so that a test can compare the text
    // before and after a load to see that nothing moved. Refused bytes must leave that text alone
    // and leave a message that waits for an open editor. The last test does its saving, restoring
    // and deleting on a worker while the message thread stands still.
    struct Instance
    {
        // The product attaches itself to the frame in its constructor, and the frame deletes it;
        // the pointer is kept only to reach the product's own members.
        Instance()  { product = new test::FrameTestProduct (frame); }

        juce::MemoryBlock saveState()
        {
            juce::MemoryBlock block;
            frame.getStateInformation (block);
            return block;
        }

        void loadState (const juce::MemoryBlock& block)
        {
            // Goes through the call a host makes, with a raw pointer and an int size, so the
            // unwrapping and its checks are tested too; restoreStateXml() would skip them.
            frame.setStateInformation (block.getData(), (int) block.getSize());
        }

        juce::String stateText()
        {
            // A frame that gives no element answers an empty text, so a comparison fails plainly
            // instead of following a null pointer.
            auto element = frame.createStateXml();
            return element != nullptr ? element->toString() : juce::String();
        }

        frame::TarqStudioFrame frame;
        test::FrameTestProduct* product;
    };

    /** The frame's editor open as a wrapper opens it, and closed as it closes it. */
    struct OpenEditor
    {
        // createEditorIfNeeded() answers the editor already open if there is one, and this struct
        // would then own it a second time: keep one OpenEditor at a time for a processor.
        explicit OpenEditor (juce::AudioProcessor& p) : processor (p), editor (p.createEditorIfNeeded()) {}
        // The processor must forget its active editor while the editor still exists. The body runs
        // before the members are destroyed, so the unique_ptr deletes the editor only after this
        // call.
        ~OpenEditor()   { processor.editorBeingDeleted (editor.get()); }

        // Only a reference: the processor has to outlive this struct, so declare the OpenEditor
        // after the instance it opens.
        juce::AudioProcessor& processor;
        std::unique_ptr<juce::AudioProcessorEditor> editor;
    };
}

TEST (TarqFrameState, TheElementCarriesTheFramesFieldsAndTheProductsContent)
{
    Instance a;
    a.frame.setGuiSize (1000, 700);
    a.frame.setBypassed (true);
    a.product->content = "pads";

    auto element = a.frame.createStateXml();
    ASSERT_NE (element, nullptr);

    EXPECT_EQ (element->getTagName(), "Vrom");
    ASSERT_NE (element->getFirstChildElement(), nullptr);
    EXPECT_EQ (element->getFirstChildElement()->getTagName(), "KEYMAPPINGS");
    EXPECT_EQ (element->getStringAttribute ("instanceid"), a.frame.getIdText());
    EXPECT_EQ (element->getStringAttribute ("guiw"), "1000");
    EXPECT_EQ (element->getStringAttribute ("guih"), "700");
    EXPECT_EQ (element->getStringAttribute ("bypassed"), "1");
    // The version is 1.8 held in single precision and written out as a double, hence the long
    // tail. Comparing with "1.8" would fail.
    EXPECT_EQ (element->getStringAttribute ("version"), "1.7999999523162841797");
    EXPECT_EQ (element->getStringAttribute ("content"), "pads");

    juce::StringArray parameterNames;
    for (auto* child : element->getChildWithTagNameIterator ("parameter"))
        parameterNames.add (child->getStringAttribute ("name"));
    // Compares names and order at once: the frame's own parameter comes before the product's.
    EXPECT_EQ (parameterNames, juce::StringArray ("showHelp", "helpDelay"));

    auto* presets = element->getChildByName ("presetlistbase");
    ASSERT_NE (presets, nullptr);
    EXPECT_EQ (presets->getStringAttribute ("type"), "Vrom");

    juce::StringArray attributeOrder;
    for (int i = 0; i < 5; ++i)
        attributeOrder.add (element->getAttributeName (i));
    // Attributes keep the order in which they were set, so the first five pin the order in which
    // the frame writes its fields; whatever the product adds has to come after them.
    EXPECT_EQ (attributeOrder, juce::StringArray::fromTokens ("instanceid guiw guih bypassed version", false));
}

TEST (TarqFrameState, ARestoredInstanceTakesTheStateAndForgetsItsHistory)
{
    Instance a;
    a.frame.setGuiSize (1111, 777);
    a.frame.setBypassed (true);
    a.frame.getShowHelp().setValue (1.0);
    a.product->getHelpDelay().setValue (1.5);
    a.product->level.setValue (4.0);
    a.product->content = "kit one";
    const auto state = a.saveState();
    // The wrapping alone takes 8 bytes, a magic number and a length, so only a larger block holds
    // any text.
    ASSERT_GT (state.getSize(), 8u);

    Instance b;
    b.frame.getHistory().beginNewTransaction ("before");
    // Passing the history is what makes this change undoable. The restore must then empty a
    // history that really had something in it, which the next line makes sure of.
    b.product->level.setValue (-3.0, &b.frame.getHistory());
    ASSERT_TRUE (b.frame.getHistory().canUndo());
    test::ChangeCounter idChanges (b.frame);

    b.loadState (state);

    EXPECT_EQ (b.frame.getIdText(), a.frame.getIdText());
    EXPECT_EQ (b.frame.getGuiWidth(), 1111);
    EXPECT_EQ (b.frame.getGuiHeight(), 777);
    EXPECT_TRUE (b.frame.isBypassed());
    EXPECT_EQ (b.frame.getShowHelp().getValue(), 1.0);
    EXPECT_DOUBLE_EQ (b.product->getHelpDelay().getValue(), 1.5);
    EXPECT_EQ (b.product->content, "kit one");
    EXPECT_FALSE (b.frame.getHistory().canUndo());
    EXPECT_FALSE (b.frame.isSuspended());
    // At least one, not exactly one: the test asks that listeners hear of the restored fields, not
    // how many messages that takes.
    EXPECT_GE (idChanges.pumpAndCount(), 1);

    // The same state once more changes nothing: the two instances agree.
    EXPECT_EQ (b.stateText(), a.stateText());
}

namespace
{
    /** Sees what the frame is like while the product reads its content. */
    struct WatchingProduct : public test::FrameTestProduct
    {
        using FrameTestProduct::FrameTestProduct;

        // Calls the hook before the base class reads, so the hook sees the frame at the moment the
        // product's content is about to change. An unset hook is skipped.
        void readXmlAttributes (const juce::XmlElement& element, int restoreMode, core::TarqHistory* history) override
        {
            if (onRead != nullptr)
                onRead();

            FrameTestProduct::readXmlAttributes (element, restoreMode, history);
        }

        std::function<void()> onRead;
    };

    /** Lives from the preparation of a document until it has been applied. */
    struct MarkedPreparation : public frame::PresetPreparation
    {
        // The flag belongs to the test and must outlive the preparation, whose destructor still
        // writes to it. It is a single bool, not a count, so it tells the truth only while one
        // preparation exists at a time.
        explicit MarkedPreparation (bool& aliveFlag) : alive (aliveFlag)   { alive = true; }
        ~MarkedPreparation() override                                   { alive = false; }

        bool& alive;
    };
}

TEST (TarqFrameState, AStateOrPresetFileIsPreparedBeforeItIsAppliedAndProcessingIsNeverSuspended)
{
    Instance a;
    a.product->content = "kit one";
    const auto state = a.saveState();

    frame::TarqStudioFrame frame;
    auto* product = new WatchingProduct (frame);
    juce::StringArray prepared;
    bool alive = false;
    int reads = 0;

    // Notes the content of each document it is given, which shows both how often and with what the
    // preparer was called. The variable frame does not hide the namespace here: a name before ::
    // is looked up among namespaces and types only.
    product->getPresets().setPreparer ([&] (const juce::XmlElement& document) -> std::unique_ptr<frame::PresetPreparation>
    {
        prepared.add (document.getStringAttribute ("content"));
        return std::make_unique<MarkedPreparation> (alive);
    });

    // Runs inside the product's read. The preparation must exist by then, and the frame must still
    // be processing; checking after the load could show neither.
    product->onRead = [&]
    {
        ++reads;
        EXPECT_TRUE (alive);
        EXPECT_FALSE (frame.isSuspended());
    };

    // A host's state: the stored preset is prepared (not the whole element, nor a snapshot).
    frame.setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_EQ (product->content, "kit one");
    // One entry proves one call. Had the whole element been prepared as well, the list would have
    // a second entry.
    EXPECT_EQ (prepared, juce::StringArray ("kit one"));
    EXPECT_FALSE (alive);

    // A preset file read for loading carries its preparation until it is current.
    const auto file = test::getTestUserFolder().getChildFile ("kit two.xml");
    a.product->content = "kit two";
    ASSERT_TRUE (a.product->createPreset (&a.product->getPresets(), 1)->writeTo (file));

    auto preset = product->getPresets().readPresetFile (file);
    ASSERT_NE (preset, nullptr);
    // The second entry is there as soon as the file has been read, before the preset is made
    // current, so the preparing belongs to the reading and not to the switch.
    EXPECT_EQ (prepared, juce::StringArray ("kit one", "kit two"));
    EXPECT_TRUE (alive);

    // Hands the preset over with its preparation. Once the call is back the preparation must be
    // gone, as the flag shows below.
    product->getPresets().setCurrentPreset (std::move (preset), nullptr, 1);
    EXPECT_EQ (product->content, "kit two");
    EXPECT_FALSE (alive);
    // One read for the host's state and one for the preset made current. Reading the file alone
    // did not touch the product, or this would be 3.
    EXPECT_EQ (reads, 2);
}

TEST (TarqFrameState, RestoringOntoTheSameFrameKeepsItsFields)
{
    Instance a;
    a.frame.setGuiSize (640, 480);
    const auto id = a.frame.getIdText();
    const auto before = a.stateText();

    // The block is a temporary that lives until loadState() returns. The id in it is the frame's
    // own, so the restore has to come out with the same id, not a fresh one.
    a.loadState (a.saveState());

    EXPECT_EQ (a.frame.getIdText(), id);
    EXPECT_EQ (a.frame.getGuiWidth(), 640);
    EXPECT_FALSE (a.frame.isBypassed());
    EXPECT_FALSE (a.frame.getHistory().canUndo());
    EXPECT_EQ (a.stateText(), before);
}

TEST (TarqFrameState, MissingAttributesKeepTheCurrentValues)
{
    Instance a;
    a.frame.setGuiSize (800, 500);
    a.frame.setBypassed (true);
    const auto id = a.frame.getIdText();

    // The tag has to be the product's name, or the element would be passed over as foreign and the
    // test would prove nothing about missing attributes.
    juce::XmlElement bare ("Vrom");
    a.frame.restoreStateXml (bare);

    EXPECT_EQ (a.frame.getGuiWidth(), 800);
    EXPECT_EQ (a.frame.getGuiHeight(), 500);
    EXPECT_TRUE (a.frame.isBypassed());
    EXPECT_EQ (a.frame.getIdText(), id);

    juce::XmlElement onlyBypass ("Vrom");
    // The counterpart: one attribute that is present is applied although the others are missing,
    // so absence is judged for each field on its own.
    onlyBypass.setAttribute ("bypassed", 0);
    a.frame.restoreStateXml (onlyBypass);
    EXPECT_FALSE (a.frame.isBypassed());
}

TEST (TarqFrameState, SizesNoScreenHoldsAreRefusedAndTheVersionIsRead)
{
    struct Case { const char* guiw; const char* versionText; int width; double version; };

    // Size and version are judged apart: "100000" is refused as a size while its version "2" is
    // taken. The others go past a number's limits or are no number: 1e300 and 99999999999 do not
    // fit an int, 1e400 does not fit a double, and 12 is too small for a window. A refused version
    // reads as 0.
    for (auto c : { Case { "640", "1.5", 640, 1.5 }, Case { "100000", "2", 900, 2.0 }, Case { "1e300", "nan", 900, 0.0 },
                    Case { "-5", "abc", 900, 0.0 }, Case { "99999999999", "-1", 900, 0.0 }, Case { "12", "1e400", 900, 0.0 } })
    {
        SCOPED_TRACE (c.guiw);
        frame::TarqStudioFrame frame;
        new test::FrameTestProduct (frame);
        frame.setGuiSize (900, 556);

        // Starts from the frame's own element and spoils three attributes, so that nothing else in
        // it can be the reason for a refusal.
        auto element = frame.createStateXml();
        element->setAttribute ("guiw", c.guiw);
        element->setAttribute ("guih", c.guiw);
        element->setAttribute ("version", c.versionText);
        frame.restoreStateXml (*element);

        EXPECT_EQ (frame.getGuiWidth(), c.width);
        // A width of 900 marks the refused cases, where the height stays 556; an accepted text was
        // given for both sides, so the height equals the width.
        EXPECT_EQ (frame.getGuiHeight(), c.width == 900 ? 556 : c.width);
        EXPECT_EQ (frame.getRestoredStateVersion(), c.version);
    }
}

TEST (TarqFrameState, BytesThatAreNotOurStateChangeNothing)
{
    gui::ScriptedUserChoices choices;
    const gui::ScopedUserChoices scope (choices);
    Instance a;
    a.frame.setGuiSize (1234, 567);
    a.product->content = "precious";
    const auto before = a.stateText();
    const auto good = a.saveState();

    // Carries attributes the frame does know, so that only the check of the tag name keeps the
    // bypass, the size and the id as they were.
    juce::XmlElement foreign ("OtherPlugin");
    foreign.setAttribute ("bypassed", 1);
    foreign.setAttribute ("guiw", 10);
    foreign.setAttribute ("instanceid", "00000000000000000000000000000001");
    juce::MemoryBlock foreignBytes;
    juce::AudioProcessor::copyXmlToBinary (foreign, foreignBytes);

    // Cuts the data but not the length in its header. Were the good state 1000 bytes, the header
    // would claim 991 (without 8 header bytes and the closing zero) and 492 would be left after
    // the header (500 - 8).
    juce::MemoryBlock truncated (good.getData(), good.getSize() / 2);

    juce::MemoryBlock garbage (256);
    juce::Random random (42);
    // A fixed seed gives the same bytes in each run, so a failure can be repeated.
    random.fillBitsRandomly (garbage.getData(), garbage.getSize());

    // The wrapping's magic number with a length far beyond the data.
    juce::MemoryBlock lying;
    juce::MemoryOutputStream out (lying, false);
    out.writeInt (0x21324356);
    out.writeInt (0x7fffffff);
    // Writes 14 characters and a closing zero, the 15 bytes that the expected message counts.
    out.writeString ("<Vrom guiw=\"1\"");
    // Trims the block to what was written. Until then it may hold spare room, and the count of 15
    // would be wrong.
    out.flush();

    // What the user is told ("" for bytes that are told of nowhere: none at all, or another
    // plug-in's element, which reads but is not ours).
    struct Case { const char* name; juce::MemoryBlock bytes; juce::String problem; };

    // The cases share one instance, one after the other, so each also shows that the refusals
    // before it left nothing behind.
    for (const auto& c : { Case { "empty", {}, {} },
                           Case { "garbage", garbage, "it is not in the stored form" },
                           Case { "truncated", truncated, "it claims " + juce::String ((int) good.getSize() - 9) + " bytes but holds "
                                                              + juce::String ((int) truncated.getSize() - 8) },
                           Case { "another plug-in", foreignBytes, {} },
                           Case { "lying length", lying, "it claims 2147483647 bytes but holds 15" } })
    {
        SCOPED_TRACE (c.name);
        choices.clearRequests();
        a.loadState (c.bytes);
        EXPECT_EQ (a.stateText(), before);
        EXPECT_FALSE (a.frame.isBypassed());
        EXPECT_FALSE (a.frame.isSuspended());

        // Cases without a text are not checked here, because the problem of an earlier case may
        // still be standing.
        if (c.problem.isNotEmpty())
            EXPECT_EQ (a.frame.getLastStateProblem(), "could not read: the host's state (" + c.problem + ")");

        // Without an editor no box is shown (it could outlive the processor).
        test::pumpMessages (50);
        EXPECT_TRUE (choices.getRequests().empty());
    }

    // Cut off anywhere, its length mended to what is left: the parser would take what it read
    // so far.
    for (auto keep : { good.getSize() - 2, good.getSize() - 9, good.getSize() * 3 / 4, (size_t) 40, (size_t) 12 })
    {
        SCOPED_TRACE ("kept " + juce::String ((int) keep) + " bytes");
        juce::MemoryBlock cut (good.getData(), keep);
        // The second 32-bit word is the length, stored little-endian. With 12 bytes kept it
        // becomes 4, which is true of the data, so the length check passes and only the text
        // itself can give the cut away.
        static_cast<juce::uint32*> (cut.getData())[1] = juce::ByteOrder::swapIfBigEndian ((juce::uint32) keep - 8);
        a.loadState (cut);
        EXPECT_EQ (a.stateText(), before);
        // Only the start is compared, since the reason after it depends on where the cut fell.
        EXPECT_TRUE (a.frame.getLastStateProblem().startsWith ("could not read: the host's state (it ")) << a.frame.getLastStateProblem();
    }

    // A null pointer with a size that claims data must not be read from.
    a.frame.setStateInformation (nullptr, 100);
    EXPECT_EQ (a.stateText(), before);

    // A state that reads is no problem any more.
    a.loadState (good);
    EXPECT_EQ (a.frame.getLastStateProblem(), juce::String());
}

TEST (TarqFrameState, AStateRefusedOnAHostThreadIsShownOnceTheEditorIsOpen)
{
    gui::ScriptedUserChoices choices;
    const gui::ScopedUserChoices scope (choices);
    Instance a;
    a.product->content = "kept";
    const auto before = a.stateText();
    const auto good = a.saveState();

    const juce::String dtd ("<!DOCTYPE Vrom [<!ENTITY lol \"lol\">]><Vrom a=\"&lol;\"/>");
    juce::MemoryBlock hostile;
    juce::MemoryOutputStream out (hostile, false);
    out.writeInt (0x21324356);
    // The length counts the text without the closing zero written after it. The wrapping is
    // therefore in order, and the document type is the only reason to refuse.
    out.writeInt (dtd.getNumBytesAsUTF8());
    out << dtd;
    out.writeByte (0);
    out.flush();

    const auto told = juce::String ("could not read: the host's state (it declares a document type)");

    // Refused on a host thread, before any editor is open.
    std::thread ([&] { a.loadState (hostile); }).join();
    EXPECT_EQ (a.frame.getLastStateProblem(), told);
    test::pumpMessages (100);
    EXPECT_TRUE (choices.getRequests().empty());

    {
        const OpenEditor open (a.frame);
        ASSERT_NE (open.editor, nullptr);
        EXPECT_TRUE (test::pumpMessagesUntil ([&] { return ! choices.getRequests().empty(); }));
        // Keeps handling messages after the first box, so that a second one would have time to
        // appear before the count is taken.
        test::pumpMessages (100);
        ASSERT_EQ (choices.getRequests().size(), 1u);
        EXPECT_EQ (choices.getRequests()[0].kind, gui::ScriptedUserChoices::RequestKind::message);
        EXPECT_EQ (choices.getRequests()[0].title, "Vrom");
        EXPECT_EQ (choices.getRequests()[0].text, told + "\nThe current state is kept.");
        EXPECT_EQ (a.stateText(), before);

        // With the editor open a refusal is shown at once (at the next tick).
        choices.clearRequests();
        a.loadState (hostile);
        // The load runs on the message thread this time, yet the box comes with a later tick, so
        // the messages must be handled before looking.
        EXPECT_TRUE (test::pumpMessagesUntil ([&] { return ! choices.getRequests().empty(); }));
        EXPECT_EQ (choices.getRequests().size(), 1u);
    }

    // A state applied before the editor opens makes the refusal before it old news.
    choices.clearRequests();
    a.loadState (hostile);
    // The order matters: the good state has to come after the refused one to clear its message
    // while no editor is there to show it.
    a.loadState (good);
    EXPECT_EQ (a.frame.getLastStateProblem(), juce::String());
    const OpenEditor open (a.frame);
    test::pumpMessages (100);
    EXPECT_TRUE (choices.getRequests().empty());
}

TEST (TarqFrameState, TheProgramFormsAreTheSameAsTheWholeState)
{
    Instance a;
    a.product->content = "programme";
    juce::MemoryBlock whole, program;
    a.frame.getStateInformation (whole);
    a.frame.getCurrentProgramStateInformation (program);
    // Nothing changes between the two calls, so the bytes themselves can be compared.
    EXPECT_EQ (whole, program);

    Instance b;
    b.frame.setCurrentProgramStateInformation (program.getData(), (int) program.getSize());
    EXPECT_EQ (b.product->content, "programme");
}

TEST (TarqFrameState, AFrameWithoutProductWritesNoState)
{
    frame::TarqStudioFrame bare;
    juce::MemoryBlock block ("unchanged", 9);
    bare.getStateInformation (block);
    // The block must be left as it was, not emptied: a caller's earlier content survives when
    // there is nothing to write.
    EXPECT_EQ (block, juce::MemoryBlock ("unchanged", 9));
    EXPECT_EQ (bare.createStateXml(), nullptr);
}

//==============================================================================
TEST (TarqFrameStateThreads, AHostThreadWhoseMessageThreadWaitsForItStillSavesRestoresAndDeletes)
{
    // Such a host saves, loads or closes on a worker and blocks its message thread until the
    // worker is done: the worker must not wait for the message thread for good.
    struct ShortWait
    {
        ShortWait()     { frame::MessageThreadLock::setDefaultTimeoutMs (200); }
        ~ShortWait()    { frame::MessageThreadLock::setDefaultTimeoutMs (previous); }
        // This initialiser runs before the constructor's body, so it holds the old timeout before
        // 200 is set. The timeout is shared by the whole program, and the destructor puts it back
        // for the tests that follow.
        int previous = frame::MessageThreadLock::getDefaultTimeoutMs();
    } shortWait;

    // On the heap, because the last step deletes the frame on a worker thread.
    auto* studio = new frame::TarqStudioFrame();
    auto* product = new test::FrameTestProduct (*studio);
    product->content = "saved";
    juce::MemoryBlock saved;
    studio->getStateInformation (saved);
    product->content = "changed";

    /** Runs the work on a host thread while this (message) thread waits for it without
        handling messages; answers whether it finished before the host would give up. */
    auto onBlockedHostThread = [] (std::function<void()> work)
    {
        // Manual reset: once signalled, the event stays so. With automatic reset the successful
        // wait below would use the signal up, and the loop after it would never end.
        juce::WaitableEvent done (true);
        std::thread host ([&] { work(); done.signal(); });
        // Far longer than the 200 ms a worker may spend waiting for the message thread: even three
        // such waits in a row, 600 ms, end well within it.
        const bool finished = done.wait (5000);

        // Frees a host thread that waits for this thread, so that the test can end.
        while (! done.wait (0))
            test::pumpMessages (10);

        host.join();
        return finished;
    };

    juce::MemoryBlock beforeRestore, afterRestore;

    EXPECT_TRUE (onBlockedHostThread ([&]
    {
        studio->getStateInformation (beforeRestore);
        studio->setStateInformation (saved.getData(), (int) saved.getSize());
        studio->getStateInformation (afterRestore);
    }));

    auto contentOf = [] (const juce::MemoryBlock& state)
    {
        // A state that cannot be unwrapped gives an empty text, which contains neither word, so
        // the checks below fail instead of crashing.
        auto element = frame::AudioProcessorLight::unwrapStateElement (state.getData(), (int) state.getSize());
        return element != nullptr ? element->toString() : juce::String();
    };

    EXPECT_TRUE (contentOf (beforeRestore).contains ("changed"));

    // The restore was handed over: the state asked for meanwhile is the one handed over, and the
    // message thread applies it at its next tick.
    EXPECT_TRUE (contentOf (afterRestore).contains ("saved"));

    // Gives the hand-over about a second (50 rounds of 20 ms) and stops as soon as it has been
    // applied.
    for (int i = 0; i < 50 && studio->hasPendingState(); ++i)
        test::pumpMessages (20);

    EXPECT_FALSE (studio->hasPendingState());
    EXPECT_EQ (product->content, "saved");

    // The product goes with the frame, so neither pointer may be used after this line. The pointer
    // is captured by value, and the deletion too has to finish while the message thread is
    // blocked.
    EXPECT_TRUE (onBlockedHostThread ([studio] { delete studio; }));
}
