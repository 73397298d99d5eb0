// SPDX-License-Identifier: GPL-3.0-or-later
// The instrument's modulation sources: the 64 host automation sources lending their published
// slots to the targets they connect to, the fixed order of the source lists and factories that
// every target is offered, the render order per piece, and the stored form.

#include "support/TestHelpers.h"

#include "Tarqlib/core/SimpleParameter.h"
#include "Tarqlib/frame/HostParameterSlot.h"
#include "Tarqlib/frame/TarqStudioFrame.h"
#include "Tarqlib/modulation/ClassicModulationSources.h"
#include "Tarqlib/modulation/FlexibleEnvelopePolyClient.h"
#include "Tarqlib/modulation/ModulationFill.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <thread>

using namespace tarq;
using namespace tarq::test;
using modulation::HostModulationSource;
using modulation::SamplerResources;

namespace
{
    /** Records what the host is told through a published slot. */
    struct HostListener : juce::AudioProcessorParameter::Listener
    {
        // Keeps each reported value in order of arrival, so a test can check both that the host
        // was told something and what it was told last.
        void parameterValueChanged (int, float newValue) override   { values.add (newValue); }
        void parameterGestureChanged (int, bool) override {}
        juce::Array<float> values;
    };

    /** An instrument's resources in a frame, with a target parameter that has the context. */
    struct InstrumentRig
    {
        InstrumentRig()
        {
            // The context comes first: it carries the source lists and the connection list that
            // connecting and restoring rely on.
            cutoff.assign (resources.getInfo());
            resources.prepareToPlay (44100.0, 256);
            // Matches the block length given to prepareToPlay, so a piece of up to 256 samples
            // fits.
            cutoff.getValues().setSize (256);
        }

        // The index must name an existing host source, 0 to 63. The result of the cast is
        // dereferenced unchecked, so a test that is unsure of the count asserts it first.
        HostModulationSource& host (int index)
        {
            return *dynamic_cast<HostModulationSource*> (resources.getHostSources().getSource (index));
        }

        // The order of these members matters. The resources take the frame's address, so the frame
        // is built before them and destroyed after them, and the target goes first of all.
        frame::TarqStudioFrame frame;
        SamplerResources resources { &frame };
        core::SimpleParameter cutoff { "cutoff", 20, 20000, 1000 };
    };

    // Shared by all Stored objects and not reset between tests, so two orders can be compared with
    // each other but not with fixed numbers.
    int readCounter = 0;

    /** The instrument's voice groups and sounds as far as the resources see them. */
struct Lists : modulation::SamplerLists
{
    struct Stored : core::XmlAble
    {
        explicit Stored (const char* t) : tag (t) {}
        void addToXml (juce::XmlElement& parent, int) override       { parent.createNewChildElement (tag); }
        // Takes the enclosing element and looks for its own tag inside it. The order advances even
        // if the tag is missing, so an order of 0 means that no restore was attempted.
        void restoreFromXml (const juce::XmlElement& parent, int, core::TarqHistory*) override
        {
            read = parent.getChildByName (tag) != nullptr;
            order = ++readCounter;
        }
        std::unique_ptr<juce::XmlElement> createXml() override       { return std::make_unique<juce::XmlElement> (tag); }
        juce::String getXmlTag() const override                       { return tag; }
        juce::XmlElement* getXmlChild (const juce::XmlElement& p) const override { return p.getChildByName (tag); }
        juce::String getTypeName() const override                     { return tag; }
        void readXmlAttributes (const juce::XmlElement&, int, core::TarqHistory*) override {}
        void writeXmlAttributes (juce::XmlElement&, int) override {}

        // The pointer is kept, not the text, so the string must outlive the object. Both uses
        // below pass literals.
        const char* tag;
        bool read = false;
        int order = 0;
    };

    // Both getters hand out addresses of members, which stay valid as long as this object lives.
    core::XmlAble* getVoiceGroups() override                  { return &voiceGroups; }
    core::XmlAble* getSoundList() override                    { return &sounds; }
    void prepareToPlay (double, int) override                 { ++prepared; }

    Stored voiceGroups { "voicegroups" };
    Stored sounds { "soundlist" };
    int prepared = 0;
};


    /** The item ids of a menu by their texts, sub-menus included. */
    std::map<juce::String, int> menuIds (const juce::PopupMenu& menu)
    {
        std::map<juce::String, int> ids;

        // The second argument makes the iterator descend into sub-menus. Entries with id 0, such
        // as separators and sub-menu headings, cannot be chosen and are skipped. Where several
        // items share a text the last one wins, so for repeated names only the hundreds of the id
        // can be relied on.
        for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
            if (it.getItem().itemID != 0)
                ids[it.getItem().text] = it.getItem().itemID;

        return ids;
    }
}

TEST (HostModulation, SixtyFourPublishedParametersBelongToSixtyFourSources)
{
    InstrumentRig rig;
    auto& published = rig.frame.getHostParameters();
    auto& sources = rig.resources.getHostSources();
    EXPECT_EQ (sources.getName(), "host automation");
    EXPECT_EQ (sources.getFirstIndex(), 0);
    // The counts are asserted, not just expected, because the loops below index up to 63.
    ASSERT_EQ (sources.getNumSources(), 64);
    ASSERT_EQ (published.getNumParameters(), 64);

    // The first source, one from the middle and the last.
    for (int i : { 0, 5, 63 })
    {
        SCOPED_TRACE (i);
        auto& source = rig.host (i);
        EXPECT_EQ (source.getName(), "--");
        EXPECT_EQ (source.getIndex(), i);
        // Compares addresses: the published entry is the source's own parameter, not a copy of it.
        EXPECT_EQ (published.getParameterAt (i), &source.getParameter());
        EXPECT_EQ (source.getParameter().getName(), "parameter-" + juce::String (i));
        EXPECT_EQ (source.getParameter().getMaximum(), 1.0);
        EXPECT_EQ (source.getParameter().getValue(), 0.0);
        EXPECT_EQ (rig.frame.getHostSlot (i)->getBoundParameter(), &source.getParameter());
    }

    // Updating the count again must not publish a second set of parameters.
    sources.updateSourceCount();
    EXPECT_EQ (published.getNumParameters(), 64);

    // Every instance gives a source the same id.
    frame::TarqStudioFrame otherFrame;
    SamplerResources other (&otherFrame);
    EXPECT_EQ (other.getHostSources().getSource (5)->getId(), rig.host (5).getId());
    EXPECT_EQ (rig.host (5).getIdString(), rig.host (5).getIdText());

    // No two sources share an id: 5 and 50 read alike without the extra digit.
    std::set<juce::String> ids;

    // The set drops duplicates, so a size of 64 proves that all the ids differ.
    for (int i = 0; i < 64; ++i)
        ids.insert (rig.host (i).getIdText());

    EXPECT_EQ (ids.size(), 64u);
    EXPECT_EQ (rig.host (5).getId(), core::IdObject::parseId ("hostparameter5"));
}

TEST (HostModulation, AConnectedSourceLendsItsSlotToItsTarget)
{
    InstrumentRig rig;
    auto& source = rig.host (5);
    auto* slot = rig.frame.getHostSlot (5);
    HostListener listener;
    // Registered before connecting, so that the value sent during connectTo is caught as well.
    slot->addListener (&listener);

    auto* connection = rig.cutoff.connectTo (&source, 0, nullptr);
    ASSERT_NE (connection, nullptr);
    EXPECT_NE (dynamic_cast<modulation::HostModulationConnection*> (connection), nullptr);

    // The host now sees the cutoff in slot 5, and was told its value at once.
    EXPECT_EQ (slot->getBoundParameter(), &rig.cutoff);
    EXPECT_EQ (slot->getName (100), rig.cutoff.getDisplayName());
    EXPECT_EQ (rig.frame.getHostParameters().getParameterAt (5), &rig.cutoff);
    EXPECT_EQ (source.getName(), rig.cutoff.getDisplayName());
    ASSERT_FALSE (listener.values.isEmpty());
    // The range maps linearly, so the initial 1000 is reported as (1000 - 20) / 19980, about
    // 0.049.
    EXPECT_FLOAT_EQ (listener.values.getLast(), frame::HostParameterSlot::normalisedValueOf (rig.cutoff));

    // Turning the cutoff reports its new value for slot 5.
    rig.cutoff.setValue (10010.0);
    // 10010 is the middle of the range: (10010 - 20) / 19980 = 0.5.
    EXPECT_FLOAT_EQ (listener.values.getLast(), 0.5f);
    EXPECT_FLOAT_EQ (slot->getValue(), 0.5f);

    // The host's automation of slot 5 sets the cutoff itself.
    slot->setValue (0.25f);
    // 0.25 of the range gives 5015. Set from the test's own thread, the value is in the model at
    // once, with no call to applyPendingHostValues.
    EXPECT_NEAR (rig.cutoff.getValue(), 20.0 + 0.25 * 19980.0, 1e-6);

    // The source's own parameter, set while connected (a state being read), reaches the connection.
    source.getParameter().setValue (0.25);
    EXPECT_FLOAT_EQ (connection->getInputValue(), 0.25f);

    // Removing the connection gives the slot back to the source's own parameter.
    connection->moveToList (nullptr, -1, nullptr);
    // Once taken out of its list the connection belongs to the test, which has to delete it. The
    // source pointer stays valid, as the source belongs to the rig.
    delete connection;
    EXPECT_EQ (slot->getBoundParameter(), &source.getParameter());
    EXPECT_EQ (source.getName(), "--");
    // The listener is a local that is destroyed before the rig, so the slot must let go of it
    // here.
    slot->removeListener (&listener);
}

TEST (HostModulation, AStoredConnectionFindsItsHostSourceInAnotherInstance)
{
    InstrumentRig rig;
    // One target may hold several host sources at once, and then appears in each of their slots.
    // The reverse, two targets on one source, is refused further down.
    rig.cutoff.connectTo (&rig.host (5), 0, nullptr);
    rig.cutoff.connectTo (&rig.host (50), 0, nullptr);

    juce::XmlElement stored ("p");
    rig.cutoff.writeModulationsXml (stored, 0);

    InstrumentRig other;
    // The two rigs share no objects, so the sources can be found only through what was stored, not
    // through pointers.
    other.cutoff.restoreModulationsXml (stored, 0, nullptr);
    ASSERT_EQ (other.cutoff.getSampleConnections().size(), 2);
    EXPECT_NE (other.cutoff.findConnection (&other.host (5), 0), nullptr);
    EXPECT_NE (other.cutoff.findConnection (&other.host (50), 0), nullptr);
    // Restoring a connection lends the slot just as connectTo does.
    EXPECT_EQ (other.frame.getHostSlot (5)->getBoundParameter(), &other.cutoff);

    // One connection per host source.
    core::SimpleParameter second { "second", 0, 1, 0 };
    second.assign (other.resources.getInfo());
    // Source 5 already drives the restored cutoff, so the attempt yields null and leaves nothing
    // to delete.
    EXPECT_EQ (second.connectTo (&other.host (5), 0, nullptr), nullptr);
    second.removeAllConnections (nullptr);
    other.cutoff.removeAllConnections (nullptr);
    rig.cutoff.removeAllConnections (nullptr);
}

//==============================================================================
TEST (InstrumentModulation, TargetsAreOfferedTheListsAndFactoriesInTheirFixedOrder)
{
    InstrumentRig rig;
    auto& lfos = rig.resources.getLFOs();
    auto& envelopes = rig.resources.getEnvelopes();

    // Two LFOs and three envelopes make the seam visible: index 1 is the last LFO, 2 the first
    // envelope, 4 the last envelope, and 5 is past the end.
    for (int i = 0; i < 2; ++i)
        lfos.createSource (0, nullptr, nullptr);

    for (int i = 0; i < 3; ++i)
        envelopes.createSource (0, nullptr, nullptr);

    // The follower does not count towards the five sources below, though its list is offered to
    // targets.
    rig.resources.getFollowers().createSource (0, nullptr, nullptr);

    // As a list of its own the instrument offers its LFOs, then its envelopes.
    ASSERT_EQ (rig.resources.getNumSources(), 5);
    EXPECT_EQ (rig.resources.getSource (1), lfos.getSource (1));
    EXPECT_EQ (rig.resources.getSource (2), envelopes.getSource (0));
    EXPECT_EQ (rig.resources.getSource (4), envelopes.getSource (2));
    EXPECT_EQ (rig.resources.getSource (5), nullptr);
    EXPECT_EQ (rig.resources.getSource (-1), nullptr);

    const auto& info = rig.resources.getInfo();
    EXPECT_EQ (info.getConnectionList(), &rig.resources.getModulationList());
    EXPECT_NE (dynamic_cast<modulation::TobbelSoundModulationList*> (info.getConnectionList()), nullptr);
    ASSERT_EQ (info.getSourceLists().size(), 5);
    EXPECT_EQ (info.getSourceLists()[0], &rig.resources.getHostSources());
    EXPECT_EQ (info.getSourceLists()[1], &rig.resources.getHub());
    EXPECT_EQ (info.getSourceLists()[4], &rig.resources.getFollowers());

    juce::PopupMenu menu;
    rig.cutoff.addModulationMenuItems (menu, 0);
    auto ids = menuIds (menu);
    // A source's id is (list position + 1) * 100 + its index: "key" at index 3 of the second list
    // gives 200 + 3 = 203. Several sources are called "--", "LFO" or "EG", so the division drops
    // the index and leaves the list. The factories follow in steps of 1000. A text missing from
    // the menu reads as 0 and fails.
    EXPECT_EQ (ids["--"] / 100, 1);
    EXPECT_EQ (ids["bendUp"], 200);
    EXPECT_EQ (ids["key"], 203);
    EXPECT_EQ (ids["LFO"] / 100, 3);
    EXPECT_EQ (ids["EG"] / 100, 4);
    EXPECT_EQ (ids["follower"], 500);
    EXPECT_EQ (ids["lfo"], 1000);
    EXPECT_EQ (ids["envelope"], 2000);
    EXPECT_EQ (ids["controller"], 3000);
    EXPECT_EQ (ids["input"], 4000);

    // The envelopes pass the same context to their segments.
    auto* envelope = dynamic_cast<modulation::FlexibleEnvelope*> (envelopes.getSource (0));
    // A segment's time is itself a modulation target, so it needs the connection list and all five
    // source lists too.
    EXPECT_EQ (envelope->getSegment (0)->getTimeParameter().getConnectionList(), &rig.resources.getModulationList());
    EXPECT_EQ (envelope->getSegment (0)->getTimeParameter().getSourceLists().size(), 5);
}

TEST (InstrumentModulation, EveryPieceStepsMidiThenLFOsThenEnvelopesEvenForOneSample)
{
    InstrumentRig rig;
    auto* lfo = dynamic_cast<modulation::LFO*> (rig.resources.getLFOs().createSource (0, nullptr, nullptr));
    auto* envelope = dynamic_cast<modulation::FlexibleEnvelope*> (rig.resources.getEnvelopes().createSource (0, nullptr, nullptr));
    envelope->getLoop().addNode (0.0f, 0.01f, false, nullptr);
    // Prepared again, because the LFO and the envelope were created after the call in the rig's
    // constructor.
    rig.resources.prepareToPlay (44100.0, 256);

    core::SimpleParameter a { "a", -4, 4, 0 }, b { "b", -4, 4, 0 }, c { "c", -4, 4, 0 };

    for (auto* p : { &a, &b, &c })
    {
        p->assign (rig.resources.getInfo());
        p->getValues().setSize (256);
    }

    a.connectTo (lfo, 0, nullptr);
    b.connectTo (envelope, 0, nullptr);
    c.connectTo (&rig.resources.getHub().getClassicSources().getVelocity(), 0, nullptr);

    // A note: "velocity" is set and the envelope's shared output starts.
    rig.resources.handleMidiEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 64));
    EXPECT_FALSE (envelope->getOwnClient().isFinished());

    // At the default tempo one cycle lasts a quarter note, so position 0.25 is the top of the sine
    // and the first value of a is 1.
    modulation::PlayPosition position { 120.0, 0.25 };
    std::vector<double> va, vb, vc;

    // Single samples are mixed with longer pieces, since a piece of one sample must step the
    // sources like any other.
    for (int piece : { 1, 1, 7, 1, 30 })
    {
        // The sources render before the targets are filled, because the fill reads what the
        // sources have just produced.
        rig.resources.renderModulationSources (piece, position);

        for (auto* p : { &a, &b, &c })
            EXPECT_EQ (modulation::ModulationFill::fillTargetValues (*p, piece), piece);

        va.push_back (a.getValues().getData()[0]);
        // The envelope is sampled at the end of each piece: vb[3] is taken after 10 samples in all
        // and vb[4] after 40, so the later one must be higher.
        vb.push_back (b.getValues().getData()[piece - 1]);
        vc.push_back (c.getValues().getData()[0]);
        // Moves the song on by the piece just rendered. At 120 bpm and 44100 Hz a quarter note is
        // 22050 samples, so 30 samples add about 0.00136.
        position.quarterNotes += piece * 120.0 / (44100.0 * 60.0);
    }

    // The LFO at a quarter of its cycle, the envelope rising, the velocity held.
    EXPECT_NEAR (va[0], 1.0, 1e-6);
    EXPECT_EQ (vb[0], 0.0);
    EXPECT_GT (vb[4], vb[3]);
    EXPECT_GT (vb[3], 0.0);

    for (auto v : vc)
        EXPECT_FLOAT_EQ ((float) v, (float) (64 / 127.0));

    // A note-off releases; the envelope keeps running to its end.
    rig.resources.handleMidiEvent (juce::MidiMessage::noteOff (1, 60));
    rig.resources.renderModulationSources (1, position);

    for (auto* p : { &a, &b, &c })
        p->removeAllConnections (nullptr);
}

TEST (InstrumentModulation, TheSourcesAreStoredInTheirOrderAndConnectionsWaitingForThemResolve)
{
    frame::TarqStudioFrame frame;
    // The function passed in builds the lists, and the resources take them over through the
    // unique_ptr.
    SamplerResources resources (&frame, [] { return std::make_unique<Lists>(); });
    auto* lists = dynamic_cast<Lists*> (resources.getSamplerLists());
    ASSERT_NE (lists, nullptr);
    resources.prepareToPlay (44100, 128);
    // The resources pass prepareToPlay on to the lists, exactly once per call.
    EXPECT_EQ (lists->prepared, 1);

    auto* lfo = resources.getLFOs().createSource (0, nullptr, nullptr);
    resources.getEnvelopes().createSource (0, nullptr, nullptr);
    core::SimpleParameter target { "t", 0, 1, 0 };
    target.assign (resources.getInfo());
    target.connectTo (lfo, 0, nullptr);

    juce::XmlElement parent ("state");
    // The resources are written first, so their element is the first child. The target's
    // connections go into the same parent, which lets both be restored from it below.
    resources.addToXml (parent, 0);
    target.writeModulationsXml (parent, 0);
    auto* element = parent.getFirstChildElement();
    EXPECT_EQ (element->getTagName(), "samplerresources");

    juce::StringArray tags;

    for (auto* child : element->getChildIterator())
        tags.add (child->getTagName());

    // The stored order differs from the order in which targets are offered the lists: followers
    // come first here and last there. The final two tags come from the test's own Stored objects.
    EXPECT_EQ (tags.joinIntoString (","),
               "envelopefollowermodulationsourcelist,envelopelist,lfolist,classicmidimodulationsources,voicegroups,soundlist");

    // A target read before the sources it needs waits, and finds them when they are read.
    frame::TarqStudioFrame otherFrame;
    SamplerResources other (&otherFrame, [] { return std::make_unique<Lists>(); });
    core::SimpleParameter waiting { "t", 0, 1, 0 };
    waiting.assign (other.getInfo());
    waiting.restoreModulationsXml (parent, 0, nullptr);
    EXPECT_TRUE (waiting.getSampleConnections().isEmpty());

    other.restoreFromXml (parent, 0, nullptr);
    ASSERT_EQ (waiting.getSampleConnections().size(), 1);
    // The connection now points at the LFO of the second instance, not at the one it was stored
    // from.
    EXPECT_EQ (waiting.getSampleConnections()[0]->getSource(), other.getLFOs().getSource (0));
    EXPECT_EQ (other.getEnvelopes().getNumSources(), 1);

    auto* otherLists = dynamic_cast<Lists*> (other.getSamplerLists());
    EXPECT_TRUE (otherLists->sounds.read);
    EXPECT_TRUE (otherLists->voiceGroups.read);
    // Reading runs against the written order here: the sounds are restored before the voice
    // groups, although their element comes after.
    EXPECT_LT (otherLists->sounds.order, otherLists->voiceGroups.order);

    juce::XmlElement connectionsParent ("p");
    other.getModulationList().addToXml (connectionsParent, 0);
    EXPECT_EQ (connectionsParent.getFirstChildElement()->getTagName(), "tobbelsoundmodulationlist");

    waiting.removeAllConnections (nullptr);
    target.removeAllConnections (nullptr);
}

TEST (HostModulationThreads, AutomationOfALentSlotReachesTheTargetsAudioValueAtOnce)
{
    InstrumentRig rig;
    rig.cutoff.connectTo (&rig.host (5), 0, nullptr);
    auto* slot = rig.frame.getHostSlot (5);

    // The host's call comes from a thread of its own. Joining it before checking means the result
    // does not depend on timing.
    std::thread host ([slot] { slot->setValue (0.5f); });
    host.join();

    // The audio side plays the host's value at once; the model follows on the message thread.
    EXPECT_NEAR (rig.cutoff.getAudioValue(), 20.0 + 0.5 * 19980.0, 1e-2);
    // Called directly in place of a running message loop. It carries the pending 0.5 into the
    // model, which then reads 10010.
    rig.frame.applyPendingHostValues();
    EXPECT_NEAR (rig.cutoff.getValue(), 20.0 + 0.5 * 19980.0, 1e-6);
    rig.cutoff.removeAllConnections (nullptr);
}
