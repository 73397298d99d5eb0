// SPDX-License-Identifier: GPL-3.0-or-later
// Loads the built VST3 module as a host would, through JUCE's own VST3 hosting.

#include "support/TestHelpers.h"
#include "../vrom/InstrumentTestRig.h"

#include "plugin/DeliverableScenarios.h"
#include "plugin/MixerState.h"
#include "support/RealInput.h"
#include "plugin/ModulatedChainState.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <cmath>

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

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

    std::unique_ptr<juce::PluginDescription> describeModule (juce::VST3PluginFormat& format)
    {
        juce::OwnedArray<juce::PluginDescription> found;
        format.findAllTypesForFile (found, getBundle().getFullPathName());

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

    /** A new instance of the module at 44.1 kHz and 512 frames that has restored the plug-in
        state, its messages delivered; null (with the reason) when the module did not load. */
    std::unique_ptr<juce::AudioPluginInstance> instanceWithState (juce::VST3PluginFormat& format, const juce::XmlElement& pluginState,
                                                                  juce::String& error)
    {
        auto description = describeModule (format);

        if (description == nullptr)
        {
            error = "the module describes no plug-in";
            return nullptr;
        }

        auto instance = format.createInstanceFromDescription (*description, 44100.0, 512, error);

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
    EXPECT_FALSE (reported.contains ("JUCE Assertion failure")) << reported;
}

TEST (Vst3Hosting, TheHostIsToldTheLatencyWhereANoteComesOut)
{
    ASSERT_TRUE (juce::File (TARQ_VST3_MODULE_FILE).existsAsFile()) << TARQ_VST3_MODULE_FILE;
    CapturedErrorOutput errors;

    juce::VST3PluginFormat format;
    auto description = describeModule (format);
    ASSERT_NE (description, nullptr);
    juce::String error;
    auto instance = format.createInstanceFromDescription (*description, 48000.0, 512, error);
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
    EXPECT_FALSE (reported.contains ("JUCE Assertion failure")) << reported;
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
    EXPECT_FALSE (reported.contains ("JUCE Assertion failure")) << reported;
    EXPECT_FALSE (reported.contains ("Leaked objects")) << reported;
}

TEST (Vst3Hosting, AFreshInstanceHasTheFactoryKitOnNotes36To51)
{
    // The factory's defaults as an installation has them (the test run's factory folder is
    // empty otherwise).
    const auto factoryDefaults = tarq::test::getTestFactoryFolder().getChildFile ("Vrom");
    factoryDefaults.deleteRecursively();
    ASSERT_TRUE (juce::File (TARQ_REPOSITORY_FACTORY_DIR).getChildFile ("Vrom").copyDirectoryTo (factoryDefaults));

    juce::VST3PluginFormat format;
    auto description = describeModule (format);
    ASSERT_NE (description, nullptr);
    juce::String error;
    auto instance = format.createInstanceFromDescription (*description, 44100.0, 512, error);
    ASSERT_NE (instance, nullptr) << error;
    instance->setRateAndBufferSizeDetails (44100.0, 512);
    instance->prepareToPlay (44100.0, 512);

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;

    for (int note = 35; note <= 52; ++note)
    {
        SCOPED_TRACE (note);
        midi.clear();
        midi.addEvent (juce::MidiMessage::allSoundOff (1), 0);
        buffer.clear();
        instance->processBlock (buffer, midi);

        // The stopped sounds fade out before the note.
        for (int i = 0; i < 4; ++i)
        {
            midi.clear();
            buffer.clear();
            instance->processBlock (buffer, midi);
        }

        float peak = 0.0f;

        for (int block = 0; block < 4; ++block)
        {
            midi.clear();

            if (block == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);

            buffer.clear();
            instance->processBlock (buffer, midi);
            peak = std::max (peak, buffer.getMagnitude (0, 0, 512));
        }

        // Notes beside the kit's stay silent.
        if (note < 36 || note > 51)
            EXPECT_LT (peak, 0.5f);
        else
            EXPECT_GT (peak, 0.05f);
    }

    instance->releaseResources();
    instance.reset();
    factoryDefaults.deleteRecursively();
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
    auto description = describeModule (format);
    ASSERT_NE (description, nullptr);
    juce::String error;
    auto instance = format.createInstanceFromDescription (*description, 44100.0, 512, error);
    ASSERT_NE (instance, nullptr) << error;

    for (int opening = 0; opening < 2; ++opening)
    {
        SCOPED_TRACE (opening);
        std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditor());
        ASSERT_NE (editor, nullptr);

        juce::Component window;
        window.setBounds (40, 40, 1300, 800);
        window.addToDesktop (juce::ComponentPeer::windowIsTemporary);
        window.setVisible (true);
        window.addAndMakeVisible (*editor);
        tarq::test::pumpMessages (200);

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

        editor.reset();
        tarq::test::pumpMessages (50);
    }

    instance.reset();
    tarq::test::pumpMessages (50);

    const auto reported = errors.finish();
    EXPECT_FALSE (reported.contains ("JUCE Assertion failure")) << reported;
    EXPECT_FALSE (reported.contains ("Leaked objects")) << reported;
}

TEST (Vst3Hosting, AStateWithThreeBusesAndEveryEffectOpensResizesAndClosesClean)
{
    // The first bus shown with every effect of the registry, the EQ's among them.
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
        juce::Component window;
        window.setBounds (40, 40, 1300, 800);
        window.addToDesktop (juce::ComponentPeer::windowIsTemporary);
        window.setVisible (true);
        window.addAndMakeVisible (*editor);
        tarq::test::pumpMessages (300);
        editor->setSize (1200, 700);
        tarq::test::pumpMessages (100);
        editor->setSize (900, 556);
        tarq::test::pumpMessages (100);
        editor.reset();
        tarq::test::pumpMessages (50);
    }

    instance.reset();
    tarq::test::pumpMessages (50);

    const auto reported = pluginReports (errors);
    EXPECT_FALSE (reported.contains ("JUCE Assertion failure")) << reported;
    EXPECT_FALSE (reported.contains ("Leaked objects")) << reported;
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
            editor.reset();
            tarq::test::pumpMessages (50);
            instance.reset();
            tarq::test::pumpMessages (50);
            return pluginReports (errors);
        }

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
        EXPECT_LE (hosted.driver->differenceFromTwin(), run.tolerance);
        tarq::test::savePicture (hosted.driver->captureDeliverable(), "vst3-bus-editor");

        tarq::test::openEveryEffectEditor (run, *busEditor);

        // At 1200 x 700 the twin does not fit beside it: the picture is only kept.
        hosted.resize (1200, 700);
        EXPECT_EQ (hosted.editor->getWidth(), 1200);
        EXPECT_EQ (hosted.editor->getHeight(), 700);
        tarq::test::savePicture (tarq::test::captureScreen (hosted.editor->getScreenBounds()), "vst3-1200x700");
        hosted.resize (size.x, size.y);
        EXPECT_LE (hosted.driver->differenceFromTwin(), run.tolerance);

        const auto reported = hosted.close (errors);
        EXPECT_FALSE (reported.contains ("JUCE Assertion failure")) << reported;
        EXPECT_FALSE (reported.contains ("Leaked objects")) << reported;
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

        const auto reported = hosted.close (errors);
        EXPECT_FALSE (reported.contains ("JUCE Assertion failure")) << reported;
        EXPECT_FALSE (reported.contains ("Leaked objects")) << reported;
    }
}
