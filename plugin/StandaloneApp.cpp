// SPDX-License-Identifier: GPL-3.0-or-later
// The standalone program's application: JUCE's plug-in window and device handling, plus a notice
// when no audio device can be opened (the program then runs without audio) and a settings file
// that does not read set aside before JUCE's parser sees it.

#include "Tarqlib/core/DocumentReader.h"
#include "Tarqlib/gui/QueuedWindowEventsWaker.h"
#include "Tarqlib/gui/UserChoices.h"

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
        // Before JUCE's properties file (made with the window) reads the settings.
        setAsideUnreadableSettings();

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

        if (settingsNotice.isNotEmpty())
            tarq::gui::UserChoices::getCurrent().showMessage (tarq::gui::MessageKind::error,
                                                               getApplicationName() + " settings", settingsNotice);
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
    /** Why JUCE's properties file may not read the settings file, or empty. JUCE parses the file
        and, later, each value that holds XML again (the audio setup) with its own parser; both
        are read by the document reader first. The program writes its settings as XML: JUCE's
        binary forms (a compressed one among them) are not read either. */
    static juce::String findSettingsProblem (const juce::File& file)
    {
        {
            juce::FileInputStream in (file);
            const auto magic = in.openedOk() ? in.readInt() : 0;

            if (magic == (int) juce::ByteOrder::makeInt ('P', 'R', 'O', 'P')
                 || magic == (int) juce::ByteOrder::makeInt ('C', 'P', 'R', 'P'))
                return "could not read: " + file.getFullPathName() + " (it is not in the form the program writes)";
        }

        std::unique_ptr<juce::XmlElement> root;

        if (const auto read = tarq::core::readXmlFile (file, root); read.failed())
            return read.getErrorMessage();

        for (auto* value : root->getChildWithTagNameIterator ("VALUE"))
        {
            const auto text = value->getStringAttribute ("val");

            if (value->getFirstChildElement() != nullptr || ! text.trimStart().startsWithChar ('<'))
                continue;

            if (const auto problem = tarq::core::findXmlProblem (text); problem.isNotEmpty())
                return "could not read: " + file.getFullPathName() + " (its value \""
                       + value->getStringAttribute ("name") + "\": " + problem + ")";
        }

        return {};
    }

    /** A settings file that does not read is renamed with ".refused" after its name (an older
        one of that name is replaced), so that the program starts with its default settings
        without losing it (one that cannot be renamed is deleted); the user is told once the
        window shows. */
    void setAsideUnreadableSettings()
    {
        const auto file = appProperties.getStorageParameters().getDefaultFile();

        if (! file.existsAsFile())
            return;

        const auto problem = findSettingsProblem (file);

        if (problem.isEmpty())
            return;

        const auto aside = file.getSiblingFile (file.getFileName() + ".refused");
        aside.deleteFile();
        const auto kept = file.moveFileTo (aside);

        // A file that cannot be renamed must still not reach JUCE's parser.
        if (! kept)
            file.deleteFile();

        std::cerr << getApplicationName() << ": " << problem << std::endl;
        settingsNotice = problem + "\nThe program starts with its default settings"
                       + (kept ? "; the file was kept as " + aside.getFullPathName() + "."
                               : juce::String ("; the file could not be kept."));
    }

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
    juce::String settingsNotice;
    std::unique_ptr<juce::StandaloneFilterWindow> mainWindow;
    std::unique_ptr<tarq::gui::QueuedWindowEventsWaker> eventWaker;
};

} // namespace vrom

juce::JUCEApplicationBase* juce_CreateApplication();
juce::JUCEApplicationBase* juce_CreateApplication()
{
    return new vrom::StandaloneApp();
}
