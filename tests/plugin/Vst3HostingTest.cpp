// SPDX-License-Identifier: GPL-3.0-or-later
// Loads the built VST3 module as a host would, through JUCE's own VST3 hosting.

#include "support/HeapGrowth.h"
#include "support/HostileDocuments.h"
#include "support/TestHelpers.h"
#include "support/TestHost.h"
#include "support/RealInput.h"
#include "support/SyntheticInput.h"
#include "frame/PresetTestOwner.h"
#include "Tarqlib/gui/TarqFrameGUI.h"
#include "Tarqlib/editors/BusGUI.h"
#include "Tarqlib/editors/MultiFXChainElemtGUI.h"
#include "Tarqlib/eqgui/EQBandGraphDotPane.h"
#include "Tarqlib/eqgui/EQScenesGUI.h"
#include "../vrom/InstrumentTestRig.h"

#include "plugin/FreshInstallation.h"
#include "plugin/GeneratedLibrary.h"
#include "plugin/DeliverableScenarios.h"
#include "plugin/MixerState.h"
#include "plugin/ModulatedChainState.h"
#include "plugin/EQState.h"
#include "plugin/EQEditorRun.h"
#include "plugin/GridSettingsRun.h"
#include "plugin/KitWithTwoLayers.h"
#include "plugin/SoundEditorRun.h"
#include "plugin/SourceEditorScenarios.h"
#include "plugin/SourceEditorsState.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <pluginterfaces/base/ibstream.h>
#include <pluginterfaces/vst/ivstcomponent.h>

#include <gtest/gtest.h>

#include <cmath>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#undef KeyPress     // an X event type, and the name of JUCE's key class

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>
#include <X11/extensions/XTest.h>

namespace
{
    /** Sends the process's error output to a file while it lives, so that a test can read what
        the plug-in reported (its framework copy reports failed assertions there). */
    class CapturedErrorOutput
    {
    public:
        CapturedErrorOutput()
        {
            std::fflush (stderr);
            saved = dup (STDERR_FILENO);
            const auto fd = open (file.getFile().getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2 (fd, STDERR_FILENO);
            close (fd);
        }

        ~CapturedErrorOutput()  { restore(); }

        /** Puts the error output back and answers what was written meanwhile. */
        juce::String finish()
        {
            restore();
            return file.getFile().loadFileAsString();
        }

    private:
        void restore()
        {
            if (saved < 0)
                return;

            std::fflush (stderr);
            dup2 (saved, STDERR_FILENO);
            close (saved);
            saved = -1;
        }

        juce::TemporaryFile file;
        int saved = -1;
    };

    /** The bundle folder of the module file (Vrom.vst3/Contents/<arch>/Vrom.so). */
    juce::File getBundle()
    {
        return juce::File (TARQ_VST3_MODULE_FILE).getParentDirectory().getParentDirectory().getParentDirectory();
    }

    std::unique_ptr<juce::PluginDescription> describeModule (juce::VST3PluginFormat& format,
                                                             const juce::File& bundle = getBundle())
    {
        juce::OwnedArray<juce::PluginDescription> found;
        format.findAllTypesForFile (found, bundle.getFullPathName());

        if (found.size() != 1)
            return nullptr;

        return std::make_unique<juce::PluginDescription> (*found[0]);
    }

    /** The plug-in's own state element inside the state that the host keeps for it. */
    std::unique_ptr<juce::XmlElement> pluginStateElement (juce::AudioPluginInstance& instance)
    {
        juce::MemoryBlock hostState;
        instance.getStateInformation (hostState);

        auto wrapper = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());

        if (wrapper == nullptr)
            return nullptr;

        auto* component = wrapper->getChildByName ("IComponent");

        if (component == nullptr)
            return nullptr;

        juce::MemoryBlock componentState;

        if (! componentState.fromBase64Encoding (component->getAllSubText()))
            return nullptr;

        return juce::AudioProcessor::getXmlFromBinary (componentState.getData(), (int) componentState.getSize());
    }

    /** The instance's state once it holds what the real events sent meanwhile must bring, as they
        come back through the display and the message loop turns (up to half a minute), or its
        last state. */
    std::unique_ptr<juce::XmlElement> stateOnce (juce::AudioPluginInstance& instance,
                                                 const std::function<bool (const juce::XmlElement&)>& holds)
    {
        const auto deadline = juce::Time::getMillisecondCounter() + 30000;
        auto state = pluginStateElement (instance);

        while ((state == nullptr || ! holds (*state)) && juce::Time::getMillisecondCounter() < deadline)
        {
            tarq::test::pumpMessages (50);
            state = pluginStateElement (instance);
        }

        return state;
    }

    /** Turns the message loop until the editor's picture on the screen is the same at two looks
        in a row and it has taken in and painted what the real events sent meanwhile brought (up
        to half a minute). */
    void letTheEditorSettle (juce::Component& editor)
    {
        const auto deadline = juce::Time::getMillisecondCounter() + 30000;
        tarq::test::pumpMessages (50);
        auto picture = tarq::test::captureScreen (editor.getScreenBounds());
        int sameLooks = 0;

        while (sameLooks < 2 && juce::Time::getMillisecondCounter() < deadline)
        {
            tarq::test::pumpMessages (100);
            auto next = tarq::test::captureScreen (editor.getScreenBounds());
            sameLooks = tarq::test::differingFraction (picture, next) == 0.0 ? sameLooks + 1 : 0;
            picture = next;
        }
    }

    /** The host's state with the plug-in's own state element replaced. */
    juce::MemoryBlock withPluginState (juce::AudioPluginInstance& instance, const juce::XmlElement& pluginState)
    {
        juce::MemoryBlock hostState;
        instance.getStateInformation (hostState);
        auto wrapper = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());

        juce::MemoryBlock componentState;
        juce::AudioProcessor::copyXmlToBinary (pluginState, componentState);
        auto* component = wrapper->getChildByName ("IComponent");
        component->deleteAllTextElements();
        component->addTextElement (componentState.toBase64Encoding());

        juce::MemoryBlock result;
        juce::AudioProcessor::copyXmlToBinary (*wrapper, result);
        return result;
    }

    /** A new instance of the module at the rate and 512 frames, with the plug-in's defaults;
        null (with the reason) when the module did not load. */
    std::unique_ptr<juce::AudioPluginInstance> freshInstance (juce::VST3PluginFormat& format, juce::String& error,
                                                              double rate = 44100.0, const juce::File& bundle = getBundle())
    {
        auto description = describeModule (format, bundle);

        if (description == nullptr)
        {
            error = "the module describes no plug-in";
            return nullptr;
        }

        return format.createInstanceFromDescription (*description, rate, 512, error);
    }

    /** A new instance of the module at 44.1 kHz and 512 frames that has restored the plug-in
        state, its messages delivered; null (with the reason) when the module did not load. */
    std::unique_ptr<juce::AudioPluginInstance> instanceWithState (juce::VST3PluginFormat& format, const juce::XmlElement& pluginState,
                                                                  juce::String& error)
    {
        auto instance = freshInstance (format, error);

        if (instance == nullptr)
            return nullptr;

        const auto hostState = withPluginState (*instance, pluginState);
        instance->setStateInformation (hostState.getData(), (int) hostState.getSize());
        tarq::test::pumpMessages (100);
        return instance;
    }

    /** What the error output received, less the hosting side's own notes (juce_VST3PluginFormat.cpp
        reports where a plug-in without an editor asks the host from its own message thread). */
    juce::String pluginReports (CapturedErrorOutput& errors)
    {
        juce::StringArray reported;
        reported.addLines (errors.finish());
        reported.removeEmptyStrings();

        for (int i = reported.size(); --i >= 0;)
            if (reported[i].contains ("juce_VST3PluginFormat.cpp"))
                reported.remove (i);

        return reported.joinIntoString ("\n");
    }

    /** Expects that the plug-in's framework copy reported no failed check, no leaked object and
        no sanitiser error. */
    void expectNothingReported (const juce::String& reported)
    {
        EXPECT_FALSE (reported.contains ("JUCE Assertion failure")) << reported;
        EXPECT_FALSE (reported.contains ("Leaked objects")) << reported;
        EXPECT_FALSE (reported.contains ("ERROR: AddressSanitizer")) << reported;
    }

    /** The host's window on the test display (by default at (40, 40), 1300 x 800), holding the
        plug-in's editor at its top left, shown, with the messages of its opening delivered for
        a while. */
    struct HostWindow : public juce::Component
    {
        explicit HostWindow (juce::AudioProcessorEditor& editor, juce::Rectangle<int> area = { 40, 40, 1300, 800 },
                             int settleMs = 300)
        {
            setBounds (area);
            addToDesktop (juce::ComponentPeer::windowIsTemporary);
            setVisible (true);
            addAndMakeVisible (editor);
            tarq::test::pumpMessages (settleMs);
        }
    };

    /** The bytes of a state as a host hands them to the plug-in's component: a stream that
        tells its size, so that the plug-in's framework reads it in one piece. Lives on the stack. */
    class HostStateStream : public Steinberg::IBStream,
                            public Steinberg::ISizeableStream
    {
    public:
        explicit HostStateStream (const juce::MemoryBlock& stateBytes) : bytes (stateBytes) {}
        virtual ~HostStateStream() = default;

        Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** object) override
        {
            using Steinberg::FUnknownPrivate::iidEqual;

            if (iidEqual (iid, Steinberg::FUnknown::iid) || iidEqual (iid, Steinberg::IBStream::iid))
                *object = static_cast<Steinberg::IBStream*> (this);
            else if (iidEqual (iid, Steinberg::ISizeableStream::iid))
                *object = static_cast<Steinberg::ISizeableStream*> (this);
            else
                return (*object = nullptr, Steinberg::kNoInterface);

            addRef();
            return Steinberg::kResultOk;
        }

        Steinberg::uint32 PLUGIN_API addRef() override      { return (Steinberg::uint32) ++references; }
        Steinberg::uint32 PLUGIN_API release() override     { return (Steinberg::uint32) --references; }

        Steinberg::tresult PLUGIN_API read (void* buffer, Steinberg::int32 numBytes, Steinberg::int32* numBytesRead) override
        {
            const auto n = (Steinberg::int32) juce::jlimit ((juce::int64) 0, (juce::int64) numBytes, (juce::int64) bytes.getSize() - position);
            std::memcpy (buffer, juce::addBytesToPointer (bytes.getData(), position), (size_t) n);
            position += n;

            if (numBytesRead != nullptr)
                *numBytesRead = n;

            return Steinberg::kResultOk;
        }

        Steinberg::tresult PLUGIN_API write (void*, Steinberg::int32, Steinberg::int32*) override   { return Steinberg::kNotImplemented; }

        Steinberg::tresult PLUGIN_API seek (Steinberg::int64 pos, Steinberg::int32 mode, Steinberg::int64* result) override
        {
            const auto base = mode == kIBSeekSet ? 0 : mode == kIBSeekCur ? position : (juce::int64) bytes.getSize();
            position = juce::jlimit ((juce::int64) 0, (juce::int64) bytes.getSize(), base + pos);

            if (result != nullptr)
                *result = position;

            return Steinberg::kResultTrue;
        }

        Steinberg::tresult PLUGIN_API tell (Steinberg::int64* pos) override
        {
            if (pos != nullptr)
                *pos = position;

            return Steinberg::kResultTrue;
        }

        Steinberg::tresult PLUGIN_API getStreamSize (Steinberg::int64& size) override    { size = (Steinberg::int64) bytes.getSize(); return Steinberg::kResultOk; }
        Steinberg::tresult PLUGIN_API setStreamSize (Steinberg::int64) override          { return Steinberg::kNotImplemented; }

    private:
        const juce::MemoryBlock& bytes;
        juce::int64 position = 0;
        int references = 1;
    };

    /** Whether a note on 60 sounds from the instance (prepared at 44.1 kHz and 512 frames). */
    bool playsNote60 (juce::AudioPluginInstance& instance)
    {
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        float loudest = 0.0f;

        for (int block = 0; block < 4; ++block)
        {
            buffer.clear();
            midi.clear();

            if (block == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);

            instance.processBlock (buffer, midi);
            loudest = juce::jmax (loudest, buffer.getMagnitude (0, 0, 512));
        }

        buffer.clear();
        midi.clear();
        midi.addEvent (juce::MidiMessage::allSoundOff (1), 0);
        instance.processBlock (buffer, midi);
        return loudest > 0.1f;
    }

    /** Waits until the plug-in's state says "bypassed" as expected (the plug-in applies host
        values on its own message thread). */
    bool waitForBypassed (juce::AudioPluginInstance& instance, bool expected)
    {
        for (int attempt = 0; attempt < 100; ++attempt)
        {
            if (auto state = pluginStateElement (instance))
                if (state->getBoolAttribute ("bypassed") == expected)
                    return true;

            tarq::test::pumpMessages (20);
        }

        return false;
    }
}

TEST (Vst3Hosting, TheModuleLoadsPlaysSavesAndRestoresAsInAHost)
{
    ASSERT_TRUE (juce::File (TARQ_VST3_MODULE_FILE).existsAsFile()) << TARQ_VST3_MODULE_FILE;
    CapturedErrorOutput errors;

    juce::VST3PluginFormat format;
    auto description = describeModule (format);
    ASSERT_NE (description, nullptr);
    EXPECT_EQ (description->name, "Vrom");
    EXPECT_EQ (description->pluginFormatName, "VST3");
    EXPECT_EQ (description->manufacturerName, "Tarq");
    EXPECT_TRUE (description->isInstrument);
    EXPECT_TRUE (description->category.contains ("Instrument"));
    EXPECT_TRUE (description->category.contains ("Synth"));

    juce::String error;
    auto instance = format.createInstanceFromDescription (*description, 44100.0, 512, error);
    ASSERT_NE (instance, nullptr) << error;
    EXPECT_EQ (instance->getName(), "Vrom");
    EXPECT_TRUE (instance->acceptsMidi());
    EXPECT_EQ (instance->getTotalNumInputChannels(), 2);
    EXPECT_EQ (instance->getTotalNumOutputChannels(), 2);

    // A state that holds one pad on note 60 with a sample layer, as a saved project brings it.
    const auto sample = vrom::test::writeStepWav ("vst3 step.wav", 44100.0, 44100, 0.5f);
    {
        vrom::test::Instrument maker;
        maker.pad (0).setKey (60);
        maker.addLayer (maker.pad (0), sample);
        auto padState = maker.frame.createStateXml();
        ASSERT_NE (padState, nullptr);
        const auto hostState = withPluginState (*instance, *padState);
        instance->setStateInformation (hostState.getData(), (int) hostState.getSize());
        tarq::test::pumpMessages (100);
    }

    for (double rate : { 44100.0, 96000.0 })
    {
        for (int block : { 1, 7, 64, 512, 4096 })
        {
            SCOPED_TRACE (juce::String (rate) + " Hz, " + juce::String (block) + " frames");
            instance->setRateAndBufferSizeDetails (rate, block);
            instance->prepareToPlay (rate, block);
            EXPECT_EQ (instance->getLatencySamples(), 0);

            // The note at frame 5000 of the stream: silence before it, the sample from it on.
            constexpr int noteAt = 1000, total = 4096;
            juce::AudioBuffer<float> buffer (2, block);
            juce::MidiBuffer midi;
            std::vector<float> left;

            for (int done = 0; done < total; done += block)
            {
                buffer.clear();
                midi.clear();

                if (noteAt >= done && noteAt < done + block)
                    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), noteAt - done);

                instance->processBlock (buffer, midi);
                left.insert (left.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + block);
            }

            EXPECT_TRUE (vrom::test::silentBetween (left, 0, noteAt));
            EXPECT_EQ (vrom::test::firstNonZero (left), noteAt);
            EXPECT_GT (std::abs (left[(size_t) noteAt + 2000]), 0.1f);

            // Released at once: nothing keeps sounding into the next setting.
            midi.clear();
            midi.addEvent (juce::MidiMessage::allSoundOff (1), 0);
            buffer.clear();
            instance->processBlock (buffer, midi);
            instance->releaseResources();
        }
    }

    // Bypass through the host's bypass parameter, seen in the plug-in's own state.
    auto* bypass = instance->getBypassParameter();
    ASSERT_NE (bypass, nullptr);
    bypass->setValueNotifyingHost (1.0f);
    EXPECT_TRUE (waitForBypassed (*instance, true));
    bypass->setValueNotifyingHost (0.0f);
    EXPECT_TRUE (waitForBypassed (*instance, false));
    bypass->setValueNotifyingHost (1.0f);
    ASSERT_TRUE (waitForBypassed (*instance, true));

    auto state = pluginStateElement (*instance);
    ASSERT_NE (state, nullptr);
    EXPECT_EQ (state->getTagName(), "Vrom");
    EXPECT_EQ (state->getFirstChildElement()->getTagName(), "KEYMAPPINGS");

    juce::MemoryBlock hostState;
    instance->getStateInformation (hostState);

    auto second = format.createInstanceFromDescription (*description, 44100.0, 512, error);
    ASSERT_NE (second, nullptr) << error;
    ASSERT_NE (pluginStateElement (*second)->getStringAttribute ("instanceid"), state->getStringAttribute ("instanceid"));

    second->setStateInformation (hostState.getData(), (int) hostState.getSize());
    auto restored = pluginStateElement (*second);
    ASSERT_NE (restored, nullptr);
    EXPECT_EQ (restored->getStringAttribute ("instanceid"), state->getStringAttribute ("instanceid"));
    EXPECT_TRUE (restored->getBoolAttribute ("bypassed"));
    EXPECT_EQ (second->getBypassParameter()->getValue(), 1.0f);

    second.reset();
    instance.reset();

    // The plug-in was built, restored and deleted on the host's thread without tripping any of
    // its framework's checks (listeners changed off the message thread, for one).
    const auto reported = errors.finish();
    expectNothingReported (reported);
}

TEST (Vst3Hosting, AHostileStateIsRefusedAtOnceAndTheInstanceKeepsItsStateAndPlays)
{
    ASSERT_TRUE (juce::File (TARQ_VST3_MODULE_FILE).existsAsFile()) << TARQ_VST3_MODULE_FILE;
    CapturedErrorOutput errors;

    std::unique_ptr<juce::XmlElement> padState;
    {
        vrom::test::Instrument maker;
        maker.pad (0).setKey (60);
        maker.addLayer (maker.pad (0), vrom::test::writeStepWav ("vst3 hostile step.wav", 44100.0, 44100, 0.5f));
        padState = maker.frame.createStateXml();
        ASSERT_NE (padState, nullptr);
    }

    juce::VST3PluginFormat format;
    juce::String error;
    auto instance = instanceWithState (format, *padState, error);
    ASSERT_NE (instance, nullptr) << error;
    instance->setRateAndBufferSizeDetails (44100.0, 512);
    instance->prepareToPlay (44100.0, 512);
    ASSERT_TRUE (playsNote60 (*instance));

    // The host hands the bytes to the plug-in's component, as it does when it opens a project.
    auto* component = static_cast<Steinberg::Vst::IComponent*> (instance->getPlatformSpecificData());
    ASSERT_NE (component, nullptr);
    const auto before = pluginStateElement (*instance)->toString();

    for (auto document : tarq::test::allHostile)
    {
        SCOPED_TRACE (tarq::test::getName (document));
        const auto bytes = tarq::test::makeHostileState (document, *padState);
        juce::int64 peak = 0;

        {
            HostStateStream stream (bytes);
            const tarq::test::ScopedHeapGrowth growth;
            EXPECT_EQ (component->setState (&stream), Steinberg::kResultTrue);
            peak = growth.getPeakBytes();
        }

        // The plug-in's framework copies the bytes once; reading and refusing them adds a few MB
        // at most.
        EXPECT_LT (peak, (juce::int64) bytes.getSize() + (8 << 20));
        tarq::test::pumpMessages (50);
        EXPECT_EQ (pluginStateElement (*instance)->toString(), before);
        EXPECT_TRUE (playsNote60 (*instance));
    }

    instance->releaseResources();
    instance.reset();

    // The plug-in tells the host's log of every refusal (and shows it to the user).
    const auto reported = pluginReports (errors);

    for (auto document : tarq::test::allHostile)
        EXPECT_TRUE (reported.contains ("Vrom: could not read: the host's state ("
                                        + tarq::test::getRefusal (document, true, *padState) + ")"))
            << tarq::test::getName (document) << "\n" << reported;

    expectNothingReported (reported);
}

TEST (Vst3Hosting, TheHostIsToldTheLatencyWhereANoteComesOut)
{
    ASSERT_TRUE (juce::File (TARQ_VST3_MODULE_FILE).existsAsFile()) << TARQ_VST3_MODULE_FILE;
    CapturedErrorOutput errors;

    juce::VST3PluginFormat format;
    juce::String error;
    auto instance = freshInstance (format, error, 48000.0);
    ASSERT_NE (instance, nullptr) << error;

    // Pad 60 sounds through a linear-phase effect (48 frames), pad 62 is brought forward by a
    // predelay of -0.05 (0.0025 s, 120 frames): the host is told both, and a note on 60 comes
    // out exactly that late. Without the effect it is the look-ahead alone.
    const auto sample = vrom::test::writeStepWav ("vst3 latency.wav", 48000.0, 48000, 0.5f);

    for (bool withEffect : { true, false })
    {
        SCOPED_TRACE (withEffect ? "with the effect" : "without the effect");
        vrom::test::Instrument maker (48000.0, 512);
        maker.pad (0).setKey (60);
        maker.addLayer (maker.pad (0), sample);
        maker.pad (1).setKey (62);
        maker.addLayer (maker.pad (1), sample);
        maker.pad (1).getPlayParameters().getPredelay().setValue (-0.05);

        if (withEffect)
            maker.pad (0).getBus().addElement (vrom::test::makeLinearPhaseAmp());

        auto padState = maker.frame.createStateXml();
        ASSERT_NE (padState, nullptr);
        const auto hostState = withPluginState (*instance, *padState);
        instance->setStateInformation (hostState.getData(), (int) hostState.getSize());
        tarq::test::pumpMessages (100);

        instance->setRateAndBufferSizeDetails (48000.0, 512);
        instance->prepareToPlay (48000.0, 512);

        // The plug-in tells the host of a new latency from its message thread.
        tarq::test::pumpMessages (100);
        const auto latency = instance->getLatencySamples();
        EXPECT_EQ (latency, withEffect ? 120 + 48 : 120);

        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        std::vector<float> left;

        for (int block = 0; block < 8; ++block)
        {
            buffer.clear();
            midi.clear();

            if (block == 1)
                midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 10);

            instance->processBlock (buffer, midi);
            left.insert (left.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + 512);
        }

        EXPECT_EQ (vrom::test::halfRise (left), 512 + 10 + latency);
        instance->releaseResources();
    }

    instance.reset();

    // Without an editor the plug-in has no access to the host's run loop, so its framework asks
    // the host to pick up the new latency from the plug-in's own message thread; the hosting
    // side notes that (and copes). Every other report would be the plug-in's.
    const auto reported = pluginReports (errors);
    expectNothingReported (reported);
}

TEST (Vst3Hosting, AChainModulatedFromEverySourceKindSurvivesTheEditor)
{
    ASSERT_TRUE (juce::File (TARQ_VST3_MODULE_FILE).existsAsFile()) << TARQ_VST3_MODULE_FILE;
    const auto sources = tarq::test::sourcesOfEveryKind();
    auto stored = tarq::test::stateWithModulatedChain (sources);
    ASSERT_NE (stored, nullptr);
    ASSERT_EQ (tarq::test::countStoredConnections (*stored, sources), (int) sources.size());

    CapturedErrorOutput errors;
    juce::VST3PluginFormat format;
    juce::String error;
    auto instance = instanceWithState (format, *stored, error);
    ASSERT_NE (instance, nullptr) << error;

    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        editor->addToDesktop (0);
        editor->setVisible (true);
        tarq::test::pumpMessages (100);
        editor->setSize (editor->getWidth() + 120, editor->getHeight() + 80);
        tarq::test::pumpMessages (100);
        editor->removeFromDesktop();
    }

    tarq::test::pumpMessages (50);

    // None of the sources exists in this product: every connection waits for its source and is
    // written back as it was read.
    auto saved = pluginStateElement (*instance);
    ASSERT_NE (saved, nullptr);
    EXPECT_EQ (tarq::test::countStoredConnections (*saved, sources), (int) sources.size());

    instance.reset();
    tarq::test::pumpMessages (50);

    const auto reported = pluginReports (errors);
    expectNothingReported (reported);
}

namespace
{
    /** Expects the factory kit from a fresh instance: notes 36 to 51 sound, the notes beside
        them do not. */
    void expectTheFactoryKitPlays (juce::AudioPluginInstance& instance)
    {
        instance.setRateAndBufferSizeDetails (44100.0, 512);
        instance.prepareToPlay (44100.0, 512);

        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;

        for (int note = 35; note <= 52; ++note)
        {
            SCOPED_TRACE (note);
            midi.clear();
            midi.addEvent (juce::MidiMessage::allSoundOff (1), 0);
            buffer.clear();
            instance.processBlock (buffer, midi);

            // The stopped sounds fade out before the note.
            for (int i = 0; i < 4; ++i)
            {
                midi.clear();
                buffer.clear();
                instance.processBlock (buffer, midi);
            }

            float peak = 0.0f;

            for (int block = 0; block < 4; ++block)
            {
                midi.clear();

                if (block == 0)
                    midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);

                buffer.clear();
                instance.processBlock (buffer, midi);
                peak = std::max (peak, buffer.getMagnitude (0, 0, 512));
            }

            // Notes beside the kit's stay silent.
            if (note < 36 || note > 51)
                EXPECT_LT (peak, 0.5f);
            else
                EXPECT_GT (peak, 0.05f);
        }

        instance.releaseResources();
    }
}

TEST (Vst3Hosting, AFreshInstanceHasTheFactoryKitOnNotes36To51)
{
    const tarq::test::InstalledFactoryKit factoryKit;
    ASSERT_TRUE (factoryKit.installed);

    juce::VST3PluginFormat format;
    juce::String error;
    auto instance = freshInstance (format, error);
    ASSERT_NE (instance, nullptr) << error;
    expectTheFactoryKitPlays (*instance);
    instance.reset();
}

TEST (Vst3Hosting, ABundleCopiedToAFreshFolderPlaysTheKitForAUserWhoNeverRanTheProgram)
{
    // No factory data anywhere the system looks, an empty home: the bundle carries its own.
    const tarq::test::FreshInstallation fresh;
    ASSERT_TRUE (fresh.made);
    const auto copy = fresh.folder.getChildFile ("elsewhere/Vrom.vst3");
    ASSERT_TRUE (copy.getParentDirectory().createDirectory());
    ASSERT_TRUE (getBundle().copyDirectoryTo (copy));

    juce::VST3PluginFormat format;
    juce::String error;
    auto instance = freshInstance (format, error, 44100.0, copy);
    ASSERT_NE (instance, nullptr) << error;
    expectTheFactoryKitPlays (*instance);

    // The pads play the samples inside the copy, under their names.
    const auto state = pluginStateElement (*instance);
    ASSERT_NE (state, nullptr);
    const auto text = state->toString();
    EXPECT_TRUE (text.contains (copy.getChildFile ("Contents/Resources/Tarq/Vrom/kit/36 Kick.wav").getFullPathName()));
    EXPECT_TRUE (text.contains ("name=\"Kick\""));
    instance.reset();
}

TEST (Vst3Hosting, TheModuleExportsOnlyItsEntryPoints)
{
    auto* module = dlopen (TARQ_VST3_MODULE_FILE, RTLD_LAZY | RTLD_LOCAL);
    ASSERT_NE (module, nullptr) << dlerror();

    for (auto* name : { "GetPluginFactory", "ModuleEntry", "ModuleExit" })
        EXPECT_NE (dlsym (module, name), nullptr) << name;

    // Our own code is compiled in hidden: not even the creation function is visible.
    EXPECT_EQ (dlsym (module, "createPluginFilter"), nullptr);
    EXPECT_EQ (dlsym (module, "_Z18createPluginFilterv"), nullptr);

    dlclose (module);
}

TEST (Vst3Hosting, TheEditorOpensResizesWithinItsLimitsAndCloses)
{
    CapturedErrorOutput errors;
    juce::VST3PluginFormat format;
    juce::String error;
    auto instance = freshInstance (format, error);
    ASSERT_NE (instance, nullptr) << error;

    for (int opening = 0; opening < 2; ++opening)
    {
        SCOPED_TRACE (opening);
        std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditor());
        ASSERT_NE (editor, nullptr);

        const HostWindow window (*editor, { 40, 40, 1300, 800 }, 200);

        // It opens at the size the instrument keeps (its defaults' at first, at least 900 x 556),
        // and the second time at the size it was left at.
        if (opening == 0)
        {
            auto state = pluginStateElement (*instance);
            ASSERT_NE (state, nullptr);
            EXPECT_EQ (editor->getWidth(), juce::jmax (900, state->getIntAttribute ("guiw")));
            EXPECT_EQ (editor->getHeight(), juce::jmax (556, state->getIntAttribute ("guih")));
        }
        else
        {
            EXPECT_EQ (editor->getWidth(), 1200);
            EXPECT_EQ (editor->getHeight(), 700);
        }

        editor->setSize (1200, 700);
        tarq::test::pumpMessages (100);
        EXPECT_EQ (editor->getWidth(), 1200);
        EXPECT_EQ (editor->getHeight(), 700);

        // Below the default size the plug-in's constraint answers its least size.
        editor->setSize (500, 300);
        tarq::test::pumpMessages (100);
        EXPECT_EQ (editor->getWidth(), 900);
        EXPECT_EQ (editor->getHeight(), 556);

        editor->setSize (1200, 700);
        tarq::test::pumpMessages (100);

        if (opening == 0)
        {
            auto state = pluginStateElement (*instance);
            ASSERT_NE (state, nullptr);
            EXPECT_EQ (state->getIntAttribute ("guiw"), 1200);
            EXPECT_EQ (state->getIntAttribute ("guih"), 700);
        }

        // The host's embedding window answers a resize by a message that holds the window itself:
        // it is let go only once every message posted so far has been delivered.
        tarq::test::deliverQueuedMessages();
        editor.reset();
        tarq::test::pumpMessages (50);
    }

    instance.reset();
    tarq::test::pumpMessages (50);

    const auto reported = errors.finish();
    expectNothingReported (reported);
}

TEST (Vst3Hosting, AStateWithThreeBusesAndNestedChainsOpensResizesAndClosesClean)
{
    // Every effect, the EQ among them: an unloaded module leaves no allocation behind (the
    // sanitiser's leak check at exit).
    auto stored = tarq::test::stateWithThreeBuses ({}, true, tarq::test::ThreeBusLayout::everyEffectBus);
    ASSERT_NE (stored, nullptr);

    CapturedErrorOutput errors;
    juce::VST3PluginFormat format;
    juce::String error;
    auto instance = instanceWithState (format, *stored, error);
    ASSERT_NE (instance, nullptr) << error;

    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditor());
        ASSERT_NE (editor, nullptr);
        const HostWindow window (*editor);

        // The plug-in's own window lies inside the host's: its views are checked in the
        // program's own process (the mixer editor test); here it opens, resizes and closes clean.
        editor->setSize (1200, 700);
        tarq::test::pumpMessages (100);
        editor->setSize (900, 556);
        tarq::test::pumpMessages (100);
        tarq::test::deliverQueuedMessages();
        editor.reset();
        tarq::test::pumpMessages (50);
    }

    instance.reset();
    tarq::test::pumpMessages (50);

    const auto reported = pluginReports (errors);
    expectNothingReported (reported);
}

namespace
{
    template <class T>
    bool isA (juce::Component& c)     { return dynamic_cast<T*> (&c) != nullptr; }
}

TEST (Vst3Hosting, TheEQEditorOfABusChainTakesRealClicksAndDrags)
{
    if (! tarq::test::RealInput::isAvailable())
        GTEST_SKIP() << "the test display has no test extension";

    tarq::test::clearDataFolders();
    auto stored = tarq::test::stateWithTwoEQs();
    ASSERT_NE (stored, nullptr);
    ASSERT_EQ (tarq::test::bandValuesOf (*stored, "first eq", "freq").size(), 1u);
    // Tall enough for the graph above a pad grid at its minimum height.
    const juce::Point<int> size (1200, 900);

    // Where to click, found in the test's own copy, acted on there first by synthesised events.
    juce::Point<int> stripAt, rowAt, barFrom, barTo, addAt, handleFrom, handleTo, undoAt, bypassAt, curveAt, leftAt;
    {
        tarq::test::EditorTwin mirror (*stored, {}, size);
        const auto at = [&mirror] (juce::Component& c, juce::Point<float> local) { return mirror.pointOf (c, local.roundToInt()); };
        auto* strip = mirror.findFirst<tarq::editors::BusGUI>();
        ASSERT_NE (strip, nullptr);
        stripAt = at (*strip, { 30.0f, 10.0f });
        tarq::test::SyntheticInput::click (*strip, { 30.0f, 10.0f });
        tarq::test::pumpMessages (200);

        auto* row = mirror.findFirst<tarq::editors::MultiFXChainElemtGUI> ([] (tarq::editors::MultiFXChainElemtGUI& r)
        {
            return r.getEffect() != nullptr && r.getEffect()->getName() == "first eq";
        });
        ASSERT_NE (row, nullptr);
        rowAt = at (*row, { 26.0f, 12.0f });
        tarq::test::SyntheticInput::click (*row, { 26.0f, 12.0f });
        tarq::test::pumpMessages (300);
        ASSERT_NE (mirror.findFirst<tarq::eqgui::EQScenesGUI>(), nullptr);

        // The context area made taller by its bar, so that the graph has room.
        auto* middle = mirror.findFirst<juce::Component> ([] (juce::Component& c) { return c.getComponentID() == "MiddleBar"; });
        ASSERT_NE (middle, nullptr);
        juce::Component* bar = nullptr;

        for (auto* child : middle->getChildren())
            if (bar == nullptr && isA<juce::StretchableLayoutResizerBar> (*child))
                bar = child;

        ASSERT_NE (bar, nullptr);
        const auto barCentre = bar->getLocalBounds().getCentre().toFloat();
        barFrom = at (*bar, barCentre);
        barTo = at (*bar, barCentre + juce::Point<float> (0.0f, 400.0f));
        tarq::test::SyntheticInput::dragFromTo (*bar, barCentre, barCentre + juce::Point<float> (0.0f, 400.0f));
        tarq::test::pumpMessages (300);

        auto* dots = mirror.findFirst<tarq::eqgui::EQBandGraphDotPane>();
        ASSERT_NE (dots, nullptr);
        ASSERT_GT (dots->getHeight(), 200);
        const juce::Point<float> inGraph ((float) dots->getWidth() * 0.6f, (float) dots->getHeight() * 0.4f);
        addAt = at (*dots, inGraph);
        tarq::test::SyntheticInput::doubleClick (dots->getAddAreaPane(), inGraph);
        tarq::test::pumpMessages (300);

        tarq::eqgui::EQBandGUIGraphic* handle = nullptr;

        for (auto* child : dots->getChildren())
            if (auto* h = dynamic_cast<tarq::eqgui::EQBandGUIGraphic*> (child); h != nullptr && h->isVisible())
                if (h->getBounds().contains (inGraph.roundToInt()))
                    handle = h;

        ASSERT_NE (handle, nullptr);
        const auto handleCentre = handle->getLocalBounds().getCentre().toFloat();
        handleFrom = at (*handle, handleCentre);
        handleTo = at (*handle, handleCentre + juce::Point<float> (120.0f, 0.0f));

        auto* undo = mirror.findFirst<juce::Component> ([] (juce::Component& c) { return c.getComponentID() == "UndoButton"; });
        ASSERT_NE (undo, nullptr);
        undoAt = at (*undo, undo->getLocalBounds().getCentre().toFloat());

        auto* masterStrip = mirror.findFirst<juce::Component> ([] (juce::Component& c) { return c.getComponentID() == "EQMasterUI"; });
        ASSERT_NE (masterStrip, nullptr);
        auto* bypass = tarq::test::findShowing (*masterStrip, [] (juce::Component& c) { return c.getComponentID() == "Bypass"; });
        ASSERT_NE (bypass, nullptr);
        bypassAt = at (*bypass, bypass->getLocalBounds().getCentre().toFloat());

        // The curve button's menu, a real popup of the test's own copy: where its "left" switch shows.
        auto* curveButton = tarq::test::findShowing (*masterStrip, [] (juce::Component& c) { return c.getComponentID() == "EQCurveSettins"; });
        ASSERT_NE (curveButton, nullptr);
        const auto curveCentre = curveButton->getLocalBounds().getCentre().toFloat();
        curveAt = at (*curveButton, curveCentre);
        tarq::test::SyntheticInput::click (*curveButton, curveCentre, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier));
        tarq::test::pumpMessages (300);
        juce::Component* left = nullptr;

        for (int i = 0; i < juce::Desktop::getInstance().getNumComponents() && left == nullptr; ++i)
            if (auto* shown = juce::Desktop::getInstance().getComponent (i); shown != nullptr && shown->isShowing())
                left = tarq::test::findShowing (*shown, [] (juce::Component& c) { return c.getComponentID() == "left"; });

        ASSERT_NE (left, nullptr) << "the curve menu shows no switcher";
        leftAt = mirror.getEditor().getLocalPoint (nullptr, left->getScreenBounds().getCentre());
        juce::PopupMenu::dismissAllActiveMenus();
        tarq::test::pumpMessages (200);
    }

    CapturedErrorOutput errors;
    juce::VST3PluginFormat format;
    juce::String error;
    auto instance = instanceWithState (format, *stored, error);
    ASSERT_NE (instance, nullptr) << error;

    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditor());
        ASSERT_NE (editor, nullptr);
        const HostWindow window (*editor);
        editor->setSize (size.x, size.y);
        tarq::test::pumpMessages (300);
        tarq::test::RealInput::parkPointer();

        // The bus's strip, then the first EQ's row in its chain: the EQ editor shows; its bar
        // dragged down gives the graph room.
        tarq::test::RealInput::click (*editor, stripAt);
        letTheEditorSettle (*editor);
        tarq::test::RealInput::click (*editor, rowAt);
        letTheEditorSettle (*editor);
        tarq::test::RealInput::dragFromTo (*editor, barFrom, *editor, barTo);
        tarq::test::RealInput::parkPointer();
        letTheEditorSettle (*editor);
        tarq::test::savePicture (tarq::test::captureScreen (editor->getScreenBounds()), "vst3-eq-editor");

        // A real double click in the graph's centre area adds a band there.
        tarq::test::RealInput::moveTo (*editor, addAt);

        for (int click = 0; click < 2; ++click)
        {
            tarq::test::RealInput::pressButton();
            tarq::test::RealInput::releaseButton();
        }

        auto state = stateOnce (*instance, [] (const juce::XmlElement& s) { return tarq::test::bandValuesOf (s, "first eq", "freq").size() == 2; });
        ASSERT_NE (state, nullptr);
        const auto added = tarq::test::bandValuesOf (*state, "first eq", "freq");
        letTheEditorSettle (*editor);
        ASSERT_EQ (added.size(), 2u);

        // A real drag of the new band's handle moves its frequency up.
        tarq::test::RealInput::dragFromTo (*editor, handleFrom, *editor, handleTo);
        stateOnce (*instance, [&added] (const juce::XmlElement& s)
        {
            const auto bands = tarq::test::bandValuesOf (s, "first eq", "freq");
            return bands.size() == 2 && bands[1] > added[1] * 1.5;
        });
        letTheEditorSettle (*editor);
        state = pluginStateElement (*instance);
        ASSERT_NE (state, nullptr);
        const auto dragged = tarq::test::bandValuesOf (*state, "first eq", "freq");
        ASSERT_EQ (dragged.size(), 2u);
        EXPECT_EQ (dragged[0], added[0]);
        EXPECT_GT (dragged[1], added[1] * 1.5) << "the handle's drag did not move the band";

        // The history panel's undo takes the drag back, then the added band.
        tarq::test::RealInput::click (*editor, undoAt);
        state = stateOnce (*instance, [&dragged] (const juce::XmlElement& s)
        {
            const auto bands = tarq::test::bandValuesOf (s, "first eq", "freq");
            return bands.size() != 2 || bands[1] != dragged[1];
        });
        letTheEditorSettle (*editor);
        ASSERT_NE (state, nullptr);
        const auto undone = tarq::test::bandValuesOf (*state, "first eq", "freq");
        ASSERT_EQ (undone.size(), 2u);
        EXPECT_NEAR (undone[1], added[1], added[1] * 1.0e-6);

        tarq::test::RealInput::click (*editor, undoAt);
        state = stateOnce (*instance, [] (const juce::XmlElement& s) { return tarq::test::bandValuesOf (s, "first eq", "freq").size() != 2; });
        letTheEditorSettle (*editor);
        ASSERT_NE (state, nullptr);
        EXPECT_EQ (tarq::test::bandValuesOf (*state, "first eq", "freq").size(), 1u);

        // The master strip's bypass control: a real click turns the scene off, the history
        // panel's undo on again.
        const auto powered = tarq::test::eqValueOf (*state, "first eq", "bypass");
        ASSERT_GE (powered, 0.0);
        tarq::test::RealInput::click (*editor, bypassAt);
        state = stateOnce (*instance, [powered] (const juce::XmlElement& s) { return tarq::test::eqValueOf (s, "first eq", "bypass") != powered; });
        letTheEditorSettle (*editor);
        ASSERT_NE (state, nullptr);
        EXPECT_NE (tarq::test::eqValueOf (*state, "first eq", "bypass"), powered);
        tarq::test::RealInput::click (*editor, undoAt);
        state = stateOnce (*instance, [powered] (const juce::XmlElement& s) { return tarq::test::eqValueOf (s, "first eq", "bypass") == powered; });
        letTheEditorSettle (*editor);
        ASSERT_NE (state, nullptr);
        EXPECT_EQ (tarq::test::eqValueOf (*state, "first eq", "bypass"), powered);

        // A real right click on the strip's curve button opens its menu; a real click on the
        // menu's "left" switch turns the scene's left view switch off.
        ASSERT_EQ (tarq::test::eqValueOf (*state, "first eq", "viewleft"), 1.0);
        tarq::test::RealInput::moveTo (*editor, curveAt);
        tarq::test::RealInput::pressButton (3);
        tarq::test::RealInput::releaseButton (3);
        letTheEditorSettle (*editor);
        tarq::test::savePicture (tarq::test::captureScreen (editor->getScreenBounds()), "vst3-eq-curve-menu");
        tarq::test::RealInput::click (*editor, leftAt);
        state = stateOnce (*instance, [] (const juce::XmlElement& s) { return tarq::test::eqValueOf (s, "first eq", "viewleft") != 1.0; });
        letTheEditorSettle (*editor);
        ASSERT_NE (state, nullptr);
        EXPECT_EQ (tarq::test::eqValueOf (*state, "first eq", "viewleft"), 0.0);
        tarq::test::RealInput::typeKey (juce::KeyPress (juce::KeyPress::escapeKey));
        tarq::test::pumpMessages (200);
        tarq::test::RealInput::parkPointer();

        tarq::test::deliverQueuedMessages();
        editor.reset();
        tarq::test::pumpMessages (50);
    }

    instance.reset();
    tarq::test::pumpMessages (50);
    tarq::test::clearDataFolders();

    const auto reported = pluginReports (errors);
    expectNothingReported (reported);
}

TEST (Vst3Hosting, TheEditorsBrowserListsAGeneratedLibraryAndTheInstanceGoesCleanly)
{
    tarq::test::writeGeneratedLibrary (100000);
    CapturedErrorOutput errors;
    juce::VST3PluginFormat format;
    juce::String error;
    auto instance = freshInstance (format, error);
    ASSERT_NE (instance, nullptr) << error;

    // The library the instance uses is the generated one.
    auto state = pluginStateElement (*instance);
    ASSERT_NE (state, nullptr);
    EXPECT_TRUE (state->toString().contains ("default.db")) << "no database in the state";

    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditor());
        ASSERT_NE (editor, nullptr);
        const HostWindow window (*editor, { 40, 40, editor->getWidth(), editor->getHeight() }, 0);

        // The first rows of the search over 100,000 arrive and are painted in the lower half of
        // the browser column (the tools and the tag grid lie above them).
        juce::Image picture;
        const auto resultRows = juce::Rectangle<int> (24, editor->getHeight() / 2, 260, editor->getHeight() / 2 - 40);

        for (int attempt = 0; attempt < 100; ++attempt)
        {
            tarq::test::pumpMessages (100);
            picture = tarq::test::captureScreen (window.getScreenBounds());

            if (tarq::test::brightFraction (picture, resultRows) > 0.002)
                break;
        }

        ASSERT_TRUE (picture.isValid());
        EXPECT_GT (tarq::test::brightFraction (picture, resultRows), 0.002) << "no result rows in the browser column";
        tarq::test::savePicture (picture, "vst3-library-browser");

        tarq::test::deliverQueuedMessages();
        editor.reset();
        tarq::test::pumpMessages (50);
    }

    instance.reset();
    tarq::test::pumpMessages (50);

    const auto reported = pluginReports (errors);
    expectNothingReported (reported);
    tarq::test::getTestUserFolder().getChildFile ("Tagomat").deleteRecursively();
}


TEST (Vst3Hosting, TheFullEditorWithTheKitAndALayerOpenShowsItselfResizesAndClosesClean)
{
    const tarq::test::InstalledFactoryKit factoryKit;
    ASSERT_TRUE (factoryKit.installed);

    CapturedErrorOutput errors;
    juce::VST3PluginFormat format;
    std::unique_ptr<juce::XmlElement> stored;
    {
        juce::String error;
        auto fresh = freshInstance (format, error);
        ASSERT_NE (fresh, nullptr) << error;
        tarq::test::pumpMessages (100);
        stored = pluginStateElement (*fresh);
    }
    ASSERT_NE (stored, nullptr);

    // Pad 1 (the kick on note 36) gets a second layer and is the selected pad.
    ASSERT_GE (tarq::test::addSecondLayerAndSelect (*stored, 36), 0) << "the kit is loaded";

    juce::String error;
    auto instance = instanceWithState (format, *stored, error);
    ASSERT_NE (instance, nullptr) << error;

    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditor());
        ASSERT_NE (editor, nullptr);
        const HostWindow window (*editor, { 40, 40, 1300, 800 }, 800);

        const auto opened = tarq::test::captureScreen (window.getScreenBounds());
        EXPECT_TRUE (opened.isValid());
        tarq::test::savePicture (opened, "vst3-full-editor");

        // The plug-in's views live in the module; the state it keeps stands beside the picture.
        if (auto state = pluginStateElement (*instance))
        {
            EXPECT_EQ (tarq::test::countLayers (*state, 36), 2);
            state->writeTo (juce::File (TARQ_SCREENSHOT_FOLDER).getChildFile ("vst3-full-editor-state.xml"));
        }

        editor->setSize (1200, 700);
        tarq::test::pumpMessages (300);
        EXPECT_EQ (editor->getWidth(), 1200);
        EXPECT_EQ (editor->getHeight(), 700);
        tarq::test::savePicture (tarq::test::captureScreen (window.getScreenBounds()), "vst3-full-editor-1200x700");
        editor->setSize (900, 556);
        tarq::test::pumpMessages (300);
        tarq::test::deliverQueuedMessages();
        editor.reset();
        tarq::test::pumpMessages (50);
    }

    instance.reset();
    tarq::test::pumpMessages (50);

    const auto reported = pluginReports (errors);
    expectNothingReported (reported);
}


TEST (Vst3Hosting, AClickOnAPadAndThenOnItsLayerShowsTheSoundsEditorWithItsWave)
{
    if (! tarq::test::RealInput::isAvailable())
        GTEST_SKIP() << "the test display has no test extension";

    const juce::Point<int> size (1000, 620);
    auto stored = tarq::test::stateWithLoadedPads (size);
    ASSERT_NE (stored, nullptr);
    const auto clicks = tarq::test::findSoundEditorClicks (*stored, "vst3-sound-editor");
    ASSERT_TRUE (clicks.problem.isEmpty()) << clicks.problem;

    CapturedErrorOutput errors;
    juce::VST3PluginFormat format;
    juce::String error;
    auto instance = instanceWithState (format, *stored, error);
    ASSERT_NE (instance, nullptr) << error;

    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditor());
        ASSERT_NE (editor, nullptr);
        HostWindow window (*editor, { 40, 40, size.x, size.y }, 0);
        editor->setSize (size.x, size.y);
        tarq::test::pumpMessages (500);
        EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, size.x, size.y));

        // The plug-in's window reads its events where this process pumps its messages.
        const auto before = tarq::test::captureScreen (window.getScreenBounds());
        EXPECT_LT (tarq::test::alikeFraction (clicks.picture, clicks.wave, before, {}), 0.9)
            << "the wave's area showed the same before the clicks";
        tarq::test::RealInput::click (window, clicks.pad);
        tarq::test::pumpMessages (300);
        tarq::test::RealInput::click (window, clicks.layer);
        tarq::test::RealInput::parkPointer();

        // The wave shows where the dump of the same state has it, as it shows there.
        juce::Image picture;

        for (int attempt = 0; attempt < 100; ++attempt)
        {
            tarq::test::pumpMessages (100);
            picture = tarq::test::captureScreen (window.getScreenBounds());

            if (tarq::test::alikeFraction (clicks.picture, clicks.wave, picture, {}) > 0.9)
                break;
        }

        EXPECT_GT (tarq::test::alikeFraction (clicks.picture, clicks.wave, picture, {}), 0.9)
            << "the wave's area does not show the sound editor's wave";
        tarq::test::savePicture (picture, "vst3-sound-editor");

        tarq::test::deliverQueuedMessages();
        editor.reset();
        tarq::test::pumpMessages (50);
    }

    instance.reset();
    tarq::test::pumpMessages (50);
    expectNothingReported (pluginReports (errors));
}


namespace
{
    /** The module's editor, in a host window at the top left of the test display, beside its
        twin; the instance restored from the state. */
    struct HostedBesideTwin
    {
        explicit HostedBesideTwin (const juce::XmlElement& state)
        {
            instance = instanceWithState (format, state, error);

            if (instance == nullptr)
                return;

            tarq::test::deliverQueuedMessages();
            editor.reset (instance->createEditor());

            if (editor == nullptr)
                return;

            window.setBounds (0, 0, editor->getWidth(), editor->getHeight());
            window.addToDesktop (juce::ComponentPeer::windowIsTemporary);
            window.setVisible (true);
            window.addAndMakeVisible (*editor);
            tarq::test::pumpMessages (300);

            twin = std::make_unique<tarq::test::EditorTwin> (state, juce::Point<int> (editor->getWidth() + 40, 0),
                                                             juce::Point<int> (editor->getWidth(), editor->getHeight()));
            driver = std::make_unique<tarq::test::TwinDriver> (*twin, [this] { return editor->getScreenPosition(); },
                                                               [] { tarq::test::pumpMessages (80); });
        }

        /** Both editors at the size. */
        void resize (int width, int height)
        {
            window.setSize (width, height);
            editor->setSize (width, height);
            tarq::test::pumpMessages (150);
            twin->getEditor().setSize (width, height);
            tarq::test::pumpMessages (150);
        }

        /** Closes the editor, deletes the instance, and answers what the plug-in reported. */
        juce::String close (CapturedErrorOutput& errors)
        {
            driver.reset();
            twin.reset();
            tarq::test::deliverQueuedMessages();
            editor.reset();
            tarq::test::pumpMessages (50);
            instance.reset();
            tarq::test::pumpMessages (50);
            return pluginReports (errors);
        }

        /** Closes them and expects that the plug-in reported nothing. */
        void closeCleanly (CapturedErrorOutput& errors)     { expectNothingReported (close (errors)); }

        tarq::test::DeliverableRun run (const juce::String& name)
        {
            return { *twin, *driver, name, [this] { return pluginStateElement (*instance); } };
        }

        juce::VST3PluginFormat format;
        juce::String error;
        std::unique_ptr<juce::AudioPluginInstance> instance;
        juce::Component window;
        std::unique_ptr<juce::AudioProcessorEditor> editor;
        std::unique_ptr<tarq::test::EditorTwin> twin;
        std::unique_ptr<tarq::test::TwinDriver> driver;
    };
}

TEST (Vst3Hosting, ThreeBusesWithEveryEffectAreShownEditedResizedAndClosedThroughRealEvents)
{
    if (! tarq::test::RealInput::isAvailable())
        GTEST_SKIP() << "the test display has no test extension";

    auto stored = tarq::test::stateWithThreeBuses ({}, false);
    ASSERT_NE (stored, nullptr);

    CapturedErrorOutput errors;
    {
        HostedBesideTwin hosted (*stored);
        ASSERT_NE (hosted.instance, nullptr) << hosted.error;
        ASSERT_NE (hosted.editor, nullptr);
        auto run = hosted.run ("vst3");
        const auto size = hosted.editor->getBounds().getBottomRight();

        // The mixer shown by its button, the first bus chosen on its strip: its editor with
        // the chain, its sources and the connection rows.
        auto* busEditor = tarq::test::showMixerAndSelectBus (run, tarq::test::ThreeBusLayout::everyEffectBus, true);
        ASSERT_NE (busEditor, nullptr);
        EXPECT_LE (tarq::test::settledDifference (run), run.tolerance);
        tarq::test::savePicture (hosted.driver->captureDeliverable(), "vst3-bus-editor");

        tarq::test::openEveryEffectEditor (run, *busEditor);

        // At 1200 x 700 the twin does not fit beside it: the picture is only kept.
        hosted.resize (1200, 700);
        EXPECT_EQ (hosted.editor->getWidth(), 1200);
        EXPECT_EQ (hosted.editor->getHeight(), 700);
        tarq::test::savePicture (tarq::test::captureScreen (hosted.editor->getScreenBounds()), "vst3-1200x700");
        hosted.resize (size.x, size.y);
        EXPECT_LE (tarq::test::settledDifference (run), run.tolerance);

        hosted.closeCleanly (errors);
    }
}

TEST (Vst3Hosting, NestedRowsTakeDragsAndAConnectionsMapIsDrawnThroughRealEvents)
{
    if (! tarq::test::RealInput::isAvailable())
        GTEST_SKIP() << "the test display has no test extension";

    auto stored = tarq::test::stateWithThreeBuses();
    ASSERT_NE (stored, nullptr);

    CapturedErrorOutput errors;
    {
        HostedBesideTwin hosted (*stored);
        ASSERT_NE (hosted.instance, nullptr) << hosted.error;
        ASSERT_NE (hosted.editor, nullptr);
        auto run = hosted.run ("vst3");

        ASSERT_NE (tarq::test::showMixerAndSelectBus (run, tarq::test::ThreeBusLayout::nestedBus, false), nullptr);
        tarq::test::dragIntoTheSubChainAndRefuseItself (run);
        tarq::test::openTheMapAndDraw (run);

        hosted.closeCleanly (errors);
    }
}

TEST (Vst3Hosting, TheLFOAndTheEnvelopeOfABusChainAreEditedInTheirEditorsThroughRealEvents)
{
    if (! tarq::test::RealInput::isAvailable())
        GTEST_SKIP() << "the test display has no test extension";

    auto stored = tarq::test::stateWithModulatedCompressor();
    ASSERT_NE (stored, nullptr);

    CapturedErrorOutput errors;
    {
        HostedBesideTwin hosted (*stored);
        ASSERT_NE (hosted.instance, nullptr) << hosted.error;
        ASSERT_NE (hosted.editor, nullptr);
        auto run = hosted.run ("vst3");

        ASSERT_NE (tarq::test::showMixerAndSelectBus (run, tarq::test::ModulatedCompressorLayout::compressedBus, false), nullptr);
        tarq::test::editTheSourcesInTheirEditors (run);
        tarq::test::openTheCompressorsCurveWindows (run);
        tarq::test::savePicture (hosted.driver->captureDeliverable(), "vst3-source-editors");

        // What the host saves keeps the edits, and an instance restored from it has them.
        const auto twinCurves = tarq::test::curvesOfTheTwin (*hosted.twin);
        auto saved = pluginStateElement (*hosted.instance);
        ASSERT_NE (saved, nullptr);
        EXPECT_EQ (tarq::test::curvesOf (*saved), twinCurves);
        EXPECT_NE (tarq::test::curvesOf (*saved), tarq::test::curvesOf (*stored));

        hosted.closeCleanly (errors);

        juce::VST3PluginFormat format;
        juce::String error;
        auto restored = instanceWithState (format, *saved, error);
        ASSERT_NE (restored, nullptr) << error;
        auto again = pluginStateElement (*restored);
        ASSERT_NE (again, nullptr);
        EXPECT_EQ (tarq::test::curvesOf (*again), twinCurves);
        restored.reset();
        tarq::test::pumpMessages (50);
        const auto reportedAgain = pluginReports (errors);
        expectNothingReported (reportedAgain);
    }
}

TEST (Vst3Hosting, TheEQEditorsMenuShowsTheBandListWhichStaysAfterTheEditorIsReopened)
{
    if (! tarq::test::RealInput::isAvailable())
        GTEST_SKIP() << "the test display has no test extension";

    tarq::test::clearDataFolders();
    // The editor opens at the size the state keeps, the twin beside it on the display.
    auto stored = tarq::test::stateWithTwoEQs();
    ASSERT_NE (stored, nullptr);
    stored->setAttribute ("guiw", tarq::test::editorWidth);
    stored->setAttribute ("guih", tarq::test::editorHeight);

    CapturedErrorOutput errors;
    {
        HostedBesideTwin hosted (*stored);
        ASSERT_NE (hosted.instance, nullptr) << hosted.error;
        ASSERT_NE (hosted.editor, nullptr);
        const juce::Point<int> size (hosted.editor->getWidth(), hosted.editor->getHeight());
        ASSERT_EQ (size, juce::Point<int> (tarq::test::editorWidth, tarq::test::editorHeight));
        tarq::test::EditorSide deliverable { [&hosted] { return hosted.editor->getScreenPosition(); },
                                             [] { tarq::test::pumpMessages (80); } };
        juce::Image bandListShown;
        juce::Rectangle<int> bandListArea;

        {
            auto run = hosted.run ("vst3");
            tarq::test::EQEditorRun eqRun { run, deliverable, tarq::test::sideOfTheTwin (*hosted.twin) };
            tarq::test::hideTheBrowser (run);
            auto* shell = tarq::test::showTheFirstEQ (run);
            ASSERT_NE (shell, nullptr);
            EXPECT_LE (tarq::test::settledDifference (run, hosted.twin->boundsOf (*shell)), run.tolerance);
            ASSERT_FALSE (shell->getBandListHolder()->isVisible());

            // A real right click on the shell opens its menu; "show band list" shows the row.
            const auto away = tarq::test::freePointOfTheShell (*hosted.twin, *shell);
            ASSERT_TRUE (away.has_value());
            ASSERT_TRUE (tarq::test::chooseFromMenuOnBoth (eqRun, *away, 3, tarq::test::menuItemNamed ("show band list"),
                                                           "vst3-eq-shell-menu", *away))
                << "the shell's menu has no \"show band list\"";
            ASSERT_TRUE (shell->getBandListHolder()->isShowing());
            bandListArea = hosted.twin->boundsOf (*shell->getBandListHolder());
            EXPECT_LE (tarq::test::settledDifference (run, bandListArea), run.tolerance);
            bandListShown = hosted.driver->captureDeliverable (bandListArea);
            tarq::test::savePicture (hosted.driver->captureDeliverable(), "vst3-eq-band-list");
        }

        // The editor closed and opened again, and a twin made from the state the host now reads:
        // both show the row.
        hosted.driver.reset();
        hosted.twin.reset();
        tarq::test::deliverQueuedMessages();
        hosted.editor.reset();
        tarq::test::pumpMessages (200);
        hosted.editor.reset (hosted.instance->createEditor());
        ASSERT_NE (hosted.editor, nullptr);
        hosted.window.addAndMakeVisible (*hosted.editor);
        hosted.editor->setSize (size.x, size.y);
        tarq::test::pumpMessages (300);
        auto state = pluginStateElement (*hosted.instance);
        ASSERT_NE (state, nullptr);
        hosted.twin = std::make_unique<tarq::test::EditorTwin> (*state, juce::Point<int> (size.x + 40, 0), size);
        hosted.driver = std::make_unique<tarq::test::TwinDriver> (*hosted.twin, [&hosted] { return hosted.editor->getScreenPosition(); },
                                                                  [] { tarq::test::pumpMessages (80); });
        auto run = hosted.run ("vst3");
        auto* shell = hosted.twin->findFirst<tarq::eqgui::EQScenesGUI>();

        if (shell == nullptr)
            shell = tarq::test::showTheFirstEQ (run);

        ASSERT_NE (shell, nullptr);
        EXPECT_TRUE (shell->getBandListHolder()->isShowing()) << "the band list's row is not shown after reopening";
        EXPECT_EQ (hosted.twin->boundsOf (*shell->getBandListHolder()), bandListArea);
        EXPECT_LE (tarq::test::settledDifference (run, bandListArea), run.tolerance);
        const auto reopened = hosted.driver->captureDeliverable (bandListArea);
        EXPECT_LE (tarq::test::differingFraction (reopened, bandListShown), run.tolerance);
        tarq::test::savePicture (hosted.driver->captureDeliverable(), "vst3-eq-reopened");

        hosted.closeCleanly (errors);
    }

    tarq::test::clearDataFolders();
}

TEST (Vst3Hosting, TheGridSettingsMakeTheKitEightByTwoThroughRealClicksAndItsSavedDefaultIsWhatAFreshInstanceGets)
{
    if (! tarq::test::RealInput::isAvailable())
        GTEST_SKIP() << "the test display has no test extension";

    tarq::test::clearDataFolders();
    const tarq::test::InstalledFactoryKit factoryKit;
    ASSERT_TRUE (factoryKit.installed);
    auto kit = tarq::test::newInstanceState();
    ASSERT_NE (kit, nullptr);
    const auto kitGrid = tarq::test::keptGridOf (*kit);
    ASSERT_EQ (kitGrid.pads.size(), 16);
    kit->setAttribute ("guiw", tarq::test::editorWidth);
    kit->setAttribute ("guih", tarq::test::editorHeight);

    CapturedErrorOutput errors;
    juce::StringArray keptPads;
    {
        HostedBesideTwin hosted (*kit);
        ASSERT_NE (hosted.instance, nullptr) << hosted.error;
        ASSERT_NE (hosted.editor, nullptr);
        auto run = hosted.run ("vst3");
        tarq::test::EQEditorRun r { run,
                                    { [&hosted] { return hosted.editor->getScreenPosition(); },
                                      [] { tarq::test::pumpMessages (80); } },
                                    tarq::test::sideOfTheTwin (*hosted.twin) };
        tarq::test::makeTheGridEightByTwoAndSaveItAsDefault (r);

        // The host reads the grid at 8 x 2 with the kit's first pads.
        auto state = pluginStateElement (*hosted.instance);
        ASSERT_NE (state, nullptr);
        const auto hostedGrid = tarq::test::keptGridOf (*state);
        tarq::test::expectEightByTwoWithTheKitsFirstPads (hostedGrid, kitGrid);
        keptPads = hostedGrid.pads;
        hosted.closeCleanly (errors);
    }

    // A fresh instance: the kit, arranged as the saved default says.
    juce::VST3PluginFormat format;
    juce::String error;
    auto fresh = freshInstance (format, error);
    ASSERT_NE (fresh, nullptr) << error;
    auto freshState = pluginStateElement (*fresh);
    ASSERT_NE (freshState, nullptr);
    EXPECT_EQ (tarq::test::keptGridOf (*freshState).pads, keptPads);
    fresh.reset();
    tarq::test::clearDataFolders();
}
