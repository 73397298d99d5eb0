// SPDX-License-Identifier: GPL-3.0-or-later
// The standalone program's application: JUCE's plug-in window and device handling, plus a notice
// when no audio device can be opened (the program then runs without audio).

#include "Tarqlib/gui/QueuedWindowEventsWaker.h"

#include <juce_audio_plugin_client/juce_audio_plugin_client.h>
#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

#include <iostream>

namespace vrom
{

class StandaloneApp : public juce::JUCEApplication
{
public:
    StandaloneApp()
    {
        juce::PropertiesFile::Options options;
        options.applicationName = getApplicationName();
        options.filenameSuffix = ".settings";
        options.folderName = "~/.config";
        appProperties.setStorageParameters (options);
    }

    const juce::String getApplicationName() override            { return JucePlugin_Name; }
    const juce::String getApplicationVersion() override         { return JucePlugin_VersionString; }
    bool moreThanOneInstanceAllowed() override                  { return true; }
    void anotherInstanceStarted (const juce::String&) override  {}

    void initialise (const juce::String&) override
    {
        // Without it, a close request read ahead by the windowing library could wait unseen.
        eventWaker = std::make_unique<tarq::gui::QueuedWindowEventsWaker>();
        mainWindow = std::make_unique<juce::StandaloneFilterWindow> (
            getApplicationName(),
            juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
            appProperties.getUserSettings(), false, juce::String(), nullptr,
            juce::Array<juce::StandalonePluginHolder::PluginInOuts>());

        // The devices are opened while the window is made: its title says so from the start.
        reportMissingAudioDevice();
        mainWindow->setVisible (true);
    }

    void shutdown() override
    {
        mainWindow = nullptr;
        eventWaker = nullptr;
        appProperties.saveIfNeeded();
    }

    void systemRequestedQuit() override
    {
        if (mainWindow != nullptr)
            mainWindow->pluginHolder->savePluginState();

        quit();
    }

private:
    /** Without a device the processor gets no blocks; the user is told and can pick one from the
        window's options. */
    void reportMissingAudioDevice()
    {
        auto* holder = mainWindow->getPluginHolder();

        if (holder == nullptr || holder->deviceManager.getCurrentAudioDevice() != nullptr)
            return;

        std::cerr << getApplicationName() << ": no audio device is available; running without audio."
                  << " Choose a device under Options > Audio/MIDI Settings." << std::endl;
        mainWindow->setName (getApplicationName() + " (no audio device)");
    }

    juce::ApplicationProperties appProperties;
    std::unique_ptr<juce::StandaloneFilterWindow> mainWindow;
    std::unique_ptr<tarq::gui::QueuedWindowEventsWaker> eventWaker;
};

} // namespace vrom

juce::JUCEApplicationBase* juce_CreateApplication();
juce::JUCEApplicationBase* juce_CreateApplication()
{
    return new vrom::StandaloneApp();
}
