// SPDX-License-Identifier: GPL-3.0-or-later
// Loads the built VST3 module as a host would, through JUCE's own VST3 hosting.

#include "support/TestHelpers.h"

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

    /** The first element below the given one (depth first) with the tag, ignoring case. */
    juce::XmlElement* findDeep (juce::XmlElement& element, const juce::String& tag)
    {
        for (auto* child : element.getChildIterator())
        {
            if (child->getTagName().equalsIgnoreCase (tag))
                return child;

            if (auto* found = findDeep (*child, tag))
                return found;
        }

        return nullptr;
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

    /** Where an impulse at frame 10 comes out of the plug-in, in a block of 512 frames. */
    int impulseThrough (juce::AudioPluginInstance& instance)
    {
        juce::AudioBuffer<float> buffer (2, 512);
        buffer.clear();
        buffer.setSample (0, 10, 1.0f);
        buffer.setSample (1, 10, 1.0f);
        juce::MidiBuffer midi;
        instance.processBlock (buffer, midi);
        return tarq::test::findPeak (buffer, 0);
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

    struct Setting { double rate; int block; };

    for (auto setting : { Setting { 44100.0, 32 }, Setting { 44100.0, 1024 },
                          Setting { 96000.0, 32 }, Setting { 96000.0, 1024 } })
    {
        SCOPED_TRACE (juce::String (setting.rate) + " Hz, " + juce::String (setting.block) + " frames");
        instance->setRateAndBufferSizeDetails (setting.rate, setting.block);
        instance->prepareToPlay (setting.rate, setting.block);

        juce::AudioBuffer<float> buffer (2, setting.block);
        juce::MidiBuffer midi;

        for (int block = 0; block < 8; ++block)
        {
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < setting.block; ++i)
                    buffer.setSample (c, i, 0.5f * (float) std::sin (0.01 * (i + block * setting.block) + c));

            const auto input = buffer;
            midi.clear();
            midi.addEvent (juce::MidiMessage::noteOn (1, 36 + block, (juce::uint8) 100), 0);
            midi.addEvent (juce::MidiMessage::noteOff (1, 36 + block), setting.block - 1);

            instance->processBlock (buffer, midi);

            // The product of this build lets its input through.
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < setting.block; ++i)
                    ASSERT_FLOAT_EQ (buffer.getSample (c, i), input.getSample (c, i));
        }

        instance->releaseResources();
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

TEST (Vst3Hosting, TheHostIsToldTheLatencyAnImpulseMeasuresAndBypassKeepsTheImpulseInPlace)
{
    ASSERT_TRUE (juce::File (TARQ_VST3_MODULE_FILE).existsAsFile()) << TARQ_VST3_MODULE_FILE;
    CapturedErrorOutput errors;

    juce::VST3PluginFormat format;
    auto description = describeModule (format);
    ASSERT_NE (description, nullptr);
    juce::String error;
    auto instance = format.createInstanceFromDescription (*description, 48000.0, 512, error);
    ASSERT_NE (instance, nullptr) << error;

    instance->setRateAndBufferSizeDetails (48000.0, 512);
    instance->prepareToPlay (48000.0, 512);
    EXPECT_EQ (instance->getLatencySamples(), 0);
    EXPECT_EQ (impulseThrough (*instance), 10);
    instance->releaseResources();

    // The output bus gets an effect oversampled x2 with the linear-phase filter, through the
    // plug-in's state as a saved project would bring it.
    auto state = pluginStateElement (*instance);
    ASSERT_NE (state, nullptr);
    auto* buses = findDeep (*state, "buslist");
    ASSERT_NE (buses, nullptr);
    auto* chain = findDeep (*buses, "multifxchain");
    ASSERT_NE (chain, nullptr);
    chain->addChildElement (juce::parseXML ("<multifxchainelement type=\"multifxchainelement\" typename=\"Stereo Amp\">"
                                            "<multioversampler ratio=\"1\" mode=\"1\" minRate=\"20000\"/>"
                                            "</multifxchainelement>").release());

    const auto hostState = withPluginState (*instance, *state);
    instance->setStateInformation (hostState.getData(), (int) hostState.getSize());
    tarq::test::pumpMessages (100);

    instance->setRateAndBufferSizeDetails (48000.0, 512);
    instance->prepareToPlay (48000.0, 512);
    const auto latency = instance->getLatencySamples();
    EXPECT_EQ (latency, 48);

    // The latency reported is where the impulse comes out, and bypassing does not move it.
    EXPECT_EQ (impulseThrough (*instance), 10 + latency);

    auto* bypass = instance->getBypassParameter();
    ASSERT_NE (bypass, nullptr);
    bypass->setValueNotifyingHost (1.0f);
    EXPECT_EQ (impulseThrough (*instance), 10 + latency);
    bypass->setValueNotifyingHost (0.0f);
    EXPECT_EQ (impulseThrough (*instance), 10 + latency);

    instance->releaseResources();
    instance.reset();

    // Without an editor the plug-in has no access to the host's run loop, so its framework asks
    // the host to pick up the new latency from the plug-in's own message thread; the hosting
    // side notes that (and copes). Every other report would be the plug-in's.
    juce::StringArray reported;
    reported.addLines (errors.finish());
    reported.removeEmptyStrings();

    for (int i = reported.size(); --i >= 0;)
        if (reported[i].contains ("juce_VST3PluginFormat.cpp"))
            reported.remove (i);

    EXPECT_FALSE (reported.joinIntoString ("\n").contains ("JUCE Assertion failure")) << reported.joinIntoString ("\n");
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

        EXPECT_EQ (editor->getWidth(), opening == 0 ? 900 : 1200);
        EXPECT_EQ (editor->getHeight(), opening == 0 ? 556 : 700);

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
