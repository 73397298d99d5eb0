// SPDX-License-Identifier: GPL-3.0-or-later
#include "LayerTestRig.h"
#include "SoundTestRig.h"

#include "fx/ChainTestElements.h"
#include "frame/PresetTestOwner.h"

#include "Tarqlib/core/ParameterListener.h"
#include "Tarqlib/core/TarqHistory.h"
#include "Tarqlib/sampler/PlayParameters.h"
#include "Tarqlib/sampler/SoundSetupTemplates.h"

#include "support/TestHelpers.h"

using namespace tarq::sampler;
using namespace tarq::test;

namespace
{
    /** Notes whether the setup was muted each time the parameter changed. */
    struct MuteWatcher : public tarq::core::ParameterListener
    {
        explicit MuteWatcher (SoundSetup& s) : setup (s)   {}

        // Reads the mute flag during the notification itself, so each entry tells the state at the
        // moment of that change and not after the whole operation.
        void parameterChanged (tarq::core::Parameter*, tarq::core::TarqHistory*) override
        {
            mutedWhenChanged.add (setup.isMuted());
        }

        SoundSetup& setup;
        juce::Array<bool> mutedWhenChanged;
    };

    // Gives each test an instrument, an empty list of layers on it and an empty folder of user
    // templates. Tests build layers from generated sounds, or save the state of an unlisted setup
    // as a template and let the list apply it. The setups returned by layer() belong to the list,
    // while those built directly on the instrument stay outside it and do not count among its
    // items.
    class SoundSetupTest : public SampleFileTest
    {
    protected:
        SoundSetupTest()
        {
            // The folder comes from a shared instance and not from the test's own folder. A file
            // left there would be offered in the next test's menu or taken as its default, so it
            // is emptied before and after.
            templatesFolder().deleteRecursively();
        }

        ~SoundSetupTest() override
        {
            templatesFolder().deleteRecursively();
        }

        static juce::File templatesFolder()
        {
            return SoundSetupTemplates::getInstance()->getUserFolder();
        }

        TobbelSound& sound (const juce::String& name)
        {
            // The name is also the file name, so two sounds of one test need different names. The
            // sound is short on purpose: tests render 2048 frames and expect its voice to have
            // ended.
            const auto file = writeFrames (fileNamed (name + ".wav"), 480, [] (int) { return 0.5f; },
                                           [] (int) { return 0.5f; }, 2, 48000.0);
            auto& made = instrument.addSound (file, TobbelSound::PlayMode::shot);
            made.setName (name, true);
            return made;
        }

        SoundSetup& layer (TobbelSound& playing)       { return instrument.addLayer (layers, playing); }

        // Restore mode 0 stands for a full state and 1 for a preset in the tests below. The child
        // is copied because the local parent owns it and takes it along on return; the setup must
        // have written at least one child.
        std::unique_ptr<juce::XmlElement> elementOf (SoundSetup& setup, int restoreMode)
        {
            juce::XmlElement parent ("parent");
            setup.addToXml (parent, restoreMode);
            return std::make_unique<juce::XmlElement> (*parent.getFirstChildElement());
        }

        /** Saves the setup's state as a template file of the user folder. */
        juce::File saveTemplate (SoundSetup& setup, const juce::String& fileName)
        {
            // The fixture's constructor deleted the folder, so it has to exist again before a
            // preset is saved into it.
            templatesFolder().createDirectory();
            const auto file = templatesFolder().getChildFile (fileName);
            EXPECT_NE (setup.getPresetList().savePreset (file), nullptr);
            return file;
        }

        /** A setup outside any list whose state makes a template: a predelay of 0.3. */
        std::unique_ptr<SoundSetup> templateSource (TobbelSound* playing)
        {
            // The predelay of 0.3 differs from the 0.0 of a plain setup, so finding it in a layer
            // proves that the template was applied. With a null sound the template carries none.
            auto setup = std::make_unique<SoundSetup> (instrument);
            setup->getPredelayParameter().setValue (0.3);
            setup->getProvider().setSound (playing, nullptr);
            return setup;
        }

        TestInstrument instrument;
        // Declared after the instrument it refers to, so it is built later and destroyed earlier.
        SoundSetups layers { instrument };
        PlayParameters pad;
    };
}

TEST_F (SoundSetupTest, ANewSetupHasItsPartsNamedAndPlaysInTheFirstGroup)
{
    auto& setup = layer (sound ("kick"));
    EXPECT_EQ (setup.getVoiceChain().getName(), "voiceFX");
    EXPECT_EQ (setup.getLayerBus().getName(), "layerFX");
    EXPECT_EQ (setup.getPredelayParameter().getName(), "predelay");
    EXPECT_EQ (setup.getVoiceGroup(), &instrument.firstGroup());
    EXPECT_EQ (setup.getLatencyCompensation(), 0);

    SoundSetup unlisted (instrument);
    EXPECT_EQ (unlisted.getVoiceGroup(), &instrument.firstGroup());    // the link takes the first group
}

TEST_F (SoundSetupTest, ThePoolHoldsVoicesForTheGroupAndFollowsItsLimit)
{
    auto& setup = layer (sound ("kick"));
    instrument.prepare (&layers);
    const int wanted = setup.getWantedVoiceCount();
    EXPECT_GE (wanted, 64);
    EXPECT_EQ (setup.getNumVoices(), wanted);

    // 200 lies above the 64 voices that are sure to be there. The pool follows the new limit
    // through the message queue, hence the pump before the check.
    instrument.firstGroup().setVoiceLimit (200);
    pumpMessages();
    EXPECT_GE (setup.getNumVoices(), 200);

    // Without a group no voices are wanted, and the pool empties at once, with no messages pumped.
    setup.getVoiceGroupClient().setItemDirect (nullptr);
    EXPECT_EQ (setup.getWantedVoiceCount(), 0);
    EXPECT_EQ (setup.getNumVoices(), 0);

    // With the link still empty, the floor alone decides the size: 0 wanted, 3 held.
    setup.setVoiceFloor (3);                           // a pad that plays this layer from its own voices
    EXPECT_EQ (setup.getNumVoices(), 3);
}

TEST_F (SoundSetupTest, TheXmlRoundTripKeepsTheLayer)
{
    auto& kick = sound ("kick");
    auto& setup = layer (kick);
    setup.setName ("low", true);
    setup.getPredelayParameter().setValue (0.25);
    setup.getProvider().getSampleStartParameter().setValue (0.125);
    // A new setup links to the first group by itself, so only a link to another group can show
    // that the XML restored it.
    auto* second = new VoiceGroup();
    second->moveToList (&instrument.groups, -1, nullptr);
    setup.getVoiceGroupClient().setItemDirect (second);

    const auto element = elementOf (setup, 0);
    EXPECT_TRUE (element->getTagName().equalsIgnoreCase ("SoundSetup"));

    // Built on the same instrument, because the links are resolved there: the restored setup must
    // find the very same group and sound objects, not equal copies.
    SoundSetup restored (instrument);
    restored.readXmlAttributes (*element, 0, nullptr);
    EXPECT_EQ (restored.getName(), "low");
    EXPECT_DOUBLE_EQ (restored.getPredelayParameter().getValue(), 0.25);
    EXPECT_DOUBLE_EQ (restored.getProvider().getSampleStartParameter().getValue(), 0.125);
    EXPECT_EQ (restored.getVoiceGroup(), second);
    EXPECT_EQ (restored.getProvider().getSound(), &kick);
}

TEST_F (SoundSetupTest, APresetKeepsTheVoiceGroupLinkAndAStateRestoresIt)
{
    auto& setup = layer (sound ("kick"));
    const auto element = elementOf (setup, 1);      // names the first group

    auto* second = new VoiceGroup();
    second->moveToList (&instrument.groups, -1, nullptr);

    // The two setups read the same element and both start in the second group, so the mode is all
    // that differs. Mode 1 leaves the existing link alone, while mode 0 follows the one in the
    // element.
    SoundSetup preset (instrument);
    preset.getVoiceGroupClient().setItemDirect (second);
    preset.readXmlAttributes (*element, 1, nullptr);
    EXPECT_EQ (preset.getVoiceGroup(), second);

    SoundSetup state (instrument);
    state.getVoiceGroupClient().setItemDirect (second);
    state.readXmlAttributes (*element, 0, nullptr);
    EXPECT_EQ (state.getVoiceGroup(), &instrument.firstGroup());
}

TEST_F (SoundSetupTest, AnOlderLayerBringsItsSourcesAndParametersInItsController)
{
    // The sources and parameters sit inside the controller here and not directly in the setup. The
    // two parameters also differ in form: the predelay has its value on its own element, the
    // sample start in a nested parameter element.
    const auto element = juce::parseXML (R"(
        <soundsetup type="soundsetup" name="old">
          <tobbelsoundcontrollerclient>
            <tobbelsoundcontroller>
              <envelopelist><envelope name="amp env"/></envelopelist>
              <lfolist><lfo name="wobble"/></lfolist>
              <predelayparameter value="0.25"/>
              <samplestartparameter><parameter name="sampleStart" value="0.5"/></samplestartparameter>
            </tobbelsoundcontroller>
          </tobbelsoundcontrollerclient>
        </soundsetup>)");
    ASSERT_NE (element, nullptr);

    SoundSetup setup (instrument);
    setup.readXmlAttributes (*element, 0, nullptr);
    EXPECT_EQ (setup.getName(), "old");
    EXPECT_DOUBLE_EQ (setup.getPredelayParameter().getValue(), 0.25);
    // The old element has no name for the predelay, so reading it must not wipe the name the setup
    // gave its parameter.
    EXPECT_EQ (setup.getPredelayParameter().getName(), "predelay");
    EXPECT_DOUBLE_EQ (setup.getProvider().getSampleStartParameter().getValue(), 0.5);
    // Envelopes and LFOs end up with the instrument, which notes their names in the order in which
    // they were restored, envelopes first.
    EXPECT_EQ (instrument.restoredSources.joinIntoString (","), "amp env,wobble");
}

TEST_F (SoundSetupTest, RenamingALayerRenamesItsOutputPort)
{
    auto& setup = layer (sound ("kick"));
    ASSERT_NE (setup.getOutputPort(), nullptr);
    setup.setName ("snare layer", true);
    EXPECT_EQ (setup.getOutputPort()->getName(), "snare layer");
}

TEST_F (SoundSetupTest, TheOutputPortBelongsToTheNodeOnlyWhileTheSetupIsInARealList)
{
    auto& setup = layer (sound ("kick"));
    auto* port = setup.getOutputPort();
    EXPECT_TRUE (instrument.node.getOutputAudioPorts().contains (port));

    tarq::core::TarqHistory history;
    history.beginNewTransaction ("remove");
    // The trash list belongs to the history, so the setup lives on there and the reference and the
    // port pointer stay usable for the checks and for the undo.
    setup.moveToList (&history.getTrashList(), -1, &history);
    EXPECT_FALSE (instrument.node.getOutputAudioPorts().contains (port));

    history.undo();
    EXPECT_TRUE (instrument.node.getOutputAudioPorts().contains (port));
}

TEST_F (SoundSetupTest, ApplyingAPresetMutesTheLayerWhileItReadsAndKeepsItsMuteFlag)
{
    auto& setup = layer (sound ("kick"));
    setup.getPredelayParameter().setValue (0.5);
    const auto preset = elementOf (setup, 1);
    // Set away from the stored 0.5 so that reading the preset really changes the value; without a
    // change the watcher would have nothing to note.
    setup.getPredelayParameter().setValue (0.0);

    MuteWatcher watcher (setup);
    setup.getPredelayParameter().addListener (&watcher);
    setup.presetChanged (&setup.getPresetList(), *preset, nullptr, 1);
    EXPECT_DOUBLE_EQ (setup.getPredelayParameter().getValue(), 0.5);
    // An empty array contains no false either, so the next check would pass without a single
    // notification. This one makes sure that there was something to look at.
    ASSERT_FALSE (watcher.mutedWhenChanged.isEmpty());
    EXPECT_FALSE (watcher.mutedWhenChanged.contains (false));
    EXPECT_FALSE (setup.isMuted());

    setup.getPredelayParameter().setValue (0.0);
    watcher.mutedWhenChanged.clear();
    // The second round starts muted: the flag must return to what it was before the preset, not
    // simply be cleared at the end.
    setup.setMuted (true);
    setup.presetChanged (&setup.getPresetList(), *preset, nullptr, 1);
    EXPECT_TRUE (setup.isMuted());
    // The parameter outlives the watcher, which is local to this test, so the watcher has to be
    // taken off before it goes out of scope.
    setup.getPredelayParameter().removeListener (&watcher);
}

TEST_F (SoundSetupTest, TrashingALayerEndsItsVoicesAndTakesOutItsEffects)
{
    auto& setup = layer (sound ("kick"));
    setup.getVoiceChain().addElement (std::make_unique<DelayingElement> (0));
    instrument.prepare (&layers);
    // The voice comes from the setup's pool but is played by the group, which is why it can still
    // sound after the pool has been emptied.
    auto* voice = instrument.firstGroup().noteOn (60, pad, setup, 1);
    ASSERT_NE (voice, nullptr);
    ASSERT_EQ (setup.getVoiceChain().getTypedItems().size(), 1);

    tarq::core::TarqHistory history;
    history.beginNewTransaction ("remove");
    setup.moveToList (&history.getTrashList(), -1, &history);

    EXPECT_EQ (setup.getNumVoices(), 0);
    EXPECT_TRUE (voice->isActive());                    // it plays to its end
    // The chain gives up its element while the layer is in the trash, although the sounding voice
    // carries on.
    EXPECT_EQ (setup.getVoiceChain().getTypedItems().size(), 0);

    // Enough frames for the short sound to finish, after which the group has no voice left.
    instrument.renderFrames (2048);
    EXPECT_EQ (instrument.firstGroup().getNumActiveVoices(), 0);

    history.undo();                                     // back in the list, it plays again
    // The undo fills the pool again without another prepare call, so a new note finds a voice.
    EXPECT_EQ (setup.getNumVoices(), setup.getWantedVoiceCount());
    EXPECT_NE (instrument.firstGroup().noteOn (60, pad, setup, 2), nullptr);
}

TEST_F (SoundSetupTest, AnEffectAddedToTheVoiceChainFadesTheSoundingVoicesAndTheNextNoteRunsIt)
{
    auto& setup = layer (sound ("kick"));
    instrument.prepare (&layers);
    auto* before = instrument.firstGroup().noteOn (60, pad, setup, 1);
    ASSERT_NE (before, nullptr);
    // Lets the first voice sound with the old, empty chain before the chain changes.
    instrument.renderFrames (64);

    // A voice's copied effects no longer match the chain: it fades instead of losing them at
    // once, from its next render on (the renewal leaves the audio thread alone).
    setup.getVoiceChain().addElement (std::make_unique<DelayingElement> (0));
    pumpMessages();
    instrument.renderFrames (1);
    EXPECT_TRUE (before->isStopping());
    // The pool is complete again while the old voice is still fading, so the next note need not
    // wait for it.
    EXPECT_EQ (setup.getNumVoices(), setup.getWantedVoiceCount());

    auto* after = dynamic_cast<tarq::sampler::dsp::LayerVoice*> (instrument.firstGroup().noteOn (61, pad, setup, 2));
    ASSERT_NE (after, nullptr);
    // The new note must get another voice than the fading one, which was made for the chain
    // without the effect.
    EXPECT_NE (after, before);
    EXPECT_FALSE (after->isStopping());

    instrument.renderFrames (2048);
    EXPECT_EQ (instrument.firstGroup().getNumActiveVoices(), 0);
}

TEST_F (SoundSetupTest, DroppingOneAudioFileGivesTheLayerANewSound)
{
    auto& kick = sound ("kick");
    auto& setup = layer (kick);
    const auto file = writeFrames (fileNamed ("snare.wav"), 480, [] (int) { return 0.25f; }, [] (int) { return 0.25f; });
    const auto text = fileNamed ("notes.txt");
    text.replaceWithText ("not audio");

    // The same valid file twice: the number of paths decides here, as that file alone is accepted
    // below.
    EXPECT_FALSE (setup.isInterestedInFiles ({ file.getFullPathName(), file.getFullPathName() }));
    // A refused drop returns false and leaves the layer's sound as it was.
    EXPECT_FALSE (setup.dropFiles ({ text.getFullPathName() }, nullptr));
    EXPECT_EQ (setup.getProvider().getSound(), &kick);

    tarq::core::TarqHistory history;
    EXPECT_TRUE (setup.isInterestedInFiles ({ file.getFullPathName() }));
    EXPECT_TRUE (setup.dropFiles ({ file.getFullPathName() }, &history));
    auto* dropped = setup.getProvider().getSound();
    ASSERT_NE (dropped, nullptr);
    EXPECT_NE (dropped, &kick);
    EXPECT_EQ (dropped->getFilePath(), file);
    // The dropped file joined the list as a second sound; the first one stays there although the
    // layer no longer plays it.
    EXPECT_EQ (instrument.sounds.getTypedItems().size(), 2);

    // One undo step brings the old link back.
    history.undo();
    EXPECT_EQ (setup.getProvider().getSound(), &kick);
}

TEST_F (SoundSetupTest, ANewLayerOfTheUserShowsTheTemplateMenuAndTakesTheChoice)
{
    auto source = templateSource (nullptr);
    saveTemplate (*source, "airy.xml");

    // The answer is scripted before the menu opens, and it is held back until
    // deliverPendingAnswers() is called.
    choices.chooseItem ("airy");
    // The setup is returned at once, while the menu is still open. The template reaches it later,
    // so it must stay alive until the answer has been delivered.
    auto made = layers.createItem (nullptr);
    auto* setup = dynamic_cast<SoundSetup*> (made.get());
    ASSERT_NE (setup, nullptr);
    ASSERT_EQ (choices.getRequests().size(), 1u);
    EXPECT_TRUE (choices.getRequests()[0].getMenuTexts().joinIntoString ("|").contains ("airy"));

    choices.deliverPendingAnswers();
    EXPECT_DOUBLE_EQ (setup->getPredelayParameter().getValue(), 0.3);

    // A dismissed menu is an answer as well: the layer keeps its predelay of 0.0 where the chosen
    // template gave 0.3.
    choices.dismissMenu();
    auto plain = layers.createItem (nullptr);
    choices.deliverPendingAnswers();
    EXPECT_DOUBLE_EQ (dynamic_cast<SoundSetup*> (plain.get())->getPredelayParameter().getValue(), 0.0);
    EXPECT_TRUE (choices.getProblems().isEmpty()) << choices.getProblems().joinIntoString ("\n");
}

TEST_F (SoundSetupTest, TheDefaultTemplateIsTheUsersDefaultAndFilesOfOtherTypesAreNeverOffered)
{
    auto* templates = SoundSetupTemplates::getInstance();
    const auto factory = templates->getFactoryFolder();
    const auto user = templatesFolder();
    // The fixture empties only the user folder, so the factory folder is emptied here and again at
    // the end of the test.
    factory.deleteRecursively();

    EXPECT_EQ (templates->loadDefaultTemplate(), nullptr);

    // With no user template, the factory file serves as the default though it is not called
    // "default".
    writePresetFile (factory.getChildFile ("b.xml"), "SoundSetup", "b", "factory b");
    auto onlyFactory = templates->loadDefaultTemplate();
    ASSERT_NE (onlyFactory, nullptr);
    EXPECT_EQ (onlyFactory->getStringAttribute ("value"), "factory b");

    // The tag is in lower case here and in mixed case elsewhere: the type of a template is
    // compared without regard to case.
    writePresetFile (user.getChildFile ("a.xml"), "soundsetup", "a", "user a");
    // The file name makes it the default, not the preset's own name "d", under which the menu
    // lists it. It wins over "a.xml" beside it and over the factory file.
    writePresetFile (user.getChildFile ("default.xml"), "SoundSetup", "d", "user default");
    writePresetFile (user.getChildFile ("pad.xml"), "Pad", "some pad", "a pad");
    auto chosenDefault = templates->loadDefaultTemplate();
    ASSERT_NE (chosenDefault, nullptr);
    EXPECT_EQ (chosenDefault->getStringAttribute ("value"), "user default");

    // Kept apart from the picked preset, because a null preset alone could not tell a callback
    // that never ran from one that ran without a choice.
    bool answered = false;
    std::unique_ptr<tarq::frame::Preset> picked;
    choices.chooseItem ("a");
    templates->chooseTemplate ([&] (std::unique_ptr<tarq::frame::Preset> p) { answered = true; picked = std::move (p); });
    choices.deliverPendingAnswers();

    ASSERT_TRUE (answered);
    ASSERT_NE (picked, nullptr);
    EXPECT_EQ (picked->getStringAttribute ("value"), "user a");
    ASSERT_EQ (choices.getRequests().size(), 1u);
    juce::StringArray offered;

    // A menu text holds the path to its item, with " > " between the levels. Only the last part is
    // kept, and a text without the separator stays whole.
    for (const auto& text : choices.getRequests()[0].getMenuTexts())
        offered.add (text.fromLastOccurrenceOf (" > ", false, false));

    EXPECT_TRUE (offered.contains ("b")) << offered.joinIntoString ("|");
    EXPECT_TRUE (offered.contains ("d")) << offered.joinIntoString ("|");
    EXPECT_FALSE (offered.contains ("some pad")) << offered.joinIntoString ("|");

    factory.deleteRecursively();
    EXPECT_TRUE (choices.getProblems().isEmpty()) << choices.getProblems().joinIntoString ("\n");
}

TEST_F (SoundSetupTest, AddedSoundsBecomeLayersWithTheDefaultTemplateLastSoundFirst)
{
    auto source = templateSource (nullptr);        // a template without a sound
    saveTemplate (*source, "default.xml");

    auto& a = sound ("a");
    auto& b = sound ("b");
    auto& c = sound ("c");
    // The last argument says whether to ask for a template. With false the default one is applied
    // at once, so the layers are complete when the call returns.
    layers.addSoundsAsLayers ({ &a, &b, &c }, nullptr, false);

    ASSERT_EQ (layers.getTypedItems().size(), 3);
    EXPECT_TRUE (choices.getRequests().empty());
    // The sounds go in as a, b, c and the layers stand in reverse, so the item at index 2 plays
    // the first sound.
    const juce::StringArray expected { "c", "b", "a" };

    for (int i = 0; i < 3; ++i)
    {
        auto* setup = layers.getTypedItem (i);
        EXPECT_EQ (setup->getName(), expected[i]);
        EXPECT_DOUBLE_EQ (setup->getPredelayParameter().getValue(), 0.3);
        ASSERT_NE (setup->getProvider().getSound(), nullptr);
        EXPECT_EQ (setup->getProvider().getSound()->getName(), expected[i]);   // its own sound, untouched
        // Every layer made by one call is selected, not just the last.
        EXPECT_TRUE (layers.getSelection().isSelected (setup));
        ASSERT_NE (setup->getPresetList().getCurrentPreset(), nullptr);                // the layer's preset now
        EXPECT_TRUE (setup->getPresetList().getCurrentPreset()->getFile().endsWith ("default.xml"));
        EXPECT_FALSE (setup->isMuted());
    }

    EXPECT_EQ (layers.getTypedItem (2)->getProvider().getSound(), &a);
    EXPECT_EQ (instrument.sounds.getTypedItems().size(), 3);
}

TEST_F (SoundSetupTest, ATemplateWithASoundGivesEachLayerASoundOfItsOwn)
{
    auto& shared = sound ("template sound");
    // The template's sound loops and the added one is a shot, so the mode of the resulting sound
    // shows which of the two it came from.
    shared.getModeParameter().setValue ((double) TobbelSound::PlayMode::loop);
    auto source = templateSource (&shared);
    saveTemplate (*source, "default.xml");
    // From here on the template exists only as a file; no live setup can lend its state to the new
    // layer.
    source.reset();

    auto& a = sound ("a");
    a.getModeParameter().setValue ((double) TobbelSound::PlayMode::shot);
    layers.addSoundsAsLayers ({ &a }, nullptr, false);

    ASSERT_EQ (layers.getTypedItems().size(), 1);
    auto* own = layers.getTypedItem (0)->getProvider().getSound();
    ASSERT_NE (own, nullptr);
    // The layer plays a third sound: name and file come from the added one, the play mode from the
    // template's. Neither of the two may be altered by this, as the mode checks at the end
    // confirm.
    EXPECT_NE (own, &a);
    EXPECT_NE (own, &shared);
    EXPECT_EQ (own->getName(), "a");
    EXPECT_EQ (own->getFilePath(), a.getFilePath());
    EXPECT_EQ ((int) own->getModeParameter().getValue(), (int) TobbelSound::PlayMode::loop);
    EXPECT_EQ ((int) a.getModeParameter().getValue(), (int) TobbelSound::PlayMode::shot);
    EXPECT_EQ ((int) shared.getModeParameter().getValue(), (int) TobbelSound::PlayMode::loop);
}

TEST_F (SoundSetupTest, ChoosingTheTemplateAsksOnceForAllAddedSounds)
{
    auto source = templateSource (nullptr);
    saveTemplate (*source, "default.xml");
    saveTemplate (*source, "other.xml");

    auto& a = sound ("a");
    auto& b = sound ("b");
    auto& c = sound ("c");
    choices.chooseItem ("other");
    layers.addSoundsAsLayers ({ &a, &b, &c }, nullptr, true);
    // The sounds passed in are used only when the answer arrives, so they have to live until then.
    EXPECT_EQ (layers.getTypedItems().size(), 0);       // the layers wait for the answer

    choices.deliverPendingAnswers();
    // One request for three sounds, and its answer serves all three layers.
    EXPECT_EQ (choices.getRequests().size(), 1u);
    ASSERT_EQ (layers.getTypedItems().size(), 3);

    for (auto* setup : layers.getTypedItems())
        EXPECT_DOUBLE_EQ (setup->getPredelayParameter().getValue(), 0.3);

    EXPECT_TRUE (choices.getProblems().isEmpty()) << choices.getProblems().joinIntoString ("\n");
}

TEST_F (SoundSetupTest, WithoutAnyTemplateNoMenuIsShownAndTheLayerKeepsItsDefaults)
{
    // Asked for or not, a menu without templates would offer nothing: the layer comes at once.
    auto& a = sound ("a");
    // Both calls name the same sound, and each makes a layer: layers may share a sound.
    layers.addSoundsAsLayers ({ &a }, nullptr, false);
    layers.addSoundsAsLayers ({ &a }, nullptr, true);
    choices.deliverPendingAnswers();

    EXPECT_TRUE (choices.getRequests().empty());
    ASSERT_EQ (layers.getTypedItems().size(), 2);

    // The layer added last is the only one selected.
    EXPECT_EQ (layers.getSelection().getNumSelected(), 1);
    // The second call replaced the selection of the first, whereas layers added in a single call
    // are selected together.
    EXPECT_TRUE (layers.getSelection().isSelected (layers.getTypedItem (1)));
    EXPECT_DOUBLE_EQ (layers.getTypedItem (0)->getPredelayParameter().getValue(), 0.0);
    EXPECT_EQ (layers.getTypedItem (0)->getProvider().getSound(), &a);
}

TEST_F (SoundSetupTest, SoundsForFilesJoinTheSoundListLastFileFirst)
{
    const auto one = writeFrames (fileNamed ("one.wav"), 100, [] (int) { return 0.1f; }, [] (int) { return 0.1f; });
    const auto two = writeFrames (fileNamed ("two.wav"), 100, [] (int) { return 0.2f; }, [] (int) { return 0.2f; });
    const auto made = SoundSetups::createSoundsForFiles ({ one.getFullPathName(), two.getFullPathName() },
                                                         instrument.sounds, nullptr);
    ASSERT_EQ (made.size(), 2);
    // Given one and two, the result starts with two, and the sound list takes the same order, so
    // index 0 means the same sound in both.
    EXPECT_EQ (made[0]->getFilePath(), two);
    EXPECT_EQ (made[1]->getFilePath(), one);
    EXPECT_EQ (instrument.sounds.getTypedItem (0), made[0]);
}

TEST_F (SoundSetupTest, LatencyCompensationLinesLayersUpWithTheSlowestChain)
{
    auto& slow = layer (sound ("slow"));
    auto& fast = layer (sound ("fast"));
    // Only this layer's bus delays, by 64 frames, which makes it the slowest chain of the list.
    slow.getLayerBus().addElement (std::make_unique<DelayingElement> (64));
    instrument.prepare (&layers);

    EXPECT_EQ (layers.getMaxLayerLatency(), 64);
    // Each layer gets the difference to the maximum: 64 - 64 = 0 for the slow one and 64 - 0 = 64
    // for the fast one.
    layers.setLatencyCompensation (64, 0);
    EXPECT_EQ (slow.getLatencyCompensation(), 0);
    EXPECT_EQ (fast.getLatencyCompensation(), 64);

    // The compensation joins every new voice's predelay.
    auto* voice = instrument.firstGroup().noteOn (60, pad, fast, 1);
    ASSERT_NE (voice, nullptr);
    // The fast layer's own predelay is zero, so the total is the compensation alone: 0 + 64.
    EXPECT_EQ (voice->predelayTotal, 64);

    // A list without layers reports 0.
    SoundSetups none (instrument);
    EXPECT_EQ (none.getMaxLayerLatency(), 0);
}

TEST_F (SoundSetupTest, MutingALayerRecomputesTheInstrumentsLatency)
{
    auto& setup = layer (sound ("kick"));
    const int before = instrument.latencyChanges;
    setup.setMuted (true);
    // Compared with a count taken just before, since making the layer may already have raised it;
    // how often one change counts is left open.
    EXPECT_GT (instrument.latencyChanges, before);

    // A fresh count, so that the change of the predelay is measured apart from the muting.
    const int afterMute = instrument.latencyChanges;
    setup.getPredelayParameter().setValue (0.2);
    EXPECT_GT (instrument.latencyChanges, afterMute);
}

TEST_F (SoundSetupTest, TheListRelaysEveryChangeOfItsLayers)
{
    auto& setup = layer (sound ("kick"));
    ChangeCounter counter (layers.getChangeTransporter());
    // Adding the layer may have queued changes of its own. They are delivered and the counter is
    // reset, so that only the message sent below can be counted.
    pumpMessages();
    counter.count = 0;

    setup.sendChangeMessage();
    EXPECT_GE (counter.pumpAndCount(), 1);
}
